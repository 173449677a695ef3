/*
 * Paints two small pieces by hand: a legend entry with swatch, label and count, and faint numbered
 * rows with bars that stand in for products. Both work out their boxes as if laid out left to
 * right and pass them through leadingBox(), which mirrors them for right-to-left layouts. The
 * legend entry's size hint and painting measure with the same two fonts, so they have to change
 * together.
 */
#include "features/dashboard/ui/widgets/legend_item.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {
constexpr int swatch = 10;
constexpr int swatchGap = 6;
constexpr int countGap = 4;

QFont labelFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).font();
}

QFont countFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font();
}

QRectF leadingBox(const QWidget *widget, const QRectF &box)
{
    if (widget->layoutDirection() != Qt::RightToLeft)
        return box;
    // In a widget 200 wide, a box from 0 to 10 moves to 190 to 200; its width and vertical place
    // stay as they were.
    return QRectF(widget->width() - box.right(), box.top(), box.width(), box.height());
}
} // namespace

LegendItem::LegendItem(const QColor &color, const QString &label, int count, QWidget *parent)
    : QWidget(parent), m_color(color), m_label(label), m_count(count)
{
    setObjectName(QStringLiteral("statusLegendItem"));
}

QString LegendItem::countText() const
{
    return u'(' + QString::number(m_count) + u')';
}

QSize LegendItem::sizeHint() const
{
    // The extra 2 is one pixel of slack for the label and one for the count. paintEvent() adds the
    // first to labelWidth, and the second is left over in the count's box.
    const int width = swatch + swatchGap + QFontMetrics(labelFont()).horizontalAdvance(m_label) + countGap +
                      QFontMetrics(countFont()).horizontalAdvance(countText()) + 2;
    return {width, QFontMetrics(labelFont()).height() + 2};
}

void LegendItem::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    // Centred vertically: in a height of 18 the swatch starts at 4.
    square.addRoundedRect(leadingBox(this, QRectF(0, (height() - swatch) / 2.0, swatch, swatch)), 3, 3);
    painter.fillPath(square, m_color);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label) + 1;
    painter.setFont(labelFont());
    painter.setPen(theme.mode.text);
    painter.drawText(leadingBox(this, QRectF(swatch + swatchGap, 0, labelWidth, height())),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, m_label);
    painter.setFont(countFont());
    painter.setPen(theme.colorScheme.onSurfaceVariant);
    painter.drawText(leadingBox(this, QRectF(swatch + swatchGap + labelWidth + countGap, 0,
                                             width() - (swatch + swatchGap + labelWidth + countGap), height())),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, countText());
}

void LegendItem::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colours and direction are read at paint time, so a repaint is enough to follow either
    // change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}

ProductPlaceholderRows::ProductPlaceholderRows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("topProductsPlaceholder"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed to exactly the rows painted below, so a layout can neither stretch nor
    // squeeze them.
    setFixedHeight(rows * rowHeight);
}

void ProductPlaceholderRows::paintEvent(QPaintEvent *)
{
    // The share of the available width each row's bar fills, falling from the first row to the
    // last.
    static constexpr std::array<qreal, rows> fills{0.8, 0.55, 0.3};
    const AppTheme &theme = AppTheme::of(this);
    const QColor outline = theme.colorScheme.outlineVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(AppTextStyle::sans(11, 700).font());
    for (int i = 0; i < rows; ++i) {
        // Centres the 22 pixel number box in its row.
        const qreal top = i * rowHeight + (rowHeight - 22) / 2.0;
        const QRectF box = leadingBox(this, QRectF(0, top, 22, 22));
        QPainterPath boxShape;
        boxShape.addRoundedRect(box, 6, 6);
        painter.fillPath(boxShape, AppColors::withOpacity(outline, 0.1));
        painter.setPen(AppColors::withOpacity(theme.colorScheme.onSurfaceVariant, 0.4));
        painter.drawText(box, Qt::AlignCenter, QString::number(i + 1));
        // The bar starts at 32, which is the box of 22 and a space of 10. A width of 232 leaves
        // 200, giving bars of 160, 110 and 60.
        const qreal room = width() - 32;
        // An offset of 8 centres the bar of height 6 on the box, as 8 + 6 + 8 is 22.
        const QRectF bar = leadingBox(this, QRectF(32, top + 8, room * fills[std::size_t(i)], 6));
        QPainterPath barShape;
        barShape.addRoundedRect(bar, 4, 4);
        painter.fillPath(barShape, AppColors::withOpacity(outline, 0.15));
    }
}
