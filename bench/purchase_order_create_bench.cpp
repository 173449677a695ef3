// Saving a 50-line purchase order on a device whose link is down: each
// PurchaseOrderRepository::create checks its lines, numbers the order, writes it with its lines
// and its queued creation (the payload naming the supplier's and products' server ids) in one
// transaction, and returns. Beside it, in the same run, one bare SQLite transaction writes the
// same rows (the order, 50 lines, the queue row with a payload of the same size) through
// SQLite's own API on the same connection. The two alternate, call by call, and the medians are
// printed with their ratio.
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/purchase_orders/data/purchase_order_repository.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// Each side saves 220 orders, warm-up included; the queue check in main counts on that number.
constexpr int kCalls = 200;
constexpr int kWarmUp = 20;
constexpr int kLines = 50;
// The ratio create / bare the order's save must stay within.
constexpr double kBound = 1.5;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// No link, ever: every order is queued and nothing is sent.
class DownLinks final : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport none{LinkKind::none};
        co_return none;
    }
};

// The ids are random, so they are kept here for both writers to refer to the same supplier and
// products.
struct Seeded
{
    QString supplier;
    std::vector<QString> products;
};

// Stores the supplier and products with server ids, 7 and 100 to 149, which the bare writer's
// payload repeats.
Seeded seed(OfflineBenchScope &b)
{
    Seeded s;
    s.supplier = uuid();
    for (int i = 0; i < kLines; ++i)
        s.products.push_back(uuid());
    auto seeded = b.db().transaction([&s](SqlConnection &c) {
        c.execute(u"INSERT INTO contacts (id, server_id, name, is_supplier) VALUES (?, '7', 'Supplier', 1)"_qs,
                  {s.supplier});
        for (int i = 0; i < kLines; ++i)
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, quantity) VALUES (?, ?, ?, 12, 0)"_qs,
                      {s.products[size_t(i)], QString::number(100 + i), u"Product %1"_qs.arg(i)});
    });
    // The lambda reads s by reference on the worker, so the transaction has to finish before s is
    // returned.
    QCoro::waitFor(seeded);
    return s;
}

// Accepts only SQLITE_DONE, so it suits statements that return no rows. The reset lets the same
// statement be bound and run again.
void step(sqlite3 *db, sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("bare write failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
}

// SQLite copies the text during the call, which lets callers pass temporaries such as
// uuid().toUtf8() that are gone before the step.
void bindText(sqlite3_stmt *stmt, int at, const QByteArray &text)
{
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The rows create writes, by hand: one transaction, the statements prepared once.
struct BareWriter
{
    // Not owned: the connection stays with the database and must outlive the statements prepared
    // on it.
    sqlite3 *db = nullptr;
    sqlite3_stmt *order = nullptr;
    sqlite3_stmt *line = nullptr;
    sqlite3_stmt *queued = nullptr;
    QByteArray supplier;
    std::vector<QByteArray> products;
    QByteArray payload;
    // Number of the last order written by hand; write() raises it first, so the numbers run from
    // B-1 to B-220.
    int n = 0;

    // Everything that is the same for all orders is made here, outside the timing: the UTF-8 ids,
    // the statements and the payload.
    BareWriter(sqlite3 *handle, const Seeded &s) : db(handle), supplier(s.supplier.toUtf8())
    {
        for (const QString &p : s.products)
            products.push_back(p.toUtf8());
        // The total is fixed to suit the lines: 2 × 10 + 1.5 tax - 0.5 discount = 21 a line, and
        // 50 lines make 1,050. Changing kLines or the line's figures means changing it too.
        prepare(&order, "INSERT INTO purchase_orders (id, po_number, supplier_id, status, date, total_amount, synced, "
                        "created_at, updated_at) VALUES (?, ?, ?, 'draft', ?, 1050.0, 0, ?, ?)");
        prepare(&line, "INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, unit_price, "
                       "tax, discount, total, received_quantity, synced) VALUES (?, ?, ?, 2, 10, 1.5, 0.5, 21, 0, 0)");
        prepare(&queued, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
                         "status, retry_count, priority, idempotency_key, created_at, tenant_domain) "
                         "VALUES ('purchase_order', ?, 'create', ?, '/purchase/order/store', 'POST', 'pending', 0, 0, "
                         "?, ?, 'bench.localhost:9')");
        // Built once and reused, since the payload names no order. Its items carry the quantities
        // and prices that main gives to create, so both queue rows hold a similar amount of text.
        payload = "{\"supplier_id\":7,\"items\":[";
        for (int i = 0; i < kLines; ++i)
            payload += (i ? "," : "") + QByteArray("{\"product_id\":") + QByteArray::number(100 + i) +
                       ",\"quantity\":2.0,\"unit_price\":10.0,\"tax\":1.5,\"discount\":0.5}";
        payload += "],\"notes\":\"Weekly order\"}";
    }
    // Must run on the worker while the connection is open; main sees to that by deleting the
    // writer through run().
    ~BareWriter()
    {
        sqlite3_finalize(order);
        sqlite3_finalize(line);
        sqlite3_finalize(queued);
    }
    void prepare(sqlite3_stmt **stmt, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
    }

    // Writes one order, its lines and its queue entry as a single commit. It opens its own
    // transaction, so the connection must not already be in one.
    void write()
    {
        const QByteArray id = uuid().toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        exec(db, "BEGIN IMMEDIATE");
        bindText(order, 1, id);
        bindText(order, 2, QByteArray("B-") + QByteArray::number(++n));
        bindText(order, 3, supplier);
        // Parameters 4, 5 and 6 are the order's date, created_at and updated_at, all given the
        // same second.
        for (int at : {4, 5, 6})
            sqlite3_bind_int64(order, at, now);
        step(db, order);
        for (const QByteArray &product : products) {
            // Each line needs an id of its own, while the order's id is shared by the 50 lines and
            // the queue entry.
            bindText(line, 1, uuid().toUtf8());
            bindText(line, 2, id);
            bindText(line, 3, product);
            step(db, line);
        }
        bindText(queued, 1, id);
        bindText(queued, 2, payload);
        // The idempotency key, new for each queued row.
        bindText(queued, 3, uuid().toUtf8());
        sqlite3_bind_int64(queued, 4, now);
        step(db, queued);
        exec(db, "COMMIT");
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope b(std::make_unique<DownLinks>());
    const Seeded seeded = seed(b);
    PurchaseOrderRepository &orders = b.scope->service<PurchaseOrderRepository>();
    // The lines and the date are prepared once, so the timed call covers create alone and not the
    // building of its input.
    std::vector<PurchaseOrderItemInput> lines;
    for (const QString &product : seeded.products) {
        PurchaseOrderItemInput line;
        line.productId = product;
        line.quantity = 2;
        line.unitPrice = 10;
        line.taxAmount = 1.5;
        line.discountAmount = 0.5;
        lines.push_back(line);
    }
    const DateTime date = DateTime::now();

    // The bare writer lives on the database's worker, on its connection, as create's writes do.
    auto made = b.db().run([&seeded](SqlConnection &c) { return new BareWriter(c.handle(), seeded); });
    // The worker's lambda refers to seeded, which outlives it because main waits here for the
    // result.
    BareWriter *bare = QCoro::waitFor(made);
    const auto timeCreate = [&] {
        QElapsedTimer t;
        t.start();
        const QString id =
            QCoro::waitFor(orders.create(seeded.supplier, date, std::nullopt, lines, u"Weekly order"_qs));
        if (id.isEmpty())
            qFatal("no order");
        return t.nsecsElapsed();
    };
    // Waits for the worker just as timeCreate waits for create, so the thread switch is counted in
    // the bare time too.
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(b.db().run([bare](SqlConnection &) { bare->write(); }));
        return t.nsecsElapsed();
    };
    std::vector<qint64> created;
    std::vector<qint64> bareWrites;
    alternate(kWarmUp, kCalls, timeCreate, timeBare, created, bareWrites);
    // The statements are finalized on the worker, before the scope that holds the database is
    // destroyed.
    QCoro::waitFor(b.db().run([bare](SqlConnection &) { delete bare; }));

    const auto queued = QCoro::waitFor(b.db().rawSelect(
        u"SELECT COUNT(*) AS n FROM sync_queue WHERE entity_type = 'purchase_order' AND status = 'pending'"_qs));
    // 2 × (200 + 20) = 440 rows, one for each order from either side. A lower count means that a
    // save did not queue its order or that an entry left the pending state.
    const qint64 expected = 2 * (kCalls + kWarmUp);
    if (queued.front().integer(u"n") != expected)
        qFatal("%lld queued changes, expected %lld", queued.front().integer(u"n"), expected);

    const double createMs = median(created) / 1e6;
    const double bareMs = median(bareWrites) / 1e6;
    std::printf("purchase order create (50 lines, offline): median %.3f ms over %d calls\n", createMs, kCalls);
    std::printf("bare SQLite transaction of the same rows:   median %.3f ms over %d calls\n", bareMs, kCalls);
    std::printf("ratio create / bare: %.2f (bound: %.1f)\n", createMs / bareMs, kBound);
    // Only the ratio decides the exit code: 3.0 ms against 2.0 ms is exactly 1.5 and still passes,
    // and 3.2 ms fails.
    return createMs / bareMs <= kBound ? 0 : 1;
}
