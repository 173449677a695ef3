/*
 * Draws the rows of the stock list as cards: a plain product with a quantity badge, or a product
 * with variants whose header unfolds into one line per variant. sizeHint and the paint methods
 * read the same model state and must agree on the heights, so a change to the spacing in one needs
 * the same change in the other. Positions are mostly worked out for a left-to-right card and
 * mirrored by placed. The model is held by reference and must outlive the delegate.
 */
#include "features/stock/ui/widgets/stock_card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "features/stock/data/stock_quantity_text.h"
#include "features/stock/providers/stock_band.h"
#include "features/stock/providers/stock_list_model.h"
#include "features/stock/ui/widgets/stock_band_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kStockCardPad = 14;
constexpr qreal kTile = 36;

// The rectangle mirrored inside `card` for a right-to-left layout.
QRectF placed(const QRectF &r, const QRectF &card, bool rtl)
{
    if (!rtl)
        return r;
    // The distance to the right edge becomes the distance to the left one. In a card from 0 to
    // 300, a box from 14 to 50 moves to 0 + 300 - 50 = 250 and ends at 286, again 14 from the
    // edge.
    return QRectF(card.left() + card.right() - r.right(), r.top(), r.width(), r.height());
}

// Callers pass the alignment as for a left-to-right card, together with a box that is already
// mirrored; the direction is handed on separately.
void drawText(QPainter &p, const QRectF &box, const QString &text, const AppTextStyle &style, const QColor &color,
              Qt::Alignment align, bool rtl)
{
    p.setFont(style.font());
    p.setPen(color);
    DataText::draw(p, box, align, text, rtl ? Qt::RightToLeft : Qt::LeftToRight, Qt::ElideRight);
}

// A pill with the text in bold in the band's colour on a faint tint of it; returns its width.
qreal drawBadge(QPainter &p, const QRectF &card, qreal centreY, const QString &text, const QColor &color,
                const AppTextStyle &style, bool rtl)
{
    QFont font = style.font();
    font.setBold(true);
    // Measured with the bold font that draws the text, as the plain one would give another width.
    // The 20 leaves 10 on each side: a text 30 wide makes a pill of 50.
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) + 20;
    // The outer edge stays one pad from the card's edge and the pill grows inwards, so callers
    // subtract the returned width from the room for their texts. A radius of 13 at a height of 26
    // rounds the ends fully.
    const QRectF pill = placed(QRectF(card.right() - kStockCardPad - width, centreY - 13, width, 26), card, rtl);
    QPainterPath path;
    path.addRoundedRect(pill, 13, 13);
    p.fillPath(path, AppColors::withOpacity(color, 0.12));
    p.setFont(font);
    p.setPen(color);
    p.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, text);
    return width;
}

} // namespace

StockCardDelegate::StockCardDelegate(const StockListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QString StockCardDelegate::nameOf(const Product &product, bool rightToLeft)
{
    return rightToLeft && product.nameAr && !product.nameAr->isEmpty() ? *product.nameAr : product.name;
}

QString StockCardDelegate::detailsOf(const Product &product, const QWidget *view)
{
    // The stock value is rounded after the multiplication: 3 units at 2.5 pass 7.5 to the
    // rounding, not a price rounded beforehand.
    return ResponsiveContext::localized(view, u"Purchase Price"_qs, u"سعر الشراء"_qs) + u": "_qs +
           StockQuantityText::rounded(product.purchasePrice) + u"  ·  "_qs +
           ResponsiveContext::localized(view, u"Stock Value"_qs, u"قيمة المخزون"_qs) + u": "_qs +
           StockQuantityText::rounded(product.quantity * product.purchasePrice);
}

QString StockCardDelegate::variantSubtitleOf(const Product &product, const QWidget *view)
{
    return ResponsiveContext::localized(view, u"Variants"_qs, u"المتغيرات"_qs) + u" | "_qs +
           ResponsiveContext::localized(view, u"Stock Quantity"_qs, u"الكمية في المخزون"_qs) + u": "_qs +
           StockQuantityText::whole(product.quantity);
}

QSize StockCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 320;
    const Product *product = m_model.productAt(index.row());
    // A row without a product still gets the height of a plain card, though paint leaves it blank.
    if (!product || !product->hasVariants)
        return {width, productHeight + gap};
    int height = variantHeaderHeight;
    if (m_model.isExpanded(product->id)) {
        const auto variants = m_model.variantsOf(product->id);
        // Must match paintVariantCard. The 8 is 4 above the first variant line and 4 below the
        // last; the 40 holds the single line for loading or no variants, 32 high with 4 on either
        // side.
        height += variants && !variants->empty() ? int(variants->size()) * variantRowHeight + 8 : 40;
    }
    return {width, height + gap};
}

void StockCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Product *product = m_model.productAt(index.row());
    if (!product)
        return;
    const AppTheme &theme = AppTheme::of(option.widget);
    // Takes off the gap that sizeHint added, half above and half below.
    const QRectF card = QRectF(option.rect).adjusted(0.5, gap / 2.0, -0.5, -gap / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    painter->fillPath(frame, theme.mode.card);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                         AppStroke::hairline));
    painter->drawPath(frame);
    // The same flag decides the height in sizeHint, so each kind of card is painted into a row of
    // its own size.
    if (product->hasVariants)
        paintVariantCard(*painter, card, *product, option);
    else
        paintProduct(*painter, card, *product, option);
    painter->restore();
}

void StockCardDelegate::paintProduct(QPainter &p, const QRectF &card, const Product &product,
                                     const QStyleOptionViewItem &option) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const Brightness brightness = theme.mode.brightness;
    const bool rtl = option.direction == Qt::RightToLeft;
    // The band is worked out at each painting from the model's current threshold, so a new
    // threshold shows as soon as the row is repainted.
    const QColor band = StockBandColors::of(StockBands::ofProduct(product.quantity, m_model.threshold()), brightness);
    // Drawn before the texts because its width, which depends on the quantity, decides how much
    // room they have.
    const qreal badge =
        drawBadge(p, card, card.center().y(), StockQuantityText::plain(product.quantity), band, theme.textTheme.labelLarge, rtl);
    // Three pads: before the texts, between them and the badge, and after the badge. A card 319
    // wide with a badge of 50 leaves 319 - 42 - 50 = 227.
    const qreal textWidth = card.width() - 3 * kStockCardPad - badge;
    drawText(p, placed(QRectF(card.left() + kStockCardPad, card.top() + 12, textWidth, 24), card, rtl),
             nameOf(product, rtl), theme.textTheme.titleSmall, theme.mode.text, Qt::AlignLeft | Qt::AlignVCenter, rtl);
    drawText(p, placed(QRectF(card.left() + kStockCardPad, card.top() + 38, textWidth, 22), card, rtl),
             detailsOf(product, option.widget), theme.textTheme.bodySmall, theme.mode.text2,
             Qt::AlignLeft | Qt::AlignVCenter, rtl);
}

void StockCardDelegate::paintVariantCard(QPainter &p, const QRectF &card, const Product &product,
                                         const QStyleOptionViewItem &option) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const Brightness brightness = theme.mode.brightness;
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool expanded = m_model.isExpanded(product.id);

    // Centred in the header's height, not the card's, so the tile stays in place when the card
    // unfolds.
    const QRectF tile = placed(
        QRectF(card.left() + kStockCardPad, card.top() + (variantHeaderHeight - kTile) / 2, kTile, kTile), card, rtl);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, AppColors::withOpacity(theme.colorScheme.primary, 0.12));
    VIcons::paint(p, VIcons::inventory, tile.adjusted(8, 8, -8, -8), theme.colorScheme.primary);

    const QRectF chevron =
        placed(QRectF(card.right() - kStockCardPad - 20, card.top() + variantHeaderHeight / 2 - 10, 20, 20), card, rtl);
    VIcons::paint(p, expanded ? VIcons::chevUp : VIcons::chevDown, chevron, theme.mode.text2);

    const qreal textLeft = card.left() + kStockCardPad + kTile + 12;
    // The 28 stands for the chevron's 20 and a space of 8 before it.
    const qreal textWidth = card.right() - kStockCardPad - 28 - textLeft;
    drawText(p, placed(QRectF(textLeft, card.top() + 12, textWidth, 24), card, rtl), nameOf(product, rtl),
             theme.textTheme.titleSmall, theme.mode.text, Qt::AlignLeft | Qt::AlignVCenter, rtl);
    drawText(p, placed(QRectF(textLeft, card.top() + 36, textWidth, 20), card, rtl),
             variantSubtitleOf(product, option.widget), theme.textTheme.bodySmall, theme.mode.text2,
             Qt::AlignLeft | Qt::AlignVCenter, rtl);
    if (!expanded)
        return;

    qreal top = card.top() + variantHeaderHeight;
    p.setPen(QPen(theme.mode.border, AppStroke::hairline));
    // The line has the same pad at both ends, so it needs no mirroring.
    p.drawLine(QPointF(card.left() + kStockCardPad, top), QPointF(card.right() - kStockCardPad, top));
    const auto variants = m_model.variantsOf(product.id);
    // An unset result means the variants are still being loaded, while an empty list means there
    // are none; the two get different texts.
    if (!variants || variants->empty()) {
        const QString text = !variants ? ResponsiveContext::localized(option.widget, u"Loading…"_qs, u"جارٍ التحميل…"_qs)
                                       : ResponsiveContext::localized(option.widget, u"No variants"_qs,
                                                                      u"لا توجد متغيرات"_qs);
        drawText(p, QRectF(card.left() + kStockCardPad, top + 4, card.width() - 2 * kStockCardPad, 32), text,
                 theme.textTheme.bodySmall, theme.mode.text2, Qt::AlignLeft | Qt::AlignVCenter, rtl);
        return;
    }
    for (const ProductVariant &variant : *variants) {
        // The 4 is the upper half of the 8 that sizeHint adds around the variant lines.
        const qreal centre = top + variantRowHeight / 2.0 + 4;
        // A variant is judged by its own reorder level, unlike a plain product, which is judged by
        // the model's threshold.
        const QColor band = StockBandColors::of(StockBands::ofVariant(variant.quantity, variant.reorderLevel), brightness);
        const qreal badge = drawBadge(p, card, centre, StockQuantityText::whole(variant.quantity), band,
                                      theme.textTheme.labelMedium, rtl);
        const QString value = StockQuantityText::rounded(variant.purchasePrice * variant.quantity);
        const qreal valueWidth = 72;
        // The value ends one pad before the badge, so it shifts with the badge's width from line
        // to line.
        drawText(p,
                 placed(QRectF(card.right() - 2 * kStockCardPad - badge - valueWidth, centre - 10, valueWidth, 20),
                        card, rtl),
                 value, theme.textTheme.bodySmall, theme.mode.text2, Qt::AlignRight | Qt::AlignVCenter, rtl);
        const qreal left = card.left() + kStockCardPad + 12;
        // The pads stand after the badge, between badge and value, and between value and name.
        // With a card from 0 to 320 and a badge of 40, the name starts at 26 and gets 320 - 42 -
        // 40 - 72 - 26 = 140.
        const qreal width = card.right() - 3 * kStockCardPad - badge - valueWidth - left;
        const bool coded = variant.code && !variant.code->isEmpty();
        // With a code the name moves up by 10 so that the code fits beneath it, from 1 below the
        // centre; without one the name is centred on the line.
        drawText(p, placed(QRectF(left, coded ? centre - 20 : centre - 10, width, 20), card, rtl),
                 u"↳ "_qs + variant.name, theme.textTheme.bodyMedium, theme.mode.text, Qt::AlignLeft | Qt::AlignVCenter,
                 rtl);
        if (coded)
            drawText(p, placed(QRectF(left + 14, centre + 1, width - 14, 18), card, rtl), *variant.code,
                     AppTextStyle::mono(11, 400, theme.mode.text2), theme.mode.text2, Qt::AlignLeft | Qt::AlignVCenter,
                     rtl);
        // Moves down by the same height that sizeHint counts for each variant.
        top += variantRowHeight;
    }
}
