#pragma once

#include "product_variants_table.h"
#include "products_table.h"

#include <QStyledItemDelegate>

class StockListModel;

// Paints the stock list's cards: a product without variants with its purchase price, stock
// value and a badge of its quantity in the band's colour; a product with variants as a tile
// that opens into one row per variant. Data texts are drawn as plain text.
class StockCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int productHeight = 76;
    static constexpr int variantHeaderHeight = 68;
    static constexpr int variantRowHeight = 48;
    static constexpr int gap = 8;

    explicit StockCardDelegate(const StockListModel &model, QObject *parent = nullptr);

    // The name a card shows: the Arabic name in a right-to-left layout when there is one.
    static QString nameOf(const Product &product, bool rightToLeft);
    // "Purchase Price: 12 · Stock Value: 240" in the language of `view`.
    static QString detailsOf(const Product &product, const QWidget *view);
    // "Variants | Stock Quantity: 7".
    static QString variantSubtitleOf(const Product &product, const QWidget *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintProduct(QPainter &p, const QRectF &card, const Product &product, const QStyleOptionViewItem &option) const;
    void paintVariantCard(QPainter &p, const QRectF &card, const Product &product,
                          const QStyleOptionViewItem &option) const;

    const StockListModel &m_model;
};
