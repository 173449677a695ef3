/*
 * Draws a pill-shaped status button by hand, sized to fit its label. The owner sets the selection
 * through setSelected(), which schedules a repaint.
 */
#include "features/hr/ui/widgets/attendance_status_chip.h"

#include "core/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 28;
constexpr int kPadding = 12;

// Used for both measuring and painting; if the two differed, the label could outgrow its pill.
QFont chipFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}
} // namespace

AttendanceStatusChip::AttendanceStatusChip(const QString &label, QColor color, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // The label is painted here and never set as the button's text, so assistive tools need it
    // given separately.
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AttendanceStatusChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize AttendanceStatusChip::sizeHint() const
{
    // A label 30 pixels wide gives a chip of 30 + 2 * 12 = 54 by 28.
    return {QFontMetrics(chipFont(font())).horizontalAdvance(m_label) + 2 * kPadding, kHeight};
}

void AttendanceStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel border, centred on the path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    if (m_selected) {
        painter.fillPath(pill, m_color);
    } else {
        painter.fillPath(pill, AppColors::withOpacity(m_color, 0.08));
        painter.setPen(QPen(AppColors::withOpacity(m_color, 0.3), 1));
        painter.drawPath(pill);
    }
    painter.setFont(chipFont(font()));
    painter.setPen(m_selected ? AppColors::white : m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}
