#include "features/splash/ui/screens/splash_screen.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/l10n/locale_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_logo_dot.h"

#include <QDebug>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr qreal glowDiameter = 160;
constexpr int logoSize = 120;
constexpr qreal nameGap = 32;
constexpr qreal lineGap = 6;
constexpr qreal spinnerGap = 48;
constexpr qreal spinnerSize = 28;
constexpr qreal spinnerStroke = 2.4;
constexpr qreal glowOpacity = 0.18;
constexpr qreal glowBlur = 60;
constexpr qreal glowSpread = 20;

// The splash keeps its light look in the dark theme too: these are fixed palette entries.
AppTextStyle nameStyle()
{
    return AppTextStyle::sans(30, 900, AppColors::ink).withLetterSpacing(-0.6);
}
// The line is Arabic, and letter spacing would tear its joined letters apart; it keeps the
// face's own spacing.
AppTextStyle lineStyle()
{
    return AppTextStyle::sans(13, 500, AppColors::muted);
}

QEasingCurve cubic(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

const QEasingCurve &easeIn()
{
    static const QEasingCurve curve = cubic(QPointF(0.42, 0), QPointF(1, 1));
    return curve;
}

const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = cubic(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve;
}

const QEasingCurve &elasticOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::OutElastic);
        c.setAmplitude(1.0);
        c.setPeriod(0.4);
        return c;
    }();
    return curve;
}

// A blurred disc of `radius` in `color`: the coverage of a Gaussian blur of standard deviation
// sigma across the disc's edge, laid out as a radial gradient.
QRadialGradient glow(const QPointF &centre, qreal radius, qreal sigma, const QColor &color)
{
    const qreal reach = radius + 3 * sigma;
    QRadialGradient gradient(centre, reach);
    constexpr int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const qreal distance = reach * i / steps;
        const qreal coverage = sigma > 0 ? 0.5 * std::erfc((distance - radius) / (sigma * std::numbers::sqrt2))
                                         : (distance <= radius ? 1.0 : 0.0);
        gradient.setColorAt(qreal(i) / steps, AppColors::withOpacity(color, color.alphaF() * coverage));
    }
    return gradient;
}

} // namespace

SplashScreen::SplashScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_logo(new QVariantAnimation(this)),
      m_logoMark(new VLogoDot(logoSize, VLogoTone::accent, QStringLiteral("ف"), this))
{
    setObjectName(QStringLiteral("splashScreen"));
    // The mark is drawn into the logo group, scaled and faded with it, not shown on its own.
    m_logoMark->hide();
    m_age.start();

    m_pulse = loop(2 * pulseMs, 1.0);
    m_background = loop(backgroundTurnMs, 2 * std::numbers::pi);
    m_spinner = loop(spinnerTurnMs, 1.0);
    m_logo->setDuration(logoMs);
    m_logo->setStartValue(0.0);
    m_logo->setEndValue(1.0);
    connect(m_logo, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_logoDelay.setSingleShot(true);
    connect(&m_logoDelay, &QTimer::timeout, m_logo, [this] { m_logo->start(); });
    m_logoDelay.start(logoDelayMs);

    m_minimumTimer.setSingleShot(true);
    connect(&m_minimumTimer, &QTimer::timeout, this, [this] {
        m_minimumElapsed = true;
        tryDecide();
    });
    m_minimumTimer.start(minimumMs);

    readSavedState();
}

SplashScreen::~SplashScreen() = default;

QVariantAnimation *SplashScreen::loop(int durationMs, qreal to)
{
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(to);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    animation->start();
    return animation;
}

void SplashScreen::setMinimumMs(int ms)
{
    if (m_minimumElapsed)
        return;
    m_minimumTimer.start(int(std::max<qint64>(0, ms - m_age.elapsed())));
}

QCoro::Task<void> SplashScreen::readSavedState()
{
    QPointer<SplashScreen> self(this);
    AuthNotifier &auth = m_scope.authNotifier();
    // Both reads take an unreadable store for an empty one; the language read is immediate.
    m_scope.localeNotifier().load();
    try {
        co_await auth.load();
    } catch (const std::exception &e) {
        // Not expected, but the screen must still leave: with nothing read, nobody is signed in.
        qWarning().noquote() << "SplashScreen: reading the saved sign-in failed:" << e.what();
    }
    if (!self)
        co_return;
    m_savedStateRead = true;
    tryDecide();
}

void SplashScreen::tryDecide()
{
    if (m_decided || !m_minimumElapsed || !m_savedStateRead)
        return;
    m_decided = true;
    emit routeDecided(chooseRoad());
}

QString SplashScreen::chooseRoad()
{
    if (!m_scope.localeNotifier().locale())
        return languagePath;
    // Both values merely present: an empty text still counts.
    const AuthState &auth = m_scope.authNotifier().state();
    if (!auth.token || !auth.tenantDomain)
        return loginPath;
    // Neither is waited for: a refused or failing cycle must not hold up the dashboard.
    SyncEngine &sync = m_scope.syncEngine();
    sync.requestFullSync();
    sync.startPeriodicSync();
    return dashboardPath;
}

void SplashScreen::holdStill()
{
    m_logoDelay.stop();
    m_logo->stop();
    m_logo->setCurrentTime(logoMs);
    for (QVariantAnimation *animation : {m_pulse, m_background, m_spinner})
        animation->pause();
    m_pulse->setCurrentTime(pulseMs);
    m_background->setCurrentTime(0);
    m_spinner->setCurrentTime(spinnerTurnMs / 4);
    update();
}

qreal SplashScreen::logoScale() const
{
    const qreal t = m_logo->currentValue().toReal();
    return 0.3 + 0.7 * elasticOut().valueForProgress(t);
}

qreal SplashScreen::logoOpacity() const
{
    // Fades in over the first half of the intro, then stays.
    const qreal t = m_logo->currentValue().toReal();
    return t >= 0.5 ? 1.0 : easeIn().valueForProgress(t / 0.5);
}

qreal SplashScreen::pulse() const
{
    // One loop breathes in and out: the way up, then the same way down.
    const qreal t = m_pulse->currentValue().toReal();
    const qreal phase = t < 0.5 ? 2 * t : 2 - 2 * t;
    return 0.4 + 0.6 * easeInOut().valueForProgress(phase);
}

void SplashScreen::paintBackground(QPainter &painter) const
{
    painter.fillRect(rect(), AppColors::paper);
    // The gradient's axis turns about the centre; its ends are given across the screen's box.
    const qreal angle = m_background->currentValue().toReal();
    const QPointF half(width() / 2.0, height() / 2.0);
    const QPointF towards(std::cos(angle) * half.x(), std::sin(angle) * half.y());
    QLinearGradient gradient(half + towards, half - towards);
    gradient.setColorAt(0, AppColors::line2);
    gradient.setColorAt(0.5, AppColors::paper);
    gradient.setColorAt(1, AppColors::paper2);
    painter.fillRect(rect(), gradient);
}

void SplashScreen::paintLogo(QPainter &painter, const QPointF &centre) const
{
    const qreal p = pulse();
    painter.save();
    painter.setOpacity(logoOpacity());
    painter.translate(centre);
    painter.scale(logoScale(), logoScale());
    painter.setPen(Qt::NoPen);
    const qreal radius = glowDiameter / 2 + p * glowSpread;
    // A blur radius becomes a standard deviation as the glow's softness is usually specified.
    const qreal sigma = p * glowBlur * 0.57735 + 0.5;
    painter.setBrush(glow(QPointF(0, 0), radius, sigma, AppColors::withOpacity(AppColors::accent, p * glowOpacity)));
    const qreal reach = radius + 3 * sigma;
    painter.drawEllipse(QPointF(0, 0), reach, reach);
    m_logoMark->render(&painter, QPoint(-logoSize / 2, -logoSize / 2), QRegion(), QWidget::RenderFlags());
    painter.restore();
}

void SplashScreen::paintSpinner(QPainter &painter, const QRectF &box) const
{
    // The arc runs round while it grows and shrinks, as an indeterminate progress ring does.
    const qreal t = m_spinner->currentValue().toReal();
    const qreal sweep = 20 + 250 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * t));
    const qreal start = 90 - 360 * t - sweep / 2;
    painter.setPen(QPen(AppColors::accent, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = spinnerStroke / 2;
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), int(start * 16), int(sweep * 16));
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(painter);

    const AppTextStyle name = nameStyle();
    const AppTextStyle line = lineStyle();
    const QFontMetricsF nameMetrics(name.font());
    const QFontMetricsF lineMetrics(line.font());
    const qreal total =
        glowDiameter + nameGap + nameMetrics.height() + lineGap + lineMetrics.height() + spinnerGap + spinnerSize;
    qreal y = (height() - total) / 2;
    const qreal centreX = width() / 2.0;

    paintLogo(painter, QPointF(centreX, y + glowDiameter / 2));
    y += glowDiameter + nameGap;

    painter.setOpacity(logoOpacity());
    auto drawCentred = [&](const AppTextStyle &style, const QFontMetricsF &metrics, const QString &text) {
        painter.setFont(style.font());
        painter.setPen(style.color);
        painter.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
        y += metrics.height();
    };
    drawCentred(name, nameMetrics, QStringLiteral("Veltano"));
    y += lineGap;
    drawCentred(line, lineMetrics, QStringLiteral("فلتانو · نقطة البيع"));
    y += spinnerGap;
    paintSpinner(painter, QRectF(centreX - spinnerSize / 2, y, spinnerSize, spinnerSize));
}
