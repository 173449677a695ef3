/*
 * Turns a supplier payments filter into queries on the supplier_payments table. A fixed
 * declaration names the tables and the supplier scope, while paymentFilterOf translates one state
 * into scopes, conditions and order. The public methods join the two and leave the work to
 * ScopedQuery. Selecting, counting and watching share that translation, so a list and its count
 * follow the same conditions; a new condition belongs there.
 */
#include "features/supplier_payments/data/supplier_payments_filter_query.h"

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"

namespace {

// Built on first use and then shared. C++ guarantees that a local static is initialised once even
// with several threads, and nothing from a particular state is kept in it.
const ScopedQuery &supplierPaymentsQuery()
{
    static const ScopedQuery query = [] {
        const TableInfo &payments = SupplierPaymentsTable::info();
        const TableInfo &contacts = ContactsTable::info();
        ScopedQuery::Declaration declaration;
        declaration.table = ScopedQuery::table(payments);
        // Only suppliers answer a name.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(contacts),
            .nameColumn = ScopedQuery::column(contacts, "name"),
            .fixedTerms = {ScopedQuery::column(contacts, "is_supplier") + QStringLiteral(" = 1")},
            .rowColumn = ScopedQuery::column(payments, "supplier_id"),
        });
        return ScopedQuery(std::move(declaration));
    }();
    return query;
}

QString paymentOrderBy(AmountSort sort)
{
    // Payments of one amount or one date follow their ids, so no payment shows on two pages.
    switch (sort) {
    // Equal amounts fall back to the newer date and then the higher id: 50 paid on 7 March comes
    // before 50 paid on 6 March.
    case AmountSort::desc:
        return QStringLiteral("amount DESC, payment_date DESC, id DESC");
    case AmountSort::asc:
        return QStringLiteral("amount ASC, payment_date DESC, id DESC");
    // Leaves the switch for the date order below, which is the default.
    case AmountSort::none:
        break;
    }
    return QStringLiteral("payment_date DESC, id DESC");
}

// Holds one entry for the one scope declared in supplierPaymentsQuery; a second scope would need
// its entry here too. tablesRead and paymentFilterOf both use it, so they describe the same
// scopes.
std::vector<ScopedQuery::Scope> paymentScopesOf(const SupplierPaymentsFilterState &state)
{
    return {{state.supplierIds(), state.supplierName(), {}}};
}

// For any, no condition is added, so rows of both kinds stay.
void addPaymentFlag(ScopedQuery::Conditions &where, TernaryFlag flag, const QString &yes, const QString &no)
{
    if (flag != TernaryFlag::any)
        where.add(flag == TernaryFlag::yes ? yes : no);
}

// Missing bounds, an empty method list and flags set to any add no condition. The one on
// deleted_at is added whatever the state says.
ScopedQuery::Filter paymentFilterOf(const SupplierPaymentsFilterState &state)
{
    const TableInfo &payments = SupplierPaymentsTable::info();
    ScopedQuery::Filter filter;
    filter.scopes = paymentScopesOf(state);
    filter.orderBy = paymentOrderBy(state.sort());
    // A reference into the filter, so each condition added below is part of what is returned.
    ScopedQuery::Conditions &where = filter.conditions;
    where.add(ScopedQuery::column(payments, "deleted_at") + QStringLiteral(" IS NULL"));
    // Compared in whole seconds, as the column stores them; both ends inclusive.
    const QString date = ScopedQuery::column(payments, "payment_date");
    // Each end is optional on its own, so a range with only a start gives a single condition.
    if (const auto &start = state.dateRange().start())
        where.add(date + QStringLiteral(" >= ?"), start->toUnixSeconds());
    if (const auto &end = state.dateRange().end())
        where.add(date + QStringLiteral(" <= ?"), end->toUnixSeconds());
    const QString amount = ScopedQuery::column(payments, "amount");
    // Asks whether a bound is present, not whether it is nonzero: a minimum of 0 still adds its
    // condition.
    if (const auto &min = state.amountRange().min())
        where.add(amount + QStringLiteral(" >= ?"), *min);
    if (const auto &max = state.amountRange().max())
        where.add(amount + QStringLiteral(" <= ?"), *max);
    // No method picked means every method; an IN over an empty list would match no row.
    if (!state.paymentMethods().isEmpty())
        where.addIn(ScopedQuery::column(payments, "payment_method"), state.paymentMethods());
    const QString invoice = ScopedQuery::column(payments, "purchase_invoice_id");
    // Relies on payments without an invoice holding NULL and not an empty text, which
    // recordPayment sees to.
    addPaymentFlag(where, state.linkFlag(), invoice + QStringLiteral(" IS NOT NULL"),
                   invoice + QStringLiteral(" IS NULL"));
    const QString synced = ScopedQuery::column(payments, "synced");
    // The repository inserts a payment with 0 and sets 1 once the server has accepted it.
    addPaymentFlag(where, state.syncFlag(), synced + QStringLiteral(" = 1"), synced + QStringLiteral(" = 0"));
    // The payment's number or the cheque's; for notContains neither.
    where.addText(ScopedQuery::TextColumns{{ScopedQuery::column(payments, "payment_number"),
                                            ScopedQuery::column(payments, "check_number")}},
                  state.number());
    return filter;
}

} // namespace

// The scopes are enough here, as the other conditions read only columns of supplier_payments.
QStringList SupplierPaymentsFilterQuery::tablesRead(const SupplierPaymentsFilterState &state)
{
    return supplierPaymentsQuery().tablesRead({.scopes = paymentScopesOf(state)});
}

SupplierPaymentsFilterQuery::Select SupplierPaymentsFilterQuery::build(SqlConnection &c,
                                                                       const SupplierPaymentsFilterState &state)
{
    return supplierPaymentsQuery().build(c, paymentFilterOf(state));
}

std::vector<SupplierPayment> SupplierPaymentsFilterQuery::run(SqlConnection &c,
                                                              const SupplierPaymentsFilterState &state)
{
    return supplierPaymentsQuery().run<SupplierPaymentsTable>(c, paymentFilterOf(state));
}

int SupplierPaymentsFilterQuery::count(SqlConnection &c, const SupplierPaymentsFilterState &state)
{
    return supplierPaymentsQuery().count(c, paymentFilterOf(state));
}

// The state is translated once, when the watch is made, so a changed filter needs a new watch. The
// caller owns the one returned.
std::unique_ptr<QueryWatch> SupplierPaymentsFilterQuery::watchMatching(AppDatabase &db,
                                                                       SupplierPaymentsFilterState state, Rows onRows,
                                                                       Failure onError)
{
    return supplierPaymentsQuery().watchMatching<SupplierPaymentsTable>(db, paymentFilterOf(state), std::move(onRows),
                                                                        std::move(onError));
}

// Uses the same filter as watchMatching, so the number agrees with the list for the same state.
std::unique_ptr<QueryWatch> SupplierPaymentsFilterQuery::watchMatchCount(AppDatabase &db,
                                                                         SupplierPaymentsFilterState state,
                                                                         Count onCount, Failure onError)
{
    return supplierPaymentsQuery().watchMatchCount(db, paymentFilterOf(state), std::move(onCount), std::move(onError));
}
