/*
 * Fills a scope's database with suppliers, purchase invoices and returns, and hands back their
 * ids. The orders are seeded first, because sales returns refer to them and the lines take names
 * and prices from the products table. The rest runs in one transaction: suppliers, then invoices,
 * then two tables of return descriptions that one lambda turns into rows, oldest first. Ids come
 * from running numbers rather than from chance or the clock, while dates are counted back from the
 * given moment.
 */
#include "return_seed.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "purchase_seed.h"
#include "returns_table.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// Pads to eight lower-case digits, so 255 becomes 000000ff and the groups of an id keep their
// length.
QString hex8(quint32 x)
{
    return QString::number(x, 16).rightJustified(8, u'0');
}

// Scrambles the bits without losing any: a xor with its own right shift and a multiplication by an
// odd number can both be undone modulo 2^32, so two different inputs never give the same output.
// seededId relies on this for unique ids.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A version 4 UUID of its own for each seeded row, the same on every run, apart from the orders'.
QString seededId(int n)
{
    return hex8(mix(quint32(n) * 13 + 5)) + QStringLiteral("-7c1e-4f3a-8d27-6b9f") + hex8(mix(quint32(n) + 4099));
}

double money(double x)
{
    return std::round(x * 100) / 100;
}

struct Priced
{
    QString name;
    QString nameAr;
    double sell = 0;
    double cost = 0;
};

// Callers look products up with value(), which gives an unknown id empty names and zero prices
// instead of an error, so a mistyped product id in the seed tables shows up as a nameless free
// line.
QHash<QString, Priced> readProducts(SqlConnection &c)
{
    QHash<QString, Priced> priced;
    c.forEachRow(QStringLiteral("SELECT id, name, name_ar, selling_price, purchase_price FROM products"), {},
                 [&priced](const SqlRow &row) {
                     priced.insert(row.text(u"id"), {row.text(u"name"), row.text(u"name_ar"),
                                                     row.real(u"selling_price"), row.real(u"purchase_price")});
                 });
    return priced;
}

struct Supplier
{
    const char *id;
    const char *name;
    const char *phone;
};
const Supplier suppliers[] = {
    {"sup-riyadh-dairy", "مؤسسة الريف للألبان", "011 482 3300"},
    {"sup-gulf-fragrance", "Gulf Fragrance Trading", "013 887 1240"},
    {"sup-nakheel-dates", "شركة النخيل للتمور", "016 325 7788"},
};

struct Line
{
    const char *product;
    double quantity;
    bool arabicName = false;
};

struct ReturnSeed
{
    // The member that receives the new id, or null when the return is only listed in sales or
    // purchases.
    QString SeededReturns::*slot;
    int daysAgo;
    const char *status;
    const char *contact; // null: none
    QString source;      // the order or purchase invoice, or empty
    std::vector<Line> lines;
    // Read for sales returns only; the purchase rows pass an empty text to reach the fields after
    // it.
    const char *refundMethod = "cash";
    const char *reason = nullptr;
    const char *notes = nullptr;
    const char *serverNumber = nullptr; // a return pulled from the server keeps the server's number
};

struct Totals
{
    double total = 0;
    double tax = 0;
};

// The lines at the seeded prices, 15% tax on each.
template <class Item>
Totals writeLines(SqlConnection &c, const QString &returnId, const std::vector<Line> &lines,
                  const QHash<QString, Priced> &priced, bool sales, int &lineNumber)
{
    Totals totals;
    for (const Line &line : lines) {
        const Priced product = priced.value(text(line.product));
        const double unit = sales ? product.sell : product.cost;
        // Tax is rounded per line and the header sums the rounded figures, so header and lines
        // agree. A unit price of 6.50 and a quantity of 2 give 13.00, tax 1.95 and a line total of
        // 14.95.
        const double tax = money(unit * line.quantity * 0.15);
        const double total = money(unit * line.quantity + tax);
        Item item;
        // The counter belongs to the caller and runs on from one return to the next, sales and
        // purchases alike, which keeps the line ids distinct.
        item.id = seededId(500 + lineNumber++);
        // Decided at compile time: each item type has its own parent field, and the branch not
        // taken is never instantiated.
        if constexpr (std::is_same_v<Item, SalesReturnItemsCompanion>) {
            item.salesReturnId = returnId;
            item.purchasePrice = product.cost;
        } else {
            item.purchaseReturnId = returnId;
        }
        item.productId = text(line.product);
        item.productName = line.arabicName && !product.nameAr.isEmpty() ? product.nameAr : product.name;
        item.quantity = line.quantity;
        item.unitPrice = unit;
        item.tax = tax;
        item.discount = 0.0;
        item.total = total;
        c.insert(item);
        totals.total += total;
        totals.tax += tax;
    }
    totals.total = money(totals.total);
    totals.tax = money(totals.tax);
    return totals;
}

QString number(const char *prefix, int year, int counter)
{
    return QString::fromLatin1(prefix) + QString::number(year) + u'-' +
           QString::number(counter).rightJustified(5, u'0');
}

// A return's date is the day it was entered, at the start of the shop's day.
DateTime dayOf(const DateTime &now, int daysAgo)
{
    const qint64 seconds = now.addSecs(-qint64(daysAgo) * 86400).toUnixSeconds();
    return DateTime::fromUnixSeconds(seconds - seconds % 3600);
}

void seedPurchaseInvoices(SqlConnection &c, const DateTime &now, const QHash<QString, Priced> &priced,
                          SeededReturns &ids)
{
    struct Invoice
    {
        const char *number;
        const char *supplier;
        int daysAgo;
        std::vector<Line> lines;
        const char *returnStatus;
    };
    // The position matters: the purchase returns pick their invoice by index, 0 for the
    // fragrances, 1 for the dairy and 2 for the dates.
    const std::vector<Invoice> invoices = {
        {"PI-2026-0031", "sup-gulf-fragrance", 12, {{"p-oud", 6}, {"p-musk", 10}}, "partial"},
        {"PI-2026-0034", "sup-riyadh-dairy", 9, {{"p-milk", 40}, {"p-labneh", 24}}, "none"},
        {"PI-2026-0036", "sup-nakheel-dates", 6, {{"p-dates", 30}}, "partial"},
    };
    int n = 300;
    for (const Invoice &invoice : invoices) {
        PurchaseSeed seed;
        seed.id = seededId(n++);
        seed.number = text(invoice.number);
        seed.supplierId = text(invoice.supplier);
        double subtotal = 0;
        int line = 0;
        for (const Line &l : invoice.lines) {
            const double unit = priced.value(text(l.product)).cost;
            seed.lines.push_back(
                {seededId(n * 10 + line++), text(l.product), l.quantity, unit, money(unit * l.quantity * 1.15), 15.0});
            subtotal += unit * l.quantity;
        }
        seed.invoiceDate = dayOf(now, invoice.daysAgo);
        seed.createdAt = seed.invoiceDate;
        seed.subtotal = money(subtotal);
        seed.taxAmount = money(subtotal * 0.15);
        seed.total = money(subtotal * 1.15);
        seed.paidAmount = money(subtotal * 1.15);
        seed.returnStatus = text(invoice.returnStatus);
        // An invoice with returns gets its mark two days after its date: bought 12 days ago,
        // returned 10 days ago.
        if (qstrcmp(invoice.returnStatus, "none") != 0)
            seed.returnedAt = dayOf(now, invoice.daysAgo - 2);
        seed.serverId = QString::number(880 + n);
        seed.write(c);
        ids.purchaseInvoices << seed.id;
    }
}

SeededReturns seed(SqlConnection &c, const DateTime &now, SeededReturns ids)
{
    for (const Supplier &supplier : suppliers) {
        // A contact already stored under this id is left as it is. The size of the list before the
        // append gives the server ids 760, 761 and 762.
        c.execute(QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, phone, is_supplier, synced) "
                                 "VALUES (?, ?, ?, ?, 1, 1)"),
                  {text(supplier.id), QString::number(760 + ids.suppliers.size()), text(supplier.name),
                   text(supplier.phone)});
        ids.suppliers << text(supplier.id);
    }
    const QHash<QString, Priced> priced = readProducts(c);
    // Must come before purchaseTable is built, which reads the new invoice ids; value() would
    // otherwise give an empty source and the returns would lose their invoice.
    seedPurchaseInvoices(c, now, priced, ids);
    const int year = QDateTime::fromMSecsSinceEpoch(now.toMSecs()).date().year();
    const SeededOrders &orders = ids.orders;

    const std::vector<ReturnSeed> salesTable = {
        {&SeededReturns::salesDraft, 0, "draft", "cust-noura", orders.completed, {{"p-milk", 1}, {"p-bread", 2, true}},
         "cash", "العبوة مفتوحة", nullptr},
        {&SeededReturns::salesWalkIn, 1, "draft", nullptr, {}, {{"p-croissant", 2}}, "cash", nullptr, nullptr},
        {&SeededReturns::salesUnknown, 2, "pending_review", "cust-james", {}, {{"p-musk", 1}}, "bank",
         "Wrong size", "Waiting for the branch manager", "SR-2026-00412"},
        {&SeededReturns::salesApproved, 4, "approved", "cust-noura", orders.partlyReturned,
         {{"p-milk", 2, true}, {"p-croissant", 3}}, "cash", "Expired before the date on the pack",
         "تم فحص المنتج في المستودع"},
        {nullptr, 5, "approved", "cust-faisal", orders.fullyReturned, {{"p-oud", 1, true}}, "receivable",
         "عيب في البخاخ", nullptr},
        {&SeededReturns::salesReversed, 7, "reversed", "cust-lina", orders.withCoupon, {{"p-feta", 1}}, "bank",
         "Customer changed her mind", "Reversed: the customer kept the item"},
    };
    const std::vector<ReturnSeed> purchaseTable = {
        {&SeededReturns::purchaseDraft, 1, "draft", "sup-riyadh-dairy", ids.purchaseInvoices.value(1),
         {{"p-labneh", 6, true}}, "", "تاريخ الصلاحية قريب", nullptr},
        {&SeededReturns::purchaseNoSupplier, 3, "draft", nullptr, {}, {{"p-soap", 4}, {"p-tissue", 5}}, "",
         nullptr, nullptr},
        {&SeededReturns::purchaseApproved, 10, "approved", "sup-gulf-fragrance", ids.purchaseInvoices.value(0),
         {{"p-oud", 2}, {"p-musk", 3, true}}, "", "Broken seals on arrival", "Collected by the supplier's driver"},
        {&SeededReturns::purchaseReversed, 5, "reversed", "sup-nakheel-dates", ids.purchaseInvoices.value(2),
         {{"p-dates", 5, true}}, "", "كرتون تالف", nullptr},
    };

    int counter = 0;
    int lineNumber = 0;
    int row = 0;
    // Stores one return with its lines and records its id. The lines go first because the header
    // needs their totals.
    const auto write = [&](const ReturnSeed &seed, bool sales) {
        const QString id = seededId(++row);
        // A return with a server number does not advance the counter. In entry order the sales get
        // 00001, 00002, 00003, then SR-2026-00412, then 00004 and 00005.
        const QString returnNumber =
            seed.serverNumber ? text(seed.serverNumber) : number(sales ? "SR-" : "PR-", year, ++counter);
        const DateTime date = dayOf(now, seed.daysAgo);
        const bool pulled = seed.serverNumber != nullptr;
        if (sales) {
            const Totals totals =
                writeLines<SalesReturnItemsCompanion>(c, id, seed.lines, priced, true, lineNumber);
            SalesReturnsCompanion r = SalesReturnsCompanion::insert(id, returnNumber, date);
            if (!seed.source.isEmpty())
                r.orderId = seed.source;
            if (seed.contact)
                r.contactId = text(seed.contact);
            r.status = text(seed.status);
            r.totalAmount = totals.total;
            r.taxAmount = totals.tax;
            if (seed.reason)
                r.reason = text(seed.reason);
            if (seed.notes)
                r.notes = text(seed.notes);
            r.refundMethod = text(seed.refundMethod);
            // Only a local draft stays unsynced and without a server id; the oldest sales return,
            // row 1, gets 4101.
            r.synced = pulled || qstrcmp(seed.status, "draft") != 0;
            if (r.synced.value())
                r.serverId = QString::number(4100 + row);
            r.createdAt = date.addSecs(3 * 3600);
            c.insert(r);
        } else {
            const Totals totals =
                writeLines<PurchaseReturnItemsCompanion>(c, id, seed.lines, priced, false, lineNumber);
            PurchaseReturnsCompanion r = PurchaseReturnsCompanion::insert(id, returnNumber, date);
            if (!seed.source.isEmpty())
                r.purchaseInvoiceId = seed.source;
            if (seed.contact)
                r.contactId = text(seed.contact);
            r.status = text(seed.status);
            r.totalAmount = totals.total;
            r.taxAmount = totals.tax;
            if (seed.reason)
                r.reason = text(seed.reason);
            if (seed.notes)
                r.notes = text(seed.notes);
            r.synced = qstrcmp(seed.status, "draft") != 0;
            if (r.synced.value())
                r.serverId = QString::number(5200 + row);
            r.createdAt = date.addSecs(3 * 3600);
            c.insert(r);
        }
        // A table name cannot be a bound parameter, so one of two fixed names is put into the
        // text, while the values are bound. The key adds 900 to the row so that it differs from
        // the return's own id.
        c.execute(QStringLiteral("UPDATE %1 SET idempotency_key = ? WHERE id = ?")
                      .arg(sales ? QStringLiteral("sales_returns") : QStringLiteral("purchase_returns")),
                  {seededId(900 + row), id});
        if (seed.slot)
            ids.*seed.slot = id;
        (sales ? ids.sales : ids.purchases) << id;
    };
    // Numbered in the order they were entered: oldest first.
    std::vector<const ReturnSeed *> sales;
    for (const ReturnSeed &seed : salesTable)
        sales.push_back(&seed);
    // Pointers into the table are sorted, so the table itself stays untouched; returns of the same
    // day would keep their table order.
    std::stable_sort(sales.begin(), sales.end(),
                     [](const ReturnSeed *a, const ReturnSeed *b) { return a->daysAgo > b->daysAgo; });
    for (const ReturnSeed *seed : sales)
        write(*seed, true);
    // Purchases start again at 00001 under their own prefix. row and lineNumber run on, because a
    // repeated number would repeat an id.
    counter = 0;
    std::vector<const ReturnSeed *> purchases;
    for (const ReturnSeed &seed : purchaseTable)
        purchases.push_back(&seed);
    std::stable_sort(purchases.begin(), purchases.end(),
                     [](const ReturnSeed *a, const ReturnSeed *b) { return a->daysAgo > b->daysAgo; });
    for (const ReturnSeed *seed : purchases)
        write(*seed, false);
    // Reversing a return leaves its order's mark as the approval set it.
    c.execute(QStringLiteral("UPDATE orders SET return_status = 'partial', returned_at = ? WHERE id = ?"),
              {dayOf(now, 8).toUnixSeconds(), orders.withCoupon});
    // The ids were collected oldest first, while callers are promised newest first.
    std::reverse(ids.sales.begin(), ids.sales.end());
    std::reverse(ids.purchases.begin(), ids.purchases.end());
    return ids;
}

} // namespace

SeededReturns seedReturns(AppScope &scope)
{
    // Reads the clock once, so that the orders and the returns are dated from the same moment.
    return seedReturns(scope, DateTime::now());
}

SeededReturns seedReturns(AppScope &scope, const DateTime &now)
{
    SeededReturns ids;
    ids.orders = seedOrders(scope, now);
    // The lambda holds copies, so it depends on no local variable here while the transaction runs;
    // the filled copy comes back as the result.
    auto seeded = scope.appDatabase().transaction([now, ids](SqlConnection &c) { return seed(c, now, ids); });
    ids = QCoro::waitFor(seeded);
    // Comes after the wait, so the rows are already committed when the change is announced.
    scope.appDatabase().markTablesChanged({QStringLiteral("contacts"), QStringLiteral("purchase_invoices"),
                                           QStringLiteral("purchase_invoice_items"), QStringLiteral("sales_returns"),
                                           QStringLiteral("sales_return_items"), QStringLiteral("purchase_returns"),
                                           QStringLiteral("purchase_return_items")});
    return ids;
}
