/*
 * Checks the account statement repository along its two routes: the local read, which works out
 * balances from vouchers written into the test database, and the API read, which takes over a
 * reply from the loopback server. The local tests write accounts and vouchers into a scope first,
 * then ask for a statement and compare rows, running balances and totals. The server tests sign in
 * through a fixture, script a reply for one account's path, and check both the request sent and
 * the result parsed. Amounts and dates are chosen so that a wrongly counted, reordered or shifted
 * row changes a figure.
 */
#include "features/accounts/data/account_statement_repository.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/accounts/data/account_statement_rows.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

using StatementRows::account;
using StatementRows::Line;
using StatementRows::localTime;
using StatementRows::voucher;

namespace {

AccountStatementRepository &repositoryOf(TestScope &scope)
{
    return scope.appScope().service<AccountStatementRepository>();
}

// Waits for the local read to finish, so a failure inside it surfaces here as an exception. A
// bound left out leaves that side of the period open.
AccountStatementResult localStatement(TestScope &scope, const QString &accountId, std::optional<DateTime> from = {},
                                      std::optional<DateTime> to = {})
{
    return await(repositoryOf(scope).getStatementLocal(accountId, from, to));
}

// Flattens the running balances into one vector, so a single comparison checks the number of rows,
// their order and their values. Exact equality on doubles holds because the figures used are whole
// or end in .5, which binary stores without rounding.
std::vector<double> balancesOf(const AccountStatementResult &result)
{
    std::vector<double> out;
    for (const StatementEntry &e : result.entries)
        out.push_back(e.balance);
    return out;
}

QStringList numbersOf(const AccountStatementResult &result)
{
    QStringList out;
    for (const StatementEntry &e : result.entries)
        out << e.voucherNumber;
    return out;
}

TEST(AccountStatementLocal, CountsOnlyBookedLinesOfThisAccountWithRunningBalances)
{
    TestScope scope;
    account(scope, u"cash"_qs);
    account(scope, u"bank"_qs);
    const DateTime day = localTime(2026, 5, 10);
    voucher(scope, u"v1"_qs, u"approved"_qs, day, {{u"cash"_qs, 100, 0}, {u"bank"_qs, 0, 100}});
    voucher(scope, u"v2"_qs, u"posted"_qs, day.addSecs(3600), {{u"cash"_qs, 0, 30}, {u"bank"_qs, 30, 0}});
    // The status doubles as the voucher id, which keeps the ids distinct. The time falls between
    // v1 and v2 and the amount dwarfs theirs, so one wrongly counted line would show up as an
    // extra row and lift v2's balance from 70 to 570.
    for (const char *status : {"draft", "cancelled", "reversed", "pending"})
        voucher(scope, QString::fromLatin1(status), QString::fromLatin1(status), day.addSecs(60),
                {{u"cash"_qs, 500, 0}, {u"bank"_qs, 0, 500}});

    const AccountStatementResult cash = localStatement(scope, u"cash"_qs);
    EXPECT_EQ(numbersOf(cash), (QStringList{u"JV-v1"_qs, u"JV-v2"_qs}));
    // Each balance is the previous one plus debit minus credit: 0 + 100 = 100, then 100 - 30 = 70.
    EXPECT_EQ(balancesOf(cash), (std::vector<double>{100, 70}));
    EXPECT_EQ(cash.openingBalance, 0);
    EXPECT_EQ(cash.closingBalance, 70);
    EXPECT_EQ(cash.totalDebit, 100);
    EXPECT_EQ(cash.totalCredit, 30);
    EXPECT_EQ(cash.entries[0].date, day);
    EXPECT_EQ(cash.entries[0].voucherType, u"JV"_qs);
    // The local read leaves these three fields unset on its rows.
    EXPECT_FALSE(cash.entries[0].voucherId);
    EXPECT_FALSE(cash.entries[0].effect);
    EXPECT_FALSE(cash.entries[0].effectAmount);
    // The other side, a credit-nature view of the same figures, runs below zero.
    EXPECT_EQ(balancesOf(localStatement(scope, u"bank"_qs)), (std::vector<double>{-100, -70}));
}

TEST(AccountStatementLocal, CreditNatureRunsBelowZeroAndParentsGatherNothing)
{
    TestScope scope;
    // The account's nature does not flip the sign: a credit of 50 gives 0 - 50 = -50 here, just as
    // it would on a debit account.
    account(scope, u"payables"_qs, u"credit"_qs);
    account(scope, u"parent"_qs);
    // The child names the parent as its last argument; the nullopt before it means no server id.
    // The voucher books on the child alone, so the parent's statement must stay empty.
    account(scope, u"child"_qs, u"debit"_qs, std::nullopt, u"parent"_qs);
    voucher(scope, u"v1"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"child"_qs, 50, 0}, {u"payables"_qs, 0, 50}});

    const AccountStatementResult payables = localStatement(scope, u"payables"_qs);
    EXPECT_EQ(balancesOf(payables), (std::vector<double>{-50}));
    EXPECT_EQ(payables.closingBalance, -50);
    EXPECT_TRUE(localStatement(scope, u"parent"_qs).entries.empty());
}

TEST(AccountStatementLocal, DescriptionFallsBackToTheVouchersThenEmpty)
{
    // One row of the table: the text on the voucher line, the text on the voucher itself, and what
    // the statement must show. An empty line text counts as missing, just like a null one.
    struct Case
    {
        std::optional<QString> line;
        std::optional<QString> voucher;
        QString shown;
    };
    const Case cases[] = {
        {u"Line text"_qs, u"Voucher text"_qs, u"Line text"_qs},
        {std::nullopt, u"Voucher text"_qs, u"Voucher text"_qs},
        {u""_qs, u"Voucher text"_qs, u"Voucher text"_qs},
        {std::nullopt, std::nullopt, u""_qs},
    };
    for (const Case &c : cases) {
        // A fresh scope for each case lets the same ids be reused and keeps the result at exactly
        // one row.
        TestScope scope;
        account(scope, u"cash"_qs);
        voucher(scope, u"v"_qs, u"approved"_qs, localTime(2026, 5, 10), {{u"cash"_qs, 10, 0, c.line}}, c.voucher);
        const AccountStatementResult result = localStatement(scope, u"cash"_qs);
        // An ASSERT, because the next line indexes the first entry and must not run on an empty
        // list.
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].description, c.shown) << c.line.value_or(u"(none)"_qs).toStdString();
    }
}

TEST(AccountStatementLocal, RowsComeOldestFirstWhateverOrderTheyWereWritten)
{
    TestScope scope;
    account(scope, u"cash"_qs);
    // The amounts 1, 2 and 4 give every combination of rows its own sum. By date the balances run
    // 2, 2 + 4 = 6, 6 + 1 = 7; in the order written they would run 1, 3, 7.
    voucher(scope, u"late"_qs, u"approved"_qs, localTime(2026, 5, 12), {{u"cash"_qs, 1, 0}});
    voucher(scope, u"early"_qs, u"approved"_qs, localTime(2026, 5, 2), {{u"cash"_qs, 2, 0}});
    voucher(scope, u"middle"_qs, u"approved"_qs, localTime(2026, 5, 7), {{u"cash"_qs, 4, 0}});
    const AccountStatementResult result = localStatement(scope, u"cash"_qs);
    EXPECT_EQ(numbersOf(result), (QStringList{u"JV-early"_qs, u"JV-middle"_qs, u"JV-late"_qs}));
    EXPECT_EQ(balancesOf(result), (std::vector<double>{2, 6, 7}));
}

// The bounds are whole local days, whatever time of day the caller's bounds carry, and the end
// day lasts until the next day's midnight by the calendar, also on the days the clocks change.
TEST(AccountStatementLocal, DayBoundsAreLocalMidnightsByTheCalendar)
{
    // Has to be in place before the table below, since localTime builds its values in the local
    // zone. Berlin moves its clocks on 29 March and 25 October 2026, the two days the later cases
    // use.
    const LocalZone berlin("Europe/Berlin");
    struct Case
    {
        const char *name;
        DateTime from;
        DateTime to;
        DateTime booked;
        bool listed;
    };
    // In the first four cases the period is given as 1 June 15:30 to 3 June 08:00. A booking at
    // 00:00 on the 1st lies before the first time and one at 23:59 on the 3rd after the second,
    // yet both are listed. The start midnight is included and the midnight after the end day is
    // not.
    const Case cases[] = {
        {"start day 00:00", localTime(2026, 6, 1, 15, 30), localTime(2026, 6, 3, 8), localTime(2026, 6, 1, 0, 0), true},
        {"day before 23:59", localTime(2026, 6, 1, 15, 30), localTime(2026, 6, 3, 8), localTime(2026, 5, 31, 23, 59),
         false},
        {"end day 23:59", localTime(2026, 6, 1, 15, 30), localTime(2026, 6, 3, 8), localTime(2026, 6, 3, 23, 59), true},
        {"day after 00:00", localTime(2026, 6, 1, 15, 30), localTime(2026, 6, 3, 8), localTime(2026, 6, 4, 0, 0),
         false},
        // A 23-hour day: 24 hours after its midnight is already 01:00 of the next one.
        {"after a spring-forward day, 00:30", localTime(2026, 3, 29, 0, 0), localTime(2026, 3, 29, 0, 0),
         localTime(2026, 3, 30, 0, 30), false},
        {"spring-forward day 23:30", localTime(2026, 3, 29, 0, 0), localTime(2026, 3, 29, 0, 0),
         localTime(2026, 3, 29, 23, 30), true},
        // A 25-hour day: 24 hours after its midnight is still 23:00 of it.
        {"fall-back day 23:30", localTime(2026, 10, 25, 0, 0), localTime(2026, 10, 25, 0, 0),
         localTime(2026, 10, 25, 23, 30), true},
        {"after a fall-back day, 00:00", localTime(2026, 10, 25, 0, 0), localTime(2026, 10, 25, 0, 0),
         localTime(2026, 10, 26, 0, 0), false},
    };
    for (const Case &c : cases) {
        TestScope scope;
        account(scope, u"cash"_qs);
        voucher(scope, u"v"_qs, u"approved"_qs, c.booked, {{u"cash"_qs, 10, 0}});
        EXPECT_EQ(localStatement(scope, u"cash"_qs, c.from, c.to).entries.size(), c.listed ? 1u : 0u) << c.name;
    }
}

// The period's first row carries on from what the account held before it, so its closing
// balance is the account's balance on the last day.
TEST(AccountStatementLocal, APeriodOpensWithTheBookedBalanceBeforeIt)
{
    TestScope scope;
    account(scope, u"cash"_qs);
    // The opening balance is 100 - 40 = 60. The draft of 1000 also lies before May but is not
    // booked, so counting it would open the period at 1060.
    voucher(scope, u"old1"_qs, u"approved"_qs, localTime(2026, 4, 1), {{u"cash"_qs, 100, 0}});
    voucher(scope, u"old2"_qs, u"posted"_qs, localTime(2026, 4, 20), {{u"cash"_qs, 0, 40}});
    voucher(scope, u"oldDraft"_qs, u"draft"_qs, localTime(2026, 4, 21), {{u"cash"_qs, 1000, 0}});
    voucher(scope, u"now1"_qs, u"approved"_qs, localTime(2026, 5, 3), {{u"cash"_qs, 10, 0}});
    voucher(scope, u"now2"_qs, u"approved"_qs, localTime(2026, 5, 4), {{u"cash"_qs, 0, 5}});
    voucher(scope, u"later"_qs, u"approved"_qs, localTime(2026, 6, 1), {{u"cash"_qs, 7, 0}});

    const AccountStatementResult may = localStatement(scope, u"cash"_qs, localTime(2026, 5, 1), localTime(2026, 5, 31));
    EXPECT_EQ(numbersOf(may), (QStringList{u"JV-now1"_qs, u"JV-now2"_qs}));
    EXPECT_EQ(may.openingBalance, 60);
    // Continues from the opening 60: 60 + 10 = 70, then 70 - 5 = 65. The June voucher is left out,
    // or a third balance of 72 would follow.
    EXPECT_EQ(balancesOf(may), (std::vector<double>{70, 65}));
    EXPECT_EQ(may.closingBalance, 65);
    // The totals cover the period's rows alone, so opening plus debit minus credit gives the
    // closing balance: 60 + 10 - 5 = 65.
    EXPECT_EQ(may.totalDebit, 10);
    EXPECT_EQ(may.totalCredit, 5);
    // Without a start there is nothing before it.
    EXPECT_EQ(localStatement(scope, u"cash"_qs, std::nullopt, localTime(2026, 5, 31)).openingBalance, 0);
}

TEST(AccountStatementLocal, AFailedReadReachesTheCaller)
{
    TestScope scope;
    // Dropping the table of voucher lines makes the query itself fail. The error must come
    // through, because an empty statement would look like an account without bookings.
    await(scope.database().rawExecute(u"DROP TABLE voucher_items"_qs));
    EXPECT_ANY_THROW(localStatement(scope, u"cash"_qs));
}

// Fixture for the API route. Every test starts signed in, with its own scope and its own loopback
// server.
class AccountStatementServer : public ::testing::Test
{
protected:
    void SetUp() override { server.signInDemo(scope); }
    AccountStatementResult fromServer(const QString &accountId, std::optional<DateTime> from = {},
                                      std::optional<DateTime> to = {})
    {
        return await(repositoryOf(scope).getStatementFromApi(accountId, from, to));
    }
    // Queues one raw reply for the statement path of the given server id, so it has to be called
    // before the request it answers. The body goes out as given, which lets tests send malformed
    // JSON too.
    void answerStatement(const QString &serverId, QByteArray body, int status = 200)
    {
        server.server().script(
            ScriptedReply::raw(u"/api/v1/accounts/"_qs + serverId + u"/statement"_qs, status, std::move(body)));
    }

    // The order matters: the server is built from the scope, so the scope must be declared first,
    // and it is then also destroyed last.
    TestScope scope;
    LoopbackServer server{scope};
};

TEST_F(AccountStatementServer, AsksForTheServersAccountWithThePeriodsCalendarDays)
{
    // The last argument is the id the server knows this account by. The request path must carry
    // 77, not the local id.
    account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
    answerStatement(u"77"_qs, R"({"data":{}})");
    // Both times sit a minute from midnight, so a shift into another time zone could move a bound
    // to a neighbouring day. The query has to carry the local calendar dates without a time.
    fromServer(u"cash"_qs, localTime(2026, 3, 1, 23, 59), localTime(2026, 3, 31, 0, 1));
    const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1/accounts/77/statement"_qs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].query, u"from=2026-03-01&to=2026-03-31"_qs);
}

TEST_F(AccountStatementServer, AnAccountTheServerDoesNotKnowIsAskedForByItsLocalIdAndNoPeriod)
{
    // No account row is written for this id, so there is no server id to look up and the given id
    // goes into the path itself.
    answerStatement(u"abc-1"_qs, R"({"data":{}})");
    const AccountStatementResult result = fromServer(u"abc-1"_qs);
    EXPECT_TRUE(result.entries.empty());
    const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1/accounts/abc-1/statement"_qs);
    ASSERT_EQ(asked.size(), 1);
    // With both bounds left out the query string is empty, rather than holding from and to without
    // values.
    EXPECT_EQ(asked[0].query, u""_qs);
}

TEST_F(AccountStatementServer, AnIdThatWouldChangeThePathIsNeverSent)
{
    // Pasted into the path, this server id would climb out of accounts: the dot segments resolve
    // to /api/v1/users/statement.
    account(scope, u"cash"_qs, u"debit"_qs, u"7/../../users"_qs);
    // Counts requests to every path, not just the statement's, so one that went out to a different
    // address would be noticed as well.
    const qsizetype before = server.server().requests().size();
    EXPECT_ANY_THROW(fromServer(u"cash"_qs));
    EXPECT_EQ(server.server().requests().size(), before);
}

TEST_F(AccountStatementServer, RepliesAreReadStrictly)
{
    account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
    struct Case
    {
        const char *name;
        QByteArray body;
        bool readable;
    };
    // The rule behind the table: a missing or null field is accepted and gets a default, while a
    // field of the wrong type makes the whole reply fail. The exceptions are data, which must be
    // an object, and an entry's date, which must be present and readable.
    const Case cases[] = {
        {"no data", R"({"entries":[]})", false},
        {"data not an object", R"({"data":[]})", false},
        {"entry without a date", R"({"data":{"entries":[{"voucher_number":"RV-1","debit":5}]}})", false},
        {"entry with a null date", R"({"data":{"entries":[{"date":null}]}})", false},
        {"unreadable date", R"({"data":{"entries":[{"date":"last tuesday"}]}})", false},
        {"debit as text", R"({"data":{"entries":[{"date":"2026-05-01","debit":"5"}]}})", false},
        {"balance as boolean", R"({"data":{"entries":[{"date":"2026-05-01","balance":true}]}})", false},
        {"entry not an object", R"({"data":{"entries":["2026-05-01"]}})", false},
        {"entries not a list", R"({"data":{"entries":{"date":"2026-05-01"}}})", false},
        {"account not an object", R"({"data":{"account":"Cash"}})", false},
        {"account name a number", R"({"data":{"account":{"name":5}}})", false},
        {"total as text", R"({"data":{"total_debit":"100"}})", false},
        {"not JSON", "<html>oops</html>", false},
        {"only data", R"({"data":{}})", true},
        {"nulls everywhere",
         R"({"data":{"account":null,"entries":null,"opening_balance":null,"total_debit":null,)"
         R"("closing_balance":null,"total_credit":null}})",
         true},
    };
    for (const Case &c : cases) {
        // The status stays 200 for every case, so a failure can only come from reading the body.
        answerStatement(u"77"_qs, c.body);
        if (c.readable) {
            const AccountStatementResult result = fromServer(u"cash"_qs);
            EXPECT_TRUE(result.entries.empty()) << c.name;
            EXPECT_EQ(result.totalDebit, 0) << c.name;
            EXPECT_EQ(result.accountName, u""_qs) << c.name;
        } else {
            EXPECT_ANY_THROW(fromServer(u"cash"_qs)) << c.name;
        }
    }
}

TEST_F(AccountStatementServer, AGoodReplyIsTakenAsItComes)
{
    account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
    // The entries come newest first and the second leaves out debit and voucher_type. Sorting them
    // by date would swap the two rows, which the checks below would catch.
    answerStatement(u"77"_qs, R"({"data":{
        "account":{"name":"Main cash","code":"1110","type":"asset","nature":null},
        "entries":[
          {"date":"2026-05-02T10:15:00Z","voucher_number":"RV-9","description":"Sale","debit":100,"credit":0,
           "balance":150,"voucher_type":"RV"},
          {"date":"2026-05-01","voucher_number":null,"credit":20.5,"balance":129.5}
        ],
        "opening_balance":50,"closing_balance":129.5,"total_debit":100,"total_credit":20.5}})");
    const AccountStatementResult result = fromServer(u"cash"_qs);
    EXPECT_EQ(result.accountName, u"Main cash"_qs);
    EXPECT_EQ(result.accountCode, u"1110"_qs);
    EXPECT_EQ(result.accountType, u"asset"_qs);
    // A null text reads as an empty string, as the null voucher number does further down.
    EXPECT_EQ(result.accountNature, u""_qs);
    EXPECT_EQ(result.openingBalance, 50);
    EXPECT_EQ(result.closingBalance, 129.5);
    EXPECT_EQ(result.totalDebit, 100);
    EXPECT_EQ(result.totalCredit, 20.5);
    // The server's order and figures, nothing recomputed.
    ASSERT_EQ(result.entries.size(), 2u);
    const StatementEntry &first = result.entries[0];
    // A timestamp ending in Z is read as that UTC instant, so the expected value is built in UTC
    // and does not depend on the machine's zone.
    EXPECT_EQ(first.date,
              DateTime::fromMSecs(QDateTime(QDate(2026, 5, 2), QTime(10, 15), Qt::UTC).toMSecsSinceEpoch(), true));
    EXPECT_EQ(first.voucherNumber, u"RV-9"_qs);
    EXPECT_EQ(first.description, u"Sale"_qs);
    EXPECT_EQ(first.debit, 100);
    EXPECT_EQ(first.balance, 150);
    EXPECT_EQ(first.voucherType, u"RV"_qs);
    const StatementEntry &second = result.entries[1];
    // A date without a time means midnight in the local zone, not in UTC.
    EXPECT_EQ(second.date, localTime(2026, 5, 1, 0, 0));
    EXPECT_EQ(second.voucherNumber, u""_qs);
    EXPECT_EQ(second.description, u""_qs);
    // The entry has no debit field, and a missing amount counts as zero.
    EXPECT_EQ(second.debit, 0);
    EXPECT_EQ(second.credit, 20.5);
    EXPECT_EQ(second.voucherType, u""_qs);
}

TEST_F(AccountStatementServer, FailuresOfTheRequestReachTheCaller)
{
    account(scope, u"cash"_qs, u"debit"_qs, u"77"_qs);
    // The body is valid JSON, but the status alone must turn the reply into an error.
    answerStatement(u"77"_qs, R"({"message":"Server error"})", 500);
    EXPECT_THROW(fromServer(u"cash"_qs), HttpError);
    // A connection that breaks off gives no status at all, yet it reaches the caller as the same
    // exception type as the 500 above.
    server.server().script(StatementRows::droppedConnection(u"/api/v1/accounts/77/statement"_qs));
    EXPECT_THROW(fromServer(u"cash"_qs), HttpError);
}

// The loopback server's own statement, from the vouchers it holds.
TEST_F(AccountStatementServer, ReadsTheServersStatementOfItsVouchers)
{
    using json = nlohmann::ordered_json;
    PushStore &store = server.server().pushStore();
    // The ids returned by the store are used twice: in the voucher items below and, for this
    // account, as the server id of the local till.
    const qint64 cashId = store.insert(
        u"account"_qs, {{"code", "1190"}, {"name", "Till two"}, {"type", "asset"}, {"nature", "debit"}, {"status", 1}});
    const qint64 otherId = store.insert(
        u"account"_qs, {{"code", "4190"}, {"name", "Other"}, {"type", "revenue"}, {"nature", "credit"}, {"status", 1}});
    // Writes a balanced voucher with the amount as debit on the till and as credit on the other
    // account. The items carry no description of their own; only the voucher does.
    const auto serverVoucher = [&](const char *number, const char *status, const char *date, double amount) {
        store.insert(u"vouchers"_qs,
                     {{"voucher_no", number},
                      {"type", "RV"},
                      {"status", status},
                      {"voucher_date", date},
                      {"description", "Takings"},
                      {"voucher_items", json::array({{{"account_id", cashId}, {"debit", amount}, {"credit", 0.0}},
                                                     {{"account_id", otherId}, {"debit", 0.0}, {"credit", amount}}})}});
    };
    // The April voucher lies before the period and forms the opening 40. The May one brings the
    // balance to 40 + 25 = 65, and the draft of 999 must not count.
    serverVoucher("RV-901", "approved", "2026-04-30", 40);
    serverVoucher("RV-902", "approved", "2026-05-02", 25);
    serverVoucher("RV-903", "draft", "2026-05-03", 999);
    account(scope, u"till"_qs, u"debit"_qs, QString::number(cashId));

    // No reply is scripted in this test, so the server answers from its store, and the request and
    // the parsing run against a statement it worked out itself.
    const AccountStatementResult result = fromServer(u"till"_qs, localTime(2026, 5, 1), localTime(2026, 5, 31));
    EXPECT_EQ(result.accountName, u"Till two"_qs);
    EXPECT_EQ(result.accountCode, u"1190"_qs);
    EXPECT_EQ(numbersOf(result), (QStringList{u"RV-902"_qs}));
    EXPECT_EQ(result.openingBalance, 40);
    EXPECT_EQ(balancesOf(result), (std::vector<double>{65}));
    EXPECT_EQ(result.closingBalance, 65);
    EXPECT_EQ(result.entries[0].description, u"Takings"_qs);
    EXPECT_EQ(result.entries[0].date, localTime(2026, 5, 2, 0, 0));
}

} // namespace
