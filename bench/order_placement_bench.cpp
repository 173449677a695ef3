// An offline sale of 20 lines: OrderService::placeOrder reads the lines' products, takes the
// order's number and the voucher's from the local pools (ranges are in place, so nothing is
// asked of the server), and writes the order, its items, the stock decrements, its key, the
// receipt voucher and both queue rows in one transaction. Beside it, in the same run, one bare
// SQLite transaction writes the same rows through SQLite's own API on the same connection. The
// two alternate, call by call, and the medians are printed with their ratio.
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_provider.h"
#include "offline_bench_scope.h"

#include "../tests/support/fake_connectivity_source.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times a real placement against the same rows written by hand. main seeds the pools, accounts and
// products, builds one cart, and places a first order whose queued payload BareWriter then reuses.
// The two timing lambdas run through a discarded warm-up and then the sampled calls, and both wait
// for their work on the database's connection. BareWriter holds statements of that connection, so
// it is created, used and deleted inside callbacks of the database's run. A count of the sale
// vouchers at the end proves that the placements were written, and the exit status depends on the
// placement median alone.
constexpr int kCalls = 200;
constexpr int kWarmUp = 10;
constexpr int kLines = 20;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString productId(int n)
{
    // Pads n to 12 decimal digits, so 7 ends the id in 000000000007. The id depends on n alone,
    // which lets BareWriter::write name the seeded products without reading them.
    return u"5b1c0c1e-8d0e-4a53-9d7e-%1"_qs.arg(n, 12, 10, QChar(u'0'));
}

void seed(OfflineBenchScope &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        // Both pools start unused at 1. A run makes 211 placements, far fewer than the range
        // holds.
        for (const char *entity : {"order", "voucher"})
            c.execute(u"INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, "
                      u"reserved_at, expires_at) VALUES (?, ?, 1, 10000000, 1, 'N-{n}', 0, 4102444800000)"_qs,
                      {QString::fromLatin1(entity), QString::fromLatin1(entity)});
        int code = 0;
        // Server ids are unique: each account takes the next.
        for (const char *role : {"main_cash", "sales_revenue", "cogs", "inventory"}) {
            // code numbers both columns: the third role, cogs, gets server id 102 and code 1102.
            // The role also serves as the account's name and its default_for.
            c.execute(u"INSERT INTO accounts (id, server_id, code, name, type, nature, default_for) VALUES "
                      u"(?, ?, ?, ?, 'asset', 'debit', ?)"_qs,
                      {uuid(), QString::number(100 + code), QString::number(1100 + code), QString::fromLatin1(role),
                       QString::fromLatin1(role)});
            ++code;
        }
        // The stock has to outlast the run. 211 placements and 210 bare writes take 2 of each
        // product, 842 in all, out of 1e9.
        for (int n = 0; n < kLines; ++n)
            c.execute(u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity, tax) "
                      u"VALUES (?, ?, ?, 12.5, 8, 1e9, 15)"_qs,
                      {productId(n), QString::number(500 + n), u"Item %1"_qs.arg(n)});
    });
    // Blocks until the transaction has finished, so the cart is read from seeded tables.
    QCoro::waitFor(seeded);
}

CartState twentyLines(AppDatabase &db)
{
    auto read = db.run([](SqlConnection &c) { return c.select<ProductsTable>({}, {}, u"server_id"_qs); });
    CartNotifier cart;
    for (const Product &p : QCoro::waitFor(read)) {
        // Adding a product twice must give one line of quantity 2, not two lines; the size check
        // below would stop the run otherwise. The bare writer's fixed quantity of 2.0 relies on
        // this.
        cart.addProduct(p);
        cart.addProduct(p);
    }
    if (cart.state().items.size() != std::size_t(kLines))
        qFatal("the cart holds %zu lines", cart.state().items.size());
    return cart.state();
}

// Runs a statement that returns no rows and readies it for its next use. The reset keeps the old
// bindings, so a caller must bind again each value that changes. An UPDATE that matches no row
// also ends in SQLITE_DONE.
void step(sqlite3 *db, sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("bare write failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
}

void bindText(sqlite3_stmt *stmt, int at, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries such
    // as uuid().toUtf8(), which are gone before the statement is stepped.
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s failed: %s", sql, sqlite3_errmsg(db));
}

// The rows a placement writes, by hand: one transaction, the statements prepared once.
struct BareWriter
{
    // Borrowed from the SqlConnection; the writer never closes it.
    sqlite3 *db = nullptr;
    // Holds each prepared statement for the destructor; the named pointers below are aliases into
    // this list.
    std::vector<sqlite3_stmt *> stmts;
    sqlite3_stmt *order, *item, *lower, *voucher, *line, *queued;
    QByteArray payload;

    explicit BareWriter(sqlite3 *handle, QByteArray payloadText) : db(handle), payload(std::move(payloadText))
    {
        // The fixed amounts follow from the cart: 20 lines of 2 at 12.5 make 500, and 15 % tax
        // adds 75, giving 575. The same sum per line gives the 3.75 tax of an item.
        order = prepare("INSERT INTO orders (id, order_amount, total_tax, total_discount, order_status, "
                        "payment_method, paid_amount, source, synced, created_at, idempotency_key) VALUES "
                        "(?, 575.0, 75.0, 0, 'completed', 'cash', 575.0, 'pos', 0, ?, ?)");
        item = prepare("INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price, "
                       "purchase_price, tax, discount, unit_quantity) VALUES (?, ?, ?, 'Item', 2.0, 12.5, 8, 3.75, "
                       "0, 2.0)");
        // The quantity is bound twice, as the amount to take and as the least stock required, so
        // the update cannot push the stock below zero.
        lower = prepare("UPDATE products SET quantity = quantity - ? WHERE id = ? AND quantity >= ?");
        // The description lacks the '#' that the closing count in main looks for, so bare vouchers
        // are not counted as placements.
        voucher = prepare("INSERT INTO vouchers (id, voucher_number, type, status, description, total_amount, "
                          "voucher_date, created_at, synced, idempotency_key) VALUES (?, 'B', 'RV', 'approved', "
                          "'POS Sale', 575.0, ?, ?, 0, ?)");
        line = prepare("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                       "VALUES (?, ?, 'acc', 'Account', 1.0, 0.0)");
        queued = prepare("INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
                         "status, retry_count, priority, idempotency_key, created_at, tenant_domain) "
                         "VALUES (?, ?, 'create', ?, '/pos/place/order', 'POST', 'pending', 0, 0, ?, ?, "
                         "'bench.localhost:9')");
    }
    // Statements must be finalized before their connection closes, so main deletes the writer
    // while the scope is still alive.
    ~BareWriter()
    {
        for (sqlite3_stmt *s : stmts)
            sqlite3_finalize(s);
    }
    // Compiles one statement and records it for the destructor. An SQL error ends the program, so
    // no caller checks for null.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
        stmts.push_back(stmt);
        return stmt;
    }

    // Writes one sale in 48 statement runs: the order, 20 items each with its stock update, the
    // voucher, its 4 lines and 2 queue rows. Each call makes new ids, so repeated calls do not
    // collide. A failing step ends the process, so there is no rollback path.
    void write()
    {
        const QByteArray id = uuid().toUtf8();
        const QByteArray key = uuid().toUtf8();
        const QByteArray voucherId = uuid().toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // IMMEDIATE takes the write lock here, not at the first INSERT.
        exec(db, "BEGIN IMMEDIATE");
        bindText(order, 1, id);
        sqlite3_bind_int64(order, 2, now);
        bindText(order, 3, key);
        step(db, order);
        for (int n = 0; n < kLines; ++n) {
            const QByteArray product = productId(n).toUtf8();
            bindText(item, 1, uuid().toUtf8());
            bindText(item, 2, id);
            bindText(item, 3, product);
            step(db, item);
            sqlite3_bind_double(lower, 1, 2.0);
            bindText(lower, 2, product);
            sqlite3_bind_double(lower, 3, 2.0);
            step(db, lower);
        }
        bindText(voucher, 1, voucherId);
        sqlite3_bind_int64(voucher, 2, now);
        sqlite3_bind_int64(voucher, 3, now);
        // The voucher gets a key of its own, while both queue rows below carry the order's key.
        bindText(voucher, 4, uuid().toUtf8());
        step(db, voucher);
        for (int n = 0; n < 4; ++n) {
            bindText(line, 1, uuid().toUtf8());
            bindText(line, 2, voucherId);
            step(db, line);
        }
        for (const auto &[type, entity] :
             {std::pair{QByteArray("voucher"), voucherId}, std::pair{QByteArray("order"), id}}) {
            bindText(queued, 1, type);
            bindText(queued, 2, entity);
            bindText(queued, 3, payload);
            bindText(queued, 4, key);
            sqlite3_bind_int64(queued, 5, now);
            step(db, queued);
        }
        exec(db, "COMMIT");
    }
};

// Sorts its own copy, so the caller's samples keep their order. An even count averages the middle
// two: for 200 samples, those at indexes 99 and 100. Needs at least one sample.
double median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? double(samples[mid]) : (double(samples[mid - 1]) + double(samples[mid])) / 2.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope b;
    auto links = std::make_shared<FakeConnectivitySource::Links>();
    // The source reports no link, which makes each sale an offline one.
    links->now = ConnectivityReport{LinkKind::none};
    b.scope->setConnectivitySource(std::make_unique<FakeConnectivitySource>(links));
    seed(b);
    OrderService &orders = b.scope->service<OrderService>();
    const CartState cart = twentyLines(b.db());

    // A payload of the placement's own size for the bare writer's queue rows.
    QString payloadText;
    {
        // This placement is untimed but still leaves a voucher, which is the 1 in the expected
        // count further down.
        const QString first = QCoro::waitFor(orders.placeOrder(cart, cart.grandTotal(), {}));
        auto read = b.db().rawSelect(u"SELECT payload FROM sync_queue WHERE entity_id = ?"_qs, {first});
        payloadText = QCoro::waitFor(read).at(0).text(u"payload");
    }
    // The statements are prepared on the connection's own handle, inside its callback. The raw
    // pointer is owned by main until the delete after the timed loop.
    auto made =
        b.db().run([payloadText](SqlConnection &c) { return new BareWriter(c.handle(), payloadText.toUtf8()); });
    BareWriter *bare = QCoro::waitFor(made);
    const auto timePlace = [&] {
        QElapsedTimer t;
        t.start();
        const QString id = QCoro::waitFor(orders.placeOrder(cart, cart.grandTotal(), {}));
        if (id.isEmpty())
            qFatal("no order");
        return t.nsecsElapsed();
    };
    // Goes through run and waitFor as well, so the cost of reaching the connection and coming back
    // is in both figures.
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(b.db().run([bare](SqlConnection &) { bare->write(); }));
        return t.nsecsElapsed();
    };
    for (int i = 0; i < kWarmUp; ++i) {
        timePlace();
        timeBare();
    }
    std::vector<qint64> placed;
    std::vector<qint64> bareWrites;
    for (int i = 0; i < kCalls; ++i) {
        // Swapping which goes first in each round keeps either side from always following the
        // other.
        if (i % 2) {
            placed.push_back(timePlace());
            bareWrites.push_back(timeBare());
        } else {
            bareWrites.push_back(timeBare());
            placed.push_back(timePlace());
        }
    }
    QCoro::waitFor(b.db().run([bare](SqlConnection &) { delete bare; }));

    const auto queued = QCoro::waitFor(b.db().rawSelect(
        u"SELECT COUNT(*) AS n FROM vouchers WHERE type = 'RV' AND status = 'approved' AND description LIKE 'POS Sale #%'"_qs));
    // 1 for the payload order, 10 warm-ups and 200 timed calls make 211.
    const qint64 expected = 1 + kWarmUp + kCalls;
    if (queued.front().integer(u"n") != expected)
        qFatal("%lld sale vouchers, expected %lld", queued.front().integer(u"n"), expected);

    const double placeMs = median(placed) / 1e6;
    const double bareMs = median(bareWrites) / 1e6;
    std::printf("offline sale of %d lines (placeOrder, pools in place): median %.3f ms over %d calls\n", kLines,
                placeMs, kCalls);
    std::printf("bare SQLite transaction of the same rows:              median %.3f ms over %d calls\n", bareMs,
                kCalls);
    std::printf("ratio placeOrder / bare: %.2f (target: placeOrder under 40 ms)\n", placeMs / bareMs);
    // Only the 40 ms target decides the exit status; the ratio is just printed.
    return placeMs < 40.0 ? 0 : 1;
}
