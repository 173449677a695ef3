/*
 * Opens the account statement through the router and checks what it shows for local vouchers,
 * scripted server replies and failures. open() returns once loading is over, so a test can read
 * the view straight away. The expectations fix the order of sources: local lines win, the server
 * is asked when there are none, and a failed local read stops with an error. The chosen period
 * lives in a service of the scope, not in the screen, so it carries over from one account to the
 * next.
 */
#include "features/accounts/ui/screens/account_statement_screen.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/utils/formatters.h"
#include "features/accounts/data/account_statement_rows.h"
#include "features/accounts/providers/account_statement_date_range.h"
#include "features/accounts/ui/widgets/balance_summary_card.h"
#include "features/accounts/ui/widgets/statement_entry_list.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

using StatementRows::account;
using StatementRows::localTime;
using StatementRows::voucher;

namespace {

// The 77 is the value SetUp passes for the cash account. Routes in the application use the local
// id, cash, while requests to the server carry this one, so the two must be kept in step.
const QString statementPath = u"/api/v1/accounts/77/statement"_qs;

// The statement opened through the application's routes, signed in to the loopback server.
class AccountStatementScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.signInDemo(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
        account(scope, u"sales"_qs, u"credit"_qs);
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(420, 800);
        window.show();
    }
    // The direction belongs to the whole application. Resetting it here instead of in the test
    // body means it happens even when a failed ASSERT leaves the test early.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // A timeout is recorded as a failure but does not stop the test, and the pointer may then be
    // null. Callers therefore assert it before use.
    AccountStatementScreen *open(const QString &id, QVariant title = {})
    {
        router->go(u"/accounts/"_qs + id + u"/statement"_qs, title);
        AccountStatementScreen *shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            shown = qobject_cast<AccountStatementScreen *>(router->currentPage());
            // The current page may be the statement itself or a page that contains it, so both are
            // tried.
            if (!shown)
                shown = router->currentPage() ? router->currentPage()->findChild<AccountStatementScreen *>() : nullptr;
            // The id is compared because another account's statement may still be the current page
            // just after go(), as when a test moves from cash to sales.
            return shown && shown->accountId() == id && shown->view() != AccountStatementScreen::View::loading;
        }));
        return shown;
    }
    static bool settled(AccountStatementScreen *screen)
    {
        // True at once if the reload has not begun yet, so after a retry this alone does not prove
        // that the new result has arrived.
        return waitUntil([&] { return screen->view() != AccountStatementScreen::View::loading; });
    }
    static QStringList numbers(AccountStatementScreen *screen)
    {
        QStringList shown;
        // Read from the model in its own order, so comparing with a list checks the order of the
        // entries as well as their presence.
        const auto &entries = screen->list()->statementModel()->result().entries;
        for (const StatementEntry &e : entries)
            shown << e.voucherNumber;
        return shown;
    }
    // Goes through the formatter instead of spelling out a pattern, so expected labels follow it
    // if the date format changes.
    static QString day(QDate d) { return Formatters::date(QDateTime(d, QTime(12, 0))); }
    AccountStatementDateRange &range() { return scope.appScope().service<AccountStatementDateRange>(); }
    void answer(int status, QByteArray body, int times = 1)
    {
        ScriptedReply reply = ScriptedReply::raw(statementPath, status, std::move(body));
        // One use is the default, so a test that expects a second request scripts a second reply
        // for it.
        reply.times = times;
        server.server().script(reply);
    }
    // Picks a period in the sheet the range button opens, as a user taps it.
    void pickPeriod(AccountStatementScreen *screen, QDate start, QDate end)
    {
        QTest::mouseClick(screen->rangeButton(), Qt::LeftButton);
        VDateRangePicker *picker = nullptr;
        // The assignment inside the condition keeps the pointer the poll found, for use once the
        // wait is over.
        ASSERT_TRUE(waitUntil([&] { return (picker = window.findChild<VDateRangePicker *>()) != nullptr; }));
        picker->tapDay(start);
        picker->tapDay(end);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        // Waits for the shared period to be set, not for the statement to reload. A test that
        // needs the filtered lines has to wait for those itself.
        ASSERT_TRUE(waitUntil([&] { return range().range().has_value(); }));
    }

    TestScope scope;
    // Constructed from scope, so it has to be declared after it.
    LoopbackServer server{scope};
    QWidget window;
    std::unique_ptr<Router> router;
};

// Approved and posted vouchers count and the draft does not: 0 opening plus 100 debit less 30
// credit closes at 70.00. The draft's 999 is large enough to stand out in the totals if it were
// included.
TEST_F(AccountStatementScreenTest, LocalLinesShowUnderTheSummaryAndTheServerIsNotAsked)
{
    voucher(scope, u"v1"_qs, u"approved"_qs, localTime(2026, 5, 1), {{u"cash"_qs, 100, 0}, {u"sales"_qs, 0, 100}});
    voucher(scope, u"v2"_qs, u"posted"_qs, localTime(2026, 5, 2), {{u"cash"_qs, 0, 30}, {u"sales"_qs, 30, 0}});
    voucher(scope, u"v3"_qs, u"draft"_qs, localTime(2026, 5, 3), {{u"cash"_qs, 999, 0}});
    AccountStatementScreen *screen = open(u"cash"_qs, u"Main cash"_qs);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), u"Main cash"_qs);
    ASSERT_EQ(screen->view(), AccountStatementScreen::View::content);
    EXPECT_EQ(numbers(screen), (QStringList{u"JV-v1"_qs, u"JV-v2"_qs}));
    // The summary, then one row per entry, in one scrolling list.
    EXPECT_EQ(screen->list()->model()->rowCount(), 3);
    EXPECT_TRUE(screen->list()->isVisible());
    BalanceSummaryCard *summary = screen->list()->summaryCard();
    EXPECT_EQ(summary->amountText(u"openingBalance"_qs), u"0.00"_qs);
    EXPECT_EQ(summary->amountText(u"closingBalance"_qs), u"70.00"_qs);
    EXPECT_EQ(summary->amountText(u"totalDebit"_qs), u"100.00"_qs);
    EXPECT_EQ(summary->amountText(u"totalCredit"_qs), u"30.00"_qs);
    // Cash does have a server path, so the absence of requests comes from the local lines being
    // enough.
    EXPECT_TRUE(server.server().requestsTo(statementPath).isEmpty());
}

TEST_F(AccountStatementScreenTest, APickedPeriodFiltersItsButtonShowsItAndClearEmptiesIt)
{
    voucher(scope, u"april"_qs, u"approved"_qs, localTime(2026, 4, 10), {{u"cash"_qs, 100, 0}});
    voucher(scope, u"may"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"cash"_qs, 20, 0}});
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    // No title was passed to open() here, so the screen falls back to its general one.
    EXPECT_EQ(screen->title(), u"Statement"_qs);
    EXPECT_EQ(screen->rangeButton()->label(), u"Date Range"_qs);
    EXPECT_FALSE(screen->clearButton()->isVisible());
    EXPECT_EQ(numbers(screen).size(), 2);

    pickPeriod(screen, QDate(2026, 5, 1), QDate(2026, 5, 31));
    EXPECT_EQ(range().range(), (AccountStatementDateRange::Range{QDate(2026, 5, 1), QDate(2026, 5, 31)}));
    EXPECT_EQ(screen->rangeButton()->label(), day(QDate(2026, 5, 1)) + u" - "_qs + day(QDate(2026, 5, 31)));
    EXPECT_TRUE(screen->clearButton()->isVisible());
    // The label and the Clear button are checked at once, but the lines come from a new read and
    // have to be waited for.
    ASSERT_TRUE(waitUntil([&] { return numbers(screen) == QStringList{u"JV-may"_qs}; }));

    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    // An empty optional stands for no period, which brings both vouchers back.
    EXPECT_FALSE(range().range());
    EXPECT_EQ(screen->rangeButton()->label(), u"Date Range"_qs);
    EXPECT_FALSE(screen->clearButton()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return numbers(screen).size() == 2; }));
}

TEST_F(AccountStatementScreenTest, DismissingThePickerKeepsThePeriod)
{
    voucher(scope, u"may"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"cash"_qs, 20, 0}});
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->rangeButton(), Qt::LeftButton);
    VDateRangePicker *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = window.findChild<VDateRangePicker *>()) != nullptr; }));
    // The picker offers 1 January 2020 to today.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate());
    // One day is tapped so that there is a half-made choice for Cancel to drop.
    picker->tapDay(QDate(2026, 5, 1));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // The picker has to be gone before the period is checked; otherwise the check could pass while
    // the dialog was still closing.
    EXPECT_TRUE(waitUntil([&] { return !window.findChild<VDateRangePicker *>(); }));
    EXPECT_FALSE(range().range());
    EXPECT_EQ(screen->rangeButton()->label(), u"Date Range"_qs);
}

TEST_F(AccountStatementScreenTest, APeriodChosenOnOneAccountStillFiltersTheNext)
{
    // Both vouchers touch both accounts, so sales has an April line of its own that the period
    // must filter out.
    voucher(scope, u"april"_qs, u"approved"_qs, localTime(2026, 4, 10), {{u"cash"_qs, 100, 0}, {u"sales"_qs, 0, 100}});
    voucher(scope, u"may"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"cash"_qs, 20, 0}, {u"sales"_qs, 0, 20}});
    AccountStatementScreen *cash = open(u"cash"_qs);
    ASSERT_TRUE(cash);
    pickPeriod(cash, QDate(2026, 5, 1), QDate(2026, 5, 31));

    AccountStatementScreen *sales = open(u"sales"_qs);
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->rangeButton()->label(), day(QDate(2026, 5, 1)) + u" - "_qs + day(QDate(2026, 5, 31)));
    EXPECT_TRUE(sales->clearButton()->isVisible());
    // Read without a wait: open() returned after loading, so the first load of the new screen must
    // already have used the period.
    EXPECT_EQ(numbers(sales), QStringList{u"JV-may"_qs});
}

TEST_F(AccountStatementScreenTest, WithoutLocalLinesTheServersStatementIsShown)
{
    // The reply is consistent with its own summary, 5 opening less 12 credit giving -7, while the
    // single entry carries a balance of -12. A closing figure taken from the last line would show
    // -12.00 and fail.
    answer(200, R"({"data":{"entries":[{"date":"2026-05-02","voucher_number":"RV-9","credit":12,"balance":-12}],)"
                R"("opening_balance":5,"closing_balance":-7,"total_credit":12}})");
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), AccountStatementScreen::View::content);
    EXPECT_EQ(numbers(screen), QStringList{u"RV-9"_qs});
    EXPECT_EQ(screen->list()->summaryCard()->amountText(u"openingBalance"_qs), u"5.00"_qs);
    EXPECT_EQ(screen->list()->summaryCard()->amountText(u"closingBalance"_qs), u"-7.00"_qs);
    EXPECT_EQ(server.server().requestsTo(statementPath).size(), 1);
}

// A server that could not give the statement is told apart from one that has no lines, and
// Retry asks it again.
TEST_F(AccountStatementScreenTest, AFailedServerSaysSoAndRetryAsksAgain)
{
    // A server failure ends in the empty view with a message and a Retry button, not in the error
    // view, which a failed local read uses.
    answer(500, R"({"message":"down"})");
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), AccountStatementScreen::View::empty);
    VEmptyState *empty = screen->emptyState();
    EXPECT_EQ(empty->title(), u"No transactions found"_qs);
    EXPECT_EQ(empty->message(), u"Could not load the statement from the server"_qs);
    ASSERT_TRUE(empty->actionButton());
    EXPECT_EQ(empty->actionButton()->label(), u"Retry"_qs);

    // Scripted before the click, because the retry may reach the server as soon as events run.
    // This reply leaves out the balances and totals, and the statement must still count as
    // content.
    answer(200, R"({"data":{"entries":[{"date":"2026-05-02","voucher_number":"RV-9","debit":12,"balance":12}]}})");
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(settled(screen));
    // Waits for the content itself, since settled() may have returned before the reload started.
    ASSERT_TRUE(waitUntil([&] { return screen->view() == AccountStatementScreen::View::content; }));
    EXPECT_EQ(numbers(screen), QStringList{u"RV-9"_qs});
    // The first request and the one from Retry. A third would mean the screen had also asked on
    // its own.
    EXPECT_EQ(server.server().requestsTo(statementPath).size(), 2);
}

// A successful reply without entries shares its title with the failure case. The missing message
// and the missing button are what tell the two apart.
TEST_F(AccountStatementScreenTest, AServerWithNoLinesIsThePlainEmptyState)
{
    answer(200, R"({"data":{"entries":[]}})");
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), AccountStatementScreen::View::empty);
    EXPECT_EQ(screen->emptyState()->title(), u"No transactions found"_qs);
    EXPECT_EQ(screen->emptyState()->message(), std::nullopt);
    EXPECT_FALSE(screen->emptyState()->actionButton());
}

TEST_F(AccountStatementScreenTest, AFailedLocalReadIsAnErrorThatRetryRecovers)
{
    // Renaming the table makes the read of voucher lines fail while the account itself stays in
    // place.
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items RENAME TO voucher_items_away"_qs));
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->view(), AccountStatementScreen::View::error);
    EXPECT_TRUE(screen->errorText()->text().startsWith(u"Error: "_qs));
    // The prefix is 7 characters long, so a longer text means that some reason follows it.
    EXPECT_GT(screen->errorText()->text().size(), 7);
    // A failed local read is not treated as having no lines, which would have sent the screen to
    // the server.
    EXPECT_TRUE(server.server().requestsTo(statementPath).isEmpty());

    await(scope.database().rawExecute(u"ALTER TABLE voucher_items_away RENAME TO voucher_items"_qs));
    // Gives the second read a line to find. With the table restored but empty, Retry would move on
    // to the server, for which nothing is scripted here.
    voucher(scope, u"v1"_qs, u"approved"_qs, localTime(2026, 5, 1), {{u"cash"_qs, 5, 0}});
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->view() == AccountStatementScreen::View::content; }));
    EXPECT_EQ(numbers(screen), QStringList{u"JV-v1"_qs});
}

TEST_F(AccountStatementScreenTest, ArabicTexts)
{
    // Set before open(), so the screen is built right to left. The test changes nothing else to
    // get Arabic texts.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The failure is used because it puts the title, the message and the button label on the
    // screen together.
    answer(500, R"({"message":"down"})");
    AccountStatementScreen *screen = open(u"cash"_qs);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), u"كشف حساب"_qs);
    EXPECT_EQ(screen->rangeButton()->label(), u"نطاق التاريخ"_qs);
    EXPECT_EQ(screen->emptyState()->title(), u"لا توجد حركات"_qs);
    EXPECT_EQ(screen->emptyState()->message(), u"تعذر تحميل كشف الحساب من الخادم"_qs);
    ASSERT_TRUE(screen->emptyState()->actionButton());
    EXPECT_EQ(screen->emptyState()->actionButton()->label(), u"إعادة المحاولة"_qs);
}

} // namespace
