/*
 * Turns the payment list's filter into a paged, self-refreshing query and answers the view's
 * questions about its rows. The free functions are the stages query() hands to the base model: one
 * builds the select from the filter, one reads a page of it, one looks up the names for that page.
 * Names come back in a vector parallel to the payments, so paymentAt and namesAt agree on a row
 * number. setFilter stores the new filter before it requeries, because query() copies m_filter.
 */
#include "features/supplier_payments/providers/supplier_payment_list_model.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/utils/json_text.h"
#include "features/contacts/data/contact_names.h"
#include "features/supplier_payments/data/supplier_payments_filter_query.h"
#include "purchase_invoices_table.h"

#include <QSet>

namespace {

PagedSelect supplierPaymentSelect(SqlConnection &c, const SupplierPaymentsFilterState &filter)
{
    SupplierPaymentsFilterQuery::Select select = SupplierPaymentsFilterQuery::build(c, filter);
    return {SupplierPaymentsTable::sqlName(), select.where,  select.args, select.orderBy,
            QStringLiteral("id DESC"),        select.nothing};
}

std::vector<SupplierPayment> supplierPaymentPage(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<SupplierPaymentsTable>(select.where, select.args,
                                           select.pageClause(page, SupplierPaymentListModel::pageSize));
}

// The numbers of the invoices a page pays, by local id; an id no invoice has is left out.
QHash<QString, QString> invoiceNumbers(SqlConnection &c, const std::vector<SupplierPayment> &rows)
{
    // A set, so an invoice paid in parts is asked for once: payments on A, A and B bind the two
    // ids A and B.
    QSet<QString> ids;
    for (const SupplierPayment &p : rows)
        if (p.purchaseInvoiceId && !p.purchaseInvoiceId->isEmpty())
            ids.insert(*p.purchaseInvoiceId);
    QHash<QString, QString> found;
    if (ids.isEmpty())
        return found;
    // The ids travel as one JSON array in one bound parameter, so the statement text stays the
    // same for any number of ids.
    c.forEachRow(QStringLiteral("SELECT id, invoice_number FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                     .arg(PurchaseInvoicesTable::sqlName()),
                 {jsonTextArray(QStringList(ids.begin(), ids.end()))},
                 [&found](const SqlRow &row) { found.insert(row.text(u"id"), row.text(u"invoice_number")); });
    return found;
}

std::vector<SupplierPaymentNames> supplierPaymentNames(SqlConnection &c, const std::vector<SupplierPayment> &rows)
{
    const std::vector<std::optional<QString>> suppliers =
        ContactNames::forRows(c, rows, [](const SupplierPayment &p) { return std::optional(p.supplierId); });
    const QHash<QString, QString> numbers = invoiceNumbers(c, rows);
    std::vector<SupplierPaymentNames> names(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Relies on forRows giving one entry per payment, in the order of the rows.
        names[i].supplier = suppliers[i];
        if (const std::optional<QString> &invoice = rows[i].purchaseInvoiceId) {
            // An id without a match leaves invoiceNumber unset, not an empty text.
            const auto it = numbers.constFind(*invoice);
            if (it != numbers.constEnd())
                names[i].invoiceNumber = *it;
        }
    }
    return names;
}

} // namespace

SupplierPaymentListModel::SupplierPaymentListModel(AppScope &scope, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent)
{
    // Done here, not in the base constructor, where a virtual call could not reach this class's
    // query() and m_filter would not exist yet.
    requery();
}

SupplierPaymentListModel::~SupplierPaymentListModel() = default;

void SupplierPaymentListModel::setFilter(SupplierPaymentsFilterState filter)
{
    m_filter = std::move(filter);
    requery();
}

SupplierPaymentListModel::Query SupplierPaymentListModel::query() const
{
    QStringList tables = SupplierPaymentsFilterQuery::tablesRead(m_filter);
    // A supplier renamed and an invoice renumbered show on their cards.
    for (const QString &table : {ContactsTable::sqlName(), PurchaseInvoicesTable::sqlName()})
        if (!tables.contains(table))
            tables << table;
    // The filter is captured by value, so a later setFilter cannot change a query already handed
    // out.
    return {tables, [filter = m_filter](SqlConnection &c) { return supplierPaymentSelect(c, filter); },
            supplierPaymentPage, supplierPaymentNames};
}

QVariant SupplierPaymentListModel::data(const QModelIndex &index, int role) const
{
    const SupplierPayment *payment = index.isValid() ? paymentAt(index.row()) : nullptr;
    if (!payment)
        return {};
    if (role == Qt::DisplayRole)
        return payment->paymentNumber.value_or(QString());
    if (role == IdRole)
        return payment->id;
    return {};
}

SupplierPaymentNames SupplierPaymentListModel::namesAt(int row) const
{
    const SupplierPaymentNames *names = extraAt(row);
    return names ? *names : SupplierPaymentNames{};
}
