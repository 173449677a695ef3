// Invoicing a 200-line purchase order on a device whose link is down, in a shop that already
// holds 60,000 invoices with 600,000 lines: each PurchaseInvoiceService::createFromPurchaseOrder
// reads the order's summary, checks the default accounts, then in one transaction reads the
// summary again, raises the stock of 200 products, adds the invoiced quantities to the 200 order
// lines, sets the order's status and queues the receipt request and the invoice (its payload
// naming the products' server ids). Beside it, in the same run, one bare SQLite transaction
// makes the same writes (200 stock updates, 200 line updates, the remainder's sum, the status,
// two queue rows with payloads of the same size) through SQLite's own API on the same
// connection. The two alternate, call by call, and the medians are printed with their ratio.
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/purchase_invoices/data/purchase_invoice_service.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// The warm-up and measured calls make 110 for each side. An order is invoiced by one call only, so
// main seeds 220 of them.
constexpr int kCalls = 100;
constexpr int kWarmUp = 10;
constexpr int kLines = 200;
constexpr int kOldInvoices = 60'000;
constexpr int kOldInvoiceLines = 10;
// At most this long, and at most this many times the bare transaction.
constexpr double kBoundMs = 100;
constexpr double kBound = 1.5;

// Builds an id in the 8-4-4-4-12 shape of a UUID: the kind letter, then n padded with zeros to
// seven digits, so ('s', 1) gives s0000001-0000-4000-8000-000000000000. The letter keeps one
// table's ids apart from another's. The shape holds up to n = 9,999,999; the largest here is
// 599,999, for the old invoices' lines.
QString invoiceBenchId(char kind, int n)
{
    return u"%1%2-0000-4000-8000-000000000000"_qs.arg(QLatin1Char(kind)).arg(n, 7, 10, QLatin1Char('0'));
}

// No link, ever: every invoice is queued and nothing is sent.
class NoLinks final : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport none{LinkKind::none};
        co_return none;
    }
};

const QString kSupplier = invoiceBenchId('s', 1);

QString productOf(int line)
{
    return invoiceBenchId('p', line);
}

// The order invoiced by call n (the library's orders first, the bare writer's after them).
QString orderOf(int n)
{
    return invoiceBenchId('o', n);
}

QString orderLineOf(int n, int line)
{
    return invoiceBenchId('l', n * kLines + line);
}

// Orders must cover the calls of both sides together, because orderOf(n) is used later without
// checking that the row exists.
void seed(SqlConnection &c, int orders)
{
    c.transaction([&] {
        c.execute(u"INSERT INTO contacts (id, server_id, name, is_supplier) VALUES (?, '7', 'Supplier', 1)"_qs,
                  {kSupplier});
        // One word fills id, code, name and default_for; the last marks the account as the default
        // for that role.
        for (const char *role : {"inventory", "accounts_payable"})
            c.execute(u"INSERT INTO accounts (id, code, name, type, nature, default_for) VALUES (?, ?, ?, 'asset', "
                      u"'debit', ?)"_qs,
                      {QString::fromLatin1(role), QString::fromLatin1(role), QString::fromLatin1(role),
                       QString::fromLatin1(role)});
        // Stock starts at zero, so main can work out the final quantity from the number of calls
        // alone. The server ids, 100 to 299, are those the bare writer's payload names.
        for (int p = 0; p < kLines; ++p)
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, quantity) VALUES (?, ?, ?, 12, 0)"_qs,
                      {productOf(p), QString::number(100 + p), u"Product %1"_qs.arg(p)});
        for (int o = 0; o < orders; ++o) {
            c.execute(u"INSERT INTO purchase_orders (id, server_id, po_number, supplier_id, status, date) VALUES "
                      u"(?, ?, ?, ?, 'approved', 0)"_qs,
                      {orderOf(o), QString::number(1000 + o), u"PO-%1"_qs.arg(o), kSupplier});
            // A line is 2 units at 10 plus 3 tax, hence 23. With a conversion factor of 12,
            // invoicing it in full has to add 2 × 12 = 24 to the product's stock.
            for (int p = 0; p < kLines; ++p)
                c.execute(u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, "
                          u"unit_price, tax, total, conversion_factor) VALUES (?, ?, ?, 2, 10, 3, 23, 12)"_qs,
                          {orderLineOf(o, p), orderOf(o), productOf(p)});
        }
        for (int i = 0; i < kOldInvoices; ++i) {
            c.execute(u"INSERT INTO purchase_invoices (id, server_id, invoice_number, supplier_id, status, subtotal, "
                      u"total, synced) VALUES (?, ?, ?, ?, 'approved', 100, 100, 1)"_qs,
                      {invoiceBenchId('i', i), QString::number(50000 + i), u"PI-%1"_qs.arg(i), kSupplier});
            // The lines start at product i % 200 and wrap round: invoice 195 holds products 195 to
            // 199 and then 0 to 4. This spreads the history evenly over the products being
            // invoiced.
            for (int l = 0; l < kOldInvoiceLines; ++l)
                c.execute(u"INSERT INTO purchase_invoice_items (id, purchase_invoice_id, product_id, quantity, "
                          u"unit_price, total) VALUES (?, ?, ?, 1, 10, 10)"_qs,
                          {invoiceBenchId('j', i * kOldInvoiceLines + l), invoiceBenchId('i', i),
                           productOf((i + l) % kLines)});
        }
    });
}

// Runs a statement that returns no rows and makes it ready for the next binding. A statement that
// yields a row would end the program here, which is why write() steps the sum itself.
void step(sqlite3 *db, sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("bare write failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
}

// SQLITE_TRANSIENT has SQLite copy the bytes during the call. Callers pass temporaries that are
// gone before the statement is stepped, so a static binding would leave it reading freed memory.
void bindText(sqlite3_stmt *stmt, int at, const QByteArray &text)
{
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The writes of an invoicing, by hand: one transaction, the statements prepared once.
struct BareInvoicing
{
    // Borrowed from the worker's connection and not closed here; the statements below must be
    // finalized while it is still open.
    sqlite3 *db = nullptr;
    sqlite3_stmt *stock = nullptr;
    sqlite3_stmt *invoiced = nullptr;
    sqlite3_stmt *remaining = nullptr;
    sqlite3_stmt *status = nullptr;
    sqlite3_stmt *queued = nullptr;
    // Product ids already in UTF-8, so that converting them costs nothing inside the timed write.
    std::vector<QByteArray> products;
    QByteArray receipt;
    QByteArray invoice;

    // Does the work that can be done once, preparing statements and building payloads, so that
    // write() is left with binding and stepping.
    explicit BareInvoicing(sqlite3 *handle) : db(handle)
    {
        for (int p = 0; p < kLines; ++p)
            products.push_back(productOf(p).toUtf8());
        prepare(&stock, "UPDATE products SET quantity = quantity + ?, synced = 0, updated_at = ? WHERE id = ?");
        prepare(&invoiced, "UPDATE purchase_order_items SET qty_invoiced = qty_invoiced + ?, synced = 0 WHERE id = ?");
        // The sum is run for its cost only: write() fetches the row but does not read the value,
        // and the status statement below sets 'partial' whatever the sum is.
        prepare(&remaining, "SELECT SUM(quantity - received_quantity) FROM purchase_order_items "
                            "WHERE purchase_order_id = ?");
        prepare(&status, "UPDATE purchase_orders SET status = 'partial', synced = 0 WHERE id = ?");
        prepare(&queued, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
                         "status, retry_count, priority, idempotency_key, created_at, tenant_domain) "
                         "VALUES (?, ?, ?, ?, ?, 'POST', 'pending', 0, 1, ?, ?, 'bench.localhost:9')");
        // Both payloads are fixed and name order 1000 for whichever order is written. Only their
        // size matters, and the seeded server ids, 1000 to 1219, all have four digits.
        receipt = "{\"id\":1000,\"status\":\"received\"}";
        invoice = "{\"purchase_order_id\":1000,\"supplier_id\":7,\"items\":[";
        // The figures agree with the seeded lines: 2 × 10 = 20, 15 percent tax is 3, the line
        // total 23. The comma goes before every item but the first, which keeps the array valid
        // JSON.
        for (int p = 0; p < kLines; ++p)
            invoice += (p ? "," : "") + QByteArray("{\"product_id\":") + QByteArray::number(100 + p) +
                       ",\"quantity\":2.0,\"unit_price\":10.0,\"tax_rate\":15.0,\"tax_amount\":3.0,"
                       "\"line_total\":23.0}";
        invoice += "],\"status\":\"approved\",\"payment_method\":\"cash\"}";
    }
    ~BareInvoicing()
    {
        for (sqlite3_stmt *stmt : {stock, invoiced, remaining, status, queued})
            sqlite3_finalize(stmt);
    }
    void prepare(sqlite3_stmt **stmt, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
    }
    // Type, operation and endpoint are bound as SQLITE_STATIC, without a copy, so they must be
    // string literals or live as long as the binding does. Entity and payload are copied.
    // Parameter 6 is the idempotency key, new for each row.
    void queue(const char *type, const QByteArray &entity, const char *operation, const QByteArray &payload,
               const char *endpoint, qint64 now)
    {
        sqlite3_bind_text(queued, 1, type, -1, SQLITE_STATIC);
        bindText(queued, 2, entity);
        sqlite3_bind_text(queued, 3, operation, -1, SQLITE_STATIC);
        bindText(queued, 4, payload);
        sqlite3_bind_text(queued, 5, endpoint, -1, SQLITE_STATIC);
        bindText(queued, 6, QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8());
        sqlite3_bind_int64(queued, 7, now);
        step(db, queued);
    }

    // Invoices order n in full. Call it on the database's worker with no transaction open, since
    // BEGIN IMMEDIATE fails inside another one. It takes the write lock at once, rather than at
    // the first update.
    void write(int n)
    {
        const QByteArray order = orderOf(n).toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        exec(db, "BEGIN IMMEDIATE");
        for (int p = 0; p < kLines; ++p) {
            // Stock counts in base units, 2 × 12 = 24, while the order line below is raised by the
            // 2 units it was ordered in.
            sqlite3_bind_double(stock, 1, 24);
            sqlite3_bind_int64(stock, 2, now);
            bindText(stock, 3, products[size_t(p)]);
            step(db, stock);
            sqlite3_bind_double(invoiced, 1, 2);
            bindText(invoiced, 2, orderLineOf(n, p).toUtf8());
            step(db, invoiced);
        }
        bindText(remaining, 1, order);
        // An aggregate without GROUP BY gives exactly one row, even when no line matches, so
        // anything but SQLITE_ROW is an error.
        if (sqlite3_step(remaining) != SQLITE_ROW)
            qFatal("bare sum failed: %s", sqlite3_errmsg(db));
        // Without this reset the statement would still be active, and binding the next order's id
        // to it would fail.
        sqlite3_reset(remaining);
        bindText(status, 1, order);
        step(db, status);
        queue("purchase_order", order, "update", receipt, "/purchase/order/approve", now);
        // The invoice gets a fresh id that matches no stored row; the bare side writes only its
        // queue entry.
        queue("purchase_invoice", QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8(), "create", invoice,
              "/purchase/invoice/store", now);
        exec(db, "COMMIT");
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope b(std::make_unique<NoLinks>());
    constexpr int rounds = kWarmUp + kCalls;
    must(b.db().run([](SqlConnection &c) { seed(c, 2 * rounds); }));
    PurchaseInvoiceService &invoices = b.scope->service<PurchaseInvoiceService>();

    // The bare writer lives on the database's worker, on its connection, as the service's writes do.
    BareInvoicing *bare = must(b.db().run([](SqlConnection &c) { return new BareInvoicing(c.handle()); }));
    // The two sides take separate halves of the orders, 0 to 109 for the service and 110 to 219
    // for the bare writer, so neither meets an order already invoiced.
    int invoicedOrders = 0;
    int bareOrders = rounds;
    // The order's id is built before the clock starts, and the result is checked after it has been
    // read.
    const auto timeService = [&] {
        const QString order = orderOf(invoicedOrders++);
        QElapsedTimer t;
        t.start();
        const QString id = must(invoices.createFromPurchaseOrder(order, 0));
        const qint64 elapsed = t.nsecsElapsed();
        if (id.isEmpty())
            qFatal("no invoice");
        return elapsed;
    };
    const auto timeBare = [&] {
        const int n = bareOrders++;
        QElapsedTimer t;
        t.start();
        // The time includes the trip to the worker and back, not just the SQLite calls.
        must(b.db().run([bare, n](SqlConnection &) { bare->write(n); }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> serviced;
    std::vector<qint64> bareWrites;
    alternate(kWarmUp, kCalls, timeService, timeBare, serviced, bareWrites);
    // Deleted on the worker, before the bench scope goes, so the statements are finalized while
    // their connection is open.
    must(b.db().run([bare](SqlConnection &) { delete bare; }));

    // Proves that both sides did their work and that nothing was sent: 220 invoices must still be
    // pending, warm-up calls included.
    const auto queued = must(b.db().rawSelect(
        u"SELECT COUNT(*) AS n FROM sync_queue WHERE entity_type = 'purchase_invoice' AND status = 'pending'"_qs));
    if (queued.front().integer(u"n") != 2 * rounds)
        qFatal("%lld queued invoices, expected %d", queued.front().integer(u"n"), 2 * rounds);
    // Product 0 is on one line of each order, so its stock must be 220 × 24 = 5,280. Whole numbers
    // of this size are exact in a double, so comparing with != is sound. A side that ignored the
    // conversion factor would fail here.
    const auto stock = must(b.db().rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {productOf(0)}));
    if (stock.front().real(u"quantity") != 2 * rounds * 24.0)
        qFatal("stock %f, expected %f", stock.front().real(u"quantity"), 2 * rounds * 24.0);

    const double serviceMs = median(serviced) / 1e6;
    const double bareMs = median(bareWrites) / 1e6;
    std::printf("createFromPurchaseOrder (200 lines, offline, 60,000 invoices stored): median %.3f ms over %d calls\n",
                serviceMs, kCalls);
    std::printf("bare SQLite transaction of the same writes:                        median %.3f ms over %d calls\n",
                bareMs, kCalls);
    std::printf("ratio service / bare: %.2f (bound: %.1f); service median bound: %.0f ms\n", serviceMs / bareMs, kBound,
                kBoundMs);
    // The exit code is 0 only when both bounds hold. 80 ms against a bare 60 ms passes at 1.33;
    // against 50 ms it fails at 1.6, though 80 is under the limit.
    return serviceMs <= kBoundMs && serviceMs / bareMs <= kBound ? 0 : 1;
}
