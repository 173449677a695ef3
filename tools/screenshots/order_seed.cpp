/*
 * Fills a scene's database with customers, orders, order lines and one refund that look like two
 * weeks of trade. seedOrders() makes sure there are products, then runs seed() in one transaction,
 * which walks a fixed table and derives prices, tax and totals from the products stored. Ids come
 * from row numbers, so they repeat on every run, while the times are counted back from the given
 * moment. The caller gets the ids by role, such as the pending or the refunded order, and a list
 * of all of them, newest first. It is meant to run once per database, as a second run would insert
 * the same ids again.
 */
#include "order_seed.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "orders_table.h"
#include "scene_registry.h"

#include <QCoroTask>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The catalogue's products the orders sell (catalogue_seed.cpp).
enum Product { milk, labneh, feta, bread, croissant, orange, water, oud, musk, soap, tissue, dates };
// Indexed by the Product enum, so both lists must keep the same order and length. The ids must
// exist in the catalogue: a product not found is sold without a name and at price 0.
constexpr std::array<const char *, 12> productIds = {"p-milk",  "p-labneh", "p-feta", "p-bread",
                                                     "p-croissant", "p-orange", "p-water", "p-oud",
                                                     "p-musk",  "p-soap",   "p-tissue", "p-dates"};

struct Customer
{
    const char *id;
    const char *name;
    const char *phone;
};
// The order table refers to these by position, so a new customer belongs at the end.
constexpr std::array<Customer, 5> customers = {{
    {"cust-noura", "نورة العتيبي", "0553 118 420"},
    {"cust-james", "James Carter", "0509 447 031"},
    {"cust-faisal", "فيصل الحربي", "0541 902 775"},
    {"cust-lina", "Lina Haddad", "0568 330 914"},
    {"cust-majid", "ماجد القحطاني", "0532 671 208"},
}};

struct Line
{
    Product product;
    double quantity;
    double discount = 0; // of the whole line
};

enum class Sync { synced, unsent, rejected };

// One row of the order table. Rows are filled by position, so the order of the fields matters; the
// later ones have defaults, and a plain paid and synced sale can stop after its lines.
struct OrderSeed
{
    QString SeededOrders::*slot; // where the id is handed back, or null
    int minutesAgo;
    const char *status;
    const char *source;
    const char *method;
    int customer; // index into customers, -1 for a walk-in sale
    std::vector<Line> lines;
    // The part of the final amount, tax included, that has been paid: 0.6 of 200.00 gives 120.00.
    double paidShare = 1.0;
    const char *coupon = nullptr;
    double couponDiscount = 0;
    const char *returnStatus = "none";
    Sync sync = Sync::synced;
};

// Pads with zeros to eight digits, so 255 becomes 000000ff and every id has the same length.
QString hex8(quint32 x)
{
    return QString::number(x, 16).rightJustified(8, u'0');
}

// Scatters neighbouring numbers so that the ids do not look like a count. Each step can be undone
// (a shift combined by xor, a multiplication by an odd number), so two different inputs never give
// the same result.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A version 4 UUID of its own for each seeded row, the same on every run, so the pictures keep
// their order numbers.
QString seededId(int n)
{
    // Distinct numbers give distinct ids, so callers only have to keep their ranges apart: orders
    // count from 1, their lines from 1000 + 10 per order, and idempotency keys from 5000.
    return hex8(mix(quint32(n) * 7 + 1)) + QStringLiteral("-4b7d-4e2a-9c31-5d8e") + hex8(mix(quint32(n) + 977));
}

double money(double x)
{
    return std::round(x * 100) / 100;
}

struct Priced
{
    QString name;
    QString nameAr;
    double price = 0;
    double cost = 0;
};

std::vector<OrderSeed> orderTable()
{
    // Ages are in minutes: day + 3 * hour is 1440 + 180 = 1620, a sale made 27 hours ago. The rows
    // run from newest to oldest.
    const int hour = 60;
    const int day = 24 * hour;
    return {
        {&SeededOrders::completed, 25, "completed", "pos", "cash", 0, {{milk, 2}, {bread, 3}, {dates, 1}, {orange, 2}}},
        {&SeededOrders::pending, 70, "pending", "online_store", "card", 1, {{oud, 1}, {musk, 1}}},
        {nullptr, 2 * hour + 10, "completed", "pos_mobile", "cash", -1, {{water, 2}, {croissant, 4}}},
        {&SeededOrders::withCoupon, 4 * hour, "completed", "pos", "card", 3, {{feta, 2}, {labneh, 1}, {tissue, 3}},
         1.0, "RAMADAN10", 5.0},
        {&SeededOrders::unsent, 5 * hour + 35, "completed", "pos", "cash", -1, {{soap, 2}, {bread, 1}}, 1.0, nullptr,
         0, "none", Sync::unsent},
        {&SeededOrders::confirmed, day + 3 * hour, "confirmed", "online_store", "bank_transfer", 2,
         {{oud, 2}, {dates, 2}}},
        {&SeededOrders::partlyPaid, day + 6 * hour, "completed", "pos", "card", 4, {{musk, 2}, {soap, 1}}, 0.6},
        {nullptr, day + 9 * hour, "completed", "pos", "cash", -1, {{milk, 1, 0.5}, {croissant, 2}}},
        {&SeededOrders::rejected, 2 * day + hour, "completed", "pos_mobile", "card", 1, {{orange, 3}, {feta, 1}},
         1.0, nullptr, 0, "none", Sync::rejected},
        {&SeededOrders::delivered, 2 * day + 5 * hour, "delivered", "online_store", "card", 0,
         {{water, 3}, {tissue, 2}, {soap, 2}}},
        {nullptr, 3 * day + 2 * hour, "completed", "pos", "cash", 3, {{labneh, 2}, {bread, 2}}},
        {&SeededOrders::fullyReturned, 3 * day + 7 * hour, "completed", "pos", "cash", 2, {{oud, 1}}, 1.0, nullptr, 0,
         "full"},
        {nullptr, 4 * day + hour, "pending", "online_store", "bank_transfer", 4, {{dates, 3}, {musk, 1}}},
        {&SeededOrders::cancelled, 4 * day + 8 * hour, "cancelled", "online_store", "card", 1, {{feta, 2}}},
        {&SeededOrders::partlyReturned, 5 * day + 3 * hour, "completed", "pos", "card", 0,
         {{milk, 4}, {orange, 2}, {croissant, 6}}, 1.0, nullptr, 0, "partial"},
        {nullptr, 6 * day + 4 * hour, "completed", "pos_mobile", "cash", -1, {{water, 1}, {bread, 2}}},
        {&SeededOrders::refunded, 7 * day + 2 * hour, "refunded", "pos", "cash", 3, {{musk, 1}, {tissue, 2}}},
        {nullptr, 8 * day + 5 * hour, "completed", "pos", "card", 2, {{oud, 1}, {musk, 2}, {soap, 3}}, 1.0, "VIP",
         20.0},
        {nullptr, 9 * day + hour, "delivered", "online_store", "card", 4, {{dates, 2}, {labneh, 3}}},
        {nullptr, 10 * day + 6 * hour, "completed", "pos", "cash", -1, {{croissant, 5}, {milk, 2}}},
        {nullptr, 11 * day + 2 * hour, "confirmed", "online_store", "cash", 0, {{feta, 1}, {orange, 4}}},
        {nullptr, 12 * day + 3 * hour, "completed", "pos_mobile", "card", 1, {{water, 4}}},
        {nullptr, 12 * day + 9 * hour, "cancelled", "pos", "cash", -1, {{soap, 1}}},
        {nullptr, 13 * day + 4 * hour, "completed", "pos", "bank_transfer", 2, {{oud, 3}, {dates, 1}}},
    };
}

// Prices are taken from the database and not repeated here, so the order totals follow the
// catalogue.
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

SeededOrders seed(SqlConnection &c, const DateTime &now)
{
    SeededOrders ids;
    for (const Customer &customer : customers) {
        // A contact that is already there is kept as it is, and its id is still handed back. The
        // list grows by one each time round, which gives the server ids 700 to 704.
        c.execute(QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, phone, is_customer, synced) "
                                 "VALUES (?, ?, ?, ?, 1, 1)"),
                  {QString::fromLatin1(customer.id), QString::number(700 + ids.customers.size()),
                   QString::fromUtf8(customer.name), QString::fromLatin1(customer.phone)});
        ids.customers << QString::fromLatin1(customer.id);
    }
    const QHash<QString, Priced> priced = readProducts(c);
    const std::vector<OrderSeed> table = orderTable();
    int rowNumber = 0;
    int serverNumber = 1042;
    for (const OrderSeed &seed : table) {
        // The refund below takes a number from the same counter. A row inserted in the middle of
        // the table therefore changes the ids, and with them the order numbers, of all rows after
        // it.
        const QString id = seededId(++rowNumber);
        const DateTime createdAt = now.addSecs(-qint64(seed.minutesAgo) * 60);
        double subtotal = 0;
        double tax = 0;
        double discount = 0;
        int lineNumber = 0;
        for (const Line &line : seed.lines) {
            const QString productId = QString::fromLatin1(productIds[size_t(line.product)]);
            const Priced product = priced.value(productId);
            // Every other line was sold under the product's Arabic name, as a bilingual till does.
            const bool arabic = (rowNumber + lineNumber) % 2 == 1 && !product.nameAr.isEmpty();
            // Tax is 15 percent of the line after its own discount, rounded line by line. Two
            // pieces at 10.00 with 1.00 off make 19.00 and 2.85 tax; the subtotal grows by the
            // full 20.00, and the discount is taken off once, in the amount below.
            const double lineTotal = product.price * line.quantity - line.discount;
            const double lineTax = money(lineTotal * 0.15);
            subtotal += product.price * line.quantity;
            discount += line.discount;
            tax += lineTax;
            // The line number is the last digit of the id's number, which leaves room for ten
            // lines per order before ids would meet those of the next one.
            OrderItemsCompanion item = OrderItemsCompanion::insert(seededId(1000 + rowNumber * 10 + lineNumber), id,
                                                                   productId, arabic ? product.nameAr : product.name,
                                                                   line.quantity, product.price);
            item.purchasePrice = product.cost;
            item.tax = lineTax;
            item.discount = line.discount;
            c.insert(item);
            ++lineNumber;
        }
        // The coupon comes off the total and leaves the tax as it was: goods for 100.00 with 15.00
        // tax and a coupon of 5.00 come to 110.00.
        const double amount = money(subtotal - discount - seed.couponDiscount + tax);
        OrdersCompanion order = OrdersCompanion::insert(id, amount);
        order.totalTax = money(tax);
        order.totalDiscount = money(discount + seed.couponDiscount);
        order.orderStatus = QString::fromLatin1(seed.status);
        order.returnStatus = QString::fromLatin1(seed.returnStatus);
        // Only orders with a return get a return time, three hours after the sale.
        if (qstrcmp(seed.returnStatus, "none") != 0)
            order.returnedAt = createdAt.addSecs(3 * 3600);
        order.paymentMethod = QString::fromLatin1(seed.method);
        // A walk-in sale has -1 here and is stored without a customer.
        if (seed.customer >= 0)
            order.customerId = QString::fromLatin1(customers[size_t(seed.customer)].id);
        if (seed.coupon) {
            order.couponCode = QString::fromLatin1(seed.coupon);
            order.couponDiscount = seed.couponDiscount;
        }
        order.paidAmount = money(amount * seed.paidShare);
        order.source = QString::fromLatin1(seed.source);
        order.synced = seed.sync == Sync::synced;
        // Only synced orders use up a server number. The first four get 1042 to 1045, the unsent
        // fifth gets none, and the sixth continues with 1046.
        if (seed.sync == Sync::synced)
            order.serverId = QString::number(serverNumber++);
        order.createdAt = createdAt;
        c.insert(order);
        // These updates address the row by its id, so they have to follow the insert.
        c.execute(QStringLiteral("UPDATE orders SET idempotency_key = ? WHERE id = ?"),
                  {seededId(5000 + rowNumber), id});
        if (seed.sync == Sync::rejected)
            c.execute(QStringLiteral("UPDATE orders SET rejected_at = ?, rejection_reason = ? WHERE id = ?"),
                      {createdAt.addSecs(90).toMSecs(),
                       QStringLiteral("HTTP 422: The product \"Orange juice 1 L\" has only 2 left in stock"), id});
        // The slot is a pointer to a member of SeededOrders, so the table itself says which field
        // receives the id. Rows with a null slot appear only in the list of all orders.
        if (seed.slot)
            ids.*seed.slot = id;
        ids.all << id;

        if (seed.slot == &SeededOrders::refunded) {
            // Its refund: every line back, negative quantities and totals, a day after the sale.
            const QString refundId = seededId(++rowNumber);
            double refundAmount = 0;
            double refundTax = 0;
            int refundLine = 0;
            for (const Line &line : seed.lines) {
                const QString productId = QString::fromLatin1(productIds[size_t(line.product)]);
                const Priced product = priced.value(productId);
                // Here the tax is rounded for one piece and then multiplied, and the line stores
                // the tax of one piece. At 10.00 a piece, two pieces store 1.50 and add 3.00 to
                // the refund's tax.
                const double unitTax = money(product.price * 0.15);
                refundAmount += product.price * line.quantity;
                refundTax += unitTax * line.quantity;
                OrderItemsCompanion item = OrderItemsCompanion::insert(
                    seededId(1000 + rowNumber * 10 + refundLine++), refundId, productId, product.name, -line.quantity,
                    product.price);
                item.tax = unitTax;
                c.insert(item);
            }
            OrdersCompanion refund = OrdersCompanion::insert(refundId, -money(refundAmount));
            refund.totalTax = -money(refundTax);
            refund.orderStatus = QStringLiteral("refunded");
            // The refund points back to its sale through this field, which holds a prefix and the
            // sale's id in place of a contact's id.
            refund.customerId = QStringLiteral("refund:") + id;
            refund.createdAt = createdAt.addSecs(24 * 3600);
            c.insert(refund);
            ids.refund = refundId;
            ids.all << refundId;
        }
    }
    // Newest first, as the list shows them.
    QHash<QString, qint64> created;
    // The refund is added right after its sale but dated a day later, so the list is not yet in
    // order. The sale is 7 days and 2 hours old and the refund 6 days and 2 hours, which puts it
    // ahead of the sale made 6 days and 4 hours ago.
    c.forEachRow(QStringLiteral("SELECT id, created_at FROM orders"), {},
                 [&created](const SqlRow &row) { created.insert(row.text(u"id"), row.integer(u"created_at")); });
    std::stable_sort(ids.all.begin(), ids.all.end(),
                     [&created](const QString &a, const QString &b) { return created.value(a) > created.value(b); });
    return ids;
}

} // namespace

SeededOrders seedOrders(AppScope &scope)
{
    return seedOrders(scope, DateTime::now());
}

SeededOrders seedOrders(AppScope &scope, const DateTime &now)
{
    // The orders take their names and prices from the products, so an empty catalogue is seeded
    // first. One that already has products is left alone.
    auto counting = scope.appDatabase().rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM products"));
    const SqlRows products = QCoro::waitFor(counting);
    if (products.empty() || products.front().integer(u"n") == 0)
        seedCatalogue(scope);
    // The moment is copied into the transaction, so all orders are dated from the same instant.
    // Waiting here means the rows are stored before any screen is built on them.
    auto seeded = scope.appDatabase().transaction([now](SqlConnection &c) { return seed(c, now); });
    SeededOrders ids = QCoro::waitFor(seeded);
    // Announces the three tables the transaction wrote to, after it has finished, so whoever reads
    // again on this signal finds the complete rows.
    scope.appDatabase().markTablesChanged(
        {QStringLiteral("contacts"), QStringLiteral("orders"), QStringLiteral("order_items")});
    return ids;
}
