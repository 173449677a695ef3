/*
 * Ties the dashboard's results to one shared repository and to the charts' selections. The chart
 * loaders read the selection when they run, so a setter must store the new value before it asks
 * for a recomputation, and it signals last. A refresh invalidates all results and keeps their
 * values on show, while a changed selection drops the values that no longer answer it. The first
 * sync seen to end also invalidates everything, once.
 */
#include "features/dashboard/providers/dashboard_providers.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_state.h"
#include "core/utils/local_days.h"
#include "features/dashboard/data/dashboard_repository.h"

#include <QDate>

namespace {

// Brings every instant of a month to the same value, so the setter can tell by plain comparison
// whether the month really changed.
DateTime firstOfMonth(const DateTime &instant)
{
    const QDate day = LocalDays::calendarDay(instant.toLocal());
    return LocalDays::midnight(QDate(day.year(), day.month(), 1));
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 2 days, a Sunday 6
// and a Monday none.
DateTime mondayOf(const DateTime &instant)
{
    return LocalDays::stepDays(instant.toLocal(), 1 - LocalDays::calendarDay(instant.toLocal()).dayOfWeek());
}

// A loader that asks the repository, which the read holds for as long as it runs: the service
// may go (a sign-in change) while a computation is under way.
template <class T, class Ask>
typename CachedValue<T>::Loader asking(std::shared_ptr<DashboardRepository> repository, Ask ask)
{
    return [repository = std::move(repository), ask = std::move(ask)](typename CachedValue<T>::Run) {
        return ask(*repository);
    };
}

} // namespace

DashboardProviders::DashboardProviders(AppScope &scope) : DashboardProviders(scope, &DateTime::now) {}

// Members are initialised in the order the header declares them: the repository and the selections
// must stay ahead of the results whose loaders use them. The clock is copied into the repository,
// not moved, because the selections still call it afterwards.
DashboardProviders::DashboardProviders(AppScope &scope, Clock clock)
    : m_repository(std::make_shared<DashboardRepository>(scope.appDatabase(), clock)),
      m_selectedChartMonth(firstOfMonth(clock())), m_selectedChartWeek(mondayOf(clock())),
      m_selectedChartDay(LocalDays::startOfDay(clock().toLocal())),
      m_stats(asking<DashboardStats>(m_repository, [](DashboardRepository &r) { return r.getStats(); })),
      m_statsWithTrend(
          asking<DashboardStatsWithTrend>(m_repository, [](DashboardRepository &r) { return r.getStatsWithTrend(); })),
      m_topProducts(asking<std::vector<TopProductData>>(
          m_repository, [](DashboardRepository &r) { return r.getTopSellingProducts(); })),
      m_orderStatus(asking<std::vector<OrderStatusData>>(
          m_repository, [](DashboardRepository &r) { return r.getOrderStatusDistribution(); })),
      m_lowStock(
          asking<std::vector<Product>>(m_repository, [](DashboardRepository &r) { return r.getLowStockProducts(); })),
      m_expiringProducts(
          asking<std::vector<Product>>(m_repository, [](DashboardRepository &r) { return r.getExpiringProducts(); })),
      m_recentOrders(
          asking<std::vector<Order>>(m_repository, [](DashboardRepository &r) { return r.getRecentOrders(); })),
      m_monthlyDailyRevenue(asking<std::vector<DailyRevenue>>(m_repository,
                                                              [this](DashboardRepository &r) {
                                                                  // Read when the loader runs, not when it is built,
                                                                  // so a recomputation sees the current month. The
                                                                  // repository takes its arguments by value, so a
                                                                  // later change does not reach a computation under
                                                                  // way.
                                                                  const QDate first = LocalDays::calendarDay(
                                                                      m_selectedChartMonth.toLocal());
                                                                  return r.getDailyRevenue(first.year(), first.month());
                                                              })),
      m_weeklyRevenue(asking<std::vector<DailyRevenue>>(
          m_repository, [this](DashboardRepository &r) { return r.getWeeklyRevenue(m_selectedChartWeek); })),
      m_prevWeekRevenue(asking<std::vector<DailyRevenue>>(
          m_repository,
          [this](DashboardRepository &r) { return r.getWeeklyRevenue(LocalDays::stepDays(m_selectedChartWeek, -7)); })),
      m_hourlyRevenue(asking<std::vector<HourlyRevenue>>(
          m_repository, [this](DashboardRepository &r) { return r.getHourlyRevenue(m_selectedChartDay); })),
      m_prevDayHourlyRevenue(asking<std::vector<HourlyRevenue>>(m_repository, [this](DashboardRepository &r) {
          // Derived from the same selection as the hourly result, which is why a change of day has
          // to reselect both.
          return r.getHourlyRevenue(LocalDays::stepDays(m_selectedChartDay, -1));
      }))
{
    followFirstPull(scope);
}

DashboardProviders::~DashboardProviders() = default;

void DashboardProviders::followFirstPull(AppScope &scope)
{
    SyncStateNotifier &sync = scope.syncState();
    // Sampled before connecting, so a sync already running when the service is made still counts
    // when it ends.
    m_pullRunning = sync.state().isSyncing;
    // With `this` as context the connection ends with this object.
    connect(&sync, &SyncStateNotifier::changed, this, [this, &sync] {
        const bool running = sync.state().isSyncing;
        // Only the step from running to idle counts; other state changes, during a run or between
        // runs, leave this false. The outcome of the run is not looked at.
        const bool ended = m_pullRunning && !running;
        m_pullRunning = running;
        if (!ended || m_firstPullEnded)
            return;
        // Figures computed before the first pull brought the shop's data would show an empty
        // shop until the next refresh; later pulls leave the kept figures alone.
        m_firstPullEnded = true;
        invalidateAll();
    });
}

void DashboardProviders::invalidateAll()
{
    // Only watched results run their select now. Those computed but unwatched are marked for their
    // next watch, and those never computed are left alone.
    for (DashboardResultBase *result : std::initializer_list<DashboardResultBase *>{
             &m_stats, &m_statsWithTrend, &m_recentOrders, &m_lowStock, &m_hourlyRevenue, &m_prevDayHourlyRevenue,
             &m_weeklyRevenue, &m_prevWeekRevenue, &m_monthlyDailyRevenue, &m_orderStatus, &m_topProducts,
             &m_expiringProducts})
        result->invalidate();
}

void DashboardProviders::setSelectedChartMonth(const DateTime &anyDayOfMonth)
{
    // Compared after rounding to the month, so picking another day of the month already shown
    // recomputes nothing and sends no signal.
    const DateTime month = firstOfMonth(anyDayOfMonth);
    if (month == m_selectedChartMonth)
        return;
    // The order matters: a watched result may run its loader inside reselect(), and the loader
    // reads this member.
    m_selectedChartMonth = month;
    m_monthlyDailyRevenue.reselect();
    emit selectedChartMonthChanged();
}

void DashboardProviders::setSelectedChartWeek(const DateTime &weekStart)
{
    // Not moved back to a Monday: whichever day is given opens the seven days.
    const DateTime week = LocalDays::startOfDay(weekStart.toLocal());
    if (week == m_selectedChartWeek)
        return;
    m_selectedChartWeek = week;
    m_weeklyRevenue.reselect();
    m_prevWeekRevenue.reselect();
    emit selectedChartWeekChanged();
}

void DashboardProviders::setSelectedChartDay(const DateTime &day)
{
    const DateTime midnight = LocalDays::startOfDay(day.toLocal());
    if (midnight == m_selectedChartDay)
        return;
    // Stored first for the same reason as the month: both hourly loaders read it.
    m_selectedChartDay = midnight;
    m_hourlyRevenue.reselect();
    m_prevDayHourlyRevenue.reselect();
    emit selectedChartDayChanged();
}

void DashboardProviders::setChartPeriod(int period)
{
    // No loader reads the period, so a change only sends the signal and leaves the computed
    // results as they are.
    if (period == m_chartPeriod)
        return;
    m_chartPeriod = period;
    emit chartPeriodChanged();
}

void DashboardProviders::setDashboardChartType(int type)
{
    if (type == m_dashboardChartType)
        return;
    m_dashboardChartType = type;
    emit dashboardChartTypeChanged();
}
