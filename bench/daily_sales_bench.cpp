// The daily sales report over 300,000 orders and 6,000 sales returns (a sale every ten minutes
// for nearly six years): getDailySales from its call to the report in hand on the UI thread (the
// select run on the worker, its rows mapped and handed over, the days put together), against the
// same select run bare on SQLite with the same values, every column of every row read, on the same
// worker. Month to date and a year, the two alternating call by call; the medians are printed
// with their ratio (targets: at most 1.3, and month to date under 50 ms).
#include "bench_statements.h"
#include "bench_stats.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"

#include "core/utils/local_days.h"
#include "features/reports/data/daily_sales_repository.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int kOrders = 300000;
constexpr int kReturns = 6000;
constexpr int kRounds = 31;
constexpr int kWarmUp = 3;

// Every fiftieth sale partly returned two hours later, nine in ten of them approved.
void seedReturns(SqlConnection &c)
{
    c.transaction([&] {
        for (int r = 0; r < kReturns; ++r) {
            const qint64 at = OrderBenchSeed::newestAt - qint64(r) * 50 * 600 + 7200;
            c.execute(u"INSERT INTO sales_returns (id, return_number, order_id, return_date, status, total_amount, "
                      "tax_amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                      {OrderBenchSeed::id('5', r), u"SR-%1"_qs.arg(r + 1, 6, 10, QLatin1Char('0')),
                       OrderBenchSeed::orderId(r * 50), at, r % 10 == 9 ? u"draft"_qs : u"approved"_qs,
                       5.0 + double(OrderBenchSeed::mix(std::uint32_t(r)) % 40), 0.75, at});
        }
    });
}

struct Range
{
    const char *name;
    DateTime from;
    DateTime to;
    bool monthToDate;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope bench;
    QElapsedTimer seeding;
    seeding.start();
    const OrderBenchData data = must(OrderBenchSeed::seed(bench.db(), kOrders, 1));
    must(bench.db().run([](SqlConnection &c) { seedReturns(c); }));
    std::printf("seeded %d orders and %d returns in %.0f ms\n", data.orders, kReturns,
                double(seeding.nsecsElapsed()) / 1e6);

    // The report's moment is the end of the newest sale's eve: its month a whole month of sales,
    // and the year to it.
    const DateTime now = LocalDays::startOfDay(DateTime::fromUnixSeconds(data.newestCreatedAt)).addSecs(-1);
    const QDate today = LocalDays::calendarDay(now);
    const Range ranges[] = {
        {"month to date", LocalDays::midnight(QDate(today.year(), today.month(), 1)), now, true},
        {"a year", LocalDays::midnight(today.addYears(-1).addDays(1)), now, false},
    };
    DailySalesRepository &repository = bench.scope->service<DailySalesRepository>();
    const QByteArray sql = DailySalesRepository::dailySalesSelect().toUtf8();
    bool within = true;
    for (const Range &range : ranges) {
        const SqlArgs args = DailySalesRepository::dailySalesArgs(range.from, range.to);
        DailySalesData report;
        int bareRows = 0;
        const auto timeReport = [&] {
            QElapsedTimer t;
            t.start();
            report = must(repository.getDailySales(range.from, range.to));
            return t.nsecsElapsed();
        };
        const auto timeBare = [&] {
            QElapsedTimer t;
            t.start();
            bareRows = must(bench.db().run(
                [&sql, &args](SqlConnection &c) { return BenchStatements::stepAll(c, sql.constData(), args); }));
            return t.nsecsElapsed();
        };
        std::vector<qint64> reportTimes;
        std::vector<qint64> bareTimes;
        alternate(kWarmUp, kRounds, timeReport, timeBare, reportTimes, bareTimes);
        const double reportMs = median(reportTimes) / 1e6;
        const double bareMs = median(bareTimes) / 1e6;
        std::printf("%s (%s to %s): %d days, %d orders, net %.2f, %d rows of the select\n", range.name,
                    qPrintable(range.from.toString()), qPrintable(range.to.toString()), int(report.entries.size()),
                    report.totalOrders, report.totalSales, bareRows);
        std::printf("  getDailySales to the report:  median %.2f ms over %d runs\n", reportMs, kRounds);
        std::printf("  the same select bare:         median %.2f ms over %d runs\n", bareMs, kRounds);
        std::printf("  ratio report / bare: %.2f (target: at most 1.30)\n", reportMs / bareMs);
        within = within && reportMs <= 1.3 * bareMs;
        if (range.monthToDate) {
            std::printf("  month to date under 50 ms: %s\n", reportMs < 50 ? "yes" : "no");
            within = within && reportMs < 50;
        }
    }
    return within ? 0 : 1;
}
