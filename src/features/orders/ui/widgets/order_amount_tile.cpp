/*
 * Paints a caption with an amount beneath it, handling lack of width differently for each: the
 * caption is elided, the amount is drawn in smaller type. The amount is formatted once at
 * construction, and measuring and painting both use that text. Theme colours are looked up when
 * painting, so a theme or direction change needs no more than a repaint.
 */
#include "features/orders/ui/widgets/order_amount_tile.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal captionSize = 11;
constexpr qreal amountSize = 16;
constexpr qreal smallestAmountSize = 9;
constexpr int gap = 4;

AppTextStyle captionStyle(const QWidget *w)
{
    return AppTextStyle::sans(captionSize, 500, AppTheme::of(w).mode.text2);
}
} // namespace

OrderAmountTile::OrderAmountTile(const QString &label, double amount, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_label(label), m_amount(amount), m_text(Formatters::amount(amount)), m_color(color)
{
    setAccessibleName(label + u' ' + m_text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor OrderAmountTile::amountColor() const
{
    return m_color.value_or(AppTheme::of(this).mode.text);
}

// Measures the amount at its full size, so a tile given this width draws it unshrunk. Rounding up
// keeps a fractional width such as 52.3 from being cut to 52.
QSize OrderAmountTile::sizeHint() const
{
    const AppTextStyle caption = captionStyle(this);
    const QFontMetricsF amount(AppTextStyle::sans(amountSize, 700).font());
    const qreal width = std::max(QFontMetricsF(caption.font()).horizontalAdvance(m_label), amount.horizontalAdvance(m_text));
    return {int(std::ceil(width)), int(std::ceil(caption.lineHeightPx() + gap + amount.height()))};
}

// The small width lets a layout squeeze the tile below its hint, which is when the amount shrinks;
// the height stays that of the hint.
QSize OrderAmountTile::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void OrderAmountTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignTop;
    const AppTextStyle caption = captionStyle(this);
    painter.setFont(caption.font());
    painter.setPen(caption.color);
    const QRectF captionBox(0, 0, width(), caption.lineHeightPx());
    const QString shownCaption =
        QFontMetricsF(caption.font()).elidedText(m_label, Qt::ElideRight, captionBox.width());
    painter.drawText(captionBox, int(QStyle::visualAlignment(layoutDirection(), start)), shownCaption);

    // The figure never wraps or cuts: a narrow tile draws it smaller until it fits.
    qreal size = amountSize;
    QFont font = AppTextStyle::sans(size, 700).font();
    // Goes down in half steps and stops at 9 at the latest. If widths scale with size, a text 100
    // wide at 16 in a tile 80 wide is still 81.25 at 13 and settles at 12.5, about 78.
    while (size > smallestAmountSize && QFontMetricsF(font).horizontalAdvance(m_text) > width()) {
        size -= 0.5;
        font = AppTextStyle::sans(size, 700).font();
    }
    painter.setFont(font);
    painter.setPen(amountColor());
    // Figures read left to right in both languages, the sign before the digits, and still start
    // at the tile's start edge.
    const Qt::Alignment edge = Qt::AlignAbsolute | Qt::AlignTop |
                               (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Affects how the text runs, not where it sits: AlignAbsolute above stops Qt from mirroring
    // the edge already chosen from the widget's own direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRectF amountBox(0, caption.lineHeightPx() + gap, width(), height() - caption.lineHeightPx() - gap);
    painter.drawText(amountBox, int(edge), m_text);
}

void OrderAmountTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
