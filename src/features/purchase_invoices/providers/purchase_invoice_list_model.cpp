/*
 * Feeds a list view with purchase invoices page by page, each paired with its supplier's name. The
 * model hands its paging base three steps: turn the filter into a select, read one page of rows,
 * then look up the names for those rows. A new filter is stored before the query is run again,
 * because the steps are made from the stored one. Cells and names are read back through the base
 * by row number.
 */
#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/utils/json_text.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"

#include <QHash>
#include <QSet>

namespace {

PagedSelect purchaseInvoiceSelect(SqlConnection &c, const PurchaseInvoicesFilterState &filter)
{
    PurchaseInvoicesFilterQuery::Select select = PurchaseInvoicesFilterQuery::build(c, filter);
    return {PurchaseInvoicesTable::sqlName(), select.where,  select.args, select.orderBy,
            QStringLiteral("id DESC"),        select.nothing};
}

std::vector<PurchaseInvoice> purchaseInvoicePage(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<PurchaseInvoicesTable>(select.where, select.args,
                                           select.pageClause(page, PurchaseInvoiceListModel::pageSize));
}

// The names of the page's suppliers in one read; an invoice without a supplier, or with an id
// no contact has, stays without a name.
std::vector<std::optional<QString>> invoiceSupplierNames(SqlConnection &c, const std::vector<PurchaseInvoice> &rows)
{
    // One empty slot per row, so names[i] belongs to rows[i] on both return paths.
    std::vector<std::optional<QString>> names(rows.size());
    QSet<QString> ids;
    // The set keeps each supplier once: ten invoices from two suppliers ask for two ids.
    for (const PurchaseInvoice &invoice : rows)
        if (invoice.supplierId)
            ids.insert(*invoice.supplierId);
    if (ids.isEmpty())
        return names;
    QHash<QString, QString> found;
    // The ids travel as one JSON array in a single bound parameter, so the SQL text stays the same
    // for any number of suppliers.
    c.forEachRow(QStringLiteral("SELECT id, name FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                     .arg(ContactsTable::sqlName()),
                 {jsonTextArray(QStringList(ids.begin(), ids.end()))},
                 [&found](const SqlRow &row) { found.insert(row.text(u"id"), row.text(u"name")); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].supplierId)
            continue;
        const auto it = found.constFind(*rows[i].supplierId);
        if (it != found.constEnd())
            names[i] = *it;
    }
    return names;
}

} // namespace

PurchaseInvoiceListModel::PurchaseInvoiceListModel(AppScope &scope, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent)
{
    // By now m_filter is built and query() resolves to this class, which is not yet so inside the
    // base constructor.
    requery();
}

PurchaseInvoiceListModel::~PurchaseInvoiceListModel() = default;

void PurchaseInvoiceListModel::setFilter(PurchaseInvoicesFilterState filter)
{
    m_filter = std::move(filter);
    requery();
}

PurchaseInvoiceListModel::Query PurchaseInvoiceListModel::query() const
{
    QStringList tables = PurchaseInvoicesFilterQuery::tablesRead(m_filter);
    // A supplier renamed shows on its cards.
    if (!tables.contains(ContactsTable::sqlName()))
        tables << ContactsTable::sqlName();
    // Every run resolves the scopes again: an invoice joins a product condition as its matching
    // line is written.
    return {tables, [filter = m_filter](SqlConnection &c) { return purchaseInvoiceSelect(c, filter); },
            purchaseInvoicePage, invoiceSupplierNames};
}

QVariant PurchaseInvoiceListModel::data(const QModelIndex &index, int role) const
{
    const PurchaseInvoice *invoice = index.isValid() ? invoiceAt(index.row()) : nullptr;
    if (!invoice)
        return {};
    if (role == Qt::DisplayRole)
        return invoice->invoiceNumber;
    if (role == IdRole)
        return invoice->id;
    return {};
}

std::optional<QString> PurchaseInvoiceListModel::supplierNameAt(int row) const
{
    // A null pointer means there is no entry for the row; an entry can itself be empty, and both
    // come out as no name.
    const std::optional<QString> *name = extraAt(row);
    return name ? *name : std::nullopt;
}
