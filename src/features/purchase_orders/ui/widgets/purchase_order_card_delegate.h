#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QStyledItemDelegate>

class PurchaseOrderListModel;

// Paints one PoCard per row of a PurchaseOrderListModel, laid out for the view mode: bordered
// cards one under another or in two or three columns, or, compact, the cards' lines divided by
// hairlines. Nothing here is a widget per order; a row whose page is still being read is blank.
class PurchaseOrderCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit PurchaseOrderCardDelegate(const PurchaseOrderListModel &model, QObject *parent = nullptr);

    // The width of every cell (the view sets it on resize) and the mode it is laid out for; the
    // height follows from the look.
    void setCell(int width, ListViewMode mode);
    ListViewMode mode() const { return m_mode; }
    QSize cellSize(const QWidget *widget) const;
    QRectF cardRect(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const PurchaseOrderListModel &m_model;
    int m_width = 360;
    ListViewMode m_mode = ListViewMode::list;
};
