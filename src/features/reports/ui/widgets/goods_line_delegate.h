#pragma once

#include <QStyledItemDelegate>

// Paints a GoodsLinesModel row as a dense tile: the product's name, the party and document lines
// muted under it, and at the end the quantity, the amount in green and the status badge. Data
// texts are drawn as plain text, elided where they do not fit.
class GoodsLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 76;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
