/*
 * Turns the screen's filter into the paged query behind the order list. query() hands the base
 * model the tables to follow, a function that builds the selection, one that reads a page and one
 * that finds the supplier names for its rows. setFilter() stores a new filter and has the query
 * made again; data() and supplierNameAt() answer from the rows held.
 */
#include "features/purchase_orders/providers/purchase_order_list_model.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/contacts/data/contact_names.h"
#include "features/purchase_orders/data/purchase_order_filter_query.h"

namespace {

PagedSelect purchaseOrderSelect(SqlConnection &c, const PurchaseOrdersFilterState &filter)
{
    PurchaseOrderFilterQuery::Select select = PurchaseOrderFilterQuery::build(c, filter);
    // "id DESC" settles the order of rows that tie under the filter's own order; without it two
    // orders of the same date could swap between page reads.
    return {PurchaseOrdersTable::sqlName(), select.where,  select.args, select.orderBy,
            QStringLiteral("id DESC"),      select.nothing};
}

std::vector<PurchaseOrder> purchaseOrderPage(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<PurchaseOrdersTable>(select.where, select.args,
                                         select.pageClause(page, PurchaseOrderListModel::pageSize));
}

} // namespace

PurchaseOrderListModel::PurchaseOrderListModel(AppScope &scope, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent)
{
    // query() is virtual and out of reach while the base constructor runs, so the first run starts
    // here.
    requery();
}

PurchaseOrderListModel::~PurchaseOrderListModel() = default;

void PurchaseOrderListModel::setFilter(PurchaseOrdersFilterState filter)
{
    m_filter = std::move(filter);
    requery();
}

PurchaseOrderListModel::Query PurchaseOrderListModel::query() const
{
    // Contacts join the list only when the filter does not already read them, so the table is
    // named once.
    QStringList tables = PurchaseOrderFilterQuery::tablesRead(m_filter);
    // A supplier renamed shows on its cards.
    if (!tables.contains(ContactsTable::sqlName()))
        tables << ContactsTable::sqlName();
    // Every run resolves the scopes again: an order joins a product condition as its matching
    // line is written.
    return {tables, [filter = m_filter](SqlConnection &c) { return purchaseOrderSelect(c, filter); }, purchaseOrderPage,
            [](SqlConnection &c, const std::vector<PurchaseOrder> &rows) {
                // An id no contact has stays without a name.
                return ContactNames::forRows(c, rows,
                                             [](const PurchaseOrder &o) { return std::optional(o.supplierId); });
            }};
}

QVariant PurchaseOrderListModel::data(const QModelIndex &index, int role) const
{
    const PurchaseOrder *order = index.isValid() ? orderAt(index.row()) : nullptr;
    if (!order)
        return {};
    if (role == Qt::DisplayRole)
        return order->poNumber;
    if (role == IdRole)
        return order->id;
    return {};
}

std::optional<QString> PurchaseOrderListModel::supplierNameAt(int row) const
{
    // A null pointer means the row's page is not held, an empty optional that no contact matched;
    // both come out as none.
    const std::optional<QString> *name = extraAt(row);
    return name ? *name : std::nullopt;
}
