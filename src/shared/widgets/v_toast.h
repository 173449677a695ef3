#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include "shared/widgets/v_snack_bar.h"

#include <chrono>
#include <optional>

class QTimer;
class QVariantAnimation;

// The kinds of toast, each with its fill (the same in both themes).
enum class VToastKind { neutral, ok, warn, danger, info };

// Where a toast sits. Left and right are those of the window: they do not swap in the Arabic
// interface. The last four are side toasts, narrow and framed.
enum class VToastPosition { bottomCenter, topCenter, topLeft, topRight, centerLeft, centerRight };

struct VToastOptions
{
    VToastKind kind = VToastKind::neutral;
    VToastPosition position = VToastPosition::bottomCenter;
    QIcon icon{};
    // How long the toast stays; the default duration when not given.
    std::optional<std::chrono::milliseconds> duration{};
};

// The timings toasts run on. Tests shorten them; the application keeps the defaults.
struct VToastTimings
{
    std::chrono::milliseconds duration{2600};
    std::chrono::milliseconds entrance{250};
    // The least a danger toast (a refusal or failure) stays, whatever duration it asks for.
    std::chrono::milliseconds refusal{VSnackBar::longDuration};
};

// A short coloured message over the whole window for a moment ("Added to cart", "Press again to
// exit"). show() returns at once. Each call puts up its own toast: toasts are neither queued nor
// stacked apart, so a newer one at the same place covers an older one until the older one's time
// is up. A toast fades and slides in, then vanishes at once when its time ends, whatever happened
// on the screen meanwhile; it stays above the window's pages, sheets and dialogs. A tap on it does
// nothing and does not reach the screen below; around it the screen stays usable.
class VToast : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDuration{2600};
    static constexpr std::chrono::milliseconds entranceDuration{250};

    // Puts the toast over the window that holds `context`; the toast deletes itself when its time
    // is up. Null without a context.
    static VToast *show(QWidget *context, const QString &message, const VToastOptions &options = {});
    using QWidget::show;

    static VToastTimings timings();
    // The timings of toasts shown from now on.
    static void setTimings(const VToastTimings &timings);

    static QColor fillFor(VToastKind kind);
    static bool isSide(VToastPosition position);
    // Lifts the window's toasts above everything else in it, the newest on top.
    static void raiseAll(QWidget *window);

    QString message() const { return m_message; }
    VToastKind kind() const { return m_options.kind; }
    VToastPosition position() const { return m_options.position; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // Where the toast rests once it has slid in.
    QRect restingGeometry() const;
    // How far the entrance has come, 0 to 1 after its easing.
    qreal entranceProgress() const;
    QVariantAnimation *entrance() const { return m_entrance; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VToast(QWidget *window, const QString &message, const VToastOptions &options);

    void place();
    QSize boxSize(int windowWidth) const;
    qreal inset() const;

    QString m_message;
    VToastOptions m_options;
    std::chrono::milliseconds m_duration;
    quint64 m_sequence;
    QVariantAnimation *m_entrance = nullptr;
    QTimer *m_life = nullptr;
};
