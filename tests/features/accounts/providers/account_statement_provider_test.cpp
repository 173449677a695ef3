/*
 * Checks where an account statement comes from: the booked lines in the local database or, when
 * there are none, the reply of a loopback server. Each test stores its rows and scripts its
 * replies first, because building the provider starts the load, then waits for loading to end and
 * reads the state. A server that fails leaves an empty statement with serverFailed set, while a
 * failed local read sets error. The date range lives in the app scope, so providers on the same
 * scope share it.
 */
#include "features/accounts/providers/account_statement_provider.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/accounts/data/account_statement_rows.h"
#include "features/accounts/providers/account_statement_date_range.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using StatementRows::account;
using StatementRows::localTime;
using StatementRows::voucher;

namespace {

// Waits for loading to drop and returns the provider's state by reference, so the provider has to
// outlive what the caller keeps. On a timeout the test is marked as failed but goes on with the
// state as it is.
const AccountStatementProvider::State &settled(AccountStatementProvider &provider)
{
    EXPECT_TRUE(waitUntil([&] { return !provider.state().loading; }));
    return provider.state();
}

// The account name and voucher number here differ from those the row helpers make, so seeing them
// in a result proves that it was built from the reply.
const QByteArray serverStatement =
    R"({"data":{"account":{"name":"Main cash"},"entries":[{"date":"2026-05-02","voucher_number":"RV-9","debit":12,)"
    R"("balance":12}],"closing_balance":12,"total_debit":12}})";

class AccountStatementProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The account "cash" has the server id 77, the one in the statement path, while the
        // provider is given the local id. The account "sales" has no server id.
        server.signInDemo(scope);
        account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
        account(scope, u"sales"_qs, u"credit"_qs);
    }
    void answerStatement(QByteArray body)
    {
        server.server().script(ScriptedReply::raw(u"/api/v1/accounts/77/statement"_qs, 200, std::move(body)));
    }
    qsizetype statementRequests() { return server.server().requestsTo(u"/api/v1/accounts/77/statement"_qs).size(); }
    AccountStatementDateRange &range() { return scope.appScope().service<AccountStatementDateRange>(); }

    // The server is built from the scope, so the scope must be declared first; it is then also
    // destroyed last.
    TestScope scope;
    LoopbackServer server{scope};
};

// Cash takes in 100 and pays out 30, so it closes at 100 - 30 = 70. The account name stays empty
// for a local statement, and the request count shows that the server was left alone.
TEST_F(AccountStatementProviderTest, LocalLinesAreTheStatementAndTheServerIsNotAsked)
{
    voucher(scope, u"v1"_qs, u"approved"_qs, localTime(2026, 5, 1), {{u"cash"_qs, 100, 0}, {u"sales"_qs, 0, 100}});
    voucher(scope, u"v2"_qs, u"approved"_qs, localTime(2026, 5, 2), {{u"cash"_qs, 0, 30}, {u"sales"_qs, 30, 0}});
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    const auto &state = settled(provider);
    EXPECT_FALSE(state.error);
    ASSERT_EQ(state.result.entries.size(), 2u);
    EXPECT_EQ(state.result.closingBalance, 70);
    EXPECT_EQ(state.result.totalDebit, 100);
    EXPECT_EQ(state.result.totalCredit, 30);
    EXPECT_EQ(state.result.accountName, u""_qs);
    EXPECT_EQ(statementRequests(), 0);
}

TEST_F(AccountStatementProviderTest, WithoutBookedLocalLinesTheServersStatementIsShown)
{
    // A draft books nothing.
    voucher(scope, u"d"_qs, u"draft"_qs, localTime(2026, 5, 1), {{u"cash"_qs, 100, 0}});
    answerStatement(serverStatement);
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    const auto &state = settled(provider);
    EXPECT_FALSE(state.error);
    ASSERT_EQ(state.result.entries.size(), 1u);
    EXPECT_EQ(state.result.entries[0].voucherNumber, u"RV-9"_qs);
    EXPECT_EQ(state.result.accountName, u"Main cash"_qs);
    EXPECT_FALSE(state.result.serverFailed);
}

// A server that answers with no lines has an empty statement, and that is no failure.
TEST_F(AccountStatementProviderTest, AServerWithNoLinesIsAPlainEmptyStatement)
{
    answerStatement(R"({"data":{"entries":[]}})");
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    const auto &state = settled(provider);
    EXPECT_FALSE(state.error);
    EXPECT_TRUE(state.result.entries.empty());
    EXPECT_FALSE(state.result.serverFailed);
}

// Four ways to fail must end alike: loading stops, the statement is empty with a closing balance
// of 0, and serverFailed is set instead of error. In the "no data" case the reply is valid JSON
// with status 200, but "entries" sits at the top level and "data" is absent; an empty list inside
// "data" is no failure.
TEST_F(AccountStatementProviderTest, AServerThatFailsGivesTheEmptyStatementAndNoError)
{
    struct Case
    {
        const char *name;
        ScriptedReply reply;
    };
    // The dropped connection comes last, since its reply is not used up by one request.
    const Case cases[] = {
        {"500", ScriptedReply::json(u"/api/v1/accounts/77/statement"_qs, 500, {{"message", "down"}})},
        {"not JSON", ScriptedReply::raw(u"/api/v1/accounts/77/statement"_qs, 200, "<html></html>")},
        {"no data", ScriptedReply::json(u"/api/v1/accounts/77/statement"_qs, 200, {{"entries", nullptr}})},
        {"dropped", StatementRows::droppedConnection(u"/api/v1/accounts/77/statement"_qs)},
    };
    for (const Case &c : cases) {
        server.server().script(c.reply);
        AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
        const auto &state = settled(provider);
        EXPECT_FALSE(state.error) << c.name;
        EXPECT_TRUE(state.result.entries.empty()) << c.name;
        EXPECT_EQ(state.result.closingBalance, 0) << c.name;
        EXPECT_TRUE(state.result.serverFailed) << c.name;
    }
}

// The account has a server id here, so the empty statement comes from being offline and not from
// an account the server does not know.
TEST(AccountStatementProviderOffline, NoLocalLinesAndNoServerIsAnEmptyStatement)
{
    TestScope scope;
    signInOffline(scope);
    account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    const auto &state = settled(provider);
    EXPECT_FALSE(state.error);
    EXPECT_TRUE(state.result.entries.empty());
    EXPECT_TRUE(state.result.serverFailed);
}

// Renaming the items table makes the local read fail. That is reported as an error, and the server
// is not asked in its place.
TEST_F(AccountStatementProviderTest, AFailedLocalReadIsAnErrorThatRefreshRetries)
{
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items RENAME TO voucher_items_away"_qs));
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    EXPECT_TRUE(settled(provider).error);
    EXPECT_EQ(statementRequests(), 0);

    // The table needs its old name back before the voucher is stored, as its items are written
    // there.
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items_away RENAME TO voucher_items"_qs));
    voucher(scope, u"v1"_qs, u"approved"_qs, localTime(2026, 5, 1), {{u"cash"_qs, 5, 0}});
    provider.refresh();
    // The flag has to be up as soon as refresh() returns; otherwise settled() would hand back the
    // earlier failure without waiting.
    EXPECT_TRUE(provider.state().loading);
    const auto &state = settled(provider);
    EXPECT_FALSE(state.error);
    EXPECT_EQ(state.result.entries.size(), 1u);
}

// One period for the whole run: a range set for one account filters the next account's
// statement, and a change recomputes the one on screen.
TEST_F(AccountStatementProviderTest, ThePeriodIsSharedAndAChangeRecomputes)
{
    voucher(scope, u"april"_qs, u"approved"_qs, localTime(2026, 4, 10), {{u"cash"_qs, 100, 0}, {u"sales"_qs, 0, 100}});
    voucher(scope, u"may"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"cash"_qs, 20, 0}, {u"sales"_qs, 0, 20}});
    AccountStatementProvider cash(scope.appScope(), u"cash"_qs);
    EXPECT_EQ(settled(cash).result.entries.size(), 2u);

    // April's 100 falls before the range and becomes the opening balance; May's 20 is the one
    // entry left, giving 100 + 20 = 120 at the close. The wait that follows relies on setRange()
    // having raised loading by the time it returns.
    range().setRange(AccountStatementDateRange::Range{QDate(2026, 5, 1), QDate(2026, 5, 31)});
    const auto &may = settled(cash);
    ASSERT_EQ(may.result.entries.size(), 1u);
    EXPECT_EQ(may.result.openingBalance, 100);
    EXPECT_EQ(may.result.closingBalance, 120);

    // This provider is built after the range was set and is never told of it. Its opening balance
    // is -100 for a credit of 100 in April: balances are debit minus credit, also for an account
    // of credit nature.
    AccountStatementProvider sales(scope.appScope(), u"sales"_qs);
    const auto &salesMay = settled(sales);
    ASSERT_EQ(salesMay.result.entries.size(), 1u);
    EXPECT_EQ(salesMay.result.openingBalance, -100);

    range().setRange(std::nullopt);
    EXPECT_EQ(settled(cash).result.entries.size(), 2u);
}

TEST_F(AccountStatementProviderTest, TheServerIsAskedForThePeriod)
{
    range().setRange(AccountStatementDateRange::Range{QDate(2026, 2, 1), QDate(2026, 2, 28)});
    answerStatement(R"({"data":{}})");
    AccountStatementProvider provider(scope.appScope(), u"cash"_qs);
    // Called for its wait alone: the request is recorded by the time loading has ended.
    settled(provider);
    const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1/accounts/77/statement"_qs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query, u"from=2026-02-01&to=2026-02-28"_qs);
}

} // namespace
