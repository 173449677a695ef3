/*
 * Draws a rounded button with a label, adding a tick and the chip's own colour while it is
 * selected. Clicking does not change the selection here; the owner calls setSelected. Selection
 * alters the width as well as the colours, so sizeHint and paintEvent rely on the same constants
 * and the same labelFont and must be changed together.
 */
#include "features/vouchers/ui/widgets/journal_type_chip.h"

#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int journalChipPadX = 14;
constexpr int journalChipHeight = 36;
constexpr int checkWidth = 18;
} // namespace

JournalTypeChip::JournalTypeChip(const QString &label, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
}

void JournalTypeChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The heavier font and the tick change the width, so the layout must ask for the size again; a
    // repaint alone would leave the chip at its old width.
    updateGeometry();
    update();
}

QFont JournalTypeChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

QSize JournalTypeChip::sizeHint() const
{
    const int text = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    // A label 50 pixels wide gives 28 + 50 = 78 when unselected. If it measures 53 in the heavier
    // font, the selected chip is 28 + 53 + 22 = 103 wide.
    return {journalChipPadX * 2 + text + (m_selected ? checkWidth + 4 : 0), journalChipHeight};
}

void JournalTypeChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? m_color : theme.mode.card;
    if (m_selected)
        fill.setAlphaF(0.2);
    QColor border = m_selected ? m_color : theme.colorScheme.outlineVariant;
    if (!m_selected)
        border.setAlphaF(0.5);
    p.setPen(QPen(border, m_selected ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF content = QRectF(rect()).adjusted(journalChipPadX, 0, -journalChipPadX, 0);
    const QColor ink = m_selected ? m_color : theme.mode.text;
    if (m_selected) {
        // The tick is centred in a strip at the start edge, which is the right one in a
        // right-to-left layout.
        const qreal cx = rtl ? content.right() - checkWidth / 2.0 : content.left() + checkWidth / 2.0;
        const qreal cy = content.center().y();
        QPainterPath tick;
        tick.moveTo(cx - 6, cy);
        tick.lineTo(cx - 2, cy + 4);
        tick.lineTo(cx + 6, cy - 4);
        p.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        // Takes off the same 22 pixels that sizeHint added, so the label is centred in what
        // remains beside the tick.
        if (rtl)
            content.setRight(content.right() - checkWidth - 4);
        else
            content.setLeft(content.left() + checkWidth + 4);
    }
    p.setPen(ink);
    p.setFont(labelFont());
    p.drawText(content, Qt::AlignCenter, m_label);
}
