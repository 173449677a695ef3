/*
 * Implements a toggle-like chip whose selected state belongs to its owner: a click only runs the
 * stored action, and the look changes when setSelected is called. That state drives both sizeHint,
 * which adds room for the tick, and paintEvent, which draws the tick and moves the label aside.
 * Both use the same font and constants, and these must stay in step or the label no longer fits.
 */
#include "features/vouchers/ui/widgets/voucher_filter_chip.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int filterChipPadX = 12;
constexpr int filterChipHeight = 34;
constexpr int checkSide = 16;

QFont chipFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).font();
}
} // namespace

VoucherFilterChip::VoucherFilterChip(const QString &label, std::optional<QColor> accent, std::function<void()> action,
                                     QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is moved into the connection, which lives as long as the chip. An empty action is
    // allowed and makes the click do nothing here.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void VoucherFilterChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // The tick changes the preferred width, and the size policy is fixed, so the layout has to be
    // told as well as the chip repainted.
    m_selected = selected;
    updateGeometry();
    update();
}

QSize VoucherFilterChip::sizeHint() const
{
    const qreal advance = QFontMetricsF(chipFont()).horizontalAdvance(text());
    // A label 50.3 wide gives 51 + 24 = 75 pixels unselected, and 97 selected, with 16 for the
    // tick and 6 for its gap.
    return {int(std::ceil(advance)) + 2 * filterChipPadX + (m_selected ? checkSide + 6 : 0), filterChipHeight};
}

void VoucherFilterChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    QColor ink = theme.mode.text;
    if (m_selected) {
        const QColor outline = m_accent.value_or(theme.colorScheme.primary);
        painter.fillPath(path, m_accent ? AppColors::withOpacity(*m_accent, 0.2) : theme.colorScheme.primaryContainer);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(path);
        ink = m_accent ? theme.mode.text : theme.colorScheme.onPrimaryContainer;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The tick stands at the start edge, which is the right one in a right-to-left layout.
        const qreal x = rtl ? width() - filterChipPadX - checkSide : filterChipPadX;
        VIcons::paint(painter, VIcons::check, QRectF(x, (filterChipHeight - checkSide) / 2.0, checkSide, checkSide),
                      outline);
    } else {
        painter.setPen(QPen(AppColors::withOpacity(theme.colorScheme.outlineVariant, 0.5), 1));
        painter.drawPath(path);
    }
    painter.setFont(chipFont());
    painter.setPen(ink);
    // Takes away the same 22 pixels that sizeHint added, on the tick's side. In a chip 97 wide,
    // left to right, the label gets 34 to 85, the 51 it was measured at.
    QRectF textBox = QRectF(rect()).adjusted(filterChipPadX, 0, -filterChipPadX, 0);
    if (m_selected) {
        if (layoutDirection() == Qt::RightToLeft)
            textBox.setRight(textBox.right() - checkSide - 6);
        else
            textBox.setLeft(textBox.left() + checkSide + 6);
    }
    painter.drawText(textBox, int(Qt::AlignCenter | Qt::TextSingleLine), text());
}

// Colours and direction are read afresh in paintEvent, so a repaint is enough and there is nothing
// cached to rebuild.
void VoucherFilterChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}
