/*
 * Follows the dashboard's results from the first watch to the kept figure. Watching a result
 * starts its computation, the test waits until it settles, and then a refresh, a new selection or
 * the end of a pull may start it again. The tests look at status, loading and value separately,
 * because a refresh keeps the old figures on show while a new selection does not. Reads finish
 * later, so what is asserted straight after a call is the state before the new answer arrives. A
 * watch lasts as long as the object returned, which is why the tests keep it in a variable.
 */
#include "features/dashboard/providers/dashboard_providers.h"

#include "../dashboard_shop.h"
#include "core/sync/sync_state.h"
#include "core/utils/local_days.h"
#include "local_zone.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace DashboardShop;

namespace {


struct Board
{
    explicit Board(const char *zone = "Asia/Riyadh", QDate today = kToday) : zone(zone)
    {
        clock.set(DateTime::fromUnixSeconds(at(today, 14)));
        // The service reads the time through a pointer to this board, so the board must stay in
        // place while the service lives.
        providers = std::make_shared<DashboardProviders>(scope.appScope(), [this] { return clock.now(); });
    }
    // Built before the scope and clock. The constructor's body makes the service last, once the
    // zone is in force and the clock is set, because its selections start from today.
    LocalZone zone;
    TestScope scope;
    TestClock clock;
    // Declared after the scope and clock it uses, so it is let go before them.
    std::shared_ptr<DashboardProviders> providers;
    AppDatabase &db() { return scope.database(); }

    // A pull starts, or ends as the engine ends one.
    void pull(bool running)
    {
        // Changes a copy and sets it back whole, so the other fields of the state are kept. The
        // time of the last pull is written only at the end.
        SyncState state = scope.appScope().syncState().state();
        state.isSyncing = running;
        if (!running)
            state.lastSyncTime = clock.now();
        scope.appScope().syncState().set(state);
    }
};

// An idle result is not loading either, but nothing has been computed for it, so it does not count
// as settled. A failed one does.
template <class T> bool settled(const DashboardResult<T> &result)
{
    return result.status() != DashboardResult<T>::Status::idle && !result.loading();
}

// Returns nothing because ASSERT_TRUE can only be used in a function returning void. The result
// must be watched first: an idle one would run into the time limit.
template <class T> void waitSettled(const DashboardResult<T> &result)
{
    ASSERT_TRUE(waitUntil([&] { return settled(result); }));
}

// -1 means no figure yet, which a shop without sales, at 0, must not be mistaken for.
double todaySales(DashboardProviders &p)
{
    return p.statsWithTrend().value() ? p.statsWithTrend().value()->stats.todaySales : -1;
}

// Takes the entry at position hour, so it relies on the list holding the 24 hours in order; -1
// means there is no value.
double revenueAt(const std::optional<std::vector<HourlyRevenue>> &hours, int hour)
{
    return hours ? (*hours)[size_t(hour)].revenue : -1;
}

} // namespace

// Weeks start on Monday: Monday the 16th is its own start, and Sunday the 22nd still belongs to
// it. 1 January 2026 is a Thursday, so its week opens in the year before while its month does not.
TEST(DashboardProviders, theSelectionsStartOnTodayItsWeeksMondayAndItsMonth)
{
    const struct
    {
        QDate opened;
        QDate monday;
        QDate month;
    } cases[] = {
        {QDate(2026, 3, 18), QDate(2026, 3, 16), QDate(2026, 3, 1)},
        {QDate(2026, 3, 16), QDate(2026, 3, 16), QDate(2026, 3, 1)},
        {QDate(2026, 3, 22), QDate(2026, 3, 16), QDate(2026, 3, 1)},
        {QDate(2026, 1, 1), QDate(2025, 12, 29), QDate(2026, 1, 1)},
    };
    for (const auto &c : cases) {
        Board board("Asia/Riyadh", c.opened);
        const DashboardProviders &p = *board.providers;
        EXPECT_EQ(p.selectedChartDay(), LocalDays::midnight(c.opened)) << c.opened.toString().toStdString();
        EXPECT_EQ(p.selectedChartWeek(), LocalDays::midnight(c.monday)) << c.opened.toString().toStdString();
        EXPECT_EQ(p.selectedChartMonth(), LocalDays::midnight(c.month)) << c.opened.toString().toStdString();
        EXPECT_EQ(p.chartPeriod(), 0);
        EXPECT_EQ(p.dashboardChartType(), 0);
    }
}

// The week before starts seven calendar days earlier, not 168 hours: across the spring change
// that would open it at 23:00 on the Sunday before.
TEST(DashboardProviders, theWeekBeforeAndTheArrowsStepWholeCalendarDays)
{
    Board board("Europe/Berlin", QDate(2026, 4, 1));
    // 168 hours before Monday the 30th at 00:00 is Sunday the 22nd at 23:00, so a week counted in
    // hours would take in this 5.
    order(board.db(), u"sun-before"_qs, at(QDate(2026, 3, 22), 23, 30), 5);
    order(board.db(), u"mon"_qs, at(QDate(2026, 3, 23), 0), 7);
    order(board.db(), u"sun-after-change"_qs, at(QDate(2026, 3, 29), 23, 30), 11);
    DashboardProviders &p = *board.providers;
    EXPECT_EQ(p.selectedChartWeek(), LocalDays::midnight(QDate(2026, 3, 30)));
    const auto watch = p.prevWeekRevenue().watch();
    waitSettled(p.prevWeekRevenue());
    ASSERT_TRUE(p.prevWeekRevenue().value());
    std::vector<double> week;
    for (const DailyRevenue &d : *p.prevWeekRevenue().value())
        week.push_back(d.revenue);
    EXPECT_EQ(week, (std::vector<double>{7, 0, 0, 0, 0, 0, 11}));

    // This day has 25 hours. Adding 24 would stop at 23:00 on the same date, so the step has to go
    // by the calendar in both directions.
    p.setSelectedChartDay(LocalDays::midnight(QDate(2026, 10, 25)));
    p.stepSelectedChartDay(1);
    EXPECT_EQ(p.selectedChartDay(), LocalDays::midnight(QDate(2026, 10, 26)));
    p.stepSelectedChartDay(-1);
    EXPECT_EQ(p.selectedChartDay(), LocalDays::midnight(QDate(2026, 10, 25)));
    // 31 weeks are 217 days back, from 30 March 2026 to 25 August 2025, over both changes of
    // clocks and still on a Monday's midnight.
    p.stepSelectedChartWeek(-31);
    EXPECT_EQ(p.selectedChartWeek(), LocalDays::midnight(QDate(2025, 8, 25)));
    // Set from a date inside January, the step still ends on the first of a month and crosses into
    // the year before.
    p.setSelectedChartMonth(LocalDays::midnight(QDate(2026, 1, 20)));
    p.stepSelectedChartMonth(-1);
    EXPECT_EQ(p.selectedChartMonth(), LocalDays::midnight(QDate(2025, 12, 1)));
}

TEST(DashboardProviders, aRefreshKeepsTheShownFiguresUntilTheNewOnesArrive)
{
    Board board;
    DashboardProviders &p = *board.providers;
    order(board.db(), u"o1"_qs, at(kToday, 9), 100);
    const auto cards = p.statsWithTrend().watch();
    waitSettled(p.statsWithTrend());
    EXPECT_EQ(todaySales(p), 100);

    order(board.db(), u"o2"_qs, at(kToday, 10), 50);
    // Figures are kept: a sale made since shows only after the refresh.
    EXPECT_EQ(todaySales(p), 100);
    // Loading and ready hold at once here: the status speaks of the figures on show, loading of
    // the read under way.
    p.invalidateAll();
    EXPECT_TRUE(p.statsWithTrend().loading());
    EXPECT_EQ(p.statsWithTrend().status(), DashboardResult<DashboardStatsWithTrend>::Status::ready);
    EXPECT_EQ(todaySales(p), 100);
    waitSettled(p.statsWithTrend());
    EXPECT_EQ(todaySales(p), 150);
    // Nothing watches the plain stats: the refresh ran no query for them.
    EXPECT_EQ(p.stats().status(), DashboardResult<DashboardStats>::Status::idle);
}

TEST(DashboardProviders, anInvalidatedResultNobodyWatchesWaitsForItsNextWatch)
{
    Board board;
    DashboardProviders &p = *board.providers;
    order(board.db(), u"first"_qs, at(kToday, 9), 1);
    {
        // The watch ends with this block, which leaves the result computed but unwatched.
        const auto list = p.recentOrders().watch();
        waitSettled(p.recentOrders());
    }
    ASSERT_EQ(p.recentOrders().value()->size(), 1u);
    order(board.db(), u"second"_qs, at(kToday, 10), 1);
    p.invalidateAll();
    // With no watcher the refresh only marks the result as out of date and starts no read.
    EXPECT_FALSE(p.recentOrders().loading());

    const auto again = p.recentOrders().watch();
    // The new watch starts the read at once, while the old list of one stays readable until the
    // second order arrives with it.
    EXPECT_TRUE(p.recentOrders().loading());
    EXPECT_EQ(p.recentOrders().value()->size(), 1u);
    waitSettled(p.recentOrders());
    EXPECT_EQ(p.recentOrders().value()->size(), 2u);
}

TEST(DashboardProviders, aNewSelectionShowsLoadingAndComputesOnlyWhatAnswersIt)
{
    Board board;
    DashboardProviders &p = *board.providers;
    order(board.db(), u"yesterday"_qs, at(kToday.addDays(-1), 9), 40);
    order(board.db(), u"today"_qs, at(kToday, 9), 60);
    // Holding the watches to the end of the test matters: an unwatched result would not compute
    // again, and the checks on loading would prove nothing.
    std::vector<DashboardResultBase::Watch> watches;
    for (DashboardResultBase *r : std::initializer_list<DashboardResultBase *>{
             &p.hourlyRevenue(), &p.prevDayHourlyRevenue(), &p.weeklyRevenue(), &p.prevWeekRevenue(),
             &p.monthlyDailyRevenue(), &p.statsWithTrend()})
        watches.push_back(r->watch());
    waitSettled(p.hourlyRevenue());
    waitSettled(p.prevDayHourlyRevenue());
    waitSettled(p.weeklyRevenue());
    waitSettled(p.prevWeekRevenue());
    waitSettled(p.monthlyDailyRevenue());
    waitSettled(p.statsWithTrend());
    EXPECT_EQ(revenueAt(p.hourlyRevenue().value(), 9), 60);
    EXPECT_EQ(revenueAt(p.prevDayHourlyRevenue().value(), 9), 40);

    QSignalSpy dayChanged(&p, &DashboardProviders::selectedChartDayChanged);
    p.stepSelectedChartDay(-1);
    EXPECT_EQ(dayChanged.size(), 1);
    using Hours = DashboardResult<std::vector<HourlyRevenue>>;
    // The status itself is loading, not ready as after a refresh: figures of another day would be
    // wrong under the new date.
    EXPECT_EQ(p.hourlyRevenue().status(), Hours::Status::loading);
    EXPECT_EQ(p.prevDayHourlyRevenue().status(), Hours::Status::loading);
    // Neither the week, the month nor the cards depend on the picked day, so their figures stay as
    // they are.
    EXPECT_FALSE(p.weeklyRevenue().loading());
    EXPECT_FALSE(p.prevWeekRevenue().loading());
    EXPECT_FALSE(p.monthlyDailyRevenue().loading());
    EXPECT_FALSE(p.statsWithTrend().loading());
    waitSettled(p.hourlyRevenue());
    waitSettled(p.prevDayHourlyRevenue());
    // The selection is now the 17th: its 40 moves from the comparison to the main chart, and the
    // 16th before it has none.
    EXPECT_EQ(revenueAt(p.hourlyRevenue().value(), 9), 40);
    EXPECT_EQ(revenueAt(p.prevDayHourlyRevenue().value(), 9), 0);

    // The same day again changes nothing.
    p.setSelectedChartDay(p.selectedChartDay().addSecs(3600));
    EXPECT_EQ(dayChanged.size(), 1);
    EXPECT_FALSE(p.hourlyRevenue().loading());

    // The week and the one before it are both read from the selected Monday, so one step renews
    // the pair and leaves the day and month alone.
    p.stepSelectedChartWeek(-1);
    EXPECT_TRUE(p.weeklyRevenue().loading());
    EXPECT_TRUE(p.prevWeekRevenue().loading());
    EXPECT_FALSE(p.monthlyDailyRevenue().loading());
    EXPECT_FALSE(p.hourlyRevenue().loading());
    p.stepSelectedChartMonth(1);
    EXPECT_TRUE(p.monthlyDailyRevenue().loading());
    EXPECT_FALSE(p.hourlyRevenue().loading());
    waitSettled(p.weeklyRevenue());
    waitSettled(p.prevWeekRevenue());
    waitSettled(p.monthlyDailyRevenue());
    EXPECT_EQ(p.monthlyDailyRevenue().value()->size(), 30u); // April
}

// What was computed before the first pull brought the shop is computed once more when it ends;
// the pulls after it leave the kept figures alone.
TEST(DashboardProviders, theFirstPullsEndComputesWhatWasShownOnceMore)
{
    Board board;
    DashboardProviders &p = *board.providers;
    // The pull is already running when the first figures are read, so they settle on an empty
    // shop.
    board.pull(true);
    const auto cards = p.statsWithTrend().watch();
    const auto top = p.topProducts().watch();
    waitSettled(p.statsWithTrend());
    waitSettled(p.topProducts());
    EXPECT_EQ(todaySales(p), 0);
    EXPECT_TRUE(p.topProducts().value()->empty());

    product(board.db(), u"p"_qs);
    order(board.db(), u"pulled"_qs, at(kToday, 9), 25);
    line(board.db(), u"pulled"_qs, u"p"_qs, 1, 25);
    board.pull(false);
    EXPECT_TRUE(p.statsWithTrend().loading());
    EXPECT_TRUE(p.topProducts().loading());
    // Never computed, so nothing to compute again.
    EXPECT_EQ(p.lowStock().status(), DashboardResult<std::vector<Product>>::Status::idle);
    waitSettled(p.statsWithTrend());
    waitSettled(p.topProducts());
    EXPECT_EQ(todaySales(p), 25);
    EXPECT_EQ(p.topProducts().value()->size(), 1u);

    // A recomputation would now give 25 + 75 = 100, so the 25 below shows that the second pull
    // started none.
    order(board.db(), u"later"_qs, at(kToday, 10), 75);
    board.pull(true);
    board.pull(false);
    EXPECT_FALSE(p.statsWithTrend().loading());
    EXPECT_FALSE(p.topProducts().loading());
    EXPECT_EQ(todaySales(p), 25);
}

TEST(DashboardProviders, aFailedResultCarriesItsErrorAndTheOthersTheirFigures)
{
    Board board;
    DashboardProviders &p = *board.providers;
    order(board.db(), u"o"_qs, at(kToday, 9), 1);
    // Breaks the query for products alone; the list of recent orders can still be read.
    await(board.db().rawExecute(u"DROP TABLE products"_qs));
    const auto low = p.lowStock().watch();
    const auto recent = p.recentOrders().watch();
    waitSettled(p.lowStock());
    waitSettled(p.recentOrders());
    EXPECT_EQ(p.lowStock().status(), DashboardResult<std::vector<Product>>::Status::error);
    EXPECT_FALSE(p.lowStock().error().isEmpty());
    EXPECT_EQ(p.recentOrders().value()->size(), 1u);
}

// A change of sign-in drops the service while its figures are read.
TEST(DashboardProviders, theServiceMayGoWhileItComputes)
{
    // The listener hangs on view, which outlives the service, so a signal sent after the drop
    // would still be counted.
    Board board;
    order(board.db(), u"o"_qs, at(kToday, 9), 1);
    QObject view;
    int seen = 0;
    {
        DashboardProviders &p = *board.providers;
        QObject::connect(&p.statsWithTrend(), &DashboardResultBase::changed, &view, [&seen] { ++seen; });
        const auto watch = p.statsWithTrend().watch();
        EXPECT_EQ(seen, 1);
        // Dropped while the read is under way; the watch is released only afterwards, at the end
        // of the block. The one change seen is the start of loading.
        board.providers.reset();
    }
    // The database answers in order: once this is in, the dropped read has ended too.
    EXPECT_EQ(await(board.db().rawSelect(u"SELECT 1 AS one"_qs)).size(), 1u);
    EXPECT_EQ(seen, 1);
}

// Compares the pointers: asking the same scope twice must give the same object, so selections and
// kept figures are shared by those who ask.
TEST(DashboardProviders, isOneServiceOfASignIn)
{
    TestScope scope;
    const std::shared_ptr<DashboardProviders> first = scope.appScope().service<DashboardProviders>();
    EXPECT_EQ(first, scope.appScope().service<DashboardProviders>());
}
