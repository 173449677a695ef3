/*
 * Turns the rows of the dashboard's selects into finished figures. A public call settles which
 * local calendar day or instant it is about, has DashboardQueries build the select, awaits the
 * rows through selectRows and folds them into plain structs. The daily series share daySums, which
 * nets returns against sales; product and order lists go through their table's own mapping.
 * Nothing is kept between calls but the database reference and the clock, so the database must
 * outlive every task still running.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/dashboard/data/dashboard_queries.h"
#include "orders_table.h"
#include "products_table.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

// The query is taken by value, so its text and arguments live in the coroutine's frame and can be
// moved into the select. The database is only referenced, even across the wait.
QCoro::Task<SqlRows> selectRows(AppDatabase &db, DashboardQuery query)
{
    auto rows = db.rawSelect(std::move(query.sql), std::move(query.args));
    co_return co_await rows;
}

// Net sales and order counts of `days` calendar days from `first`, oldest first.
struct DaySums
{
    std::vector<double> net;
    std::vector<double> orders;
};

// Both series start as zeros of full length, so a day without rows still has its entry. Rows are
// added by position rather than appended, so their order does not matter: one dated two days after
// `first` lands at index 2.
QCoro::Task<DaySums> daySums(AppDatabase &db, QDate first, int days)
{
    DaySums sums{std::vector<double>(size_t(days), 0.0), std::vector<double>(size_t(days), 0.0)};
    auto reading = selectRows(db, DashboardQueries::revenueByDay(first, days));
    const SqlRows rows = co_await reading;
    for (const SqlRow &row : rows) {
        const qint64 at = first.daysTo(QDate::fromString(row.text(u"day"), Qt::ISODate));
        // The offset is used as an index, so a day outside the window must be skipped before it
        // reaches the vectors.
        if (at < 0 || at >= days)
            continue;
        if (row.integer(u"kind") == 0) {
            sums.net[size_t(at)] += row.real(u"amount");
            sums.orders[size_t(at)] += double(row.integer(u"n"));
        } else {
            // A return lowers the day's sales but not its order count. A day with 50 sold and 80
            // returned ends at -30, so callers must cope with negative entries.
            sums.net[size_t(at)] -= row.real(u"amount");
        }
    }
    co_return sums;
}

std::vector<DailyRevenue> revenues(const std::vector<double> &net)
{
    std::vector<DailyRevenue> out;
    out.reserve(net.size());
    for (double value : net)
        out.push_back(DailyRevenue{value});
    return out;
}

// Keeps the order of the rows, so the sorting done by the select is what the caller gets.
template <class Row, class Table> std::vector<Row> mapped(const SqlRows &rows)
{
    std::vector<Row> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows)
        out.push_back(Table::map(row));
    return out;
}

// Units as a whole number: the summed quantity cut toward zero, after a nudge away from zero
// that keeps ten lines of 0.1 at 1 although their binary sum falls just short.
qint64 wholeUnits(double quantity)
{
    // Converting infinity or NaN to an integer is undefined behaviour, hence the early zero.
    if (!std::isfinite(quantity))
        return 0;
    // copysign gives the nudge the quantity's sign, so both directions behave alike: 2.7 gives 2,
    // -2.7 gives -2, and a sum just short of -1 gives -1 rather than 0.
    return qint64(std::trunc(quantity + std::copysign(1e-9, quantity)));
}

} // namespace

DashboardRepository::DashboardRepository(AppScope &scope) : DashboardRepository(scope.appDatabase()) {}

DashboardRepository::DashboardRepository(AppDatabase &db, Clock clock) : m_db(db), m_now(std::move(clock)) {}

// 80 then 100 gives 25, and 100 then 0 gives -100. A previous value of -20 followed by 50 gives
// 100: dividing by a negative would turn the sign of the change around.
double DashboardRepository::trendOf(const std::vector<double> &series)
{
    const double last = series.empty() ? 0.0 : series.back();
    const double previous = series.size() < 2 ? 0.0 : series[series.size() - 2];
    if (previous > 0)
        return (last - previous) / previous * 100.0;
    return last > 0 ? 100.0 : 0.0;
}

QCoro::Task<DashboardStats> DashboardRepository::getStats()
{
    auto stats = statsOn(LocalDays::calendarDay(m_now().toLocal()));
    co_return co_await stats;
}

// Takes the day from its caller, so the stats can share one "today" with other figures. Without a
// row the stats stay at their defaults.
QCoro::Task<DashboardStats> DashboardRepository::statsOn(QDate today)
{
    auto reading = selectRows(m_db, DashboardQueries::stats(today));
    const SqlRows rows = co_await reading;
    DashboardStats stats;
    if (rows.empty())
        co_return stats;
    const SqlRow &row = rows.front();
    stats.totalProducts = row.integer(u"products");
    stats.totalCustomers = row.integer(u"customers");
    stats.todayOrders = row.integer(u"orders");
    // Net of the returns dated today, whenever their sale was made, so it can fall below zero.
    stats.todaySales = row.real(u"sales") - row.real(u"returns");
    co_return stats;
}

QCoro::Task<DashboardStatsWithTrend> DashboardRepository::getStatsWithTrend()
{
    // Read once for both selects: if midnight passes between them, the totals and the series still
    // speak of the same day.
    const QDate today = LocalDays::calendarDay(m_now().toLocal());
    DashboardStatsWithTrend out;
    auto stats = statsOn(today);
    out.stats = co_await stats;
    // Six days back plus today makes seven, so the last entry is today and the one before it
    // yesterday, the two that trendOf compares.
    auto days = daySums(m_db, today.addDays(-6), 7);
    DaySums sums = co_await days;
    out.salesSeries = std::move(sums.net);
    out.ordersSeries = std::move(sums.orders);
    // The trends are taken from `out`, because the vectors in `sums` have just been moved away.
    out.salesTrend = trendOf(out.salesSeries);
    out.ordersTrend = trendOf(out.ordersSeries);
    co_return out;
}

QCoro::Task<std::vector<DailyRevenue>> DashboardRepository::getDailyRevenue(int year, int month)
{
    // Clamping turns month 0 into January and 13 into December; an invalid date would have no days
    // and give an empty series.
    const QDate first(year, std::clamp(month, 1, 12), 1);
    auto days = daySums(m_db, first, first.daysInMonth());
    const DaySums sums = co_await days;
    co_return revenues(sums.net);
}

QCoro::Task<std::vector<DailyRevenue>> DashboardRepository::getWeeklyRevenue(DateTime weekStart)
{
    auto days = daySums(m_db, LocalDays::calendarDay(weekStart.toLocal()), 7);
    const DaySums sums = co_await days;
    co_return revenues(sums.net);
}

QCoro::Task<std::vector<HourlyRevenue>> DashboardRepository::getHourlyRevenue(DateTime day)
{
    // All 24 entries exist before any row is read, so an hour without orders or returns is still
    // in the result.
    std::vector<HourlyRevenue> out(24);
    for (int hour = 0; hour < 24; ++hour)
        out[size_t(hour)].hour = hour;
    auto reading = selectRows(m_db, DashboardQueries::revenueByHour(LocalDays::calendarDay(day.toLocal())));
    const SqlRows rows = co_await reading;
    for (const SqlRow &row : rows) {
        const qint64 hour = row.integer(u"hour");
        if (hour < 0 || hour > 23)
            continue;
        const double amount = row.real(u"amount");
        out[size_t(hour)].revenue += row.integer(u"kind") == 0 ? amount : -amount;
    }
    co_return out;
}

QCoro::Task<std::vector<TopProductData>> DashboardRepository::getTopSellingProducts()
{
    // Thirty days back from today's date, with today itself on top, so up to 31 calendar days
    // contribute.
    auto reading =
        selectRows(m_db, DashboardQueries::topProducts(LocalDays::calendarDay(m_now().toLocal()).addDays(-recentDays)));
    const SqlRows rows = co_await reading;
    std::vector<TopProductData> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows) {
        TopProductData product;
        // A product no longer on the device is known by its id.
        const bool known = !isNull(row.value(u"name"));
        product.name = known ? row.text(u"name") : row.text(u"product_id");
        if (known && !isNull(row.value(u"name_ar")))
            product.nameAr = row.text(u"name_ar");
        product.quantity = wholeUnits(row.real(u"quantity"));
        product.revenue = row.real(u"revenue");
        out.push_back(std::move(product));
    }
    co_return out;
}

QCoro::Task<std::vector<OrderStatusData>> DashboardRepository::getOrderStatusDistribution()
{
    auto reading =
        selectRows(m_db, DashboardQueries::orderStatus(LocalDays::calendarDay(m_now().toLocal()).addDays(-recentDays)));
    const SqlRows rows = co_await reading;
    // The shares need the total first, hence two passes: counts of 6, 3 and 1 give 60, 30 and 10
    // per cent.
    qint64 total = 0;
    for (const SqlRow &row : rows)
        total += row.integer(u"n");
    std::vector<OrderStatusData> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows) {
        const qint64 n = row.integer(u"n");
        out.push_back(OrderStatusData{row.text(u"status"), n, total > 0 ? double(n) / double(total) * 100.0 : 0.0});
    }
    co_return out;
}

QCoro::Task<std::vector<Product>> DashboardRepository::getLowStockProducts()
{
    auto reading = selectRows(m_db, DashboardQueries::lowStock());
    const SqlRows rows = co_await reading;
    co_return mapped<Product, ProductsTable>(rows);
}

QCoro::Task<std::vector<Product>> DashboardRepository::getExpiringProducts()
{
    // One clock reading sets both ends of the window. Stepping in local time keeps the time of day
    // across a daylight saving change, where thirty times 24 hours would be an hour off.
    const DateTime now = m_now().toLocal();
    // Thirty calendar days on, at the same time of day.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(now.toMSecs(), Qt::LocalTime).addDays(recentDays);
    const DateTime until = DateTime::fromMSecs(later.toMSecsSinceEpoch());
    auto reading = selectRows(m_db, DashboardQueries::expiring(now, until));
    const SqlRows rows = co_await reading;
    co_return mapped<Product, ProductsTable>(rows);
}

QCoro::Task<std::vector<Order>> DashboardRepository::getRecentOrders()
{
    auto reading = selectRows(m_db, DashboardQueries::recentOrders());
    const SqlRows rows = co_await reading;
    co_return mapped<Order, OrdersTable>(rows);
}
