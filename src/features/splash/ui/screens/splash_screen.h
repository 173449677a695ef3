#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class AppScope;
class QVariantAnimation;
class VLogoDot;

// The first screen of every start. It shows the animated logo for at least minimumMs, reads
// the saved sign-in and the saved language meanwhile, and then announces the road once:
// "/language" on a first start (no language saved), "/dashboard" with synchronisation started
// when a token and a tenant domain are saved, "/login" otherwise. A read that fails counts as
// nothing saved, so the screen always leaves. It is light whatever the theme.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumMs = 2000;
    static constexpr int logoDelayMs = 200;
    static constexpr int logoMs = 1200;
    // One way of the glow's breath; it breathes in and out.
    static constexpr int pulseMs = 2000;
    static constexpr int backgroundTurnMs = 8000;
    static constexpr int spinnerTurnMs = 1333;

    static inline const QString languagePath = QStringLiteral("/language");
    static inline const QString dashboardPath = QStringLiteral("/dashboard");
    static inline const QString loginPath = QStringLiteral("/login");

    explicit SplashScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The shortest time the screen is shown, counted from its creation (tests shorten it).
    void setMinimumMs(int ms);
    bool hasDecided() const { return m_decided; }

    // Ends the intro and holds every motion at one frame (the logo in place, the glow at its
    // fullest, the background at rest), for still pictures of the screen.
    void holdStill();

    QSize sizeHint() const override { return {400, 800}; }

signals:
    // Announced once, with the path of the road chosen.
    void routeDecided(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> readSavedState();
    void tryDecide();
    QString chooseRoad();

    QVariantAnimation *loop(int durationMs, qreal to);
    qreal logoScale() const;
    qreal logoOpacity() const;
    qreal pulse() const;

    void paintBackground(QPainter &painter) const;
    void paintLogo(QPainter &painter, const QPointF &centre) const;
    void paintSpinner(QPainter &painter, const QRectF &box) const;

    AppScope &m_scope;
    QElapsedTimer m_age;
    QTimer m_minimumTimer;
    bool m_minimumElapsed = false;
    bool m_savedStateRead = false;
    bool m_decided = false;

    QVariantAnimation *m_logo;
    QVariantAnimation *m_pulse;
    QVariantAnimation *m_background;
    QVariantAnimation *m_spinner;
    QTimer m_logoDelay;
    VLogoDot *m_logoMark;
};
