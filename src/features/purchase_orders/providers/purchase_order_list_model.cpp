#include "features/purchase_orders/providers/purchase_order_list_model.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/utils/json_text.h"
#include "features/purchase_orders/data/purchase_order_filter_query.h"

#include <QHash>
#include <QSet>

namespace {

PagedSelect purchaseOrderSelect(SqlConnection &c, const PurchaseOrdersFilterState &filter)
{
    PurchaseOrderFilterQuery::Select select = PurchaseOrderFilterQuery::build(c, filter);
    return {PurchaseOrdersTable::sqlName(), select.where,  select.args, select.orderBy,
            QStringLiteral("id DESC"),      select.nothing};
}

std::vector<PurchaseOrder> purchaseOrderPage(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<PurchaseOrdersTable>(select.where, select.args,
                                         select.pageClause(page, PurchaseOrderListModel::pageSize));
}

// The names of the page's suppliers in one read; an id no contact has stays without a name.
std::vector<std::optional<QString>> supplierNames(SqlConnection &c, const std::vector<PurchaseOrder> &rows)
{
    std::vector<std::optional<QString>> names(rows.size());
    QSet<QString> ids;
    for (const PurchaseOrder &order : rows)
        ids.insert(order.supplierId);
    if (ids.isEmpty())
        return names;
    QHash<QString, QString> found;
    c.forEachRow(QStringLiteral("SELECT id, name FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                     .arg(ContactsTable::sqlName()),
                 {jsonTextArray(QStringList(ids.begin(), ids.end()))},
                 [&found](const SqlRow &row) { found.insert(row.text(u"id"), row.text(u"name")); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto it = found.constFind(rows[i].supplierId);
        if (it != found.constEnd())
            names[i] = *it;
    }
    return names;
}

} // namespace

PurchaseOrderListModel::PurchaseOrderListModel(AppScope &scope, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent)
{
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
    QStringList tables = PurchaseOrderFilterQuery::tablesRead(m_filter);
    // A supplier renamed shows on its cards.
    if (!tables.contains(ContactsTable::sqlName()))
        tables << ContactsTable::sqlName();
    // Every run resolves the scopes again: an order joins a product condition as its matching
    // line is written.
    return {tables, [filter = m_filter](SqlConnection &c) { return purchaseOrderSelect(c, filter); }, purchaseOrderPage,
            supplierNames};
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
    const std::optional<QString> *name = extraAt(row);
    return name ? *name : std::nullopt;
}
