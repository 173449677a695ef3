/*
 * Paints a product card straight onto a given painter, without a widget per product. lookOf()
 * first boils a product down to a Look: the texts, flags and opacity to show. paint() then draws
 * that Look into a rectangle, taking theme and reading direction from the widget passed in. The
 * picture takes what height the text block leaves, so the text is measured before anything below
 * the card's fill is drawn. isInStock() and nameFor() hold the rules behind the Look and can be
 * used by themselves.
 */
#include "features/pos/ui/widgets/pos_product_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// The badge's own type and padding, so the painted pill matches a VStatusBadge.
constexpr qreal badgePaddingX = 10;
// Both paddings go into the pill's size and into its content box; they have to be the same in the
// two calls or the label would sit off centre.
constexpr qreal badgePaddingY = 3;
constexpr qreal cardNameGap = 8;
constexpr qreal priceGap = 4;

AppTextStyle nameStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::titleSmall, color);
}

void paintPicture(QPainter &painter, const QRectF &box, const QImage *picture, const AppTheme &theme)
{
    // Filled first, so it forms the ground behind the placeholder icon and shows through a picture
    // with transparent parts.
    painter.fillRect(box, theme.mode.sunken);
    if (picture && !picture->isNull()) {
        // Cropped to fill: the shorter side spans the box.
        const QSizeF source = picture->size();
        const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF drawn = source * scale;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(QPointF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2), drawn),
            *picture);
        return;
    }
    // Reached when there is no picture or an empty one, so a caller can pass null while none is
    // available.
    const QColor grey = AppColors::pick(theme.brightness(), AppColors::faint, AppColors::ink2);
    const qreal edge = PosProductCard::placeholderIconEdge;
    VIcons::paint(painter, VIcons::product,
                  QRectF(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge), grey);
}
} // namespace

// A product with variants counts as in stock whatever its own quantity says: quantity 0 with
// variants is in stock, quantity 0 or less without them is not.
bool PosProductCard::isInStock(const Product &product)
{
    return product.hasVariants || product.quantity > 0;
}

// The Arabic name is used only in a right-to-left layout and only if it isn't empty; otherwise the
// main name stands in, so a missing translation leaves no blank card.
QString PosProductCard::nameFor(const Product &product, bool rtl)
{
    if (rtl && product.nameAr && !product.nameAr->isEmpty())
        return *product.nameAr;
    return product.name;
}

// Needs no painter or widget, so it can be worked out ahead of painting and kept for as long as
// the product, direction and currency stay the same.
PosProductCard::Look PosProductCard::lookOf(const Product &product, bool rtl, const QString &currencySymbol)
{
    Look look;
    look.name = nameFor(product, rtl);
    look.inStock = isInStock(product);
    look.variantsBadge = product.hasVariants;
    // One field carries either the formatted price or the sold-out word. paint() tells them apart
    // by inStock, which also picks the font, the colour and the reading direction.
    look.price = look.inStock ? Formatters::amount(product.sellingPrice) : soldOutLabel();
    look.currencySymbol = currencySymbol;
    look.opacity = look.inStock ? 1.0 : fadedOpacity;
    // An image entry made of blanks counts as none, and look.image then keeps its default.
    if (product.image && !product.image->trimmed().isEmpty())
        look.image = product.image->trimmed();
    return look;
}

QString PosProductCard::variantsLabel(const QWidget *widget)
{
    return ResponsiveContext::localized(widget, u"Variants"_qs, u"المتغيرات"_qs);
}

// The picture may be null, which gives the placeholder. The painter comes back in the state it was
// given, so many cards can be drawn with one painter.
void PosProductCard::paint(QPainter &painter, const QRectF &card, const Look &look, const QImage *picture, bool hovered,
                           const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    const bool rtl = ResponsiveContext::isRtl(widget);
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    painter.save();
    painter.setOpacity(look.opacity);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    // Drawn in by half a pixel on each side, so on a card at whole coordinates the border's path
    // runs through pixel centres and not along the edge between two pixels.
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(outline, theme.mode.card);

    // The text block under the picture: two lines of name and the price row.
    const AppTextStyle name = nameStyle(theme.mode.text);
    const QFont priceFont = AppTextStyle::mono(14, 700).font();
    const AppTextStyle symbolStyle = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, theme.mode.text2);
    // The taller of the two fonts sets the row's height. The price font is used even for a
    // sold-out card, so the layout doesn't depend on stock.
    const qreal priceHeight = std::max(QFontMetricsF(priceFont).height(), symbolStyle.lineHeightPx());
    const qreal textBlock = cardNameGap + 2 * name.lineHeightPx() + priceGap + priceHeight + padding;
    // On a card 180 wide and 280 high with a text block of 100, the picture is min(180, 180) = 180
    // high; at a height of 240 it shrinks to 140. A card lower than its text block gets a height
    // of 0, not a negative one.
    const qreal side = std::max<qreal>(0, std::min(card.width(), card.height() - textBlock));

    // The picture fills the card's width at its top, inside the rounded outline.
    const QRectF pictureBox(card.left(), card.top(), card.width(), side);
    // A save of its own, so the clip ends with the picture and the badge, text and border are
    // drawn without it.
    painter.save();
    painter.setClipPath(outline);
    paintPicture(painter, pictureBox, picture, theme);
    painter.restore();

    if (look.variantsBadge) {
        const QString label = variantsLabel(widget);
        const AppTextStyle badgeStyle = AppTextStyle::sans(11, 600).withLineHeight(1.2);
        const QFont badgeFont = badgeStyle.font();
        const VBadgeColors colors = VStatusBadge::resolveColors(VBadgeVariant::info, theme.brightness());
        // Without a border colour the width counts as 0, so the pill doesn't grow for a line that
        // isn't drawn.
        const qreal border = colors.border ? AppStroke::hairline : 0;
        const QSize size =
            VPill::sizeFor(QSizeF(QFontMetricsF(badgeFont).horizontalAdvance(label), badgeStyle.lineHeightPx()),
                           badgePaddingX, badgePaddingY, border);
        // Sits in the picture's top right corner in both reading directions; only the label inside
        // follows the direction.
        const QRectF badge(pictureBox.right() - badgeInset - size.width(), pictureBox.top() + badgeInset, size.width(),
                           size.height());
        VPill::paint(painter, badge, colors.background, colors.border);
        VPill::paintLabel(painter, VPill::contentBox(badge, badgePaddingX, badgePaddingY, border), label, badgeFont,
                          colors.foreground, direction, Qt::AlignHCenter);
    }

    // The name, two lines at most, from the start edge.
    const QRectF text = QRectF(card.left() + padding, pictureBox.bottom() + cardNameGap, card.width() - 2 * padding,
                               card.bottom() - padding - pictureBox.bottom() - cardNameGap);
    const QStringList lines = VText::wrapLines(look.name, name.font(), direction, text.width(), 2);
    painter.setLayoutDirection(direction);
    // The box is two lines high even for a one-line name, and rowTop below counts two lines as
    // well, so prices line up across cards with short and long names.
    VText::paintLines(painter, QRectF(text.left(), text.top(), text.width(), 2 * name.lineHeightPx()), lines, name,
                      Qt::AlignLeft, direction);

    // The price (or the sold-out word) and the currency symbol after it, in reading order.
    const qreal rowTop = text.top() + 2 * name.lineHeightPx() + priceGap;
    const QFont symbolFont = symbolStyle.font();
    const QFont lead = look.inStock ? priceFont : AppTextStyle::sans(13, 700).font();
    const QFontMetricsF leadMetrics(lead);
    const QFontMetricsF symbolMetrics(symbolFont);
    // Rounded up with a pixel to spare, so a fraction of a pixel can't cut the last letter: 10.3
    // becomes 12. An empty symbol takes no width and drops the gap too.
    const qreal symbolWidth =
        look.currencySymbol.isEmpty() ? 0 : std::ceil(symbolMetrics.horizontalAdvance(look.currencySymbol)) + 1;
    const qreal gap = symbolWidth > 0 ? 4 : 0;
    // The symbol's place is reserved first and the price gives way. With 100 pixels of text width,
    // a symbol of 12 and a gap of 4, the price has 84 and is shortened with an ellipsis beyond
    // that.
    const qreal leadRoom = std::max<qreal>(0, text.width() - symbolWidth - gap);
    const QString shown = leadMetrics.elidedText(look.price, Qt::ElideRight, leadRoom);
    const qreal leadWidth = std::min(std::ceil(leadMetrics.horizontalAdvance(shown)) + 1, leadRoom);
    // With the text between 10 and 110, a price 40 wide from offset 0 starts at 10 or, mirrored,
    // at 110 - 0 - 40 = 70. A symbol 12 wide from offset 44 then starts at 54 or at 54, in either
    // case after the price in reading order.
    auto placed = [&](qreal from, qreal width) {
        // Boxes are laid from the start edge, mirrored in a right-to-left layout.
        return rtl ? QRectF(text.right() - from - width, rowTop, width, priceHeight)
                   : QRectF(text.left() + from, rowTop, width, priceHeight);
    };
    painter.setFont(lead);
    painter.setPen(look.inStock ? theme.colorScheme.primary : theme.colorScheme.error);
    // Figures read left to right in both languages.
    painter.setLayoutDirection(look.inStock ? Qt::LeftToRight : direction);
    painter.drawText(placed(0, leadWidth), int(Qt::AlignVCenter | Qt::AlignHCenter), shown);
    if (symbolWidth > 0) {
        painter.setFont(symbolFont);
        painter.setPen(theme.mode.text2);
        // Set back to the layout's direction, since the price may have been drawn left to right
        // just before.
        painter.setLayoutDirection(direction);
        painter.drawText(placed(leadWidth + gap, symbolWidth), int(Qt::AlignVCenter | Qt::AlignHCenter),
                         look.currencySymbol);
    }

    painter.setOpacity(look.opacity);
    // The border is stroked last, so the picture can't cover it; hovering changes only its colour,
    // not the layout.
    painter.setPen(QPen(hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                        AppStroke::hairline));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}
