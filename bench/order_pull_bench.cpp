// The sales pull's two figures against the loopback tenant server started in this process, on a
// thread of its own.
//  (a) 20,000 orders with 3 lines each, in 100 scripted pages of 200, pulled into an empty sales
//      table, once with 2,000 unconfirmed local sales among them to claim (half by the key they
//      were sent with, half by amount and time) and once with none: the cost of claiming. The two
//      run in alternating rounds, so both see the machine in the same state.
//  (b) a delta pull of one changed order with 100,000 orders stored: the run reads them all
//      (its id map, the unconfirmed sales) before its one page.
#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/pull/order_pull.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/device_info.h"
#include "signed_in_bench.h"
#include "table_rows.h"
#include "tenant_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

constexpr int kPages = 100;
constexpr int kPageSize = 200;
constexpr int kOrders = kPages * kPageSize;
constexpr int kClaimed = 2000;
constexpr int kStored = 100000;
constexpr int kRounds = 5;

// A failure ends the run with its message; waited for bare, it would leave the loop waiting.
template <class T> QCoro::Task<T> orDie(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            co_return co_await task;
    } catch (const std::exception &e) {
        qFatal("the benchmark failed: %s", e.what());
    }
    if constexpr (!std::is_void_v<T>)
        std::abort();
}
template <class T> T wait(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(orDie(std::move(task)));
}

const qint64 kDayStart = QDateTime(QDate(2026, 3, 1), QTime(6, 0), Qt::UTC).toSecsSinceEpoch();

// Order n: an amount that many share, a time a minute after the one before.
double amountOf(int n)
{
    return 10.25 + n % 500;
}
qint64 timeOf(int n)
{
    return kDayStart + qint64(n) * 60;
}
std::string keyOf(int n)
{
    return "key-" + std::to_string(n);
}

json orderRecord(int n)
{
    json lines = json::array();
    for (int l = 0; l < 3; ++l)
        lines.push_back({{"name", "Item " + std::to_string(l)},
                         {"product_id", 1 + l},
                         {"quantity", 1 + l},
                         {"base_price", 2.5},
                         {"cost_price", 1.5},
                         {"total_tax", 0.3},
                         {"total_discount", 0}});
    json order = {{"id", n},
                  {"order_total", amountOf(n)},
                  {"order_tax", 1.2},
                  {"order_status", "completed"},
                  {"payment_method", "cash"},
                  {"paid_amount", amountOf(n)},
                  {"order_date", QDateTime::fromSecsSinceEpoch(timeOf(n), Qt::UTC).toString(Qt::ISODate).toStdString()},
                  {"updated_at", "2026-03-01T12:00:00Z"},
                  {"order_details", std::move(lines)}};
    // The odd ones were sent with a key; the even ones came from a till that sends none.
    if (n % 2 == 1)
        order["idempotency_key"] = keyOf(n);
    return order;
}

std::vector<json> makePages()
{
    std::vector<json> pages;
    for (int p = 0; p < kPages; ++p) {
        json list = json::array();
        for (int i = 0; i < kPageSize; ++i)
            list.push_back(orderRecord(p * kPageSize + i + 1));
        pages.push_back(json{{"orders", std::move(list)}, {"total", kOrders}});
    }
    return pages;
}

struct Bench : SignedInBench
{
    Bench()
    {
        wait(scope->appDatabase().transaction([](SqlConnection &c) {
            for (int p = 1; p <= 3; ++p)
                TableRows::insertRow(c, u"products"_qs,
                                     {{u"id"_qs, u"p"_qs + QString::number(p)}, {u"server_id"_qs, QString::number(p)}});
        }));
    }

    void script(const std::vector<json> &pages) { SignedInBench::script(u"/order/list"_qs, pages); }

    void emptySales()
    {
        wait(scope->appDatabase().transaction([](SqlConnection &c) {
            c.execute(u"DELETE FROM order_items"_qs);
            c.execute(u"DELETE FROM orders"_qs);
        }));
    }

    // Seconds of one pull. Unconfirmed sales that stand for the first orders of the pages are
    // recorded first when claims is set, each with a line of its own the pull replaces.
    double pullOnce(const std::vector<json> &pages, bool claims)
    {
        emptySales();
        if (claims)
            wait(scope->appDatabase().transaction([](SqlConnection &c) {
                for (int n = 1; n <= kClaimed; ++n) {
                    const QString id = u"local-"_qs + QString::number(n);
                    c.execute(u"INSERT INTO orders (id, order_amount, created_at, idempotency_key) "
                              "VALUES (?, ?, ?, ?)"_qs,
                              {id, amountOf(n), timeOf(n) - 300, QString::fromStdString(keyOf(n))});
                    c.execute(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                              "VALUES (?, ?, 'p1', 'local', 1, 1)"_qs,
                              {id + u"-1"_qs, id});
                }
            }));
        SyncTimestamps::clear(scope->preferences(), u"orders"_qs);
        maps = {};
        script(pages);
        PullContext ctx{scope->appDatabase(), scope->tenantHttpClient(), scope->preferences(), maps};
        QElapsedTimer timer;
        timer.start();
        wait(OrderPull::run(ctx));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        check(u"SELECT COUNT(*) FROM orders"_qs, kOrders);
        check(u"SELECT COUNT(*) FROM order_items"_qs, kOrders * 3);
        check(u"SELECT COUNT(*) FROM orders WHERE id LIKE 'local-%' AND server_id IS NOT NULL"_qs,
              claims ? kClaimed : 0);
        return seconds;
    }

    // Seconds of a delta pull that lists one changed order, over kStored stored orders.
    double deltaOnce()
    {
        SyncTimestamps::touch(scope->preferences(), u"orders"_qs, u"2026-03-01T12:00:00Z"_qs);
        json changed = orderRecord(kStored / 2);
        changed["order_status"] = "refunded";
        changed["updated_at"] = "2026-03-02T09:00:00Z";
        script({json{{"orders", json::array({changed})}, {"total", 1}}});
        maps = {};
        PullContext ctx{scope->appDatabase(), scope->tenantHttpClient(), scope->preferences(), maps};
        QElapsedTimer timer;
        timer.start();
        wait(OrderPull::run(ctx));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        check(u"SELECT COUNT(*) FROM orders WHERE order_status = 'refunded'"_qs, 1);
        check(u"SELECT COUNT(*) FROM orders"_qs, kStored);
        wait(scope->appDatabase().rawExecute(
            u"UPDATE orders SET order_status = 'completed' WHERE order_status = 'refunded'"_qs));
        return seconds;
    }

    void storeMany()
    {
        emptySales();
        wait(scope->appDatabase().transaction([](SqlConnection &c) {
            for (int n = 1; n <= kStored; ++n) {
                const QString id = u"stored-"_qs + QString::number(n);
                c.execute(u"INSERT INTO orders (id, server_id, order_amount, order_status, created_at, synced) "
                          "VALUES (?, ?, ?, 'completed', ?, 1)"_qs,
                          {id, QString::number(n), amountOf(n), timeOf(n)});
                for (int l = 0; l < 3; ++l)
                    c.execute(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                              "VALUES (?, ?, 'p1', 'Item', 1, 2.5)"_qs,
                              {id + u'-' + QString::number(l), id});
            }
        }));
        // Stored long ago, as in a shop's file: not still waiting in the write-ahead log for the
        // timed run's commit to fold it in.
        wait(scope->appDatabase().run([](SqlConnection &c) { c.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_qs); }));
    }

    void check(const QString &sql, qint64 expected)
    {
        const SqlRows rows = wait(scope->appDatabase().rawSelect(sql));
        const qint64 got = rows.front().integer(u"COUNT(*)");
        if (got != expected)
            qFatal("%s gave %lld, not %lld", qPrintable(sql), static_cast<long long>(got),
                   static_cast<long long>(expected));
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.info=false");
    const std::vector<json> pages = makePages();
    Bench bench;

    std::vector<double> claiming, plain;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(bench.pullOnce(pages, false));
        claiming.push_back(bench.pullOnce(pages, true));
    }
    std::printf("orders pull: %d orders with 3 lines in %d pages, %d rounds (median)\n", kOrders, kPages, kRounds);
    std::printf("  none to claim:     %.3f s\n", median(plain));
    std::printf("  claiming %d:     %.3f s\n", kClaimed, median(claiming));
    std::printf("  claiming adds:     %+.1f %% (target under 10 %%)\n",
                (median(claiming) / median(plain) - 1.0) * 100.0);

    bench.storeMany();
    std::vector<double> delta;
    for (int round = 0; round < kRounds; ++round)
        delta.push_back(bench.deltaOnce());
    std::printf("orders delta pull: one changed order with %d stored, %d rounds (median)\n", kStored, kRounds);
    std::printf("  delta pull:        %.1f ms (target under 300 ms)\n", median(delta) * 1000.0);
    return 0;
}
