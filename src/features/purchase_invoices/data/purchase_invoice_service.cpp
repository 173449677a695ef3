#include "features/purchase_invoices/data/purchase_invoice_service.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "core/utils/new_uuid.h"
#include "core/utils/number_text.h"
#include "features/accounts/data/account_repository.h"
#include "features/purchase_invoices/data/purchase_invoice_payload.h"
#include "features/purchase_orders/data/purchase_order_payload.h"
#include "features/purchase_orders/data/purchase_order_status.h"
#include "product_variants_table.h"
#include "products_table.h"
#include "purchase_invoices_table.h"
#include "purchase_orders_table.h"

#include <QDebug>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

const QString kInvoiceLog = QStringLiteral("PurchaseInvoiceService: ");
const QString kInvoiceEntity = QStringLiteral("purchase_invoice");
const QString kInvoiceStore = QStringLiteral("/purchase/invoice/store");
const QString kOrderReceipt = QStringLiteral("/purchase/order/approve");
constexpr int kInvoicePriority = 1;

// The order and what it can be invoiced for now.
struct OrderToInvoice
{
    PurchaseOrder order;
    PurchaseInvoiceSummary summary;
};

PurchaseInvoiceException refusal(const char *message)
{
    return PurchaseInvoiceException(QString::fromLatin1(message));
}

bool invoiceableStatus(const QString &status)
{
    return status == PurchaseOrderStatus::approved || status == PurchaseOrderStatus::sent ||
           status == PurchaseOrderStatus::partial;
}

// What a line can be invoiced for: what was received and not yet invoiced or, with nothing
// received, what was ordered and not yet invoiced; never below 0. Offering the whole ordered
// quantity again would invoice and stock the same goods twice.
double invoiceableOf(const PurchaseOrderItem &line)
{
    const double due = line.receivedQuantity > 0 ? line.receivedQuantity : line.quantity;
    return std::max(0.0, due - line.qtyInvoiced);
}

// The names of the products, read in one statement.
QHash<QString, QString> productNames(SqlConnection &c, const std::vector<PurchaseOrderItem> &lines)
{
    json ids = json::array();
    for (const PurchaseOrderItem &line : lines)
        ids.push_back(line.productId.toStdString());
    QHash<QString, QString> names;
    for (const SqlRow &row : c.select(u"SELECT id, name FROM products WHERE id IN (SELECT value FROM json_each(?))"_qs,
                                      {QString::fromStdString(ids.dump())}))
        names.insert(row.text(u"id"), row.text(u"name"));
    return names;
}

// The summary's lines and sums. No amount is rounded.
PurchaseInvoiceSummary summarize(SqlConnection &c, const PurchaseOrder &order,
                                 const std::vector<PurchaseOrderItem> &lines)
{
    PurchaseInvoiceSummary summary;
    summary.poNumber = order.poNumber;
    summary.date = order.date;
    if (const std::optional<Contact> supplier = c.selectSingle<ContactsTable>(u"id = ?"_qs, {order.supplierId}))
        summary.supplierName = supplier->name;
    const QHash<QString, QString> names = productNames(c, lines);
    for (const PurchaseOrderItem &line : lines) {
        const double quantity = invoiceableOf(line);
        if (!(quantity > 0))
            continue;
        if (line.unitPrice < 0)
            throw PurchaseInvoiceException(u"Invalid unit price ("_qs + NumberText::write(line.unitPrice) +
                                           u") for product "_qs + line.productId);
        PurchaseInvoiceLineItem item;
        item.productId = line.productId;
        item.variantId = line.variantId;
        item.purchaseOrderItemId = line.id;
        item.productName = names.value(line.productId, line.productId);
        item.quantity = quantity;
        item.unitPrice = line.unitPrice;
        // The order line's tax is of its whole ordered quantity: the invoiced part takes its share.
        item.taxAmount = line.quantity > 0 ? line.tax * quantity / line.quantity : 0.0;
        const double net = quantity * line.unitPrice;
        item.taxRate = net > 0 ? item.taxAmount / net * 100 : 0.0;
        item.lineTotal = net + item.taxAmount;
        item.conversionFactor = line.conversionFactor;
        summary.subtotal += net;
        summary.taxTotal += item.taxAmount;
        summary.items.push_back(std::move(item));
    }
    if (summary.items.empty())
        throw refusal("Nothing to invoice: received quantities have already been invoiced. Receive more goods "
                      "before creating another invoice.");
    summary.total = summary.subtotal + summary.taxTotal;
    summary.itemCount = int(summary.items.size());
    return summary;
}

// The order and its summary, refused as the Part's steps order it: an unknown order, a status
// that cannot be invoiced (when asked), an order without lines, then the summary's own refusals.
OrderToInvoice readForInvoice(SqlConnection &c, const QString &orderId, bool checkStatus)
{
    std::optional<PurchaseOrder> order = c.selectSingle<PurchaseOrdersTable>(u"id = ?"_qs, {orderId});
    if (!order)
        throw refusal("Purchase Order not found");
    if (checkStatus && !invoiceableStatus(order->status))
        throw PurchaseInvoiceException(u"Only approved/sent Purchase Orders can be invoiced. Current status: "_qs +
                                       order->status);
    const std::vector<PurchaseOrderItem> lines =
        c.select<PurchaseOrderItemsTable>(u"purchase_order_id = ?"_qs, {orderId}, u"rowid"_qs);
    if (lines.empty())
        throw refusal("Purchase Order has no items");
    PurchaseInvoiceSummary summary = summarize(c, *order, lines);
    return {std::move(*order), std::move(summary)};
}

// A line naming a product or variant the device no longer has would raise no stock and be sent
// with an id nothing resolves, holding the whole invoice in the queue: refused before anything
// is written.
PurchaseInvoicePayload::LineRecords checkedRecords(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    PurchaseInvoicePayload::LineRecords records = PurchaseInvoicePayload::lineRecordsIn(c, lines);
    if (const std::optional<QString> missing = PurchaseInvoicePayload::missingRecord(records, lines))
        throw PurchaseInvoiceException(u"Product not found: "_qs + *missing);
    return records;
}

// Each line's goods on the shelf, counted in base units as a sale and its rollback count them:
// the line's quantity times its unit's factor, exactly.
void raiseStock(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines, const DateTime &now)
{
    bool products = false;
    bool variants = false;
    for (const PurchaseInvoiceLineItem &line : lines) {
        if (!(line.quantity > 0))
            continue;
        if (line.variantId) {
            c.execute(u"UPDATE product_variants SET quantity = quantity + ?, synced = 0 WHERE id = ?"_qs,
                      {line.stockQuantity(), *line.variantId});
            variants = true;
        } else {
            c.execute(u"UPDATE products SET quantity = quantity + ?, synced = 0, updated_at = ? WHERE id = ?"_qs,
                      {line.stockQuantity(), now.toUnixSeconds(), line.productId});
            products = true;
        }
    }
    if (products)
        c.markTablesChanged({ProductsTable::sqlName()});
    if (variants)
        c.markTablesChanged({ProductVariantsTable::sqlName()});
}

// The order's lines take the invoiced quantities, and the order the status of what is left to
// receive: "partial" while anything is, else "received".
void recordInvoiced(SqlConnection &c, const QString &orderId, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    for (const PurchaseInvoiceLineItem &line : lines)
        if (line.quantity > 0 && line.purchaseOrderItemId)
            c.execute(u"UPDATE purchase_order_items SET qty_invoiced = qty_invoiced + ?, synced = 0 WHERE id = ?"_qs,
                      {line.quantity, *line.purchaseOrderItemId});
    const std::optional<SqlRow> left = c.selectFirst(
        u"SELECT SUM(quantity - received_quantity) AS rem FROM purchase_order_items WHERE purchase_order_id = ?"_qs,
        {orderId});
    const double remaining = left && !isNull(left->value(u"rem")) ? left->real(u"rem") : 0.0;
    const QString status = remaining > 0 ? PurchaseOrderStatus::partial : PurchaseOrderStatus::received;
    c.execute(u"UPDATE purchase_orders SET status = ?, synced = 0 WHERE id = ?"_qs, {status, orderId});
    // Raw updates: the order list and detail hear of them only when told.
    c.markTablesChanged({PurchaseOrdersTable::sqlName(), PurchaseOrderItemsTable::sqlName()});
}

// The paid amount between 0 and the total; anything unreadable as 0.
double clampedPaid(double paid, double total)
{
    return paid > 0 ? std::min(paid, total) : 0.0;
}

// The direct road's checks, before the number is taken.
void validateDirectLines(const std::vector<PurchaseInvoiceLineItem> &items)
{
    if (items.empty())
        throw refusal("Invoice must have at least one item");
    for (const PurchaseInvoiceLineItem &line : items) {
        // NaN fails both comparisons: it is neither a quantity nor a price.
        if (!(line.quantity > 0))
            throw refusal("Quantity must be > 0");
        if (!(line.unitPrice >= 0))
            throw refusal("Unit price cannot be negative");
    }
}

QueuedChange invoiceStore(const QString &invoiceId, const json &payload)
{
    return QueuedChange(kInvoiceStore, invoiceId, kInvoiceEntity, u"POST"_qs, u"create"_qs,
                        QString::fromStdString(payload.dump()), kInvoicePriority);
}

} // namespace

PurchaseInvoiceService::PurchaseInvoiceService(AppScope &scope) : m_scope(scope), m_now(&DateTime::now) {}

QCoro::Task<PurchaseInvoiceSummary> PurchaseInvoiceService::getInvoiceSummary(QString purchaseOrderId)
{
    auto reading = m_scope.appDatabase().run(
        [purchaseOrderId](SqlConnection &c) { return readForInvoice(c, purchaseOrderId, false).summary; });
    co_return co_await reading;
}

QCoro::Task<void> PurchaseInvoiceService::requireDefaultAccounts(const char *inventoryMissing,
                                                                 const char *payableMissing)
{
    AccountRepository &accounts = m_scope.service<AccountRepository>();
    auto inventory = accounts.getDefaultAccount(u"inventory"_qs);
    const std::optional<Account> inventoryAccount = co_await inventory;
    if (!inventoryAccount)
        throw refusal(inventoryMissing);
    auto payable = accounts.getDefaultAccount(u"accounts_payable"_qs);
    const std::optional<Account> payableAccount = co_await payable;
    if (!payableAccount)
        throw refusal(payableMissing);
}

QCoro::Task<QString> PurchaseInvoiceService::createFromPurchaseOrder(QString purchaseOrderId, double paidAmount)
{
    // The refusals first, in the order a user meets them; nothing is written until they pass.
    auto reading =
        m_scope.appDatabase().run([purchaseOrderId](SqlConnection &c) { readForInvoice(c, purchaseOrderId, true); });
    co_await reading;
    auto accounts = requireDefaultAccounts("Default inventory account not found. Please configure account defaults.",
                                           "Default accounts payable account not found. Please configure account "
                                           "defaults.");
    co_await accounts;

    const QString invoiceId = newUuid();
    const DateTime now = m_now();
    // The stock, the order's invoiced quantities and status and both queued requests commit
    // together: a crash leaves all of them or none. The summary is read again inside, so an
    // invoicing started alongside this one finds what this one left.
    auto writing = m_scope.syncQueueDao().transaction(
        [purchaseOrderId, paidAmount, invoiceId, now](SqlConnection &c, SyncQueueDao::Writer &queue) {
            const OrderToInvoice invoicing = readForInvoice(c, purchaseOrderId, true);
            const std::vector<PurchaseInvoiceLineItem> &lines = invoicing.summary.items;
            const PurchaseInvoicePayload::LineRecords records = checkedRecords(c, lines);
            raiseStock(c, lines, now);
            recordInvoiced(c, purchaseOrderId, lines);

            // The order is named by its local id while the server does not know it; the push waits
            // for its server id.
            const json order = PurchaseOrderPayload::orderReference(invoicing.order);
            const json receipt = json{{"id", order}, {"status", PurchaseOrderStatus::received.toStdString()}};
            queue.enqueue(QueuedChange(kOrderReceipt, purchaseOrderId, u"purchase_order"_qs, u"POST"_qs, u"update"_qs,
                                       QString::fromStdString(receipt.dump()), kInvoicePriority));
            const json invoice = PurchaseInvoicePayload::fromOrder(
                order, PurchaseInvoicePayload::supplierReference(c, invoicing.order.supplierId),
                PurchaseInvoicePayload::items(records, lines), clampedPaid(paidAmount, invoicing.summary.total));
            queue.enqueue(invoiceStore(invoiceId, invoice));
        });
    co_await writing;
    qInfo().noquote() << kInvoiceLog + u"invoiced order "_qs + purchaseOrderId + u" as "_qs + invoiceId;
    co_return invoiceId;
}

QCoro::Task<QString> PurchaseInvoiceService::createDirectInvoice(std::vector<PurchaseInvoiceLineItem> items,
                                                                 QString supplierId, std::optional<QString> notes,
                                                                 QString paymentMethod, double paidAmount)
{
    validateDirectLines(items);
    double subtotal = 0;
    double tax = 0;
    double discount = 0;
    for (const PurchaseInvoiceLineItem &line : items) {
        subtotal += line.quantity * line.unitPrice;
        tax += line.taxAmount;
        discount += line.discount;
    }
    // The lines' discounts come off the invoice as they come off each line's total.
    const double total = subtotal + tax - discount;
    const double paid = clampedPaid(paidAmount, total);
    auto accounts = requireDefaultAccounts("Default inventory account not found. Configure account defaults first.",
                                           "Default accounts payable account not found. Configure account defaults "
                                           "first.");
    co_await accounts;
    // A product gone from the device refuses the invoice before it takes a number.
    auto checking = m_scope.appDatabase().run([items](SqlConnection &c) { checkedRecords(c, items); });
    co_await checking;

    const QString invoiceId = newUuid();
    const DateTime invoiceDate = m_now();
    // Without a number nothing is written: the pool's refusal (offline and used up) passes on.
    auto issuing = m_scope.numberPoolService().getNumberAndTag(kInvoiceEntity, invoiceId);
    const QString number = co_await issuing;

    if (notes && notes->isEmpty())
        notes.reset();
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const PurchaseInvoicePayload::LineRecords records = checkedRecords(c, items);
        raiseStock(c, items, invoiceDate);
        auto invoice = PurchaseInvoicesCompanion::insert(invoiceId, number);
        invoice.supplierId = std::optional(supplierId);
        invoice.invoiceDate = invoiceDate;
        invoice.status = PurchaseInvoiceStatus::approved;
        invoice.sourceType = u"direct"_qs;
        invoice.subtotal = subtotal;
        invoice.taxAmount = tax;
        invoice.discount = discount;
        invoice.total = total;
        invoice.paidAmount = paid;
        invoice.notes = notes;
        invoice.returnStatus = PurchaseInvoiceReturnStatus::none;
        invoice.synced = false;
        c.insert(invoice);
        for (const PurchaseInvoiceLineItem &line : items) {
            auto row = PurchaseInvoiceItemsCompanion::insert(newUuid(), invoiceId, line.productId, line.quantity,
                                                             line.unitPrice, line.lineTotal);
            row.variantId = line.variantId;
            row.taxRate = line.taxRate;
            row.discount = line.discount;
            c.insert(row);
        }
        const json payload =
            PurchaseInvoicePayload::direct(invoiceId, PurchaseInvoicePayload::supplierReference(c, supplierId),
                                           PurchaseInvoicePayload::items(records, items), notes, paid, paymentMethod);
        queue.enqueue(invoiceStore(invoiceId, payload));
    });
    try {
        co_await writing;
    } catch (const PurchaseInvoiceException &) {
        throw;
    } catch (...) {
        qDebug().noquote() << kInvoiceLog + u"createDirectInvoice: local insert failed id="_qs + invoiceId + u": "_qs +
                                  currentError();
        throw;
    }
    co_return invoiceId;
}
