// The order list's product-name filter over 50,000 orders with 150,000 lines: from starting
// OrdersFilterQuery::watchMatching to the matching orders delivered on the UI thread (the scope
// resolved, the select run, whole rows mapped and handed over), against one bare SQLite statement
// on the same connection giving the same ids. The two alternate, call by call; the medians are
// printed with their ratio (target: at most 2).
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/orders_filter_query.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs one product-name filter in two ways over the same seeded orders. The LIKE pattern is taken
// from the filter state itself, so the watched query and the bare statement search for the same
// text. Each timing lambda leaves its ids in a list owned by main, and after the warm-up the two
// lists must agree with each other and with the seed's count before any sample is kept. The exit
// status reports whether the ratio target was met.
constexpr int kRounds = 30;
constexpr int kWarmUp = 3;

// The nested INs go from product names to order lines to orders, so an order with several matching
// lines is listed once. The id breaks ties in created_at, which gives the fixed order that the
// comparison in main needs.
const char *const kBareSql =
    "SELECT id FROM orders WHERE id IN (SELECT order_id FROM order_items WHERE product_id IN "
    "(SELECT id FROM products WHERE lower(name) LIKE ?1)) ORDER BY created_at DESC, id DESC";

// With 30 samples this averages those at indexes 14 and 15 after sorting. The list must not be
// empty.
double median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? double(samples[mid]) : (double(samples[mid - 1]) + double(samples[mid])) / 2.0;
}

QStringList bareIds(SqlConnection &c, const QByteArray &pattern)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.handle(), kBareSql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("cannot prepare the bare statement: %s", sqlite3_errmsg(c.handle()));
    // SQLITE_STATIC means no copy is made: pattern has to stay alive and unchanged until the
    // statement is finalized, which happens before this function returns.
    sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    QStringList ids;
    // SQLite's text pointer holds only until the next step, so each id is copied into a QString at
    // once.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                 sqlite3_column_bytes(stmt, 0));
    sqlite3_finalize(stmt);
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope bench;
    QElapsedTimer seeding;
    seeding.start();
    const OrderBenchData data = QCoro::waitFor(OrderBenchSeed::seed(bench.db()));
    std::printf("seeded %d orders with %d lines in %.0f ms\n", data.orders, data.lines,
                double(seeding.nsecsElapsed()) / 1e6);

    const OrdersFilterState state = OrdersFilterState::empty().copyWith(
        OrdersFilterState::Changes{.productName = TextFilter(TextMatchMode::contains, data.productWord)});
    // Dereferenced without a check, since the state was just given a contains filter on the name.
    const QByteArray pattern = state.productName().likePattern()->toUtf8();

    QStringList watched;
    QStringList bare;
    const auto timeWatch = [&] {
        QElapsedTimer t;
        t.start();
        // Set by the callback, which runs while the loop below processes events. Without that loop
        // the rows could not be delivered to this thread.
        bool delivered = false;
        auto watch = OrdersFilterQuery::watchMatching(bench.db(), state, std::nullopt,
                                                      [&](const std::vector<Order> &rows) {
                                                          watched.clear();
                                                          for (const Order &o : rows)
                                                              watched << o.id;
                                                          delivered = true;
                                                      });
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Read before the watch is dropped, so ending it is not timed.
        const qint64 elapsed = t.nsecsElapsed();
        // The callback refers to the local delivered flag, so the watch must end before this
        // lambda returns.
        watch.reset();
        return elapsed;
    };
    const auto timeBare = [&] {
        QElapsedTimer t;
        t.start();
        // The pattern is captured by value, so the bytes bound in bareIds belong to the callback
        // itself.
        bare = QCoro::waitFor(bench.db().run([pattern](SqlConnection &c) { return bareIds(c, pattern); }));
        return t.nsecsElapsed();
    };

    for (int i = 0; i < kWarmUp; ++i) {
        timeWatch();
        timeBare();
    }
    // The list comparison covers order as well as content. The seed's count also catches the case
    // where both sides agree on a wrong result. The lists checked are those of the last warm-up
    // round.
    if (watched != bare || watched.size() != data.ordersWithProductWord)
        qFatal("the filter gave %lld orders, the bare statement %lld, the seed made %d", qlonglong(watched.size()),
               qlonglong(bare.size()), data.ordersWithProductWord);

    std::vector<qint64> watchTimes;
    std::vector<qint64> bareTimes;
    for (int i = 0; i < kRounds; ++i) {
        // Even rounds start with the bare statement and odd ones with the watch, so neither gains
        // from always running second.
        if (i % 2) {
            watchTimes.push_back(timeWatch());
            bareTimes.push_back(timeBare());
        } else {
            bareTimes.push_back(timeBare());
            watchTimes.push_back(timeWatch());
        }
    }
    const double watchMs = median(watchTimes) / 1e6;
    const double bareMs = median(bareTimes) / 1e6;
    std::printf("product-name filter \"%s\" over %d orders / %d lines, %lld matching:\n", pattern.constData(),
                data.orders, data.lines, qlonglong(watched.size()));
    std::printf("  watchMatching to the delivered list: median %.2f ms over %d runs\n", watchMs, kRounds);
    std::printf("  bare SQLite statement, same ids:     median %.2f ms over %d runs\n", bareMs, kRounds);
    std::printf("  ratio watchMatching / bare: %.2f (target: at most 2.00)\n", watchMs / bareMs);
    // A ratio of exactly 2 still passes.
    return watchMs <= 2 * bareMs ? 0 : 1;
}
