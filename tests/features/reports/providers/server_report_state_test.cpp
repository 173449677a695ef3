/*
 * Checks that a report fetched from the server, and the filter picked for it, last exactly as long
 * as the shop's sign-in. One templated test body runs for four reports; the Picked specializations
 * tell it how to pick each report's filter and how to recognise it later. The body fetches from
 * the seeded demo shop, renews the token, then signs in another shop on the same server, counting
 * requests to tell a kept report from a fetched one.
 */
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"

#include "core/auth/auth_notifier.h"
#include "core/sync/sync_engine.h"
#include "features/reports/goods_report_fixture.h"
#include "loopback_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

namespace {

DateTime localAt(int year, int month, int day)
{
    return DateTime::fromMSecs(QDateTime(QDate(year, month, day), QTime(0, 0)).toMSecsSinceEpoch());
}

// Built when the program starts, in the zone in force then. The tests set and compare this same
// value, so they do not depend on which zone that is.
const DateRangeFilter lastMonth{localAt(2026, 3, 1), localAt(2026, 3, 31)};

// What a user of each report the server computes picks for it: a period, or the inventory's status.
template <class Figures> struct Picked;
// The primary template has no body, so a report without a specialization does not compile.
template <> struct Picked<InventoryReportFigures>
{
    static void pick(ReportState &state) { state.kept<InventoryStatusFilter>().set(u"low"_qs); }
    static bool isPicked(ReportState &state) { return state.kept<InventoryStatusFilter>().value() == u"low"; }
};
template <> struct Picked<SoldGoodsFigures>
{
    static void pick(ReportState &state) { state.soldGoodsDates().set(lastMonth); }
    static bool isPicked(ReportState &state) { return state.soldGoodsDates().filter() == lastMonth; }
};
template <> struct Picked<PurchasedGoodsFigures>
{
    static void pick(ReportState &state) { state.purchasedGoodsDates().set(lastMonth); }
    static bool isPicked(ReportState &state) { return state.purchasedGoodsDates().filter() == lastMonth; }
};
// This report has two things to pick, its period and its order, and isPicked holds only when both
// are there.
template <> struct Picked<SalesPerformanceFigures>
{
    static void pick(ReportState &state)
    {
        state.salesPerformanceDates().set(lastMonth);
        state.kept<SalesPerformanceSort>().set(u"asc"_qs);
    }
    static bool isPicked(ReportState &state)
    {
        return state.salesPerformanceDates().filter() == lastMonth &&
               state.kept<SalesPerformanceSort>().value() == u"asc";
    }
};

// A report fetched from the demo shop with its filter picked: a renewed token keeps both, and
// the next shop to sign in starts from nothing and is asked on its own host.
template <class Figures> void keptForTheSignInOnly(const char *report)
{
    SCOPED_TRACE(report);
    TestScope scope;
    // Requests are counted below, so the engine is paused to keep its own traffic out of the
    // count.
    scope.appScope().syncEngine().pause();
    LoopbackServer server{scope};
    server.signInDemo(scope);
    GoodsReportFixture::seed(server.demoTenant().push);
    AppScope &app = scope.appScope();
    ReportState &state = app.service<ReportState>();
    // The same object is used through the renewed token and the change of shop: a drop has to
    // empty it, not replace it.
    Figures &figures = state.kept<Figures>();
    // The end of loading is not enough, since a failed fetch ends too; without a value the wait
    // runs out and the caller's ASSERT_TRUE fails.
    const auto fetch = [&] {
        figures.read();
        return waitUntil([&] { return !figures.loading() && figures.value().has_value(); });
    };

    // Picked before the first fetch, so that the fetched report already answers the filter.
    Picked<Figures>::pick(state);
    ASSERT_TRUE(fetch());
    const qsizetype asked = server.server().requests().size();

    ServerTenant &demo = server.demoTenant();
    await(app.authNotifier().updateToken(demo.issueToken(demo.users.front().id)));
    EXPECT_TRUE(Picked<Figures>::isPicked(state));
    EXPECT_TRUE(figures.value().has_value());
    figures.read();
    EXPECT_EQ(server.server().requests().size(), asked) << "the kept report is read again";

    ServerTenant &corner = server.server().state().addTenant(u"corner"_qs, u"Corner"_qs, u"Corner Owner"_qs,
                                                             u"o@corner.test"_qs, u"secret-pass"_qs);
    await(app.authNotifier().setAuth(server.server().tenantDomain(u"corner"_qs),
                                     corner.issueToken(corner.users.front().id)));
    EXPECT_FALSE(Picked<Figures>::isPicked(state));
    EXPECT_FALSE(figures.value().has_value());
    // Nothing is seeded for this shop, so the fetch asks only that an answer is kept, not that it
    // has rows.
    ASSERT_TRUE(fetch());
    // Without a newer request, back() below would still be one from before the change of shop.
    ASSERT_GT(server.server().requests().size(), asked);
    EXPECT_EQ(server.server().requests().back().host, server.server().tenantDomain(u"corner"_qs));
}

TEST(ServerReportState, AFetchedReportAndItsFilterStayThroughARenewedTokenNotIntoAnotherShop)
{
    // Each call builds its own scope and server, so no report sees what another kept. An ASSERT
    // that fails inside leaves that call only, and the next reports are still checked.
    keptForTheSignInOnly<InventoryReportFigures>("inventory");
    keptForTheSignInOnly<SoldGoodsFigures>("sold goods");
    keptForTheSignInOnly<PurchasedGoodsFigures>("purchased goods");
    keptForTheSignInOnly<SalesPerformanceFigures>("sales performance");
}

} // namespace
