#pragma once

#include "core/db/date_time.h"
#include "features/dashboard/data/dashboard_figures.h"
#include "features/dashboard/providers/dashboard_result.h"
#include "orders_table.h"
#include "products_table.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class DashboardRepository;

// The dashboard's results and the charts' selections, kept for one sign-in (a scope service):
// each result is computed from the local tables when a view first watches it and kept until
// the dashboard's refresh invalidates it or a selection it answers changes. The first pull of a
// start or sign-in is the one exception: what was computed before it ended is computed once
// more when it ends. Selections are taken from the clock when the service is made and changed
// only by the charts.
class DashboardProviders : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;
    using Clock = std::function<DateTime()>;

    explicit DashboardProviders(AppScope &scope);
    DashboardProviders(AppScope &scope, Clock clock);
    ~DashboardProviders() override;

    DashboardResult<DashboardStats> &stats() { return m_stats; }
    DashboardResult<DashboardStatsWithTrend> &statsWithTrend() { return m_statsWithTrend; }
    DashboardResult<std::vector<TopProductData>> &topProducts() { return m_topProducts; }
    DashboardResult<std::vector<OrderStatusData>> &orderStatus() { return m_orderStatus; }
    DashboardResult<std::vector<Product>> &lowStock() { return m_lowStock; }
    DashboardResult<std::vector<Product>> &expiringProducts() { return m_expiringProducts; }
    DashboardResult<std::vector<Order>> &recentOrders() { return m_recentOrders; }
    // The selected month, one entry per day.
    DashboardResult<std::vector<DailyRevenue>> &monthlyDailyRevenue() { return m_monthlyDailyRevenue; }
    // The selected week and the week before it, seven days each.
    DashboardResult<std::vector<DailyRevenue>> &weeklyRevenue() { return m_weeklyRevenue; }
    DashboardResult<std::vector<DailyRevenue>> &prevWeekRevenue() { return m_prevWeekRevenue; }
    // The selected day and the day before it, by hour.
    DashboardResult<std::vector<HourlyRevenue>> &hourlyRevenue() { return m_hourlyRevenue; }
    DashboardResult<std::vector<HourlyRevenue>> &prevDayHourlyRevenue() { return m_prevDayHourlyRevenue; }

    // Invalidates every result, in the order the refresh names them; each watched one is
    // computed again with its value kept on show until the new one arrives.
    void invalidateAll();

    // Local midnight of the first day of the month shown by the monthly chart.
    const DateTime &selectedChartMonth() const { return m_selectedChartMonth; }
    // Local midnight of the first day of the week shown by the week view (a Monday at first).
    const DateTime &selectedChartWeek() const { return m_selectedChartWeek; }
    // Local midnight of the day shown by the day view.
    const DateTime &selectedChartDay() const { return m_selectedChartDay; }
    // 0 the day view, any other value the week view.
    int chartPeriod() const { return m_chartPeriod; }
    // 0 the sales trend, any other value the monthly revenue chart.
    int dashboardChartType() const { return m_dashboardChartType; }

    // Each takes the local midnight of the day (for the month, of the first of the month) the
    // instant falls on; a new value recomputes the results that answer it, and only those.
    void setSelectedChartMonth(const DateTime &anyDayOfMonth);
    void setSelectedChartWeek(const DateTime &weekStart);
    void setSelectedChartDay(const DateTime &day);
    void setChartPeriod(int period);
    void setDashboardChartType(int type);

signals:
    void selectedChartMonthChanged();
    void selectedChartWeekChanged();
    void selectedChartDayChanged();
    void chartPeriodChanged();
    void dashboardChartTypeChanged();

private:
    void followFirstPull(AppScope &scope);

    std::shared_ptr<DashboardRepository> m_repository;
    DateTime m_selectedChartMonth;
    DateTime m_selectedChartWeek;
    DateTime m_selectedChartDay;
    int m_chartPeriod = 0;
    int m_dashboardChartType = 0;
    bool m_firstPullEnded = false;
    bool m_pullRunning = false;

    DashboardResult<DashboardStats> m_stats;
    DashboardResult<DashboardStatsWithTrend> m_statsWithTrend;
    DashboardResult<std::vector<TopProductData>> m_topProducts;
    DashboardResult<std::vector<OrderStatusData>> m_orderStatus;
    DashboardResult<std::vector<Product>> m_lowStock;
    DashboardResult<std::vector<Product>> m_expiringProducts;
    DashboardResult<std::vector<Order>> m_recentOrders;
    DashboardResult<std::vector<DailyRevenue>> m_monthlyDailyRevenue;
    DashboardResult<std::vector<DailyRevenue>> m_weeklyRevenue;
    DashboardResult<std::vector<DailyRevenue>> m_prevWeekRevenue;
    DashboardResult<std::vector<HourlyRevenue>> m_hourlyRevenue;
    DashboardResult<std::vector<HourlyRevenue>> m_prevDayHourlyRevenue;
};
