// The dashboard's full refresh on a shop of three years: 300,000 orders with 1,500,000 lines and
// 6,000 returns. Every one of the twelve results is watched, as the open dashboard watches them;
// a round invalidates them all and ends when the last new value is delivered on the UI thread.
// Beside it, the same selects (the stats twice, as both stats results read them) stepped bare
// on a connection of their own to the same file, every column of every row read. The two
// alternate. Targets: a ratio of at most 1.5, a refresh under 300 ms, and no stretch of work on
// the UI thread over 16 ms.
#include "bench_statements.h"
#include "bench_stats.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/dashboard/data/dashboard_queries.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kOrders = 300000;
constexpr int kLinesPerOrder = 5;
constexpr int kReturns = 6000;
constexpr qint64 kThreeYears = 3 * 365 * 86400;
constexpr int kRounds = 20;
constexpr int kWarmUp = 3;

void seedReturns(AppDatabase &db)
{
    auto seeded = db.transaction([](SqlConnection &c) {
        const qint64 step = kThreeYears / kReturns;
        for (int r = 0; r < kReturns; ++r) {
            const qint64 at = OrderBenchSeed::newestAt - qint64(r) * step;
            // Half are dated at the picked day's midnight, as the return form stores a picked date.
            const qint64 dated = r % 2 ? LocalDays::startOfDay(DateTime::fromUnixSeconds(at)).toUnixSeconds() : at;
            c.execute(u"INSERT INTO sales_returns (id, return_number, return_date, status, total_amount, created_at) "
                      u"VALUES (?, ?, ?, ?, ?, ?)"_qs,
                      {OrderBenchSeed::id('4', r), u"SR-%1"_qs.arg(r), dated, r % 5 ? u"approved"_qs : u"draft"_qs,
                       5.0 + r % 40, at});
        }
        // Some products run low or close to their end.
        c.execute(u"UPDATE products SET quantity = rowid % 12 WHERE rowid % 7 = 0"_qs);
        c.execute(u"UPDATE products SET expiry_date = ? + rowid * 3600 WHERE rowid % 9 = 0"_qs,
                  {OrderBenchSeed::newestAt});
    });
    QCoro::waitFor(seeded);
}

// What one refresh asks, in the order the refresh names the results.
std::vector<DashboardQuery> refreshSelects(const DashboardProviders &p, const DateTime &now)
{
    const QDate today = LocalDays::calendarDay(now.toLocal());
    const QDate day = LocalDays::calendarDay(p.selectedChartDay());
    const QDate week = LocalDays::calendarDay(p.selectedChartWeek());
    const QDate month = LocalDays::calendarDay(p.selectedChartMonth());
    const DateTime until = DateTime::fromMSecs(
        QDateTime::fromMSecsSinceEpoch(now.toMSecs()).addDays(DashboardRepository::recentDays).toMSecsSinceEpoch());
    return {DashboardQueries::stats(today),
            DashboardQueries::stats(today),
            DashboardQueries::revenueByDay(today.addDays(-6), 7),
            DashboardQueries::recentOrders(),
            DashboardQueries::lowStock(),
            DashboardQueries::revenueByHour(day),
            DashboardQueries::revenueByHour(day.addDays(-1)),
            DashboardQueries::revenueByDay(week, 7),
            DashboardQueries::revenueByDay(week.addDays(-7), 7),
            DashboardQueries::revenueByDay(month, month.daysInMonth()),
            DashboardQueries::orderStatus(today.addDays(-DashboardRepository::recentDays)),
            DashboardQueries::topProducts(today.addDays(-DashboardRepository::recentDays)),
            DashboardQueries::expiring(now, until)};
}

std::vector<DashboardResultBase *> resultsOf(DashboardProviders &p)
{
    return {&p.stats(),         &p.statsWithTrend(),  &p.recentOrders(),
            &p.lowStock(),      &p.hourlyRevenue(),   &p.prevDayHourlyRevenue(),
            &p.weeklyRevenue(), &p.prevWeekRevenue(), &p.monthlyDailyRevenue(),
            &p.orderStatus(),   &p.topProducts(),     &p.expiringProducts()};
}

bool anyLoading(DashboardProviders &p)
{
    return p.stats().loading() || p.statsWithTrend().loading() || p.recentOrders().loading() ||
           p.lowStock().loading() || p.hourlyRevenue().loading() || p.prevDayHourlyRevenue().loading() ||
           p.weeklyRevenue().loading() || p.prevWeekRevenue().loading() || p.monthlyDailyRevenue().loading() ||
           p.orderStatus().loading() || p.topProducts().loading() || p.expiringProducts().loading();
}

qint64 longestBlock = 0;

// Turns the UI thread's loop until nothing loads; the longest turn is the longest block.
void settle(DashboardProviders &p)
{
    QElapsedTimer turn;
    while (anyLoading(p)) {
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestBlock = std::max(longestBlock, turn.nsecsElapsed());
    }
}

qint64 refresh(DashboardProviders &p)
{
    QElapsedTimer t;
    t.start();
    p.invalidateAll();
    settle(p);
    return t.nsecsElapsed();
}

qint64 bare(SqlConnection &c, const std::vector<DashboardQuery> &selects)
{
    QElapsedTimer t;
    t.start();
    int rows = 0;
    for (const DashboardQuery &q : selects)
        rows += BenchStatements::stepAll(c, q.sql.toUtf8().constData(), q.args);
    const qint64 elapsed = t.nsecsElapsed();
    if (rows == 0)
        qFatal("the bare selects found nothing");
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Signed in, as the dashboard is only shown to a signed-in user, with nothing to sync with.
    OfflineBenchScope bench;
    AppScope &scope = *bench.scope;
    const OrderBenchData data =
        must(OrderBenchSeed::seed(scope.appDatabase(), kOrders, kLinesPerOrder, int(kThreeYears / kOrders)));
    seedReturns(scope.appDatabase());

    // A minute after the newest sale.
    const DateTime now = DateTime::fromUnixSeconds(data.newestCreatedAt + 60);
    DashboardProviders providers(scope, [now] { return now; });
    std::vector<DashboardResultBase::Watch> watches;
    for (DashboardResultBase *result : resultsOf(providers))
        watches.push_back(result->watch());
    settle(providers);
    if (!providers.topProducts().value() || providers.topProducts().value()->empty())
        qFatal("the dashboard found no best sellers");

    SqlConnection bareConnection(scope.appDatabase().filePath());
    const std::vector<DashboardQuery> selects = refreshSelects(providers, now);

    std::vector<qint64> viaService, viaBare;
    longestBlock = 0;
    alternate(
        kWarmUp, kRounds, [&] { return refresh(providers); }, [&] { return bare(bareConnection, selects); }, viaService,
        viaBare);
    const double s = median(viaService);
    const double b = median(viaBare);
    std::printf("dashboard full refresh (12 results) over %d orders, %d lines, %d returns in three years:\n",
                data.orders, data.lines, kReturns);
    std::printf("  service median %.3f ms\n  bare    median %.3f ms\n  ratio   %.2f (target <= 1.5)\n", s / 1e6,
                b / 1e6, s / b);
    std::printf("  longest UI-thread turn %.3f ms (target <= 16)\n", double(longestBlock) / 1e6);
    return 0;
}
