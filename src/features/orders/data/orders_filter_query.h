#pragma once

#include "core/db/sql_value.h"
#include "features/orders/data/orders_filter_state.h"
#include "orders_table.h"
#include "shared/filters/scoped_query.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The select of orders that an OrdersFilterState and a search text describe: the orders' own
// ScopedQuery, with the customers and the products (by name, category, brand or unit) as its
// scopes, resolved anew on each run.
class OrdersFilterQuery
{
public:
    using Select = ScopedQuery::Select;

    // The tables a watch of this state must follow: orders and order_items, with contacts while a
    // customer condition is set and products while a product condition is.
    static QStringList tablesRead(const OrdersFilterState &state);

    // On the worker: resolves the scopes and builds the select. A blank search is no search.
    static Select build(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search);
    // On the worker: every matching order, in the state's order.
    static std::vector<Order> run(SqlConnection &c, const OrdersFilterState &state,
                                  const std::optional<QString> &search);
    static int count(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search = {});

    using Rows = std::function<void(const std::vector<Order> &)>;
    using Count = std::function<void(int)>;
    using Failure = std::function<void(const QString &)>;
    // The matching orders now and again after every announcement of a table it reads.
    static std::unique_ptr<QueryWatch> watchMatching(AppDatabase &db, OrdersFilterState state,
                                                     std::optional<QString> search, Rows onRows,
                                                     Failure onError = {});
    // How many orders the state matches, without search (the filter sheet's live count).
    static std::unique_ptr<QueryWatch> watchMatchCount(AppDatabase &db, OrdersFilterState state, Count onCount,
                                                       Failure onError = {});
};
