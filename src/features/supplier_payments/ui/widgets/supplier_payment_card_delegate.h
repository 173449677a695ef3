#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QStyledItemDelegate>

class SupplierPaymentListModel;

// Paints one SupplierPaymentCard per row of a SupplierPaymentListModel, laid out for the view
// mode: bordered cards one under another or in two or three columns, or, compact, the cards'
// lines divided by hairlines. A row whose page is still being read is blank.
class SupplierPaymentCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit SupplierPaymentCardDelegate(const SupplierPaymentListModel &model, QObject *parent = nullptr);

    // The width of every cell (the view sets it on resize) and the mode it is laid out for.
    void setCell(int width, ListViewMode mode);
    ListViewMode mode() const { return m_mode; }
    QSize cellSize() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const SupplierPaymentListModel &m_model;
    int m_width = 360;
    ListViewMode m_mode = ListViewMode::list;
};
