/*
 * Translates an OrdersFilterState and an optional search text into conditions on the orders table.
 * One ScopedQuery, shared by every call, describes the tables; filterOf supplies the values of one
 * request: scopes, conditions and sort. Selecting, counting and watching all pass through
 * filterOf, so the same state and search describe the same matches in each. Scope values and
 * declared scopes are paired by position, which ties scopesOf to ordersQuery.
 */
#include "features/orders/data/orders_filter_query.h"

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "products_table.h"

namespace {

// The orders, their lines and the two tables an order is narrowed through, in the order of the
// scopes a filter gives: customers first, then products.
const ScopedQuery &ordersQuery()
{
    // Built on the first call and kept for the program's life; C++ runs this initialization once
    // even when threads race to it. It holds no filter values, so requests can share it.
    static const ScopedQuery query = [] {
        const TableInfo &orders = OrdersTable::info();
        const TableInfo &items = OrderItemsTable::info();
        const TableInfo &contacts = ContactsTable::info();
        const TableInfo &products = ProductsTable::info();
        const ScopedQuery::Lines lines{ScopedQuery::table(items), ScopedQuery::column(items, "order_id")};
        ScopedQuery::Declaration declaration;
        declaration.table = ScopedQuery::table(orders);
        // Listed apart from the scopes because a search reads product names from the lines even
        // when no product condition is set, and tablesRead is not told about the search.
        declaration.alsoRead = {ScopedQuery::table(items)};
        // Only customers answer a name: a supplier of the same name sells nothing.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(contacts),
            .nameColumn = ScopedQuery::column(contacts, "name"),
            .fixedTerms = {ScopedQuery::column(contacts, "is_customer") + QStringLiteral(" = 1")},
            .rowColumn = ScopedQuery::column(orders, "customer_id"),
        });
        // An order matches when any of its lines sells one of the products.
        declaration.scopes.push_back({
            .table = ScopedQuery::table(products),
            .nameColumn = ScopedQuery::column(products, "name"),
            .listColumns = {ScopedQuery::column(products, "category_id"), ScopedQuery::column(products, "brand_id"),
                            ScopedQuery::column(products, "unit_id")},
            .lines = lines,
            .lineColumn = ScopedQuery::column(items, "product_id"),
        });
        return ScopedQuery(std::move(declaration));
    }();
    return query;
}

// The order number is the local id or the server's; the search adds the lines' product names.
ScopedQuery::TextColumns orderNumberColumns()
{
    const TableInfo &orders = OrdersTable::info();
    return {{ScopedQuery::column(orders, "id"), ScopedQuery::column(orders, "server_id")}};
}

ScopedQuery::TextColumns searchColumns()
{
    const TableInfo &items = OrderItemsTable::info();
    ScopedQuery::TextColumns over = orderNumberColumns();
    over.lines = ScopedQuery::Lines{ScopedQuery::table(items), ScopedQuery::column(items, "order_id")};
    over.lineColumn = ScopedQuery::column(items, "product_name");
    return over;
}

// Every variant ends in id, which settles rows that tie on amount and creation time. Among equal
// amounts the newer order comes first in both directions: two orders of 50 stand newest first
// under asc as well as desc.
QString orderBy(AmountSort sort)
{
    // Equal creation times keep one order between pages.
    switch (sort) {
    case AmountSort::desc:
        return QStringLiteral("order_amount DESC, created_at DESC, id DESC");
    case AmountSort::asc:
        return QStringLiteral("order_amount ASC, created_at DESC, id DESC");
    case AmountSort::none:
        break;
    }
    return QStringLiteral("created_at DESC, id DESC");
}

// Position carries the meaning here. The first entry feeds the customers scope and the second the
// products scope, and the inner lists follow listColumns: category, brand, unit. All three are
// plain string lists, so a swap would compile and silently filter on the wrong column.
std::vector<ScopedQuery::Scope> scopesOf(const OrdersFilterState &state)
{
    return {
        {state.customerIds(), state.customerName(), {}},
        {state.productIds(), state.productName(), {state.categoryIds(), state.brandIds(), state.unitIds()}},
    };
}

// Optional fields add a condition only when set. Their values travel beside the SQL text, behind ?
// placeholders, and are not pasted into it.
ScopedQuery::Filter filterOf(const OrdersFilterState &state, const std::optional<QString> &search)
{
    ScopedQuery::Filter filter;
    filter.scopes = scopesOf(state);
    filter.orderBy = orderBy(state.sort());
    ScopedQuery::Conditions &where = filter.conditions;
    if (state.status())
        where.add(QStringLiteral("order_status = ?"), *state.status());
    // Both ends inclusive, compared in whole seconds as the column stores them.
    if (const auto &start = state.dateRange().start())
        where.add(QStringLiteral("created_at >= ?"), start->toUnixSeconds());
    if (const auto &end = state.dateRange().end())
        where.add(QStringLiteral("created_at <= ?"), end->toUnixSeconds());
    // The test is for presence, not for value, so a minimum of 0 still adds its condition.
    if (const auto &min = state.amountRange().min())
        where.add(QStringLiteral("order_amount >= ?"), *min);
    if (const auto &max = state.amountRange().max())
        where.add(QStringLiteral("order_amount <= ?"), *max);
    // An empty list means no restriction, while an SQL IN over an empty list would match no order
    // at all.
    if (!state.paymentMethods().isEmpty())
        where.addIn(QStringLiteral("payment_method"), state.paymentMethods());
    if (!state.sources().isEmpty())
        where.addIn(QStringLiteral("source"), state.sources());
    if (state.returnStatus())
        where.add(QStringLiteral("return_status = ?"), *state.returnStatus());
    if (state.syncFlag() != TernaryFlag::any)
        where.add(QStringLiteral("synced = ?"), qint64(state.syncFlag() == TernaryFlag::yes ? 1 : 0));
    // An empty coupon code is still a coupon.
    if (state.couponFlag() == TernaryFlag::yes)
        where.add(QStringLiteral("coupon_code IS NOT NULL"));
    else if (state.couponFlag() == TernaryFlag::no)
        where.add(QStringLiteral("coupon_code IS NULL"));
    // For notContains neither number may match; a missing server id does not match.
    where.addText(orderNumberColumns(), state.orderNumber());
    if (search)
        where.addText(searchColumns(), TextFilter(TextMatchMode::contains, *search));
    return filter;
}

} // namespace

QStringList OrdersFilterQuery::tablesRead(const OrdersFilterState &state)
{
    return ordersQuery().tablesRead({.scopes = scopesOf(state)});
}

OrdersFilterQuery::Select OrdersFilterQuery::build(SqlConnection &c, const OrdersFilterState &state,
                                                   const std::optional<QString> &search)
{
    return ordersQuery().build(c, filterOf(state, search));
}

std::vector<Order> OrdersFilterQuery::run(SqlConnection &c, const OrdersFilterState &state,
                                          const std::optional<QString> &search)
{
    return ordersQuery().run<OrdersTable>(c, filterOf(state, search));
}

int OrdersFilterQuery::count(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search)
{
    return ordersQuery().count(c, filterOf(state, search));
}

// The filter is computed here, once, so the watch keeps following the state and search given in
// this call; a changed filter needs a new watch.
std::unique_ptr<QueryWatch> OrdersFilterQuery::watchMatching(AppDatabase &db, OrdersFilterState state,
                                                             std::optional<QString> search, Rows onRows,
                                                             Failure onError)
{
    return ordersQuery().watchMatching<OrdersTable>(db, filterOf(state, search), std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> OrdersFilterQuery::watchMatchCount(AppDatabase &db, OrdersFilterState state, Count onCount,
                                                               Failure onError)
{
    // The empty braces are an absent search, so this number can exceed the rows of a list that is
    // also narrowed by a search text.
    return ordersQuery().watchMatchCount(db, filterOf(state, {}), std::move(onCount), std::move(onError));
}
