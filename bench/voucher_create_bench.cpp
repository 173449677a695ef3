// The drafting of a two-line voucher on a device that cannot reach its server: each
// VoucherRepository::create numbers the voucher from the local pool (a range is in place, so no
// request is made), writes it with its lines, its key and its queued creation in one
// transaction, and returns. Beside it, in the same run, one bare SQLite transaction writes the
// same rows (the voucher with its key, two lines, the queue row) through SQLite's own API on the
// same connection. The two alternate, call by call, and the medians are printed with their ratio.
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/voucher_repository.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

constexpr int kCalls = 400;
constexpr int kWarmUp = 20;

const QString kCash = u"5b1c0c1e-8d0e-4a53-9d7e-000000001110"_qs;
const QString kRevenue = u"5b1c0c1e-8d0e-4a53-9d7e-000000004100"_qs;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void seed(OfflineBenchScope &b)
{
    // A far-off expiry (milliseconds): the pool has a number for every call.
    auto seeded = b.db().transaction([](SqlConnection &c) {
        c.execute(u"INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, reserved_at, "
                  u"expires_at) VALUES ('bench', 'voucher', 1, 10000000, 1, 'V-{n}', 0, 4102444800000)"_qs);
        c.execute(u"INSERT INTO accounts (id, code, name, type, nature) VALUES (?, '1110', 'Main cash', 'asset', "
                  u"'debit'), (?, '4100', 'Sales', 'revenue', 'credit')"_qs,
                  {kCash, kRevenue});
    });
    QCoro::waitFor(seeded);
}

void step(sqlite3 *db, sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("bare write failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
}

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
    sqlite3 *db = nullptr;
    sqlite3_stmt *voucher = nullptr;
    sqlite3_stmt *line = nullptr;
    sqlite3_stmt *queued = nullptr;
    int n = 0;

    explicit BareWriter(sqlite3 *handle) : db(handle)
    {
        prepare(&voucher, "INSERT INTO vouchers (id, voucher_number, type, status, contact_id, description, "
                          "total_amount, voucher_date, created_at, synced, idempotency_key) "
                          "VALUES (?, ?, 'RV', 'draft', NULL, 'Bench', 50.0, ?, ?, 0, ?)");
        prepare(&line, "INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                       "VALUES (?, ?, ?, 'Account', ?, ?)");
        prepare(&queued, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
                         "status, retry_count, priority, idempotency_key, created_at, tenant_domain) "
                         "VALUES ('voucher', ?, 'create', ?, '/vouchers', 'POST', 'pending', 0, 1, ?, ?, "
                         "'bench.localhost:9')");
    }
    ~BareWriter()
    {
        sqlite3_finalize(voucher);
        sqlite3_finalize(line);
        sqlite3_finalize(queued);
    }
    void prepare(sqlite3_stmt **stmt, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
    }

    void write()
    {
        const QByteArray id = uuid().toUtf8();
        const QByteArray key = uuid().toUtf8();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        exec(db, "BEGIN IMMEDIATE");
        bindText(voucher, 1, id);
        bindText(voucher, 2, QByteArray("B-") + QByteArray::number(++n));
        sqlite3_bind_int64(voucher, 3, now);
        sqlite3_bind_int64(voucher, 4, now);
        bindText(voucher, 5, key);
        step(db, voucher);
        for (const auto &[account, debit, credit] :
             {std::tuple{kCash.toUtf8(), 50.0, 0.0}, std::tuple{kRevenue.toUtf8(), 0.0, 50.0}}) {
            bindText(line, 1, uuid().toUtf8());
            bindText(line, 2, id);
            bindText(line, 3, account);
            sqlite3_bind_double(line, 4, debit);
            sqlite3_bind_double(line, 5, credit);
            step(db, line);
        }
        const QByteArray payload = "{\"type\":\"RV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Bench\","
                                   "\"idempotency_key\":\"" +
                                   key + "\",\"amount\":50.0,\"account_id\":\"" + kCash.toUtf8() +
                                   "\",\"contra_account_id\":\"" + kRevenue.toUtf8() + "\"}";
        bindText(queued, 1, id);
        bindText(queued, 2, payload);
        bindText(queued, 3, key);
        sqlite3_bind_int64(queued, 4, now);
        step(db, queued);
        exec(db, "COMMIT");
    }
};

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
    seed(b);
    VoucherRepository &vouchers = b.scope->service<VoucherRepository>();
    const std::vector<VoucherItemInput> lines{{kCash, u"Main cash"_qs, 50, 0, {}, {}},
                                              {kRevenue, u"Sales"_qs, 0, 50, {}, {}}};
    const DateTime date = DateTime::now();

    // The bare writer lives on the database's worker, on its connection, as create's writes do.
    auto made = b.db().run([](SqlConnection &c) { return new BareWriter(c.handle()); });
    BareWriter *bare = QCoro::waitFor(made);
    const auto timeCreate = [&] {
        QElapsedTimer t;
        t.start();
        const QString id = QCoro::waitFor(vouchers.create(u"Bench"_qs, lines, u"RV"_qs, date));
        if (id.isEmpty())
            qFatal("no voucher");
        return t.nsecsElapsed();
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(b.db().run([bare](SqlConnection &) { bare->write(); }));
        return t.nsecsElapsed();
    };
    for (int i = 0; i < kWarmUp; ++i) {
        timeCreate();
        timeBare();
    }

    std::vector<qint64> created;
    std::vector<qint64> bareWrites;
    for (int i = 0; i < kCalls; ++i) {
        // Alternating which goes first, so neither always follows the other's commit.
        if (i % 2) {
            created.push_back(timeCreate());
            bareWrites.push_back(timeBare());
        } else {
            bareWrites.push_back(timeBare());
            created.push_back(timeCreate());
        }
    }
    QCoro::waitFor(b.db().run([bare](SqlConnection &) { delete bare; }));

    const auto queued = QCoro::waitFor(b.db().rawSelect(
        u"SELECT COUNT(*) AS n FROM sync_queue WHERE entity_type = 'voucher' AND status = 'pending'"_qs));
    const qint64 expected = 2 * (kCalls + kWarmUp);
    if (queued.front().integer(u"n") != expected)
        qFatal("%lld queued changes, expected %lld", queued.front().integer(u"n"), expected);

    const double createMs = median(created) / 1e6;
    const double bareMs = median(bareWrites) / 1e6;
    std::printf("voucher create (two lines, offline, pool range in place): median %.3f ms over %d calls\n", createMs,
                kCalls);
    std::printf("bare SQLite transaction of the same rows:                  median %.3f ms over %d calls\n", bareMs,
                kCalls);
    std::printf("ratio create / bare: %.2f (target: create under 10 ms)\n", createMs / bareMs);
    return createMs < 10.0 ? 0 : 1;
}
