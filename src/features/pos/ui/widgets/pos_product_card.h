#pragma once

#include "products_table.h"

#include <QImage>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

// One product of the till's grid as a painted card: its picture (or a box outline), a "Variants"
// badge on a product with variants, the name in the layout's language and the price with the
// shop's currency symbol, or "نفد" when there is nothing on the shelf. A product out of stock is
// drawn faded and still takes a tap: the cart then says why it refused it. The grid paints
// cards only for the cells in view, so no widget exists per product.
class PosProductCard
{
public:
    static constexpr qreal padding = 8;
    static constexpr qreal radius = 14;
    static constexpr qreal placeholderIconEdge = 28;
    static constexpr qreal badgeInset = 4;
    static constexpr qreal fadedOpacity = 0.55;

    // What a card shows for a product.
    struct Look
    {
        QString name;
        bool inStock = true;
        bool variantsBadge = false;
        // The price as shown while in stock; "نفد" otherwise, in both languages.
        QString price;
        QString currencySymbol;
        qreal opacity = 1.0;
        std::optional<QString> image;
    };

    // A product with variants counts as in stock whatever its own quantity: its stock is that of
    // its variants, which the variant sheet shows.
    static bool isInStock(const Product &product);
    // The Arabic name in a right-to-left layout when there is one, else the name.
    static QString nameFor(const Product &product, bool rtl);
    static Look lookOf(const Product &product, bool rtl, const QString &currencySymbol);

    // Paints the card into `card`; `picture` is the product's image once fetched.
    static void paint(QPainter &painter, const QRectF &card, const Look &look, const QImage *picture, bool hovered,
                      const QWidget *widget);
    // "Variants" in the layout's language.
    static QString variantsLabel(const QWidget *widget);
    static QString soldOutLabel() { return QStringLiteral("نفد"); }
};
