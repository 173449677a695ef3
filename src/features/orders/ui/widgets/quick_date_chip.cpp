/*
 * Paints a pill-shaped button by hand, with an icon followed by one line of text. sizeHint and
 * paintEvent build on the same paddings, so the text gets the width that was reserved for it. A
 * new label asks for a new layout, while a selection change only repaints, as the width does not
 * depend on it.
 */
#include "features/orders/ui/widgets/quick_date_chip.h"

#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int sidePad = 12;
constexpr int iconEdge = 16;
constexpr int iconGap = 6;
} // namespace

QuickDateChip::QuickDateChip(const QString &label, VIconData icon, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void QuickDateChip::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void QuickDateChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QFont QuickDateChip::labelFont() const
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(m_selected ? 600 : 500).font();
}

QSize QuickDateChip::sizeHint() const
{
    // Measured in the selected weight, the wider one: a chip that becomes selected keeps its
    // width, and a short label such as "All" is not cut to an ellipsis.
    const QFontMetrics metrics(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font());
    // A label 50 wide reserves 51, which makes the chip 12 + 16 + 6 + 51 + 12 = 97; a very long
    // one stops at 180 and a chip of 226.
    const int label = std::min(maxLabelWidth, metrics.horizontalAdvance(m_label) + 1);
    return {sidePad + iconEdge + iconGap + label + sidePad, chipHeight};
}

void QuickDateChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = m_selected ? theme.colorScheme.primary : theme.mode.card;
    const QColor ink = m_selected ? QColor(AppColors::white) : theme.mode.text;
    p.setPen(m_selected ? Qt::NoPen : QPen(theme.mode.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a chip 97 wide, right to left puts the icon at 97 - 12 - 16 = 69 and the text from 12 to
    // 63.
    const qreal iconX = rtl ? width() - sidePad - iconEdge : sidePad;
    VIcons::paint(p, m_icon, QRectF(iconX, (height() - iconEdge) / 2.0, iconEdge, iconEdge), ink);

    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(ink);
    const int textWidth = width() - 2 * sidePad - iconEdge - iconGap;
    const QRectF text(rtl ? sidePad : sidePad + iconEdge + iconGap, 0, textWidth, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font).elidedText(m_label, Qt::ElideRight, textWidth));
}
