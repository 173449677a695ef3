#pragma once

#include "features/orders/ui/widgets/order_card_layout.h"

#include <QSet>
#include <QStyledItemDelegate>

#include <optional>
#include <unordered_map>
#include <vector>

class OrderListModel;

// Paints one order card per row of OrderListModel: the standard layout with every detail, or the
// compact one in a narrow cell. Nothing here is a widget per order. A row whose page is still
// being read is drawn as a blank card. The repair button drawn on a card that the server does not
// hold takes its own clicks (repairRequested); a click anywhere else on the card is the view's
// ordinary click.
class OrderCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    OrderCardDelegate(const OrderListModel &model, QObject *parent = nullptr);

    // The size of every cell, the room between cards included (the view sets it on resize).
    void setCell(QSize cell, int spacing);
    QSize cell() const { return m_cell; }
    int spacing() const { return m_spacing; }

    // Whether a card this wide (its cell less the room between cards) shows the standard layout.
    static bool usesStandardLayout(double cellWidth) { return OrderCardLayout::usesStandardLayout(cellWidth); }
    // The height of a list cell this wide, the room between cards included, that holds every part
    // any card can show (the fullest card).
    static int listCellHeight(int cellWidth, int spacing, const QWidget *widget);
    // The height of a list cell this wide that holds this order's card.
    static int cellHeightFor(int cellWidth, int spacing, const Order &order, const OrderFigures *figures,
                             const QWidget *widget);
    struct Card
    {
        const Order *order;
        const OrderFigures *figures;
    };
    // The height of a cell this wide that holds the tallest of these cards; 0 for none. Cards
    // showing the same parts differ only in the length of their figures, so a card is laid out only
    // when it is of a kind not met yet at this width or has longer figures than the one measured:
    // a page arriving while the list scrolls costs almost nothing.
    int tallestCellHeight(const std::vector<Card> &cards, int cellWidth, int spacing, const QWidget *widget) const;
    // The list's cells share one height: that of the tallest card among the rows the model holds,
    // so ordinary cards carry no room for parts none of them shows; the fullest card's while the
    // model holds none.
    int heldCellHeight(int cellWidth, int spacing, const QWidget *widget) const;

    // The card's frame inside its cell.
    QRectF cardRect(const QRect &cell) const;
    // The card's parts as they are drawn in `cell` of `widget` (the view); none while the row's
    // page is being read.
    std::optional<OrderCardLayout> layoutFor(const QModelIndex &index, const QRect &cell, const QWidget *widget) const;
    // Where the repair button of the row is drawn, in the coordinates of `cell`; empty when the
    // card shows none.
    QRect repairButtonRect(const QModelIndex &index, const QRect &cell, const QWidget *widget) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void repairRequested(QString orderId);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The view's own press and click must not see a press on the repair button, so the viewport's
    // mouse events pass here first.
    void watch(const QWidget *view) const;
    std::optional<QString> repairHit(const QWidget *view, const QModelIndex &index, const QRect &cell,
                                     const QPoint &pos) const;

    const OrderListModel &m_model;
    // Per kind of card (its parts and labels): the longest figures measured and the height they
    // took, at m_measuredWidth.
    mutable int m_measuredWidth = -1;
    mutable std::unordered_map<QString, std::pair<qsizetype, int>> m_measured;
    QSize m_cell{360, 170};
    int m_spacing = 10;
    mutable QSet<QObject *> m_watched;
    // The order whose repair button the pointer went down on.
    std::optional<QString> m_pressedRepair;
};
