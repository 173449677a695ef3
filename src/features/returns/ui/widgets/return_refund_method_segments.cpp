/*
 * Draws the refund methods as one rounded bar of equal segments and reports the one clicked or
 * reached with an arrow key. The control does not move its own selection: the handlers only pass a
 * method to m_onChanged, and the highlight changes when the owner calls setMethod. Painting and
 * hit testing both take their boxes from rectAt, so a click lands on the segment seen there. The
 * labels are made once, in the constructor, from the parent's language.
 */
#include "features/returns/ui/widgets/return_refund_method_segments.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
constexpr qreal radius = 22;
constexpr int checkEdge = 16;
} // namespace

std::vector<ReturnRefundMethodSegments::Segment> ReturnRefundMethodSegments::segmentsFor(const QWidget *context)
{
    auto tr = [context](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(context, english, arabic);
    };
    // The first text is the value compared and reported, the second is only shown. This order is
    // the logical one that rectAt and the arrow keys count in.
    return {{u"cash"_qs, tr(u"Cash"_qs, u"نقدي"_qs)},
            {u"bank"_qs, tr(u"Bank"_qs, u"بنكي"_qs)},
            {u"receivable"_qs, tr(u"Receivable"_qs, u"ذمة"_qs)}};
}

ReturnRefundMethodSegments::ReturnRefundMethodSegments(std::function<void(const QString &)> onChanged,
                                                       QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_segments(segmentsFor(parent))
{
    setObjectName(QStringLiteral("returnRefundMethod"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReturnRefundMethodSegments::setMethod(const QString &method)
{
    // Setting a method does not call m_onChanged, so the owner can call this from its own callback
    // without a loop.
    if (method == m_method)
        return;
    m_method = method;
    update();
}

int ReturnRefundMethodSegments::indexOf(const QString &method) const
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].method == method)
            return int(i);
    // An unknown or empty method has no index: no segment is highlighted, and segmentRect gives an
    // empty rectangle.
    return -1;
}

QRect ReturnRefundMethodSegments::rectAt(int index) const
{
    const int count = int(m_segments.size());
    // Multiplying before dividing spreads the leftover pixels and leaves no gaps: a width of 100
    // with three segments has edges at 0, 33, 66 and 100.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    const QRect logical(left, 0, right - left, height);
    // Right to left, the first segment moves to the right end: 0 to 32 becomes 67 to 99 in that
    // example.
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QRect ReturnRefundMethodSegments::segmentRect(const QString &method) const
{
    const int index = indexOf(method);
    return index < 0 ? QRect() : rectAt(index);
}

QSize ReturnRefundMethodSegments::sizeHint() const
{
    const QFontMetrics metrics(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font());
    int widest = 0;
    for (const Segment &segment : m_segments)
        widest = qMax(widest, metrics.horizontalAdvance(segment.label));
    // Segments share the width equally, so each is sized for the widest label. If that is 60, the
    // hint is 3 * (60 + 16 + 32) = 324.
    return {int(m_segments.size()) * (widest + checkEdge + 32), height};
}

QSize ReturnRefundMethodSegments::minimumSizeHint() const
{
    return {int(m_segments.size()) * 72, height};
}

void ReturnRefundMethodSegments::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the outline on pixel centres, so a stroke 1 wide is sharp and not
    // cut off at the widget's edge.
    const QRectF outline = QRectF(0, 0, width(), height).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, radius, radius);

    const int selected = indexOf(m_method);
    const QFont font = AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font();
    painter.setFont(font);
    for (int i = 0; i < int(m_segments.size()); ++i) {
        const QRect box = rectAt(i);
        const bool on = i == selected;
        if (on) {
            painter.save();
            // The clip makes the fill of an end segment follow the rounded corners; the restore
            // lifts it before the label is drawn.
            painter.setClipPath(shape);
            painter.fillRect(box, theme.colorScheme.secondaryContainer);
            painter.restore();
        }
        const QColor ink = on ? theme.colorScheme.onSecondaryContainer : theme.mode.text;
        const QFontMetrics metrics(font);
        // In a box of 120 a plain label may take 104, a selected one 82, since the check and its
        // gap need 22.
        const int room = box.width() - 16 - (on ? checkEdge + 6 : 0);
        const QString label = metrics.elidedText(m_segments[std::size_t(i)].label, Qt::ElideRight, qMax(0, room));
        const int labelWidth = metrics.horizontalAdvance(label);
        const int contentWidth = labelWidth + (on ? checkEdge + 6 : 0);
        // The check and label are centred as one block. With a box of 120 starting at 0 and a
        // label of 40, the block is 62 wide and starts at 29; the label starts at 51, or at 29
        // with the check at 75 when right to left.
        const int startX = box.left() + (box.width() - contentWidth) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect labelBox(startX + (on && !rtl ? checkEdge + 6 : 0), box.top(), labelWidth + 1, box.height());
        if (on) {
            const int checkX = rtl ? startX + labelWidth + 6 : startX;
            painter.drawPixmap(QRect(checkX, box.center().y() - checkEdge / 2 + 1, checkEdge, checkEdge),
                               VIcon::toPixmap(VIcons::check, checkEdge, ink, devicePixelRatioF()));
        }
        painter.setPen(ink);
        painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine, label);
        if (i > 0) {
            const QRect previous = rectAt(i - 1);
            // Right to left, segment i lies to the left of the one before it, so their shared edge
            // is the previous box's left side. Either way the line falls in a box already filled,
            // and no later fill covers it.
            const int x = rtl ? previous.left() : box.left();
            painter.setPen(QPen(theme.colorScheme.outline, 1));
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height));
        }
    }
    // Drawn last, so the outline lies over the fills and the ends of the dividers.
    painter.setPen(QPen(hasFocus() ? theme.colorScheme.primary : theme.colorScheme.outline, hasFocus() ? 1.5 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void ReturnRefundMethodSegments::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        if (rectAt(i).contains(event->position().toPoint())) {
            // The segment already selected is reported too, so the callback must accept an
            // unchanged method.
            if (m_onChanged)
                m_onChanged(m_segments[std::size_t(i)].method);
            return;
        }
    }
}

void ReturnRefundMethodSegments::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows move along the segments as they are drawn, right to left in Arabic.
    const bool forward = (key == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
    // The ends do not wrap: forward from index 2 gives 3 and is ignored. With no method selected
    // the index is -1, so forward reaches the first segment and backward does nothing.
    const int next = indexOf(m_method) + (forward ? 1 : -1);
    if (next >= 0 && next < int(m_segments.size()) && m_onChanged)
        m_onChanged(m_segments[std::size_t(next)].method);
}

void ReturnRefundMethodSegments::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Boxes and colours are worked out at each paint, so a repaint is enough to follow a new theme
    // or direction.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
