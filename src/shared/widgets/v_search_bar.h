#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;
class QSpacerItem;
class QVariantAnimation;
class VIconButton;
class VTextBinding;
class VTextController;

// The search input at the top of lists. It reports its text through `changed` only once the
// user has stopped typing for the debounce time (300 ms); the clear button, shown while there
// is text, empties it and reports the empty text at once (and, being a change like any other,
// once more after the debounce time). Enter only ends the editing.
//
// It edits the caller's controller when given one and leaves it alive when it goes away;
// otherwise it makes and deletes its own. A report still pending when the bar goes away is
// dropped. The box leaves a margin of 3 around itself for the focus glow.
class VSearchBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDebounce{300};
    // How long the box takes to change between its resting and its focused look.
    static constexpr std::chrono::milliseconds lookDuration{150};
    // The width of the focus glow around the box.
    static constexpr int glowSpread = 3;

    // The one-shot timer that waits out the quiet time; the bar's own runs on the event loop,
    // tests hand in one they fire by hand.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        // Restarts the timer; `fire` runs once when the interval has passed.
        virtual void start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    explicit VSearchBar(VTextController *controller = nullptr, QWidget *parent = nullptr);
    ~VSearchBar() override;

    // The placeholder; by default the catalogue's word for searching.
    void setHint(const std::optional<QString> &hint);
    QString hint() const;
    static QString defaultHint();
    // The bar in a row of its own above a list whose content keeps side margins: the box lines
    // up with the content, and the row keeps room for the focus glow around it.
    static QVBoxLayout *listRow(VSearchBar *bar, int side);

    std::chrono::milliseconds debounce() const { return m_debounce; }
    void setDebounce(std::chrono::milliseconds debounce) { m_debounce = debounce; }
    void setTimer(std::unique_ptr<Timer> timer);
    void setLookDuration(std::chrono::milliseconds duration);

    VTextController *controller() const { return m_controller; }
    QString text() const;
    bool hasText() const { return m_hasText; }
    QLineEdit *lineEdit() const { return m_edit; }
    VIconButton *clearButton() const { return m_clear; }
    // How far the box is in its focused look, 0 to 1.
    qreal focusProgress() const { return m_focusProgress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextChanged();
    void onClear();
    void refreshTrailing();
    void refreshColors();
    void refreshLocalizedTexts();
    void animateFocus(bool focused);
    int boxHeight() const;

    QPointer<VTextController> m_controller;
    QLineEdit *m_edit;
    VIconButton *m_clear;
    QSpacerItem *m_trailingGap;
    VTextBinding *m_binding;
    std::unique_ptr<Timer> m_timer;
    QVariantAnimation *m_focusAnimation;
    std::optional<QString> m_hint;
    std::chrono::milliseconds m_debounce = defaultDebounce;
    qreal m_focusProgress = 0;
    bool m_hasText = false;
};
