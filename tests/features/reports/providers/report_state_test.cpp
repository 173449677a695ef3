/*
 * Checks what reports keep between visits: date filters, the balance sheet's day, single values
 * and fetched figures, held by the ReportState service. The period tests move a clock of their
 * own; the others sign in to a loopback server, change or end the sign-in, and look at which
 * values have fallen back to their first ones. Two small kept types declared here go through
 * state.kept as well.
 */
#include "features/reports/providers/report_state.h"

#include "core/auth/auth_notifier.h"
#include "core/sync/sync_engine.h"
#include "features/reports/providers/kept_report_figures.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

namespace {

// A report's own kept value, the way another report adds one.
struct KeptTab : KeptReportValue<int>
{
    // The first value is 1, so the 3 set by the test can be told from a dropped value.
    explicit KeptTab(AppScope &) : KeptReportValue<int>(1) {}
};

// Kept figures that count their reads.
struct KeptCount : KeptReportFigures<int>
{
    // The reader never suspends and answers with the new count, so a kept value of 1 means that
    // one read has run.
    explicit KeptCount(AppScope &)
        : KeptReportFigures<int>([this](CachedValue<int>::Run) -> QCoro::Task<int> { co_return ++reads; })
    {
    }
    int reads = 0;
};

// The numbers are local wall-clock time, so the zone in force at the call decides the instant.
DateTime localAt(int year, int month, int day, int hour, int minute = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

TEST(KeptDateFilter, MonthToDateIsTakenAtEachReadUntilARangeIsPicked)
{
    LocalZone zone("Asia/Riyadh");
    DateTime now = localAt(2026, 3, 31, 23, 59);
    // The clock captures now by reference, so assigning to it moves the filter's time without
    // building a new filter.
    KeptDateFilter filter(KeptDateFilter::FirstValue::monthToDate, [&] { return now; });
    EXPECT_EQ(filter.filter(), (DateRangeFilter{localAt(2026, 3, 1, 0), localAt(2026, 3, 31, 23, 59)}));
    // Past midnight the same screen asks for the new month.
    now = localAt(2026, 4, 1, 0, 1);
    EXPECT_EQ(filter.filter(), (DateRangeFilter{localAt(2026, 4, 1, 0), localAt(2026, 4, 1, 0, 1)}));
    EXPECT_FALSE(filter.isPicked());

    const DateRangeFilter picked{localAt(2026, 2, 1, 0), localAt(2026, 2, 10, 0)};
    filter.set(picked);
    now = localAt(2026, 5, 2, 9);
    EXPECT_EQ(filter.filter(), picked);
    // Dropping the range returns to month to date, counted from the clock as it stands then: 1 May
    // 00:00 to 2 May 09:00.
    filter.drop();
    EXPECT_EQ(filter.filter(), (DateRangeFilter{localAt(2026, 5, 1, 0), localAt(2026, 5, 2, 9)}));

    KeptDateFilter all(KeptDateFilter::FirstValue::allDates, [&] { return now; });
    EXPECT_TRUE(all.filter().isEmpty());
}

TEST(ReportState, PeriodsStartAtTheirFirstValues)
{
    LocalZone zone("UTC");
    TestScope scope;
    ReportState &state = scope.appScope().service<ReportState>();
    // The clock is set before a filter is read, so the month-to-date periods end on 15 June and
    // not on the day of the run.
    state.setClock([] { return localAt(2026, 6, 15, 12); });
    EXPECT_TRUE(state.trialBalanceDates().filter().isEmpty());
    EXPECT_TRUE(state.profitLossDates().filter().isEmpty());
    for (KeptDateFilter *dates : {&state.dailySalesDates(), &state.soldGoodsDates(), &state.purchasedGoodsDates(),
                                  &state.salesPerformanceDates()})
        EXPECT_EQ(dates->filter(), (DateRangeFilter{localAt(2026, 6, 1, 0), localAt(2026, 6, 15, 12)}));
    EXPECT_EQ(state.balanceSheetDate().value(), std::nullopt);
}

// Everything a report keeps is gone after the sign-in ends or another shop signs in, and stays
// through a renewed token.
TEST(ReportState, KeptValuesGoWithTheSignInNotWithARenewedToken)
{
    TestScope scope;
    scope.appScope().syncEngine().pause();
    LoopbackServer server{scope};
    server.signInDemo(scope);
    AppScope &app = scope.appScope();
    ReportState &state = app.service<ReportState>();
    const DateRangeFilter march{localAt(2026, 3, 1, 0), localAt(2026, 3, 31, 0)};
    // Gives each kind of kept thing a value other than its first. The count is read
    // asynchronously, hence the wait; a failed ASSERT_TRUE leaves only this lambda, not the test.
    auto keepSome = [&] {
        state.trialBalanceDates().set(march);
        state.balanceSheetDate().set(QDate(2026, 3, 31));
        state.kept<KeptTab>().set(3);
        state.kept<KeptCount>().read();
        ASSERT_TRUE(waitUntil([&] { return state.kept<KeptCount>().value().has_value(); }));
    };
    keepSome();

    await(app.authNotifier().updateToken(u"renewed-token"_qs));
    EXPECT_EQ(state.trialBalanceDates().filter(), march);
    EXPECT_EQ(state.balanceSheetDate().value(), QDate(2026, 3, 31));
    EXPECT_EQ(state.kept<KeptTab>().value(), 3);
    // Still 1: the renewed token neither dropped the figures nor led to a second read.
    EXPECT_EQ(state.kept<KeptCount>().value(), 1);

    ServerTenant &other = server.server().state().addTenant(u"corner"_qs, u"Corner"_qs, u"Corner Owner"_qs,
                                                            u"o@corner.test"_qs, u"secret-pass"_qs);
    // setAuth brings a new domain along with the new token, whereas updateToken above brought a
    // token alone.
    await(app.authNotifier().setAuth(server.server().tenantDomain(u"corner"_qs),
                                     other.issueToken(other.users.front().id)));
    EXPECT_TRUE(state.trialBalanceDates().filter().isEmpty());
    EXPECT_FALSE(state.trialBalanceDates().isPicked());
    EXPECT_EQ(state.balanceSheetDate().value(), std::nullopt);
    EXPECT_EQ(state.kept<KeptTab>().value(), 1);
    EXPECT_EQ(state.kept<KeptCount>().value(), std::nullopt);

    // Filled again, because everything is back at its first value and the logout below would have
    // nothing to drop.
    keepSome();
    await(app.authNotifier().logout());
    EXPECT_FALSE(state.trialBalanceDates().isPicked());
    EXPECT_EQ(state.kept<KeptTab>().value(), 1);
    EXPECT_EQ(state.kept<KeptCount>().value(), std::nullopt);
}

// A read of the old sign-in that ends after the drop lands nowhere.
TEST(ReportState, AReadUnderWayWhenTheSignInEndsIsNotKept)
{
    TestScope scope;
    scope.appScope().syncEngine().pause();
    LoopbackServer server{scope};
    server.signInDemo(scope);
    ReportState &state = scope.appScope().service<ReportState>();
    bool release = false;
    bool ended = false;
    // Holds its answer back: 20 ms of sleep first, then a look at release every 5 ms, so the
    // logout can finish while the read is suspended.
    KeptReportFigures<int> slow([&](CachedValue<int>::Run) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ended = true;
        co_return 7;
    });
    // This object does not come from state.kept, so the test ties it to the dropped signal itself.
    // With slow as the context, the connection ends when slow is destroyed.
    QObject::connect(&state, &ReportState::dropped, &slow, [&] { slow.drop(); });
    slow.read();
    await(scope.appScope().authNotifier().logout());
    release = true;
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    // A late answer that was kept would show as 7 here.
    EXPECT_EQ(slow.value(), std::nullopt);
    EXPECT_EQ(slow.status(), CachedValue<int>::Status::idle);
}

} // namespace
