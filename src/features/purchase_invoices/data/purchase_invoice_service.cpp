#include "features/purchase_invoices/data/purchase_invoice_service.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/payload_resolver.h"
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

// The order, what it can be invoiced for now, and the products and variants its lines name.
struct OrderToInvoice
{
    PurchaseOrder order;
    PurchaseInvoiceSummary summary;
    // Beside each summary line.
    PurchaseInvoicePayload::LineRecords records;
    // The supplier as the server is told of it.
    json supplier;
    // Beside each summary line, the row ids of its order line and of the product or variant whose
    // stock it raises: read in the writing transaction, they address the rows without another
    // search of their text keys.
    std::vector<qint64> lineRows;
    std::vector<qint64> stockRows;
};

// What the invoice reads of an order line, with its product's name when the product is here.
struct OrderLineRead
{
    QString id;
    QString productId;
    std::optional<QString> variantId;
    double quantity = 0;
    double receivedQuantity = 0;
    double qtyInvoiced = 0;
    double unitPrice = 0;
    double tax = 0;
    std::optional<double> conversionFactor;
    std::optional<QString> productName;
    PurchaseInvoicePayload::LineRecord record;
    qint64 row = 0;
    qint64 stockRow = 0;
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
double invoiceableOf(const OrderLineRead &line)
{
    const double due = line.receivedQuantity > 0 ? line.receivedQuantity : line.quantity;
    return std::max(0.0, due - line.qtyInvoiced);
}

// A number column of a result row; NULL reads as 0.
double realAt(const SqlRow &row, int at)
{
    const SqlValue &v = row.at(at);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    return isNull(v) ? 0.0 : sqlValueText(v).toDouble();
}

std::optional<QString> textAt(const SqlRow &row, int at)
{
    const SqlValue &v = row.at(at);
    if (isNull(v))
        return std::nullopt;
    return sqlValueText(v);
}

// A joined record: here when its id column is not NULL, with its server id when it has one.
PurchaseOrderPayload::Named namedAt(const SqlRow &row, int id, int serverId)
{
    PurchaseOrderPayload::Named named;
    named.exists = !isNull(row.at(id));
    std::optional<QString> server = textAt(row, serverId);
    if (server && !server->isEmpty())
        named.serverId = std::move(server);
    return named;
}

// The order's lines as stored, with what the invoice needs of their products and variants, in
// one statement: a 200-line order is read in one pass rather than three.
std::vector<OrderLineRead> orderLinesIn(SqlConnection &c, const QString &orderId)
{
    const SqlRows rows = c.select(
        u"SELECT i.id, i.product_id, i.variant_id, i.quantity, i.received_quantity, i.qty_invoiced, i.unit_price, "
        u"i.tax, i.conversion_factor, p.rowid AS p_row, p.name AS p_name, p.server_id AS p_server_id, "
        u"v.rowid AS v_row, v.server_id AS v_server_id, i.rowid AS i_row FROM purchase_order_items i LEFT JOIN "
        u"products p ON p.id = i.product_id "
        u"LEFT JOIN product_variants v ON v.id = i.variant_id WHERE i.purchase_order_id = ? ORDER BY i.rowid"_qs,
        {orderId});
    std::vector<OrderLineRead> lines;
    lines.reserve(rows.size());
    // By place, as selected: a name looked up 14 times a line costs more than the read itself.
    for (const SqlRow &row : rows) {
        OrderLineRead read;
        read.id = textAt(row, 0).value_or(QString());
        read.productId = textAt(row, 1).value_or(QString());
        read.variantId = textAt(row, 2);
        read.quantity = realAt(row, 3);
        read.receivedQuantity = realAt(row, 4);
        read.qtyInvoiced = realAt(row, 5);
        read.unitPrice = realAt(row, 6);
        read.tax = realAt(row, 7);
        if (!isNull(row.at(8)))
            read.conversionFactor = realAt(row, 8);
        read.row = std::get<qint64>(row.at(14));
        read.record.product = namedAt(row, 9, 11);
        if (read.record.product.exists) {
            read.productName = textAt(row, 10).value_or(QString());
            read.stockRow = std::get<qint64>(row.at(9));
        }
        if (read.variantId) {
            read.record.variant = namedAt(row, 12, 13);
            read.stockRow = read.record.variant.exists ? std::get<qint64>(row.at(12)) : 0;
        }
        lines.push_back(std::move(read));
    }
    return lines;
}

// The summary's lines and sums. No amount is rounded.
PurchaseInvoiceSummary summarize(const PurchaseOrder &order, const std::optional<Contact> &supplier,
                                 const std::vector<OrderLineRead> &lines, std::vector<const OrderLineRead *> &taken)
{
    PurchaseInvoiceSummary summary;
    summary.poNumber = order.poNumber;
    summary.date = order.date;
    if (supplier)
        summary.supplierName = supplier->name;
    for (const OrderLineRead &line : lines) {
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
        item.productName = line.productName.value_or(line.productId);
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
        taken.push_back(&line);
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
    const std::vector<OrderLineRead> lines = orderLinesIn(c, orderId);
    if (lines.empty())
        throw refusal("Purchase Order has no items");
    const std::optional<Contact> supplier = c.selectSingle<ContactsTable>(u"id = ?"_qs, {order->supplierId});
    std::vector<const OrderLineRead *> taken;
    PurchaseInvoiceSummary summary = summarize(*order, supplier, lines, taken);
    PurchaseInvoicePayload::LineRecords records;
    std::vector<qint64> lineRows;
    std::vector<qint64> stockRows;
    for (const OrderLineRead *line : taken) {
        records.push_back(line->record);
        lineRows.push_back(line->row);
        stockRows.push_back(line->stockRow);
    }
    json supplierId = supplier && supplier->serverId && !supplier->serverId->isEmpty()
                          ? PayloadResolver::serverIdJson(*supplier->serverId)
                          : json(order->supplierId.toStdString());
    return {std::move(*order),     std::move(summary),  std::move(records),
            std::move(supplierId), std::move(lineRows), std::move(stockRows)};
}

// A line naming a product or variant the device no longer has would raise no stock and be sent
// with an id nothing resolves, holding the whole invoice in the queue: refused before anything
// is written.
void refuseMissingRecords(const PurchaseInvoicePayload::LineRecords &records,
                          const std::vector<PurchaseInvoiceLineItem> &lines)
{
    if (const std::optional<QString> missing = PurchaseInvoicePayload::missingRecord(records, lines))
        throw PurchaseInvoiceException(u"Product not found: "_qs + *missing);
}

PurchaseInvoicePayload::LineRecords checkedRecords(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    PurchaseInvoicePayload::LineRecords records = PurchaseInvoicePayload::lineRecordsIn(c, lines);
    refuseMissingRecords(records, lines);
    return records;
}

// Each line's goods on the shelf, counted in base units as a sale and its rollback count them:
// the line's quantity times its unit's factor, exactly.
// With stockRows (beside the lines) the rows are addressed by row id, else by their ids.
void raiseStock(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines, const DateTime &now,
                const std::vector<qint64> *stockRows = nullptr)
{
    bool products = false;
    bool variants = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseInvoiceLineItem &line = lines[i];
        if (!(line.quantity > 0))
            continue;
        if (line.variantId) {
            if (stockRows)
                c.execute(u"UPDATE product_variants SET quantity = quantity + ?, synced = 0 WHERE rowid = ?"_qs,
                          {line.stockQuantity(), (*stockRows)[i]});
            else
                c.execute(u"UPDATE product_variants SET quantity = quantity + ?, synced = 0 WHERE id = ?"_qs,
                          {line.stockQuantity(), *line.variantId});
            variants = true;
        } else {
            if (stockRows)
                c.execute(u"UPDATE products SET quantity = quantity + ?, synced = 0, updated_at = ? WHERE rowid = ?"_qs,
                          {line.stockQuantity(), now.toUnixSeconds(), (*stockRows)[i]});
            else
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
void recordInvoiced(SqlConnection &c, const QString &orderId, const std::vector<PurchaseInvoiceLineItem> &lines,
                    const std::vector<qint64> &lineRows)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].quantity > 0)
            c.execute(u"UPDATE purchase_order_items SET qty_invoiced = qty_invoiced + ?, synced = 0 WHERE rowid = ?"_qs,
                      {lines[i].quantity, lineRows[i]});
    const std::optional<SqlRow> left = c.selectFirst(
        u"SELECT SUM(quantity - received_quantity) AS rem FROM purchase_order_items WHERE purchase_order_id = ?"_qs,
        {orderId});
    const double remaining = left && !isNull(left->value(u"rem")) ? left->real(u"rem") : 0.0;
    const QString status = remaining > 0 ? PurchaseOrderStatus::partial : PurchaseOrderStatus::received;
    c.execute(u"UPDATE purchase_orders SET status = ?, synced = 0 WHERE id = ?"_qs, {status, orderId});
    // Raw updates: the order list and detail hear of them only when told.
    c.markTablesChanged({PurchaseOrdersTable::sqlName(), PurchaseOrderItemsTable::sqlName()});
}

// The default inventory and accounts-payable accounts must exist, refused with each road's own
// words; nothing is posted to them here (the server books the invoice).
void requireDefaultAccountsIn(SqlConnection &c, const char *inventoryMissing, const char *payableMissing)
{
    if (!AccountRepository::hasDefaultAccountIn(c, u"inventory"_qs))
        throw refusal(inventoryMissing);
    if (!AccountRepository::hasDefaultAccountIn(c, u"accounts_payable"_qs))
        throw refusal(payableMissing);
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

QCoro::Task<QString> PurchaseInvoiceService::createFromPurchaseOrder(QString purchaseOrderId, double paidAmount)
{
    const QString invoiceId = newUuid();
    const DateTime now = m_now();
    // One job: the summary's and the accounts' refusals first, in the order a user meets them,
    // then the stock, the order's invoiced quantities and status and both queued requests, which
    // commit together (a crash leaves all of them or none). Read inside the transaction, the
    // summary holds for the writes: an invoicing started alongside finds what this one left.
    auto writing = m_scope.syncQueueDao().transaction(
        [purchaseOrderId, paidAmount, invoiceId, now](SqlConnection &c, SyncQueueDao::Writer &queue) {
            const OrderToInvoice invoicing = readForInvoice(c, purchaseOrderId, true);
            requireDefaultAccountsIn(c, "Default inventory account not found. Please configure account defaults.",
                                     "Default accounts payable account not found. Please configure account "
                                     "defaults.");
            const std::vector<PurchaseInvoiceLineItem> &lines = invoicing.summary.items;
            refuseMissingRecords(invoicing.records, lines);
            raiseStock(c, lines, now, &invoicing.stockRows);
            recordInvoiced(c, purchaseOrderId, lines, invoicing.lineRows);

            // The order is named by its local id while the server does not know it; the push waits
            // for its server id.
            const json order = PurchaseOrderPayload::orderReference(invoicing.order);
            const json receipt = json{{"id", order}, {"status", PurchaseOrderStatus::received.toStdString()}};
            queue.enqueue(QueuedChange(kOrderReceipt, purchaseOrderId, u"purchase_order"_qs, u"POST"_qs, u"update"_qs,
                                       QString::fromStdString(receipt.dump()), kInvoicePriority));
            const json invoice = PurchaseInvoicePayload::fromOrder(
                order, invoicing.supplier, PurchaseInvoicePayload::items(invoicing.records, lines),
                clampedPaid(paidAmount, invoicing.summary.total));
            queue.enqueue(invoiceStore(invoiceId, invoice));
        });
    co_await writing;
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
    // The accounts, and a product gone from the device, refuse the invoice before it takes a number.
    auto checking = m_scope.appDatabase().run([items](SqlConnection &c) {
        requireDefaultAccountsIn(c, "Default inventory account not found. Configure account defaults first.",
                                 "Default accounts payable account not found. Configure account defaults first.");
        checkedRecords(c, items);
    });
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
