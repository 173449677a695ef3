#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints a GoodsLinesModel row as a dense tile: the product's name, the party and document lines
// muted under it, and at the end the quantity, the amount in green and the status badge. Data
// texts are drawn as plain text, elided where they do not fit.
class GoodsLineDelegate : public QStyledItemDelegate
{
public:
    explicit GoodsLineDelegate(QObject *parent = nullptr);

    static constexpr int rowHeight = 76;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Made once: a row's paint only draws.
    QFont m_title;
    QFont m_small;
    QFont m_quantity;
    QFont m_amount;
    QFont m_badge;
};
