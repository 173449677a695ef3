#pragma once

#include "core/db/sql_value.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "purchase_invoices_table.h"
#include "shared/filters/scoped_query.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The select of purchase invoices that a PurchaseInvoicesFilterState describes: the invoices'
// own ScopedQuery, with the suppliers (picked or by name) and the products of their lines
// (picked, or by the product's own conditions) as its scopes, resolved anew on each run, so the
// list fills in as a matching line is written or a product or supplier changes.
class PurchaseInvoicesFilterQuery
{
public:
    using Select = ScopedQuery::Select;

    // purchase_invoices and their lines, with contacts while a supplier condition is set and
    // products while a product condition is.
    static QStringList tablesRead(const PurchaseInvoicesFilterState &state);

    // On the worker: resolves the scopes and builds the select in the state's order.
    static Select build(SqlConnection &c, const PurchaseInvoicesFilterState &state);
    static std::vector<PurchaseInvoice> run(SqlConnection &c, const PurchaseInvoicesFilterState &state);
    static int count(SqlConnection &c, const PurchaseInvoicesFilterState &state);

    using Rows = std::function<void(const std::vector<PurchaseInvoice> &)>;
    using Count = std::function<void(int)>;
    using Failure = std::function<void(const QString &)>;
    // The matching invoices now and again after every announcement of a table it reads; a read
    // that fails is handed to onError.
    static std::unique_ptr<QueryWatch> watchMatching(AppDatabase &db, PurchaseInvoicesFilterState state, Rows onRows,
                                                     Failure onError = {});
    // How many invoices the state matches (the filter sheet's live count).
    static std::unique_ptr<QueryWatch> watchMatchCount(AppDatabase &db, PurchaseInvoicesFilterState state,
                                                       Count onCount, Failure onError = {});

    // Product id to the number of invoice lines that carry it, over every line whatever its
    // invoice's status or deletion (the sheet's most and least used order). Throws on a failed
    // read.
    static QCoro::Task<QHash<QString, int>> fetchProductUsageCounts(AppDatabase &db);
    // The same on the worker.
    static QHash<QString, int> productUsageCounts(SqlConnection &c);
};
