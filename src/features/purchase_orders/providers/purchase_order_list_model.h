#pragma once

#include "core/db/paged_list_model.h"
#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "purchase_orders_table.h"

#include <QString>

#include <optional>

class AppScope;

// The purchase orders the list's filter selects, in its order, read a page at a time with each
// order's supplier name from one query over the page's suppliers. Holds only the few pages last
// asked for; follows the orders, their lines, the suppliers and the tables of the filter's scopes
// live, the rows shown staying until their new values arrive.
class PurchaseOrderListModel : public PagedListModel<PurchaseOrder, std::optional<QString>>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit PurchaseOrderListModel(AppScope &scope, QObject *parent = nullptr);
    ~PurchaseOrderListModel() override;

    const PurchaseOrdersFilterState &filter() const { return m_filter; }
    // Restarts the model; the rows held stay until the first page of the new selection arrives.
    void setFilter(PurchaseOrdersFilterState filter);

    // Display: the PO number; IdRole: the local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's order, or null while its page is being read (the read is then asked for).
    const PurchaseOrder *orderAt(int row) const { return rowAt(row); }
    // The supplier's name; none while the page is read or when no contact has the order's id.
    std::optional<QString> supplierNameAt(int row) const;

private:
    Query query() const override;

    PurchaseOrdersFilterState m_filter;
};
