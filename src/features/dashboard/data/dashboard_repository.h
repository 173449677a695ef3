#pragma once

#include "core/db/date_time.h"
#include "features/dashboard/data/dashboard_figures.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <vector>

class AppDatabase;
class AppScope;
struct Order;
struct Product;

// Every figure of the dashboard, computed from the local tables; it never writes and never asks
// the server. Each call reads afresh, one select per figure; a database error fails the call.
// "Now" and "today" are the clock's at the start of each call.
class DashboardRepository
{
public:
    using Clock = std::function<DateTime()>;

    explicit DashboardRepository(AppScope &scope);
    explicit DashboardRepository(AppDatabase &db, Clock clock = &DateTime::now);

    // How far back the best sellers and the status mix look, in calendar days before today.
    static constexpr int recentDays = 30;

    QCoro::Task<DashboardStats> getStats();
    // The stats, then the seven days up to today.
    QCoro::Task<DashboardStatsWithTrend> getStatsWithTrend();
    // One entry per day of the month (1 to 12), the first day first.
    QCoro::Task<std::vector<DailyRevenue>> getDailyRevenue(int year, int month);
    // Seven calendar days from the day weekStart falls on.
    QCoro::Task<std::vector<DailyRevenue>> getWeeklyRevenue(DateTime weekStart);
    // 24 entries, hour 0 first, of the calendar day `day` falls on.
    QCoro::Task<std::vector<HourlyRevenue>> getHourlyRevenue(DateTime day);
    QCoro::Task<std::vector<TopProductData>> getTopSellingProducts();
    QCoro::Task<std::vector<OrderStatusData>> getOrderStatusDistribution();
    QCoro::Task<std::vector<Product>> getLowStockProducts();
    QCoro::Task<std::vector<Product>> getExpiringProducts();
    QCoro::Task<std::vector<Order>> getRecentOrders();

    // Per cent from a series' last two entries: no previous day (none, zero or negative) gives
    // 100 when the last is positive, else 0.
    static double trendOf(const std::vector<double> &series);

private:
    QCoro::Task<DashboardStats> statsOn(QDate today);

    AppDatabase &m_db;
    Clock m_now;
};
