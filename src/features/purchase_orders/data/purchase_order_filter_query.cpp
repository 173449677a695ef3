#include "features/purchase_orders/data/purchase_order_filter_query.h"

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "products_table.h"

namespace {

// The orders, their lines and the two tables an order is narrowed through, in the order of the
// scopes a filter gives: suppliers first, then products.
const ScopedQuery &purchaseOrdersQuery()
{
    static const ScopedQuery query = [] {
        const TableInfo &orders = PurchaseOrdersTable::info();
        const TableInfo &items = PurchaseOrderItemsTable::info();
        const TableInfo &contacts = ContactsTable::info();
        const TableInfo &products = ProductsTable::info();
        ScopedQuery::Declaration declaration;
        declaration.table = ScopedQuery::table(orders);
        declaration.alsoRead = {ScopedQuery::table(items)};
        // Only suppliers answer a name: a customer of the same name sold the shop nothing.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(contacts),
            .nameColumn = ScopedQuery::column(contacts, "name"),
            .fixedTerms = {ScopedQuery::column(contacts, "is_supplier") + QStringLiteral(" = 1")},
            .rowColumn = ScopedQuery::column(orders, "supplier_id"),
        });
        // An order matches when any of its lines buys one of the products.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(products),
            .nameColumn = ScopedQuery::column(products, "name"),
            .listColumns = {ScopedQuery::column(products, "category_id"), ScopedQuery::column(products, "brand_id"),
                            ScopedQuery::column(products, "unit_id")},
            .lines = ScopedQuery::Lines{ScopedQuery::table(items), ScopedQuery::column(items, "purchase_order_id")},
            .lineColumn = ScopedQuery::column(items, "product_id"),
        });
        return ScopedQuery(std::move(declaration));
    }();
    return query;
}

QString orderBy(AmountSort sort)
{
    // Orders of one date keep the order they were entered in, newest first, and then their ids,
    // so no order shows on two pages or on none.
    switch (sort) {
    case AmountSort::desc:
        return QStringLiteral("total_amount DESC, date DESC, created_at DESC, id DESC");
    case AmountSort::asc:
        return QStringLiteral("total_amount ASC, date DESC, created_at DESC, id DESC");
    case AmountSort::none:
        break;
    }
    return QStringLiteral("date DESC, created_at DESC, id DESC");
}

std::vector<ScopedQuery::Scope> scopesOf(const PurchaseOrdersFilterState &state)
{
    return {
        {state.supplierIds(), state.supplierName(), {}},
        {state.productIds(), state.productName(), {state.categoryIds(), state.brandIds(), state.unitIds()}},
    };
}

// Both ends of every range are inclusive, compared in whole seconds as the columns store them;
// an order without an expected date answers no bound of that range.
void addRange(ScopedQuery::Conditions &where, const QString &column, const DateRange &range)
{
    if (const auto &start = range.start())
        where.add(column + QStringLiteral(" >= ?"), start->toUnixSeconds());
    if (const auto &end = range.end())
        where.add(column + QStringLiteral(" <= ?"), end->toUnixSeconds());
}

ScopedQuery::Filter filterOf(const PurchaseOrdersFilterState &state)
{
    const TableInfo &orders = PurchaseOrdersTable::info();
    ScopedQuery::Filter filter;
    filter.scopes = scopesOf(state);
    filter.orderBy = orderBy(state.sort());
    ScopedQuery::Conditions &where = filter.conditions;
    if (state.status())
        where.add(QStringLiteral("status = ?"), *state.status());
    if (state.invoiceStatus())
        where.add(QStringLiteral("invoice_status = ?"), *state.invoiceStatus());
    addRange(where, ScopedQuery::column(orders, "date"), state.dateRange());
    addRange(where, ScopedQuery::column(orders, "expected_date"), state.expectedDateRange());
    if (const auto &min = state.amountRange().min())
        where.add(QStringLiteral("total_amount >= ?"), *min);
    if (const auto &max = state.amountRange().max())
        where.add(QStringLiteral("total_amount <= ?"), *max);
    if (state.syncFlag() != TernaryFlag::any)
        where.add(QStringLiteral("synced = ?"), qint64(state.syncFlag() == TernaryFlag::yes ? 1 : 0));
    where.addText(ScopedQuery::column(orders, "po_number"), state.poNumber());
    return filter;
}

} // namespace

QStringList PurchaseOrderFilterQuery::tablesRead(const PurchaseOrdersFilterState &state)
{
    return purchaseOrdersQuery().tablesRead({.scopes = scopesOf(state)});
}

PurchaseOrderFilterQuery::Select PurchaseOrderFilterQuery::build(SqlConnection &c,
                                                                 const PurchaseOrdersFilterState &state)
{
    return purchaseOrdersQuery().build(c, filterOf(state));
}

std::vector<PurchaseOrder> PurchaseOrderFilterQuery::run(SqlConnection &c, const PurchaseOrdersFilterState &state)
{
    return purchaseOrdersQuery().run<PurchaseOrdersTable>(c, filterOf(state));
}

int PurchaseOrderFilterQuery::count(SqlConnection &c, const PurchaseOrdersFilterState &state)
{
    return purchaseOrdersQuery().count(c, filterOf(state));
}

std::unique_ptr<QueryWatch> PurchaseOrderFilterQuery::watchMatching(AppDatabase &db, PurchaseOrdersFilterState state,
                                                                    Rows onRows, Failure onError)
{
    return purchaseOrdersQuery().watchMatching<PurchaseOrdersTable>(db, filterOf(state), std::move(onRows),
                                                                    std::move(onError));
}

std::unique_ptr<QueryWatch> PurchaseOrderFilterQuery::watchMatchCount(AppDatabase &db, PurchaseOrdersFilterState state,
                                                                      Count onCount, Failure onError)
{
    return purchaseOrdersQuery().watchMatchCount(db, filterOf(state), std::move(onCount), std::move(onError));
}
