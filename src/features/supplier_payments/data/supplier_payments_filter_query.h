#pragma once

#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "shared/filters/scoped_query.h"
#include "supplier_payments_table.h"

#include <functional>
#include <memory>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The select of supplier payments that a SupplierPaymentsFilterState describes: never a reversed
// or deleted one; the suppliers (picked, or suppliers by name) its one scope, resolved anew on
// each run.
class SupplierPaymentsFilterQuery
{
public:
    using Select = ScopedQuery::Select;

    // supplier_payments, with contacts while a supplier condition is set.
    static QStringList tablesRead(const SupplierPaymentsFilterState &state);
    // On the worker: resolves the scope and builds the select in the state's order (newest
    // payment date first, or by amount).
    static Select build(SqlConnection &c, const SupplierPaymentsFilterState &state);
    static std::vector<SupplierPayment> run(SqlConnection &c, const SupplierPaymentsFilterState &state);
    static int count(SqlConnection &c, const SupplierPaymentsFilterState &state);

    using Rows = std::function<void(const std::vector<SupplierPayment> &)>;
    using Count = std::function<void(int)>;
    using Failure = std::function<void(const QString &)>;
    static std::unique_ptr<QueryWatch> watchMatching(AppDatabase &db, SupplierPaymentsFilterState state, Rows onRows,
                                                     Failure onError = {});
    // How many payments the state matches (the filter sheet's live count).
    static std::unique_ptr<QueryWatch> watchMatchCount(AppDatabase &db, SupplierPaymentsFilterState state,
                                                       Count onCount, Failure onError = {});
};
