#include "features/orders/data/orders_filter_query.h"

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

namespace {

const QString orders = QStringLiteral("orders");
const QString orderItems = QStringLiteral("order_items");
const QString contacts = QStringLiteral("contacts");
const QString products = QStringLiteral("products");

// One bound value holding a whole list: SQLite's cap on bound values never limits a scope.
const QString inList = QStringLiteral(" IN (SELECT value FROM json_each(?))");

// A select's conditions, joined by AND, with their bound values in order.
struct Conditions
{
    QStringList terms;
    SqlArgs args;

    void add(const QString &term) { terms << term; }
    void add(const QString &term, SqlValue value)
    {
        terms << term;
        args.push_back(std::move(value));
    }
    void addIn(const QString &column, const QStringList &values) { add(column + inList, jsonTextArray(values)); }
    // lower(column) LIKE (or NOT LIKE) the condition's pattern; nothing while it is not set.
    void addText(const QString &column, const TextFilter &filter)
    {
        if (const std::optional<QString> pattern = filter.likePattern())
            add(QStringLiteral("lower(%1) %2 ?").arg(column, filter.likeOperator()), *pattern);
    }
    QString where() const { return terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" AND ")); }
};

QStringList readIds(SqlConnection &c, const QString &table, const Conditions &conditions)
{
    QStringList ids;
    c.forEachRow(QStringLiteral("SELECT id FROM %1 WHERE %2").arg(table, conditions.where()), conditions.args,
                 [&ids](const SqlRow &row) { ids << row.text(u"id"); });
    return ids;
}

// The customers the state picks: the picked ones, narrowed by the name condition when it is set.
QStringList resolveCustomerIds(SqlConnection &c, const OrdersFilterState &state)
{
    if (!state.customerName().isActive())
        return state.customerIds();
    Conditions where;
    where.add(QStringLiteral("is_customer = 1"));
    where.addText(QStringLiteral("name"), state.customerName());
    if (!state.customerIds().isEmpty())
        where.addIn(QStringLiteral("id"), state.customerIds());
    return readIds(c, contacts, where);
}

// The products the product group picks: the picked ones, narrowed by name, category, brand and
// unit when any is set. Inactive or removed products count like any other.
QStringList resolveProductIds(SqlConnection &c, const OrdersFilterState &state)
{
    const bool narrowed = state.productName().isActive() || !state.categoryIds().isEmpty() ||
                          !state.brandIds().isEmpty() || !state.unitIds().isEmpty();
    if (!narrowed)
        return state.productIds();
    Conditions where;
    where.addText(QStringLiteral("name"), state.productName());
    if (!state.categoryIds().isEmpty())
        where.addIn(QStringLiteral("category_id"), state.categoryIds());
    if (!state.brandIds().isEmpty())
        where.addIn(QStringLiteral("brand_id"), state.brandIds());
    if (!state.unitIds().isEmpty())
        where.addIn(QStringLiteral("unit_id"), state.unitIds());
    if (!state.productIds().isEmpty())
        where.addIn(QStringLiteral("id"), state.productIds());
    return readIds(c, products, where);
}

// lower(id) or lower(server_id) matching; for notContains neither may match (a missing server id
// does not match).
void addOrderNumber(Conditions &where, const TextFilter &filter)
{
    const std::optional<QString> pattern = filter.likePattern();
    if (!pattern)
        return;
    if (filter.mode() == TextMatchMode::notContains) {
        where.terms << QStringLiteral(
            "(NOT lower(id) LIKE ? AND (server_id IS NULL OR NOT lower(server_id) LIKE ?))");
    } else {
        where.terms << QStringLiteral("(lower(id) LIKE ? OR (server_id IS NOT NULL AND lower(server_id) LIKE ?))");
    }
    where.args.push_back(*pattern);
    where.args.push_back(*pattern);
}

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

} // namespace

QStringList OrdersFilterQuery::tablesRead(const OrdersFilterState &state)
{
    QStringList tables{orders, orderItems};
    if (!state.customerIsEmpty())
        tables << contacts;
    if (!state.productIsEmpty())
        tables << products;
    return tables;
}

OrdersFilterQuery::Select OrdersFilterQuery::build(SqlConnection &c, const OrdersFilterState &state,
                                                   const std::optional<QString> &search)
{
    Select select;
    select.orderBy = orderBy(state.sort());
    Conditions where;

    // The scopes through other tables first: a customer or product condition that picks no one
    // matches no order, whatever else is set.
    if (!state.customerIsEmpty()) {
        const QStringList customers = resolveCustomerIds(c, state);
        if (customers.isEmpty()) {
            select.nothing = true;
            select.where = QStringLiteral("0");
            return select;
        }
        where.addIn(QStringLiteral("customer_id"), customers);
    }
    if (!state.productIsEmpty()) {
        const QStringList picked = resolveProductIds(c, state);
        if (picked.isEmpty()) {
            select.nothing = true;
            select.where = QStringLiteral("0");
            return select;
        }
        // An order matches when any of its lines sells one of the products.
        where.add(QStringLiteral("id IN (SELECT order_id FROM order_items WHERE product_id") + inList + u')',
                  jsonTextArray(picked));
    }

    if (state.status())
        where.add(QStringLiteral("order_status = ?"), *state.status());
    // Both ends inclusive, compared in whole seconds as the column stores them.
    if (const auto &start = state.dateRange().start())
        where.add(QStringLiteral("created_at >= ?"), start->toUnixSeconds());
    if (const auto &end = state.dateRange().end())
        where.add(QStringLiteral("created_at <= ?"), end->toUnixSeconds());
    if (const auto &min = state.amountRange().min())
        where.add(QStringLiteral("order_amount >= ?"), *min);
    if (const auto &max = state.amountRange().max())
        where.add(QStringLiteral("order_amount <= ?"), *max);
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
    addOrderNumber(where, state.orderNumber());

    const QString text = search ? search->trimmed().toLower() : QString();
    if (!text.isEmpty()) {
        const QString pattern = u'%' + text + u'%';
        where.terms << QStringLiteral("(lower(id) LIKE ? OR (server_id IS NOT NULL AND lower(server_id) LIKE ?) OR id "
                                      "IN (SELECT order_id FROM order_items WHERE lower(product_name) LIKE ?))");
        where.args.insert(where.args.end(), {pattern, pattern, pattern});
    }

    select.where = where.where();
    select.args = std::move(where.args);
    return select;
}

std::vector<Order> OrdersFilterQuery::run(SqlConnection &c, const OrdersFilterState &state,
                                          const std::optional<QString> &search)
{
    const Select select = build(c, state, search);
    if (select.nothing)
        return {};
    return c.select<OrdersTable>(select.where, select.args, select.orderBy);
}

int OrdersFilterQuery::count(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search)
{
    const Select select = build(c, state, search);
    if (select.nothing)
        return 0;
    const auto row = c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM orders WHERE ") + select.where,
                                   select.args);
    return row ? int(row->integer(u"n")) : 0;
}

std::unique_ptr<QueryWatch> OrdersFilterQuery::watchMatching(AppDatabase &db, OrdersFilterState state,
                                                             std::optional<QString> search, Rows onRows,
                                                             Failure onError)
{
    const QStringList tables = tablesRead(state);
    return db.watch<std::vector<Order>>(
        tables, [state = std::move(state), search = std::move(search)](SqlConnection &c) { return run(c, state, search); },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> OrdersFilterQuery::watchMatchCount(AppDatabase &db, OrdersFilterState state, Count onCount,
                                                               Failure onError)
{
    const QStringList tables = tablesRead(state);
    return db.watch<int>(
        tables, [state = std::move(state)](SqlConnection &c) { return count(c, state); },
        [onCount = std::move(onCount)](const int &n) { onCount(n); }, std::move(onError));
}
