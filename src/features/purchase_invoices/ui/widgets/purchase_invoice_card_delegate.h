#pragma once

#include "purchase_invoices_table.h"
#include "shared/widgets/list_view_mode.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Paints one PurchaseInvoiceCard per row of the invoice list, laid out for the view mode:
// bordered cards one under another or in two or three columns, or, compact, the cards divided
// by hairlines. The rows come from the list's model through the two readers; a row whose page is
// still being read is blank.
class PurchaseInvoiceCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int gap = 10;

    struct Rows
    {
        std::function<const PurchaseInvoice *(int row)> invoiceAt;
        std::function<std::optional<QString>(int row)> supplierNameAt;
    };

    explicit PurchaseInvoiceCardDelegate(Rows rows, QObject *parent = nullptr);

    void setCell(int width, ListViewMode mode);
    ListViewMode mode() const { return m_mode; }
    QSize cellSize(const QWidget *widget) const;
    QRectF cardRect(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Rows m_rows;
    int m_width = 360;
    ListViewMode m_mode = ListViewMode::list;
};
