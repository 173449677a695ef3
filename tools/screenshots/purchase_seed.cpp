/*
 * Writes purchase invoices and purchase orders with their lines straight into the database, and
 * fills a shop's invoice list with fixed samples. The two write methods copy a seed's fields into
 * table rows, the header first and then one row per line carrying the header's id.
 * seedPurchaseInvoiceList inserts the suppliers, then turns each tabled sample into a seed, works
 * out its ids, dates and sums, and calls write on it. Dates count back from today, so the list
 * looks recent whenever it is seeded.
 */
#include "purchase_seed.h"

#include "core/db/sql_connection.h"

#include "purchase_invoices_table.h"
#include "purchase_orders_table.h"
#include <QDate>
#include <QDateTime>

void PurchaseSeed::write(SqlConnection &c) const
{
    PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(id, number);
    row.supplierId = supplierId;
    row.status = status;
    row.invoiceDate = invoiceDate;
    if (createdAt)
        row.createdAt = *createdAt;
    // The sums are stored as the seed gives them; nothing here checks them against the lines, so
    // the caller has to keep them in step.
    row.subtotal = subtotal;
    row.taxAmount = taxAmount;
    row.total = total;
    row.paidAmount = paidAmount;
    row.returnStatus = returnStatus;
    row.returnedAt = returnedAt;
    row.serverId = serverId;
    // Derived from the server id, so a row cannot claim to be synced without one.
    row.synced = serverId.has_value();
    c.insert(row);
    for (const Line &line : lines) {
        PurchaseInvoiceItemsCompanion item = PurchaseInvoiceItemsCompanion::insert(
            line.id, id, line.productId, line.quantity, line.unitPrice, line.total);
        item.taxRate = line.taxRate;
        c.insert(item);
    }
}

// Quantities count the unit the line is bought in, so the conversion factor plays no part, and no
// tax is added. Two at 1440 and twenty at 32 give 2880 + 640 = 3520; an order without lines gives
// 0.
double PurchaseOrderSeed::total() const
{
    double sum = 0;
    for (const Line &line : lines)
        sum += line.quantity * line.unitPrice;
    return sum;
}

void PurchaseOrderSeed::write(SqlConnection &c) const
{
    PurchaseOrdersCompanion row = PurchaseOrdersCompanion::insert(id, number, supplierId, date);
    row.status = status;
    row.invoiceStatus = invoiceStatus;
    row.expectedDate = expectedDate;
    row.totalAmount = total();
    row.serverId = serverId;
    row.synced = serverId.has_value();
    // Both stamps take the order's own date, so a backdated order does not look as if it was
    // entered today.
    row.createdAt = date;
    row.updatedAt = date;
    c.insert(row);
    for (const Line &line : lines) {
        // The stored quantity is in base units, while price and line total stay in the unit
        // bought. Three cartons of 12 at 24 each store quantity 36, unit price 24 and total 72.
        // Without a factor the quantity is stored as entered.
        PurchaseOrderItemsCompanion item = PurchaseOrderItemsCompanion::insert(
            line.id, id, line.productId, line.quantity * line.conversionFactor.value_or(1.0), line.unitPrice,
            line.quantity * line.unitPrice);
        item.unitId = line.unitId;
        // The count as entered is kept only beside a factor: 3 for three cartons of 12, null for a
        // line bought by the base unit.
        item.unitQuantity = line.conversionFactor ? std::optional<double>(line.quantity) : std::nullopt;
        item.conversionFactor = line.conversionFactor;
        item.synced = serverId.has_value();
        c.insert(item);
    }
}

namespace {
struct InvoiceListSupplier
{
    const char *id;
    const char *en;
    const char *ar;
};

// The invoices and orders below name these ids literally, so a changed id has to be changed there
// too.
const InvoiceListSupplier invoiceListSuppliers[] = {
    {"sup-gulf-fragrance", "Gulf Fragrance Trading", "الخليج لتجارة العطور"},
    {"sup-riyadh-dairy", "Riyadh Dairy Co.", "شركة ألبان الرياض"},
    {"sup-nakheel-dates", "Nakheel Dates Factory", "مصنع تمور النخيل"},
    {"sup-bright-home", "Bright Home Supplies", "مؤسسة البيت المشرق"},
};

// The given hour, local time, on the day that many days before today. A negative count lands in
// the future: -1 is tomorrow.
DateTime invoiceListDay(int daysAgo, int hour)
{
    const QDate day = QDate::currentDate().addDays(-daysAgo);
    return DateTime::fromMSecs(QDateTime(day, QTime(hour, 0)).toMSecsSinceEpoch());
}
} // namespace

// The language flag changes the suppliers' names and nothing else; numbers, statuses and amounts
// are the same in both languages.
void seedPurchaseInvoiceList(SqlConnection &c, bool arabic)
{
    int serverId = 410;
    // Server ids run from 410 to 413 in table order. A contact already stored under the same id is
    // left as it is, name included, even if it was seeded in the other language.
    for (const InvoiceListSupplier &supplier : invoiceListSuppliers)
        c.execute(QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) "
                                 "VALUES (?, ?, ?, 1, 1)"),
                  {QString::fromLatin1(supplier.id), QString::number(serverId++),
                   QString::fromUtf8(arabic ? supplier.ar : supplier.en)});
    struct Invoice
    {
        const char *number;
        const char *supplier;
        const char *status;
        int daysAgo;
        // A negative amount stands for paid in full, which spares working out the taxed total by
        // hand.
        double paid;
        const char *returnStatus;
        // Only product, quantity and price are given here; the loop below fills in the line's id,
        // tax rate and total.
        std::vector<PurchaseSeed::Line> lines;
    };
    // Prices before tax; 15 % is added on every line.
    const std::vector<Invoice> invoices = {
        {"PI-2026-0118",
         "sup-riyadh-dairy",
         "draft",
         0,
         0,
         "none",
         {{{}, u"p-milk"_qs, 48, 4.25}, {{}, u"p-labneh"_qs, 24, 7.5}}},
        {"PI-2026-0117",
         "sup-gulf-fragrance",
         "partial_paid",
         1,
         1500,
         "none",
         {{{}, u"p-oud"_qs, 2, 1440}, {{}, u"p-musk"_qs, 20, 32}}},
        {"PI-2026-0116", "sup-nakheel-dates", "approved", 3, 0, "none", {{{}, u"p-water"_qs, 60, 9.75}}},
        {"PI-2026-0115",
         "sup-bright-home",
         "paid",
         6,
         -1,
         "partial",
         {{{}, u"p-soap"_qs, 36, 6.4}, {{}, u"p-orange"_qs, 24, 5.2}}},
        {"PI-2026-0114",
         "sup-riyadh-dairy",
         "paid",
         9,
         -1,
         "none",
         {{{}, u"p-milk"_qs, 96, 4.1}, {{}, u"p-feta"_qs, 18, 14}}},
        {"PI-2026-0113", "sup-gulf-fragrance", "approved", 14, 0, "none", {{{}, u"p-musk"_qs, 10, 33}}},
        {"PI-2026-0112", "sup-bright-home", "partial_paid", 21, 400, "none", {{{}, u"p-soap"_qs, 120, 6.1}}},
    };
    int n = 0;
    for (const Invoice &invoice : invoices) {
        PurchaseSeed seed;
        // The counter is padded to twelve digits, so the fourth invoice ends in 000000000003. The
        // ids come out the same on each run.
        seed.id = QStringLiteral("7c1a0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        seed.number = QString::fromLatin1(invoice.number);
        seed.supplierId = QString::fromLatin1(invoice.supplier);
        seed.status = QString::fromLatin1(invoice.status);
        seed.invoiceDate = invoiceListDay(invoice.daysAgo, 11);
        seed.createdAt = seed.invoiceDate;
        int line = 0;
        // Taken by copy, since the table is const and the line still needs its id and sums. For
        // PI-2026-0117 the lines add 2880 and 640 to the subtotal and 432 and 96 to the tax, a
        // total of 4048.
        for (PurchaseSeed::Line l : invoice.lines) {
            l.id = seed.id + u'-' + QString::number(line++);
            l.taxRate = 15;
            l.total = l.quantity * l.unitPrice * 1.15;
            seed.subtotal += l.quantity * l.unitPrice;
            seed.taxAmount += l.quantity * l.unitPrice * 0.15;
            seed.lines.push_back(l);
        }
        seed.total = seed.subtotal + seed.taxAmount;
        // Has to follow the total, which a negative amount takes over: PI-2026-0115 is paid 355.20
        // + 53.28 = 408.48.
        seed.paidAmount = invoice.paid < 0 ? seed.total : invoice.paid;
        seed.returnStatus = QString::fromLatin1(invoice.returnStatus);
        // The return falls two days after the invoice, so an invoice of six days ago was returned
        // four days ago. A returned invoice needs to be at least two days old, or the date lies in
        // the future.
        if (seed.returnStatus != u"none")
            seed.returnedAt = invoiceListDay(invoice.daysAgo - 2, 16);
        // A draft gets no server id, and write therefore stores it as not synced. The others take
        // 8800 plus their position, the first of them 8801.
        if (seed.status != u"draft")
            seed.serverId = QString::number(8800 + n);
        seed.write(c);
        ++n;
    }

    struct Order
    {
        const char *number;
        const char *supplier;
        const char *status;
        int daysAgo;
        std::vector<PurchaseOrderSeed::Line> lines;
    };
    const std::vector<Order> orders = {
        {"PO-0034", "sup-riyadh-dairy", "draft", 0, {{{}, u"p-milk"_qs, 48, 4.25}}},
        {"PO-0033", "sup-gulf-fragrance", "approved", 1, {{{}, u"p-oud"_qs, 2, 1440}, {{}, u"p-musk"_qs, 20, 32}}},
        {"PO-0032", "sup-nakheel-dates", "approved", 2, {{{}, u"p-water"_qs, 80, 9.5}}},
        {"PO-0031", "sup-bright-home", "sent", 4, {{{}, u"p-soap"_qs, 36, 6.4}}},
        {"PO-0030", "sup-riyadh-dairy", "partial", 6, {{{}, u"p-feta"_qs, 18, 14}}},
        {"PO-0029", "sup-gulf-fragrance", "cancelled", 8, {{{}, u"p-musk"_qs, 10, 33}}},
        {"PO-0028", "sup-bright-home", "received", 12, {{{}, u"p-orange"_qs, 48, 5.2}}},
        {"PO-0027", "sup-nakheel-dates", "draft", 15, {{{}, u"p-water"_qs, 30, 9.75}}},
    };
    // Counting starts again; the 7c1b prefix keeps order ids apart from the invoices' 7c1a.
    n = 0;
    for (const Order &order : orders) {
        PurchaseOrderSeed seed;
        seed.id = QStringLiteral("7c1b0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        seed.number = QString::fromLatin1(order.number);
        seed.supplierId = QString::fromLatin1(order.supplier);
        seed.status = QString::fromLatin1(order.status);
        seed.date = invoiceListDay(order.daysAgo, 9);
        if (seed.status != u"draft")
            seed.serverId = QString::number(5300 + n);
        int line = 0;
        // Only the id is added. With no unit or factor given, write stores the quantity as it
        // stands and works out the totals itself.
        for (PurchaseOrderSeed::Line l : order.lines) {
            l.id = seed.id + u'-' + QString::number(line++);
            seed.lines.push_back(l);
        }
        seed.write(c);
        ++n;
    }
}
