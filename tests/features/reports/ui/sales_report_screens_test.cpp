/*
 * Runs the aging and daily sales screens against ledger rows in a test database and a loopback
 * server. The desk supplies the clock, so a test decides what today is and can move it on between
 * two computations. Each test clicks the screen's own controls, waits until the figures it expects
 * are shown, and checks where they came from and which type or range they cover. The clock and the
 * rows have to be in place before a screen is made, because its first computation reads them.
 */
#include "features/reports/ui/screens/aging_report_screen.h"
#include "features/reports/ui/screens/daily_sales_screen.h"

#include "../data/report_ledger_rows.h"
#include "features/reports/providers/aging_report_figures.h"
#include "core/sync/sync_engine.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "features/reports/ui/widgets/pull_from_server_button.h"
#include "features/reports/ui/widgets/report_source_indicator.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using json = nlohmann::ordered_json;

// A shop signed in to the loopback server, its engine paused, its reports' clock the test's.
struct ReportDesk
{
    // The server and the rows are built on the scope, so it has to be declared before them.
    TestScope scope;
    LoopbackServer server{scope};
    ReportLedgerRows rows{scope.database()};
    DateTime now;

    explicit ReportDesk(const DateTime &at) : now(at)
    {
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        // Hands out the member itself, not a copy of the starting time, so assigning to now moves
        // the clock for later computations. The desk therefore has to stay in place while the
        // reports use it.
        scope.appScope().service<ReportState>().setClock([this] { return now; });
    }
    void reply(const QString &path, const json &body)
    {
        server.server().script(ScriptedReply::json(u"/api/v1"_qs + path, 200, body));
    }
    QList<RecordedRequest> requests(const QString &path)
    {
        return server.server().requestsTo(u"/api/v1"_qs + path);
    }
};

bool contentShown(const LocalReportFrame *frame)
{
    return frame->view() == LocalReportFrame::View::content;
}

void pressPull(const LocalReportFrame *frame)
{
    QTest::mouseClick(frame->pullButton()->button(), Qt::LeftButton);
}

TEST(AgingReportScreen, TheChosenTypeRecomputesAndAPullKeepsTheTypeItAskedFor)
{
    const LocalZone riyadh("Asia/Riyadh");
    ReportDesk desk(DateTime::parseLocal(u"2025-06-15 12:00:00"_qs));
    ReportLedgerRows &rows = desk.rows;
    const QString receivable = rows.account(u"1130"_qs, u"accounts_receivable"_qs);
    const QString payable = rows.account(u"2100"_qs, u"accounts_payable"_qs);
    const QString cash = rows.account(u"1110"_qs);
    // Seven days back puts both vouchers in the current, 0 to 30 day, column.
    const DateTime lastWeek = desk.now.addSecs(-7 * 86400);
    // Each voucher balances. Huda owes the shop 120 and the shop owes Nile Traders 300, so the
    // name and the total tell which type was computed.
    rows.voucher(rows.contact(u"Huda"_qs, true, false), lastWeek, {{receivable, 120, 0}, {cash, 0, 120}});
    rows.voucher(rows.contact(u"Nile Traders"_qs, false, true), lastWeek, {{cash, 300, 0}, {payable, 0, 300}});

    AgingReportScreen screen(desk.scope.appScope());
    screen.resize(900, 700);
    screen.show();
    // shown() is a pointer that can be null, so both conditions must hold before it is
    // dereferenced.
    ASSERT_TRUE(waitUntil([&] { return contentShown(screen.frame()) && screen.source().shown(); }));
    EXPECT_EQ(screen.source().shown()->entries.at(0).contactName, u"Huda"_qs);

    VSegmentedControl *type = screen.typeControl();
    QTest::mouseClick(type, Qt::LeftButton, {}, type->segmentRect(u"payables"_qs).center());
    // Waits for the type as well as the view, since content alone does not say whose figures are
    // on screen.
    ASSERT_TRUE(waitUntil([&] {
        const AgingReportData *shown = screen.source().shown();
        return contentShown(screen.frame()) && shown && shown->type == AgingType::payables;
    }));
    EXPECT_EQ(screen.source().shown()->entries.at(0).contactName, u"Nile Traders"_qs);
    EXPECT_DOUBLE_EQ(screen.source().shown()->grandTotal, 300.0);

    // The current amount comes as text and the total as a number, and both have to be read as
    // 75.5. The contact differs from the local ones, so pulled figures cannot be mistaken for
    // computed ones.
    desk.reply(u"/report/aging-payables"_qs,
               json{{"data", {{"aging", {{{"name", "Gulf Foods"}, {"current", "75.5"}, {"total", 75.5}}}}}},
                    {"computed_at", "2025-06-15T08:59:00Z"}});
    pressPull(screen.frame());
    ASSERT_TRUE(waitUntil([&] { return !screen.source().isPulling(); }));
    ASSERT_EQ(screen.source().source(), ReportSource::server);
    EXPECT_EQ(screen.frame()->sourceIndicator()->text(), u"المصدر: السيرفر"_qs);
    // The type chosen at the press decides the endpoint, and the other type is not asked for.
    EXPECT_EQ(desk.requests(u"/report/aging-payables"_qs).size(), 1);
    EXPECT_TRUE(desk.requests(u"/report/aging-receivables"_qs).isEmpty());

    // Another type chosen leaves the pulled figures, of the type they were pulled for.
    QTest::mouseClick(type, Qt::LeftButton, {}, type->segmentRect(u"receivables"_qs).center());
    // The control moves at once, but the pulled figures keep their own type. Reading the type from
    // the control would label Gulf Foods as a customer.
    EXPECT_EQ(type->value(), u"receivables"_qs);
    ASSERT_EQ(screen.source().source(), ReportSource::server);
    EXPECT_EQ(screen.source().shown()->type, AgingType::payables);
    EXPECT_EQ(screen.source().shown()->entries.at(0).contactName, u"Gulf Foods"_qs);
    EXPECT_DOUBLE_EQ(screen.source().shown()->currentTotal, 75.5);

    // Reverting shows the local figures of the type chosen now.
    QTest::mouseClick(screen.frame()->sourceIndicator(), Qt::LeftButton);
    // The receivables have to be waited for: the local figures last shown were payables.
    ASSERT_TRUE(waitUntil([&] {
        const AgingReportData *shown = screen.source().shown();
        return contentShown(screen.frame()) && shown && shown->type == AgingType::receivables;
    }));
    EXPECT_EQ(screen.source().shown()->entries.at(0).contactName, u"Huda"_qs);
}

// The type stays on screen above the figures being computed, and a second choice made meanwhile
// is the one computed.
TEST(AgingReportScreen, TheTypeCanBeChangedWhileItsFiguresAreComputed)
{
    // No ledger rows are added, so the two reports can only be told apart by their type.
    ReportDesk desk(DateTime::parseLocal(u"2025-06-15 12:00:00"_qs));
    AgingReportScreen screen(desk.scope.appScope());
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return contentShown(screen.frame()); }));

    VSegmentedControl *type = screen.typeControl();
    QTest::mouseClick(type, Qt::LeftButton, {}, type->segmentRect(u"payables"_qs).center());
    // Checked with no wait in between: the click itself puts the frame into loading, so the next
    // click is sure to fall within the computation.
    ASSERT_EQ(screen.frame()->view(), LocalReportFrame::View::loading);
    EXPECT_TRUE(type->isVisible());
    QTest::mouseClick(type, Qt::LeftButton, {}, type->segmentRect(u"receivables"_qs).center());
    // The choice is stored as soon as it is clicked, before its figures are ready, which lets the
    // last click win.
    EXPECT_EQ(desk.scope.appScope().service<ReportState>().kept<AgingTypeChoice>().value(), AgingType::receivables);
    ASSERT_TRUE(waitUntil([&] { return contentShown(screen.frame()); }));
    EXPECT_EQ(screen.source().shown()->type, AgingType::receivables);
    EXPECT_TRUE(type->isVisible());
}

TEST(DailySalesScreen, UntilARangeIsPickedEachComputationAndPullTakesTheMonthOfItsMoment)
{
    const LocalZone riyadh("Asia/Riyadh");
    ReportDesk desk(DateTime::parseLocal(u"2025-03-31 23:30:00"_qs));
    // The second order is ten minutes into April in Riyadh but still 21:10 on 31 March in UTC, so
    // a month worked out in UTC would count it in March.
    for (const auto &[at, amount] : {std::pair{"2025-03-31 10:00:00", 100.0}, std::pair{"2025-04-01 00:10:00", 40.0}})
        desk.rows.insert(u"orders"_qs,
                         {{u"id"_qs, ReportLedgerRows::newId()},
                          {u"order_amount"_qs, amount},
                          {u"order_status"_qs, u"completed"_qs},
                          {u"created_at"_qs, DateTime::parseLocal(QString::fromLatin1(at)).toUnixSeconds()}});

    DailySalesScreen screen(desk.scope.appScope());
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return contentShown(screen.frame()) && screen.source().shown(); }));
    EXPECT_DOUBLE_EQ(screen.source().shown()->totalSales, 100.0);
    // The range runs from the first of the month to the clock's own day, not to the end of the
    // month by rule.
    EXPECT_EQ(screen.frame()->banner()->text(), u"From: 2025-03-01  To: 2025-03-31"_qs);

    // Past midnight the month is April's: a refresh reads it, and a pull asks for it.
    desk.now = DateTime::parseLocal(u"2025-04-01 00:20:00"_qs);
    QTest::mouseClick(screen.frame()->refreshButton(), Qt::LeftButton);
    // March's figures can still be on screen just after the click, so the wait is for April's
    // total of 40.
    ASSERT_TRUE(waitUntil([&] {
        const DailySalesData *shown = screen.source().shown();
        return contentShown(screen.frame()) && shown && shown->totalSales == 40.0;
    }));
    EXPECT_EQ(screen.source().shown()->entries.size(), 1u);
    EXPECT_EQ(screen.frame()->banner()->text(), u"From: 2025-04-01  To: 2025-04-01"_qs);

    // The reply has no overall total, so the 55 shown later can only come from its one daily row.
    desk.reply(u"/report/daily-sales"_qs,
               json{{"data", {{"daily", {{{"sale_date", "2025-04-01"}, {"net_revenue", 55}, {"voucher_count", 2}}}}}}});
    pressPull(screen.frame());
    ASSERT_TRUE(waitUntil([&] { return !screen.source().isPulling(); }));
    const QList<RecordedRequest> asked = desk.requests(u"/report/daily-sales"_qs);
    ASSERT_EQ(asked.size(), 1);
    // On the first of the month both ends of the range fall on the same day. A range kept from the
    // screen's opening would still ask for March.
    EXPECT_EQ(asked[0].query, u"from=2025-04-01&to=2025-04-01"_qs);
    ASSERT_EQ(screen.source().source(), ReportSource::server);
    EXPECT_DOUBLE_EQ(screen.source().shown()->totalSales, 55.0);
}

} // namespace
