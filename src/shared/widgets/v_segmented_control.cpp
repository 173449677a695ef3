/*
 * Draws equal-width segments in a rounded outline and reports the one the user picks. Mouse and
 * arrow keys pass a segment's value to the callback but leave m_value alone; the highlight moves
 * when the owner calls setValue. Painting, hit testing and segmentRect share rectAt, so what is
 * drawn and what is clicked agree, in right-to-left layouts too. Here `height` is the class's
 * constant 44, which hides QWidget::height().
 */
#include "shared/widgets/v_segmented_control.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
// Half of the height 44, so the ends are full half circles.
constexpr qreal segmentRadius = 22;
constexpr int segmentCheckEdge = 16;
} // namespace

// m_value has to read the member, as the parameter has been moved from by then; this relies on
// m_segments being declared before m_value.
VSegmentedControl::VSegmentedControl(std::vector<Segment> segments, std::function<void(const QString &)> onChanged,
                                     QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_segments(std::move(segments)),
      m_value(m_segments.empty() ? QString() : m_segments.front().value)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Does not call m_onChanged, so an owner may set the value from inside that callback. A value not
// offered leaves no segment highlighted.
void VSegmentedControl::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

// Values stay as they are, so the selection survives; with too few labels the remaining segments
// keep their old ones.
void VSegmentedControl::setLabels(const QStringList &labels)
{
    for (std::size_t i = 0; i < m_segments.size() && i < std::size_t(labels.size()); ++i)
        m_segments[i].label = labels[qsizetype(i)];
    updateGeometry();
    update();
}

int VSegmentedControl::indexOf(const QString &value) const
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].value == value)
            return int(i);
    return -1;
}

// Needs at least one segment, as it divides by the count. Both edges come from the full width, so
// neighbours meet without gaps: width 100 in three gives 0, 33, 66 and 100. visualRect then
// mirrors the result for right to left.
QRect VSegmentedControl::rectAt(int index) const
{
    const int count = int(m_segments.size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    const QRect logical(left, 0, right - left, height);
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QRect VSegmentedControl::segmentRect(const QString &value) const
{
    const int index = indexOf(value);
    return index < 0 ? QRect() : rectAt(index);
}

// The cells are equal, so the widest label sets them all: 60 wide gives 60 + 16 + 32 = 108 per
// segment.
QSize VSegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font());
    int widest = 0;
    for (const Segment &segment : m_segments)
        widest = qMax(widest, metrics.horizontalAdvance(segment.label));
    return {int(m_segments.size()) * (widest + segmentCheckEdge + 32), height};
}

QSize VSegmentedControl::minimumSizeHint() const
{
    return {int(m_segments.size()) * 72, height};
}

void VSegmentedControl::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(0, 0, width(), height).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, segmentRadius, segmentRadius);

    const int selected = indexOf(m_value);
    const QFont font = AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font();
    painter.setFont(font);
    for (int i = 0; i < int(m_segments.size()); ++i) {
        const QRect box = rectAt(i);
        const bool on = i == selected;
        if (on) {
            painter.save();
            painter.setClipPath(shape);
            painter.fillRect(box, theme.colorScheme.secondaryContainer);
            painter.restore();
        }
        const QColor ink = on ? theme.colorScheme.onSecondaryContainer : theme.mode.text;
        const QFontMetrics metrics(font);
        const std::optional<VIconData> lead = on ? std::optional<VIconData>(VIcons::check) : m_segments[std::size_t(i)].icon;
        const int leadRoom = lead ? segmentCheckEdge + 6 : 0;
        // Leaves 8 at each side: a 120 wide box with a lead of 16 + 6 has 82 for the label, and a
        // longer one is elided.
        const int room = box.width() - 16 - leadRoom;
        const QString label = metrics.elidedText(m_segments[std::size_t(i)].label, Qt::ElideRight, qMax(0, room));
        const int labelWidth = metrics.horizontalAdvance(label);
        const int contentWidth = labelWidth + leadRoom;
        const int startX = box.left() + (box.width() - contentWidth) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect labelBox(startX + (!rtl ? leadRoom : 0), box.top(), labelWidth + 1, box.height());
        if (lead) {
            const int leadX = rtl ? startX + labelWidth + 6 : startX;
            // The + 1 makes up for QRect's rounded-down centre: 21 - 8 + 1 = 14, which leaves 14
            // above and below the 16 high icon.
            painter.drawPixmap(
                QRect(leadX, box.center().y() - segmentCheckEdge / 2 + 1, segmentCheckEdge, segmentCheckEdge),
                VIcon::toPixmap(*lead, segmentCheckEdge, ink, devicePixelRatioF()));
        }
        painter.setPen(ink);
        painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine, label);
        if (i > 0) {
            const QRect previous = rectAt(i - 1);
            // The edge shared with the previous segment is this box's left, or the previous box's
            // left when mirrored.
            const int x = rtl ? previous.left() : box.left();
            painter.setPen(QPen(theme.colorScheme.outline, 1));
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height));
        }
    }
    // Drawn last so that the outline covers the ends of the dividers and the edge of the fill.
    painter.setPen(QPen(hasFocus() ? theme.colorScheme.primary : theme.colorScheme.outline, hasFocus() ? 1.5 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void VSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        if (rectAt(i).contains(event->position().toPoint())) {
            if (m_onChanged)
                m_onChanged(m_segments[std::size_t(i)].value);
            return;
        }
    }
}

void VSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows move along the segments as they are drawn, right to left in Arabic.
    const bool forward = (key == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
    // Stops at both ends instead of wrapping. With an unknown value indexOf gives -1, so a forward
    // step reports the first segment and a backward one nothing.
    const int next = indexOf(m_value) + (forward ? 1 : -1);
    if (next >= 0 && next < int(m_segments.size()) && m_onChanged)
        m_onChanged(m_segments[std::size_t(next)].value);
}

void VSegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
