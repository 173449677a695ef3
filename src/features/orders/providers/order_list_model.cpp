/*
 * Feeds the paged order list: it turns the filter, search text and optional status column into a
 * query, then reads a page of orders and the figures of their lines. The setters store the new
 * selection and reload; query() hands the base model copies of that selection along with the
 * functions that read rows and figures. Figures are matched to orders by position, so both vectors
 * must keep the same order and length.
 */
#include "features/orders/providers/order_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/orders/data/orders_filter_query.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace {

using Select = OrdersFilterQuery::Select;

PagedSelect narrowed(SqlConnection &c, const OrdersFilterState &state, const std::optional<QString> &search,
                     const std::optional<QString> &statusColumn)
{
    Select select = OrdersFilterQuery::build(c, state, search);
    if (statusColumn && !select.nothing) {
        // The brackets keep an OR in the filter from escaping the status test: a OR b AND s would
        // mean a OR (b AND s). The status placeholder comes last in the text, so its argument is
        // pushed last.
        select.where = u'(' + select.where + QStringLiteral(") AND order_status = ?");
        select.args.push_back(*statusColumn);
    }
    return {OrdersTable::sqlName(),    select.where,  select.args, select.orderBy,
            QStringLiteral("id DESC"), select.nothing};
}

std::vector<Order> readRows(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<OrdersTable>(select.where, select.args, select.pageClause(page, OrderListModel::pageSize));
}

// The figures of the rows' orders in one pass over their lines. With a single min() in the
// select, SQLite takes the bare product_name from the line holding it: the first stored line.
std::vector<OrderFigures> readFigures(SqlConnection &c, const std::vector<Order> &rows)
{
    // One slot per row, in row order; an order without lines keeps the defaults, 0 and no product
    // name.
    std::vector<OrderFigures> figures(rows.size());
    if (rows.empty())
        return figures;
    // The ids travel as one JSON array in a single argument, so the SQL text stays the same for
    // any number of rows.
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    QHash<QString, size_t> at;
    for (size_t i = 0; i < rows.size(); ++i) {
        ids.push_back(rows[i].id.toStdString());
        at.insert(rows[i].id, i);
    }
    // A line with price 10, purchase price 6, quantity 3 and discount 2 adds (10 - 6) * 3 - 2 = 10
    // to the profit.
    c.forEachRow(QStringLiteral("SELECT order_id, TOTAL(quantity) AS item_count, "
                                "TOTAL((price - purchase_price) * quantity - discount) AS profit, "
                                "MIN(rowid) AS first_line, product_name FROM order_items "
                                "WHERE order_id IN (SELECT value FROM json_each(?)) GROUP BY order_id"),
                 {QString::fromStdString(ids.dump())}, [&](const SqlRow &row) {
                     // Groups need not arrive in the order of the rows, so the id leads back to
                     // the row's slot.
                     const auto it = at.constFind(row.text(u"order_id"));
                     if (it == at.constEnd())
                         return;
                     OrderFigures &f = figures[*it];
                     f.itemCount = row.real(u"item_count");
                     f.profit = row.real(u"profit");
                     f.firstProductName = row.text(u"product_name");
                 });
    return figures;
}

} // namespace

OrderListModel::OrderListModel(AppScope &scope, QObject *parent) : PagedListModel(scope.appDatabase(), parent)
{
    // Started here and not in the base constructor, where this class's query() could not be
    // reached yet.
    requery();
}

OrderListModel::~OrderListModel() = default;

void OrderListModel::setFilter(OrdersFilterState state, std::optional<QString> search)
{
    // The selection is stored before the reload, since query() copies it from the members.
    m_state = std::move(state);
    m_search = std::move(search);
    reload();
}

void OrderListModel::setStatusColumn(std::optional<QString> status)
{
    m_statusColumn = std::move(status);
    reload();
}

OrderListModel::Query OrderListModel::query() const
{
    // Every run resolves the scopes again, so an order that joins a scope through a new line, a
    // renamed customer or a product moved to another category shows up as it happens.
    return {OrdersFilterQuery::tablesRead(m_state),
            [state = m_state, search = m_search, column = m_statusColumn](SqlConnection &c) {
                return narrowed(c, state, search, column);
            },
            readRows, readFigures};
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    // Null also while the row's page is still being read, so a view gets an empty value until
    // then.
    const Order *order = index.isValid() ? orderAt(index.row()) : nullptr;
    if (!order)
        return {};
    if (role == Qt::DisplayRole)
        return OrderText::reference(order->id);
    if (role == IdRole)
        return order->id;
    return {};
}
