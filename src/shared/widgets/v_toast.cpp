/*
 * Shows a message over a window as a child widget that places, animates and deletes itself. The
 * constructor starts an entrance animation, which drives both position and opacity, and a one-shot
 * timer that ends the toast. boxSize() feeds restingGeometry(), and place() shifts that rectangle
 * by the part of the entrance still to come, again on each animation step and window resize.
 * boxSize() and paintEvent() must agree on padding, icon space and wrapping, or the text would not
 * fit its box. The timings and the creation counter are shared between toasts.
 */
#include "shared/widgets/v_toast.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_tinted_icon.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal toastPaddingX = 14;
constexpr qreal toastPaddingY = 12;
constexpr qreal sideBorder = AppStroke::hairline;
constexpr qreal sideBorderOpacity = 0.18;
constexpr qreal sideMaxWidth = 280;
constexpr qreal sideMargin = 16;
constexpr qreal centredMaxWidth = 480;
constexpr qreal centredMargin = 20;
constexpr qreal topOffset = 12;
constexpr qreal bottomOffset = 24;
constexpr qreal iconTile = 24;
constexpr qreal iconTileRadius = 6;
constexpr qreal iconTileOpacity = 0.15;
constexpr qreal iconSize = 14;
constexpr qreal iconGap = 10;
// How far a toast starts from its resting place, as a fraction of its own width or height.
constexpr qreal entranceShift = 0.5;

// Read while a toast is being constructed, so a change reaches later toasts and leaves those
// already showing alone.
VToastTimings currentTimings;
// Numbers toasts in order of creation; raiseAll() stacks them by it.
quint64 nextSequence = 0;

AppTextStyle messageStyle()
{
    return AppTextStyle::sans(12.5, 600, AppColors::white).withLineHeight(1.5);
}

// The result is in fractions of the toast's size, not pixels: place() multiplies it by width and
// height, so a 40 px high toast at the bottom starts 20 px below its place.
QPointF entranceOffset(VToastPosition position)
{
    switch (position) {
    case VToastPosition::bottomCenter:
        return {0, entranceShift};
    case VToastPosition::topCenter:
        return {0, -entranceShift};
    case VToastPosition::topLeft:
    case VToastPosition::centerLeft:
        return {-entranceShift, 0};
    case VToastPosition::topRight:
    case VToastPosition::centerRight:
        return {entranceShift, 0};
    }
    return {};
}

// The standard ease-out: quick at first, settling gently.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

VToastTimings VToast::timings()
{
    return currentTimings;
}

void VToast::setTimings(const VToastTimings &timings)
{
    currentTimings = timings;
}

// The toast belongs to the context's window, not to the context, so it outlives a page that is
// closed meanwhile. It deletes itself when its time is up, so a caller that keeps the returned
// pointer must guard it, for example with a QPointer. A null context gives null.
VToast *VToast::show(QWidget *context, const QString &message, const VToastOptions &options)
{
    if (!context)
        return nullptr;
    auto *toast = new VToast(context->window(), message, options);
    // Qualified because the static show() hides the inherited one. A child created after its
    // window is visible stays hidden until shown.
    toast->QWidget::show();
    toast->raise();
    return toast;
}

VToast::VToast(QWidget *window, const QString &message, const VToastOptions &options)
    : QWidget(window), m_message(message), m_options(options),
      m_duration(options.duration.value_or(currentTimings.duration)), m_sequence(nextSequence++)
{
    // A refusal stays long enough to be read, as a snack bar's does.
    if (options.kind == VToastKind::danger)
        m_duration = std::max(m_duration, currentTimings.refusal);
    // Also stops mouse events that the handlers below do not take, such as moves, from reaching
    // the window.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(message);

    const AppShadow shadow = AppShadows::toast();
    auto *effect = new QGraphicsDropShadowEffect(this);
    effect->setColor(shadow.color);
    effect->setOffset(shadow.offset);
    effect->setBlurRadius(shadow.blurRadius);
    setGraphicsEffect(effect);

    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(int(currentTimings.entrance.count()));
    m_entrance->setEasingCurve(easeOut());
    // The repaint is needed besides the move: opacity changes on every step, even when the rounded
    // position does not.
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this] {
        place();
        update();
    });

    // The toast lives for its duration and not a moment longer, and leaves without an exit.
    m_life = new QTimer(this);
    m_life->setSingleShot(true);
    // A coarse timer may fire a little early; the toast must stay for all of its time.
    m_life->setTimerType(Qt::PreciseTimer);
    m_life->setInterval(m_duration);
    connect(m_life, &QTimer::timeout, this, [this] {
        // Hiding takes effect at once, while deletion waits for the event loop, because the timer
        // now emitting is a child of this toast.
        hide();
        deleteLater();
    });

    // The toast has to hear of the window's resizes and new children. Qt drops the filter by
    // itself when the toast is destroyed.
    window->installEventFilter(this);
    // Puts the toast at its shifted starting point before it is first shown.
    place();
    m_entrance->start();
    m_life->start();
}

QColor VToast::fillFor(VToastKind kind)
{
    switch (kind) {
    case VToastKind::neutral:
        return AppColors::ink;
    case VToastKind::ok:
        return AppColors::accent;
    case VToastKind::warn:
        return AppColors::warn;
    case VToastKind::danger:
        return AppColors::danger;
    case VToastKind::info:
        return AppColors::info;
    }
    return AppColors::ink;
}

bool VToast::isSide(VToastPosition position)
{
    return position != VToastPosition::bottomCenter && position != VToastPosition::topCenter;
}

void VToast::raiseAll(QWidget *window)
{
    if (!window)
        return;
    // Raising in ascending order leaves the newest on top: 3, 5, 4 are raised as 3, 4, 5.
    QList<VToast *> toasts = window->findChildren<VToast *>(Qt::FindDirectChildrenOnly);
    std::sort(toasts.begin(), toasts.end(), [](VToast *a, VToast *b) { return a->m_sequence < b->m_sequence; });
    for (VToast *toast : toasts)
        toast->raise();
}

qreal VToast::entranceProgress() const
{
    return m_entrance ? m_entrance->currentValue().toReal() : 1.0;
}

// The side border is drawn inside the box, so the content moves in by its width as well.
qreal VToast::inset() const
{
    return isSide(m_options.position) ? sideBorder : 0;
}

// A side toast shrinks to its message, up to 280 px; a centred one takes all the width it may. In
// a window 400 px wide the centred toast is min(480, 400 - 40) = 360 px, and a long side message
// stops at 280.
QSize VToast::boxSize(int windowWidth) const
{
    const QFont font = messageStyle().font();
    const qreal insetX = toastPaddingX + inset();
    const qreal insetY = toastPaddingY + inset();
    const qreal iconPart = m_options.icon.isNull() ? 0 : iconTile + iconGap;

    qreal width = 0;
    if (isSide(m_options.position)) {
        const qreal natural = std::ceil(VText::naturalWidth(m_message, font) + iconPart + 2 * insetX);
        width = std::min({natural, sideMaxWidth, windowWidth - 2 * sideMargin});
    } else {
        width = std::min(centredMaxWidth, windowWidth - 2 * centredMargin);
    }
    // Leaves at least one pixel for text, so the wrapping width stays positive in a very narrow
    // window. The toast may then be wider than the window, which restingGeometry() allows for.
    width = std::max(width, 2 * insetX + iconPart + 1);

    const qreal textWidth = width - 2 * insetX - iconPart;
    const QStringList lines = VText::wrapLines(m_message, font, layoutDirection(), textWidth);
    const qreal textHeight = qreal(lines.size()) * messageStyle().lineHeightPx();
    // The icon tile sets a minimum: with text lower than 24 px, a centred toast is 24 + 2 * 12 =
    // 48 px high.
    const qreal content = std::max(textHeight, m_options.icon.isNull() ? 0.0 : iconTile);
    return {int(std::ceil(width)), int(std::ceil(content + 2 * insetY))};
}

QRect VToast::restingGeometry() const
{
    const QWidget *window = parentWidget();
    if (!window)
        return geometry();
    const int w = window->width();
    const int h = window->height();
    const QSize size = boxSize(w);
    const qreal sw = size.width();
    const qreal sh = size.height();

    // Starts as top centre; each case changes just the coordinates that differ. Left and right are
    // those of the screen and are not mirrored for right-to-left layouts.
    qreal x = (w - sw) / 2;
    qreal y = topOffset;
    switch (m_options.position) {
    case VToastPosition::bottomCenter:
        y = h - bottomOffset - sh;
        break;
    case VToastPosition::topCenter:
        break;
    case VToastPosition::topLeft:
        x = sideMargin;
        break;
    case VToastPosition::topRight:
        x = w - sideMargin - sw;
        break;
    case VToastPosition::centerLeft:
        x = sideMargin;
        y = (h - sh) / 2;
        break;
    case VToastPosition::centerRight:
        x = w - sideMargin - sw;
        y = (h - sh) / 2;
        break;
    }
    // Keep the whole toast inside the window, even one too small for the usual margins.
    x = std::clamp(x, 0.0, std::max(0.0, w - sw));
    // The inner max keeps the upper bound from falling below zero, which std::clamp does not
    // permit; a toast higher than the window starts at 0.
    y = std::clamp(y, 0.0, std::max(0.0, h - sh));
    return {int(std::round(x)), int(std::round(y)), size.width(), size.height()};
}

void VToast::place()
{
    const QRect resting = restingGeometry();
    // For a 280 px wide toast at the centre right, a quarter of the way in, the shift is 0.5 *
    // 0.75 * 280 = 105 px to the right.
    const QPointF shift = entranceOffset(m_options.position) * (1 - entranceProgress());
    const QPoint offset(int(std::round(shift.x() * resting.width())), int(std::round(shift.y() * resting.height())));
    setGeometry(resting.translated(offset));
}

void VToast::paintEvent(QPaintEvent *)
{
    const AppTextStyle style = messageStyle();
    const bool side = isSide(m_options.position);
    const bool rtl = isRightToLeft();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades in everything painted below, in step with the slide.
    painter.setOpacity(entranceProgress());

    const QRectF box = rect();
    QPainterPath outline;
    outline.addRoundedRect(box, AppRadius::snackBar, AppRadius::snackBar);
    painter.fillPath(outline, fillFor(m_options.kind));
    if (side) {
        // A stroke is centred on its path, so moving the path in by half the border keeps the
        // whole line inside the widget.
        const qreal half = sideBorder / 2;
        QPainterPath frame;
        frame.addRoundedRect(box.adjusted(half, half, -half, -half), AppRadius::snackBar - half,
                             AppRadius::snackBar - half);
        painter.strokePath(frame, QPen(AppColors::withOpacity(AppColors::white, sideBorderOpacity), sideBorder));
    }

    const qreal insetX = toastPaddingX + inset();
    const qreal insetY = toastPaddingY + inset();
    QRectF content = box.adjusted(insetX, insetY, -insetX, -insetY);
    if (!m_options.icon.isNull()) {
        // The icon leads the text, so it sits on the right in a right-to-left layout.
        const QRectF tile(rtl ? content.right() - iconTile : content.left(), content.center().y() - iconTile / 2,
                          iconTile, iconTile);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, iconTileRadius, iconTileRadius);
        painter.fillPath(tilePath, AppColors::withOpacity(AppColors::white, iconTileOpacity));
        QRectF glyph(0, 0, iconSize, iconSize);
        glyph.moveCenter(tile.center());
        VTintedIcon::paint(painter, m_options.icon, glyph, AppColors::white);
        // Takes the tile and its gap, 24 + 10 = 34 px, off the icon's side, the same amount
        // boxSize() reserved.
        content.adjust(rtl ? 0 : iconTile + iconGap, 0, rtl ? -(iconTile + iconGap) : 0, 0);
    }

    const QStringList lines = VText::wrapLines(m_message, style.font(), layoutDirection(), content.width());
    const qreal block = qreal(lines.size()) * style.lineHeightPx();
    // Centres the lines vertically, which shows when the icon tile is higher than the text.
    const QRectF text(content.left(), content.center().y() - block / 2, content.width(), block);
    VText::paintLines(painter, text, lines, style, Qt::AlignLeading, layoutDirection());
}

// A tap on the toast is taken and ignored, so it neither dismisses the toast nor reaches the
// screen underneath.
void VToast::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void VToast::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void VToast::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

bool VToast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A page, sheet or dialog added to the window after the toast would cover it; lift the
            // toasts again once the newcomer is in place.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // Children that are not widgets, such as timers, cannot cover a toast.
            if (child->isWidgetType() && !qobject_cast<VToast *>(child)) {
                // The call runs later from the event loop, so the window is held weakly and
                // raiseAll() accepts null.
                QPointer<QWidget> window = parentWidget();
                QMetaObject::invokeMethod(
                    window, [window] { VToast::raiseAll(window); }, Qt::QueuedConnection);
            }
        }
    }
    // The window's events are only observed here; passing them on lets the window handle them as
    // usual.
    return QWidget::eventFilter(watched, event);
}
