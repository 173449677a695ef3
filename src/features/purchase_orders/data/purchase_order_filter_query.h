#pragma once

#include "core/db/sql_value.h"
#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "purchase_orders_table.h"
#include "shared/filters/scoped_query.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The select of purchase orders that a PurchaseOrdersFilterState describes: the orders' own
// ScopedQuery, with the suppliers (picked or by name) and the products of their lines (picked,
// by name, category, brand or unit) as its scopes, resolved anew on each run, so the list fills
// in as a matching line is written or a supplier renamed.
class PurchaseOrderFilterQuery
{
public:
    using Select = ScopedQuery::Select;

    // purchase_orders and their lines, with contacts while a supplier condition is set and
    // products while a product condition is.
    static QStringList tablesRead(const PurchaseOrdersFilterState &state);

    // On the worker: resolves the scopes and builds the select in the state's order.
    static Select build(SqlConnection &c, const PurchaseOrdersFilterState &state);
    static std::vector<PurchaseOrder> run(SqlConnection &c, const PurchaseOrdersFilterState &state);
    static int count(SqlConnection &c, const PurchaseOrdersFilterState &state);

    using Rows = std::function<void(const std::vector<PurchaseOrder> &)>;
    using Count = std::function<void(int)>;
    using Failure = std::function<void(const QString &)>;
    // The matching orders now and again after every announcement of a table it reads.
    static std::unique_ptr<QueryWatch> watchMatching(AppDatabase &db, PurchaseOrdersFilterState state, Rows onRows,
                                                     Failure onError = {});
    // How many orders the state matches (the filter sheet's live count).
    static std::unique_ptr<QueryWatch> watchMatchCount(AppDatabase &db, PurchaseOrdersFilterState state, Count onCount,
                                                       Failure onError = {});
};
