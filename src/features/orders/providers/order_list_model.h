#pragma once

#include "core/db/paged_list_model.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/providers/order_figures.h"
#include "orders_table.h"

#include <optional>

class AppScope;

// The orders of the list as an OrdersFilterState and a search text select them, in the state's
// order, read a page at a time with each page's figures (item count, first product, profit) from
// one grouped query of its lines. Holds only the few pages last asked for; follows orders,
// order_items and the tables of the filter's scopes live, the rows shown staying until their new
// values arrive. A kanban column is the same model narrowed to one order_status.
class OrderListModel : public PagedListModel<Order, OrderFigures>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit OrderListModel(AppScope &scope, QObject *parent = nullptr);
    ~OrderListModel() override;

    // Each restarts the model (loading, then the first page); the rows held stay until the first
    // page of the new selection arrives.
    void setFilter(OrdersFilterState state, std::optional<QString> search);
    void setStatusColumn(std::optional<QString> status);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's order and figures, or null while its page is being read (the read is then asked for).
    const Order *orderAt(int row) const { return rowAt(row); }
    const OrderFigures *figuresAt(int row) const { return extraAt(row); }

private:
    Query query() const override;

    OrdersFilterState m_state;
    std::optional<QString> m_search;
    std::optional<QString> m_statusColumn;
};
