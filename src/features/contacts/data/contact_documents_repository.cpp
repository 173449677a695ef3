/*
 * Reads a contact's orders, purchases and product matches from the database. Queries run inside
 * the database's run() or watch() on a connection passed to them, and their results are handed
 * back to the awaiting caller or the callback. The purchases path reads three tables into one
 * struct and then merges them with combinePurchases(), a pure function of the rows. The product
 * filters yield sets of document ids to narrow those lists with.
 */
#include "features/contacts/data/contact_documents_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/counted_vouchers.h"

#include <algorithm>

namespace {
// "?, ?, ?" for the ids, which are bound, never written into the text.
QString placeholders(qsizetype count)
{
    // One mark per id, so 3 gives "?, ?, ?". A count of 0 would give an empty text, which is why
    // callers return early on an empty product list.
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

SqlArgs idArgs(const QString &contactId, const QStringList &productIds)
{
    // The contact id comes first because its mark stands before the IN list in each query; the
    // values are bound by position.
    SqlArgs args{contactId};
    for (const QString &id : productIds)
        args.push_back(id);
    return args;
}

// The distinct ids of one kind of document of the contact holding one of the products.
QSet<QString> documentIds(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    QSet<QString> ids;
    for (const SqlRow &row : c.select(sql, args))
        ids.insert(row.text(u"id"));
    return ids;
}

// Carries the three lists out of one read, so the merge works on rows fetched together.
struct PurchaseRowsRead
{
    std::vector<PurchaseOrder> orders;
    std::vector<PurchaseInvoice> invoices;
    std::vector<Voucher> vouchers;
};
} // namespace

QString ContactPurchaseEntry::routeName() const
{
    switch (source) {
    case Source::purchaseOrder:
        return QStringLiteral("purchase-order-detail");
    case Source::purchaseInvoice:
        return QStringLiteral("purchase-invoice-detail");
    case Source::voucher:
        return QStringLiteral("voucher-detail");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new source lacks a route.
    return {};
}

QCoro::Task<std::vector<Order>> ContactDocumentsRepository::getOrdersForContact(QString contactId)
{
    // The id is captured by copy, so the query does not depend on the coroutine's own variables.
    auto rows = m_scope.appDatabase().run([contactId](SqlConnection &c) {
        return c.select<OrdersTable>(QStringLiteral("customer_id = ?"), {contactId}, QStringLiteral("created_at DESC"));
    });
    co_return co_await rows;
}

QCoro::Task<std::optional<QSet<QString>>> ContactDocumentsRepository::orderIdsWithProducts(QString contactId,
                                                                                           QStringList productIds)
{
    // No value means no filter, which differs from an empty set: that means the filter applies and
    // no order matches.
    if (productIds.isEmpty())
        co_return std::nullopt;
    // Only the question marks are inserted for %1. DISTINCT matters because an order with two
    // lines of chosen products would otherwise appear twice.
    const QString sql = QStringLiteral("SELECT DISTINCT order_items.order_id AS id FROM order_items "
                                       "INNER JOIN orders ON orders.id = order_items.order_id "
                                       "WHERE orders.customer_id = ? AND order_items.product_id IN (%1)")
                            .arg(placeholders(productIds.size()));
    const SqlArgs args = idArgs(contactId, productIds);
    auto ids = m_scope.appDatabase().run([sql, args](SqlConnection &c) { return documentIds(c, sql, args); });
    co_return co_await ids;
}

QCoro::Task<std::optional<ContactPurchaseIds>>
ContactDocumentsRepository::purchaseIdsWithProducts(QString contactId, QStringList productIds)
{
    if (productIds.isEmpty())
        co_return std::nullopt;
    const QString marks = placeholders(productIds.size());
    const QString ordersSql =
        QStringLiteral("SELECT DISTINCT purchase_order_items.purchase_order_id AS id FROM purchase_order_items "
                       "INNER JOIN purchase_orders ON purchase_orders.id = purchase_order_items.purchase_order_id "
                       "WHERE purchase_orders.supplier_id = ? AND purchase_order_items.product_id IN (%1)")
            .arg(marks);
    const QString invoicesSql =
        QStringLiteral("SELECT DISTINCT purchase_invoice_items.purchase_invoice_id AS id FROM purchase_invoice_items "
                       "INNER JOIN purchase_invoices "
                       "ON purchase_invoices.id = purchase_invoice_items.purchase_invoice_id "
                       "WHERE purchase_invoices.supplier_id = ? AND purchase_invoice_items.product_id IN (%1)")
            .arg(marks);
    // Both queries take the contact id and then the products, so one argument list serves them
    // both.
    const SqlArgs args = idArgs(contactId, productIds);
    // Both sets are read in a single run() call and returned as one value, so the caller never
    // holds one without the other.
    auto ids = m_scope.appDatabase().run([ordersSql, invoicesSql, args](SqlConnection &c) {
        ContactPurchaseIds found;
        found.poIds = documentIds(c, ordersSql, args);
        found.invIds = documentIds(c, invoicesSql, args);
        return found;
    });
    co_return co_await ids;
}

std::unique_ptr<QueryWatch> ContactDocumentsRepository::watchPurchases(QString contactId, PurchaseRows onRows,
                                                                       Failure onError)
{
    return m_scope.appDatabase().watch<PurchaseRowsRead>(
        {PurchaseOrdersTable::sqlName(), PurchaseInvoicesTable::sqlName(), VouchersTable::sqlName()},
        [contactId](SqlConnection &c) {
            // Each list is cut to its own limit by newest creation time, while the merged line is
            // later sorted by document date.
            PurchaseRowsRead read;
            const QString newest = QStringLiteral("created_at DESC");
            read.orders = c.select<PurchaseOrdersTable>(QStringLiteral("supplier_id = ?"), {contactId}, newest,
                                                        purchaseOrderLimit);
            // Deleted invoices are left out here, so their numbers are also absent when vouchers
            // are matched against invoices.
            read.invoices = c.select<PurchaseInvoicesTable>(QStringLiteral("supplier_id = ? AND deleted_at IS NULL"),
                                                            {contactId}, newest, purchaseInvoiceLimit);
            // The added condition comes as text with no values of its own; contactId is the only
            // one bound.
            read.vouchers = c.select<VouchersTable>(u"contact_id = ? AND "_qs + CountedVouchers::statements().where(),
                                                    {contactId}, newest, voucherLimit);
            return read;
        },
        [onRows = std::move(onRows)](const PurchaseRowsRead &read) {
            // Merging happens after the read, each time fresh rows arrive, and onRows is called
            // without a null check, so it must be set.
            onRows(combinePurchases(read.orders, read.invoices, read.vouchers));
        },
        std::move(onError));
}

bool ContactDocumentsRepository::isPurchaseVoucher(const Voucher &voucher)
{
    // The type may hold the word anywhere, but the number must begin with it. Number "purchase-12"
    // matches in any case, while "JV-PURCHASE" matches only if the type does.
    return voucher.type.toUpper().contains(u"PURCHASE") || voucher.voucherNumber.toUpper().startsWith(u"PURCHASE");
}

std::vector<ContactPurchaseEntry> ContactDocumentsRepository::combinePurchases(
    const std::vector<PurchaseOrder> &orders, const std::vector<PurchaseInvoice> &invoices,
    const std::vector<Voucher> &vouchers)
{
    // An invoice without a number names nothing: an empty text is part of every description
    // and would hide every purchase voucher of the supplier.
    QStringList invoiceNumbers;
    for (const PurchaseInvoice &invoice : invoices)
        if (!invoice.invoiceNumber.isEmpty())
            invoiceNumbers << invoice.invoiceNumber.toLower();
    // Repeated numbers would only repeat the same text search for each voucher.
    invoiceNumbers.removeDuplicates();

    std::vector<ContactPurchaseEntry> entries;
    entries.reserve(orders.size() + invoices.size() + vouchers.size());
    using Source = ContactPurchaseEntry::Source;
    for (const PurchaseOrder &order : orders)
        entries.push_back({Source::purchaseOrder, order.id, order.poNumber, order.status, order.totalAmount, order.date});
    for (const PurchaseInvoice &invoice : invoices)
        entries.push_back({Source::purchaseInvoice, invoice.id, invoice.invoiceNumber, invoice.status, invoice.total,
                           invoice.invoiceDate});
    for (const Voucher &voucher : vouchers) {
        if (!isPurchaseVoucher(voucher))
            continue;
        // Both sides are lower case, so a voucher described as "Payment for inv-7" is dropped when
        // invoice "INV-7" is listed. A missing description becomes an empty text, which contains
        // no number, and the voucher stays.
        const QString description = voucher.description.value_or(QString()).toLower();
        const bool named = std::any_of(invoiceNumbers.cbegin(), invoiceNumbers.cend(),
                                       [&](const QString &number) { return description.contains(number); });
        if (named)
            continue;
        entries.push_back({Source::voucher, voucher.id, voucher.voucherNumber, voucher.status, voucher.totalAmount,
                           voucher.voucherDate});
    }
    // The swapped comparison puts the newest first. Being stable, it keeps equal dates in the
    // order added: purchase orders, invoices, then vouchers.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ContactPurchaseEntry &a, const ContactPurchaseEntry &b) { return b.date < a.date; });
    return entries;
}

QCoro::Task<std::vector<Product>> ContactDocumentsRepository::searchProducts(QString text)
{
    QString where;
    SqlArgs args;
    // With an empty text both the condition and its arguments stay empty, so the select is
    // unfiltered apart from its limit.
    if (!text.isEmpty()) {
        const QString pattern = u'%' + text.toLower() + u'%';
        where = QStringLiteral("lower(name) LIKE ? OR (code IS NOT NULL AND lower(code) LIKE ?)");
        // The pattern is given twice, once for each mark. "Ab" becomes "%ab%", which finds it
        // anywhere in a name or code.
        args = {pattern, pattern};
    }
    auto rows = m_scope.appDatabase().run([where, args](SqlConnection &c) {
        return c.select<ProductsTable>(where, args, QStringLiteral("name ASC"), productPickLimit);
    });
    co_return co_await rows;
}

QCoro::Task<std::optional<QString>> ContactDocumentsRepository::productName(QString productId)
{
    auto row = m_scope.appDatabase().run([productId](SqlConnection &c) -> std::optional<QString> {
        const std::optional<SqlRow> found =
            c.selectFirst(QStringLiteral("SELECT name FROM products WHERE id = ? LIMIT 1"), {productId});
        // A missing row is told apart from a product whose name is an empty text, which is
        // returned as it is.
        if (!found)
            return std::nullopt;
        return found->text(u"name");
    });
    co_return co_await row;
}
