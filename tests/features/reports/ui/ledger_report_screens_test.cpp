/*
 * Checks the trial balance, profit and loss and balance sheet screens, whose figures are computed
 * from the vouchers in the device's database. The fixture signs in and seeds a small ledger; a
 * test changes those rows or the period in ReportState, waits for the screen's frame to show
 * content, and reads the table and labels as text. One test also pulls the server's trial balance
 * and checks that it stays on screen over the local figures. The last two tests do without the
 * seeded ledger.
 */
#include "features/reports/ui/screens/balance_sheet_screen.h"
#include "features/reports/ui/screens/profit_loss_screen.h"
#include "features/reports/ui/screens/trial_balance_screen.h"

#include "../data/ledger_fixture.h"
#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/providers/trial_balance_figures.h"
#include "features/reports/ui/widgets/local_report_source.h"
#include "features/reports/ui/widgets/report_source_indicator.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;

// A cell without an item reads as an empty string, so the list has one entry for each column and
// an unused debit or credit side compares equal to QString().
QStringList rowTexts(QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Walks the whole tree under root, hidden widgets included: a text found here exists, but need not
// be visible.
QStringList textsOf(const QWidget *root)
{
    QStringList texts;
    for (const VText *text : root->findChildren<VText *>())
        texts << text->text();
    return texts;
}

// Content is also the view of a report without lines, so a true result does not promise that there
// is a table.
template <class Screen> bool showsFigures(Screen &screen)
{
    return waitUntil([&] { return screen.frame()->view() == LocalReportFrame::View::content; });
}

class LedgerScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        LedgerFixture::seed(scope);
    }
    // The layout direction belongs to the whole application, so a test that turned it must not
    // leave it to the next one.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    ReportState &state() { return scope.appScope().service<ReportState>(); }

    // Declared first, so the zone is in force before the scope and the seeded dates are made, and
    // is given back after they are gone.
    LocalZone zone{"Asia/Riyadh"};
    TestScope scope;
    LoopbackServer server{scope};
};

TEST_F(LedgerScreensTest, TrialBalanceTableAndItsPeriod)
{
    TrialBalanceScreen screen(scope.appScope());
    screen.resize(800, 700);
    screen.show();
    ASSERT_TRUE(showsFigures(screen));
    QTableWidget *table = screen.table();
    ASSERT_TRUE(table);
    // Five accounts and the total row, which comes last.
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(rowTexts(table, 0), (QStringList{u"1101"_qs, u"Cash"_qs, u"1340.00"_qs, QString()}));
    EXPECT_EQ(rowTexts(table, 1), (QStringList{u"201"_qs, u"Payables"_qs, QString(), u"100.00"_qs}));
    EXPECT_EQ(rowTexts(table, 5), (QStringList{QString(), u"Total"_qs, u"1640.00"_qs, u"1640.00"_qs}));
    // Without a period there are no dates to name, so the banner may be either hidden or empty.
    EXPECT_TRUE(screen.frame()->banner()->isHidden() || screen.frame()->banner()->text().isEmpty());
    EXPECT_TRUE(screen.clearButton()->isHidden());

    // Set on the state and not on the screen: the open screen has to notice the change and compute
    // again. Cash falls from 1340.00 to 1300.00 when only March counts.
    state().trialBalanceDates().set({LedgerFixture::marchFirst(), LedgerFixture::marchLast()});
    // The table is asked for anew at each look, because it can be missing or replaced while the
    // figures change.
    ASSERT_TRUE(waitUntil([&] { return screen.table() && rowTexts(screen.table(), 0)[2] == u"1300.00"_qs; }));
    EXPECT_EQ(screen.frame()->banner()->text(), u"From: 2026-03-01  To: 2026-03-31"_qs);
    EXPECT_FALSE(screen.clearButton()->isHidden());
}

TEST_F(LedgerScreensTest, AnUnbalancedTrialBalanceSaysByHowMuch)
{
    AppDatabase &db = scope.appScope().appDatabase();
    await(db.rawExecute(u"INSERT INTO vouchers (id, voucher_number, type, status, voucher_date) "
                        "VALUES ('v20', 'v20', 'JV', 'approved', ?)"_qs,
                        {LedgerFixture::localSeconds(3, 3, 9)}));
    // One debit line with no credit against it: the debit total goes from 1640.00 to 1640.02 while
    // the credit total stays at 1640.00.
    await(db.rawExecute(u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) "
                        "VALUES ('l20', 'v20', 'a-cash', '', 0.02, 0)"_qs));
    TrialBalanceScreen screen(scope.appScope());
    screen.show();
    ASSERT_TRUE(showsFigures(screen));
    const auto *verdict = screen.findChild<VText *>(u"reportBalanceVerdict"_qs);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->text(), u"Unbalanced (Difference: 0.02)"_qs);
}

TEST_F(LedgerScreensTest, ArabicRowsShowTheArabicNameWhereThereIsOne)
{
    // No language is set here: the Arabic names and labels follow from the layout direction alone.
    // It is turned before the screen is built, so the first rows are already in Arabic.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    TrialBalanceScreen screen(scope.appScope());
    screen.setLayoutDirection(Qt::RightToLeft);
    screen.show();
    ASSERT_TRUE(showsFigures(screen));
    EXPECT_EQ(rowTexts(screen.table(), 0)[1], u"الصندوق"_qs);
    // Rent has no Arabic name to show, so its row keeps the English one, while the total's label
    // is translated.
    EXPECT_EQ(rowTexts(screen.table(), 4)[1], u"Rent"_qs);
    EXPECT_EQ(rowTexts(screen.table(), 5)[1], u"الإجمالي"_qs);
}

// A file that has lost a table: the screen says what to do in its language, never the statement.
TEST_F(LedgerScreensTest, BooksThatCannotBeReadSayWhatToDoNotTheDatabasesMessage)
{
    // Each computation reads the voucher lines, so with their table gone both cases below end in
    // the error view.
    await(scope.appScope().appDatabase().rawExecute(u"DROP TABLE voucher_items"_qs));
    const struct
    {
        Qt::LayoutDirection direction;
        QString text;
    } cases[] = {
        {Qt::LeftToRight, u"Error: The report could not be computed from the records on this device. Retry; if it "
                          "fails again, sync the device and contact support."_qs},
        {Qt::RightToLeft, u"خطأ: تعذّر حساب التقرير من سجلات هذا الجهاز. أعد المحاولة؛ وإن تكرر الخطأ فزامن الجهاز "
                          "وتواصل مع الدعم."_qs},
    };
    for (const auto &c : cases) {
        QGuiApplication::setLayoutDirection(c.direction);
        // Clears what the case before left in the state, so that the new screen computes, and
        // fails, in its own direction.
        state().dropAll();
        BalanceSheetScreen screen(scope.appScope());
        screen.setLayoutDirection(c.direction);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return screen.frame()->view() == LocalReportFrame::View::error; }));
        // The whole text is compared, so a piece of the database's own message anywhere in it
        // would fail the test.
        EXPECT_EQ(screen.frame()->errorText()->text(), c.text);
    }
}

TEST_F(LedgerScreensTest, TheServersTrialBalanceForThePeriodStaysWhenThePeriodChanges)
{
    PushStore &store = server.demoTenant().push;
    // The server's cash account has the code 1110 and the device's has 1101, so the first cell of
    // the table tells whose figures are shown.
    const qint64 cash = store.insert(u"account"_qs, json{{"code", "1110"}, {"name", {{"en", "Cash"}, {"ar", "الصندوق"}}},
                                                         {"type", "asset"}, {"nature", "debit"}});
    const qint64 capital = store.insert(u"account"_qs, json{{"code", "3100"}, {"name", {{"en", "Capital"}}},
                                                            {"type", "equity"}, {"nature", "credit"}});
    // Debit and credit are 250 each over two accounts, which makes the three rows expected below:
    // two accounts and the total.
    store.insert(u"vouchers"_qs, json{{"voucher_no", "JV-1"},
                                      {"type", "JV"},
                                      {"status", "approved"},
                                      {"voucher_date", "2026-03-05"},
                                      {"voucher_items",
                                       {{{"account_id", cash}, {"debit", 250.0}, {"credit", 0.0}},
                                        {{"account_id", capital}, {"debit", 0.0}, {"credit", 250.0}}}}});
    state().trialBalanceDates().set({LedgerFixture::marchFirst(), LedgerFixture::marchLast()});
    TrialBalanceScreen screen(scope.appScope());
    screen.show();
    // The local figures come first; only then is the server asked, so the pull has something to
    // replace.
    ASSERT_TRUE(showsFigures(screen));
    (void)screen.source().pull();
    // The pull was started without being awaited, so its end is seen by isPulling turning false.
    ASSERT_TRUE(waitUntil([&] { return !screen.source().isPulling(); }));
    const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1/report/trial-balance"_qs);
    ASSERT_EQ(asked.size(), 1);
    // The server is asked for the period set in the state, as whole days.
    EXPECT_EQ(asked[0].query, u"from=2026-03-01&to=2026-03-31"_qs);
    ASSERT_EQ(screen.source().source(), ReportSource::server);
    EXPECT_EQ(screen.frame()->sourceIndicator()->text(), u"المصدر: السيرفر"_qs);
    ASSERT_EQ(screen.table()->rowCount(), 3);
    EXPECT_EQ(rowTexts(screen.table(), 0), (QStringList{u"1110"_qs, u"Cash"_qs, u"250.00"_qs, QString()}));

    // A new period changes the strip and the local figures behind; the server's stay.
    state().trialBalanceDates().set({});
    // The screen goes on showing the server's table, so the local figures are watched in the
    // state. 1640 is their debit total over all dates: once it is there, the new period has been
    // computed and had its chance to replace the table.
    ASSERT_TRUE(waitUntil([&] {
        const auto *figures = state().kept<TrialBalanceFigures>().value() ? &*state().kept<TrialBalanceFigures>().value()
                                                                        : nullptr;
        return figures && figures->totalDebit == 1640;
    }));
    EXPECT_EQ(screen.source().source(), ReportSource::server);
    EXPECT_EQ(rowTexts(screen.table(), 0)[0], u"1110"_qs);
}

TEST_F(LedgerScreensTest, ProfitAndLossSaysProfitOrLoss)
{
    ProfitLossScreen screen(scope.appScope());
    screen.show();
    ASSERT_TRUE(showsFigures(screen));
    EXPECT_EQ(screen.findChild<VText *>(u"profitLossNetLabel"_qs)->text(), u"Net Profit"_qs);
    EXPECT_EQ(screen.findChild<VText *>(u"profitLossNetValue"_qs)->text(), u"240.00"_qs);

    // Rent of 800 more in March: a loss.
    AppDatabase &db = scope.appScope().appDatabase();
    // Written straight into the database while the screen is open; the click on refresh below
    // makes it compute again.
    await(db.rawExecute(u"INSERT INTO vouchers (id, voucher_number, type, status, voucher_date) "
                        "VALUES ('v30', 'v30', 'PV', 'approved', ?)"_qs,
                        {LedgerFixture::localSeconds(3, 4, 9)}));
    await(db.rawExecute(u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) VALUES "
                        "('l30', 'v30', 'a-rent', '', 800, 0), ('l31', 'v30', 'a-cash', '', 0, 800)"_qs));
    QTest::mouseClick(screen.frame()->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again at each try and checked for null, because a refresh can rebuild the
        // labels.
        const VText *label = screen.findChild<VText *>(u"profitLossNetLabel"_qs);
        return label && label->text() == u"Net Loss"_qs;
    }));
    // 240 - 800 = -560, shown without a sign because the label already says that it is a loss.
    EXPECT_EQ(screen.findChild<VText *>(u"profitLossNetValue"_qs)->text(), u"560.00"_qs);
}

TEST_F(LedgerScreensTest, BalanceSheetAsOfADay)
{
    // The day is set before the screen is built, so the first figures it shows are already those
    // of 31 March.
    state().balanceSheetDate().set(QDate(2026, 3, 31));
    BalanceSheetScreen screen(scope.appScope());
    screen.show();
    ASSERT_TRUE(showsFigures(screen));
    EXPECT_EQ(screen.frame()->banner()->text(), u"As of: 2026-03-31"_qs);
    EXPECT_EQ(screen.findChild<VText *>(u"reportBalanceVerdict"_qs)->text(), u"Balanced"_qs);
    // Assets of 1300.00 and equity of 1200.00 balance only with 100.00 of liabilities beside the
    // equity.
    EXPECT_EQ(screen.findChild<VText *>(u"balanceSheetAssetsTotal"_qs)->text(), u"1300.00"_qs);
    EXPECT_EQ(screen.findChild<VText *>(u"balanceSheetEquityTotal"_qs)->text(), u"1200.00"_qs);
    // Only the presence of this line is checked, not its amount or its place on the sheet.
    EXPECT_TRUE(textsOf(&screen).contains(u"Net Profit/Loss"_qs));
}

TEST(LedgerScreensEmpty, NoLinesSayNoData)
{
    TestScope scope;
    TrialBalanceScreen screen(scope.appScope());
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.frame()->view() == LocalReportFrame::View::content; }));
    // Without lines no table is built, so table() gives null although the frame counts as showing
    // content and not an error.
    EXPECT_EQ(screen.table(), nullptr);
    EXPECT_TRUE(textsOf(&screen).contains(u"No data available"_qs));
}

TEST(LedgerReportRoutes, TheRoutesOpenTheirScreens)
{
    TestScope scope;
    signInOffline(scope);
    scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    std::unique_ptr<Router> router = AppRoutes::makeRouter(scope.appScope());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(router->view());
    window.resize(900, 700);
    window.show();
    router->go(u"/reports/trial-balance"_qs);
    // The screen is searched for by type through whatever the router puts around it, and waited
    // for, so the test does not depend on the page being built within go.
    EXPECT_TRUE(waitUntil([&] { return window.findChild<TrialBalanceScreen *>() != nullptr; }));
    router->go(u"/reports/profit-loss"_qs);
    EXPECT_TRUE(waitUntil([&] { return window.findChild<ProfitLossScreen *>() != nullptr; }));
    router->go(u"/reports/balance-sheet"_qs);
    EXPECT_TRUE(waitUntil([&] { return window.findChild<BalanceSheetScreen *>() != nullptr; }));
}

} // namespace
