/*
 * Runs the statement repository and the contact statement watches against a loopback server. A
 * test starts with one contact known to both sides, three vouchers on the server and none on the
 * device, so adding a local voucher decides where the statement's rows come from. The server's
 * record of requests shows which reads left the device, and scripted replies on the statement path
 * take the place of the tenant's own answer. Watches load in the background, so the tests wait for
 * their phases to settle before reading entries or balance.
 */
#include "features/contacts/data/contact_statement_repository.h"
#include "features/contacts/providers/statement_watch.h"

#include "contact_statement_routes.h"
#include "core/api/http_error.h"
#include "features/accounts/data/account_statement_repository.h"
#include "loopback_server.h"
#include "statement_fixture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

namespace {

using namespace StatementFixture;
using json = nlohmann::ordered_json;

const QChar statementServerNbsp(0x00A0);

// A device signed in to the loopback tenant, its engine paused, and one contact known to both.
class StatementServerTest : public ::testing::Test
{
protected:
    // The engine is paused before signing in so that no sync brings the server's vouchers into the
    // local database, which the tests expect to be empty, or adds requests to the record. The
    // contact is inserted on the server first, because the local row and the server's vouchers
    // both need the id that insert returns.
    void SetUp() override
    {
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        PushStore &store = server.demoTenant().push;
        serverContact = store.insert(u"contact"_qs, json{{"name", "Nour Stores"}});
        contact(scope, u"c1"_qs, QString::number(serverContact));
        // The figures checked below come from these three: 300 owed, 120 + 40 = 160 paid, and 300
        // - 160 = 140 left.
        serverVoucher("SALE", "2026-03-02", "Sales invoice #INV-9", 300);
        serverVoucher("RV", "2026-03-05", "Customer payment", 120);
        serverVoucher("SALES_RETURN", "2026-03-07", "Refund", 40);
        // Short, so that the test with a slow server gives up on it quickly.
        watches().setServerTimeLimit(std::chrono::milliseconds(400));
    }

    // The number is the type with "-1", so two vouchers of the same type would share it.
    void serverVoucher(const char *type, const char *day, const char *description, double amount)
    {
        server.demoTenant().push.insert(u"vouchers"_qs, json{{"voucher_no", std::string(type) + "-1"},
                                                             {"type", type},
                                                             {"status", "approved"},
                                                             {"voucher_date", day},
                                                             {"description", description},
                                                             {"amount", amount},
                                                             {"contact_id", serverContact}});
    }

    // Built from the server's id, not from the local "c1"; scripts and request counts both depend
    // on this path.
    QString statementPath() const { return ContactStatementRoutes::scriptPath(QString::number(serverContact)); }
    ContactStatementRepository &repository() { return scope.appScope().service<ContactStatementRepository>(); }
    ContactStatementWatches &watches() { return scope.appScope().service<ContactStatementWatches>(); }

    // A watch of the contact once both its statement and its balance have settled.
    std::shared_ptr<ContactStatementWatch> settledWatch(const QString &id = u"c1"_qs)
    {
        // The statement and the balance load separately, so both phases must have left loading.
        // The caller has to keep the returned pointer, since the watch goes away with its last
        // holder.
        auto watch = watches().watch(id);
        const bool settled = waitUntil([&] {
            return watch->statementPhase() != ContactStatementWatch::Phase::loading &&
                   watch->balancePhase() != ContactStatementWatch::Phase::loading;
        });
        // GoogleTest's ASSERT macros work only in functions returning void. After a timeout the
        // failure is recorded and the test goes on with an unsettled watch.
        EXPECT_TRUE(settled);
        return watch;
    }

    // The order of declaration matters: the server is built from the scope, so the scope must come
    // first, and it is then destroyed last.
    TestScope scope;
    LoopbackServer server{scope};
    qint64 serverContact = 0;
};

TEST_F(StatementServerTest, TheServersStatementReadAndLocalised)
{
    const ContactStatementResult result = await(repository().getStatementFromApi(
        u"c1"_qs, DateTime::fromUnixSeconds(at(2026, 3, 1, 18)), DateTime::fromUnixSeconds(at(2026, 3, 31, 6))));
    // Asked by the server id, for the local calendar days.
    const QList<RecordedRequest> asked = server.server().requestsTo(statementPath());
    ASSERT_EQ(asked.size(), 1);
    // The times of day, 18:00 and 06:00, leave no trace in the query, and both end days are named
    // in it.
    EXPECT_EQ(asked[0].query, u"from=2026-03-01&to=2026-03-31"_qs);

    ASSERT_EQ(result.entries.size(), 3u);
    const StatementEntry &invoice = result.entries[0];
    EXPECT_EQ(invoice.effect, u"invoice"_qs);
    EXPECT_DOUBLE_EQ(invoice.debit, 300);
    EXPECT_DOUBLE_EQ(invoice.credit, 0);
    // The wording is translated, while the invoice reference is carried over as it came.
    EXPECT_EQ(invoice.description,
              u"فاتورة"_qs + statementServerNbsp + u"مبيعات"_qs + statementServerNbsp + u"#INV-9"_qs);
    EXPECT_EQ(invoice.voucherType, u"SALE"_qs);
    // The server sends a day without a time, and it is read as local midnight. Read as UTC, it
    // would fall on the day before in zones west of Greenwich.
    EXPECT_EQ(invoice.date.toMSecs(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)).toMSecsSinceEpoch());
    // A server row has no local voucher behind it, so users of voucherId must expect it to be
    // absent.
    EXPECT_FALSE(invoice.voucherId.has_value());
    const StatementEntry &payment = result.entries[1];
    EXPECT_DOUBLE_EQ(payment.debit, 0);
    EXPECT_DOUBLE_EQ(payment.credit, 120);
    // 300 from the invoice less this payment of 120.
    EXPECT_DOUBLE_EQ(payment.balance, 180);
    // A refund books neither side and keeps its amount.
    const StatementEntry &refund = result.entries[2];
    EXPECT_EQ(refund.effect, u"refund"_qs);
    EXPECT_DOUBLE_EQ(refund.debit, 0);
    EXPECT_DOUBLE_EQ(refund.credit, 0);
    EXPECT_EQ(refund.effectAmount, 40.0);
    // The refund still lowers the balance, 180 - 40 = 140, and counts as paid, 120 + 40 = 160.
    // Adding up the rows' own credits would give just 120, so the totals can't be rebuilt from
    // debit and credit alone.
    EXPECT_DOUBLE_EQ(result.closingBalance, 140);
    EXPECT_DOUBLE_EQ(result.totalOwed, 300);
    EXPECT_DOUBLE_EQ(result.totalPaid, 160);
}

TEST_F(StatementServerTest, RepliesOfOtherShapes)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        bool fails;
    };
    // The first reply names its totals total_debit and total_credit and has no voucher number; it
    // must still be understood. An empty data object is a valid statement with no rows. A wrong
    // kind of value, even in a single entry, makes the whole call fail instead of dropping that
    // entry, so a caller doesn't get a partial statement.
    const Case cases[] = {
        {"older totals and whole numbers", 200,
         R"({"data": {"entries": [{"date": "2026-03-02T10:00:00", "effect": "payment", "effect_amount": 5}],
             "closing_balance": 7, "total_debit": 9, "total_credit": 2}})",
         false},
        {"nothing but data", 200, R"({"data": {}})", false},
        {"a server error", 500, R"({"message": "boom"})", true},
        {"not JSON", 200, "<html>", true},
        {"data is a list", 200, R"({"data": []})", true},
        {"data is text", 200, R"({"data": "none"})", true},
        {"entries is an object", 200, R"({"data": {"entries": {}}})", true},
        {"an entry without a date", 200, R"({"data": {"entries": [{"effect": "invoice"}]}})", true},
        {"an unreadable date", 200, R"({"data": {"entries": [{"date": "soon"}]}})", true},
        {"an amount as text", 200, R"({"data": {"entries": [{"date": "2026-03-02", "effect_amount": "5"}]}})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.server().script(ScriptedReply::raw(statementPath(), c.status, c.body));
        if (c.fails) {
            EXPECT_ANY_THROW(await(repository().getStatementFromApi(u"c1"_qs)));
            continue;
        }
        const ContactStatementResult result = await(repository().getStatementFromApi(u"c1"_qs));
        // Meant for the reply with nothing but data. The older reply can't slip through here by
        // losing its entry, as its total is 9 and not 0.
        if (result.entries.empty()) {
            EXPECT_DOUBLE_EQ(result.totalOwed, 0);
            continue;
        }
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_DOUBLE_EQ(result.entries[0].credit, 5);
        EXPECT_EQ(result.entries[0].voucherNumber, QString());
        EXPECT_EQ(result.entries[0].effectAmount, 5.0);
        EXPECT_DOUBLE_EQ(result.closingBalance, 7);
        EXPECT_DOUBLE_EQ(result.totalOwed, 9);
        EXPECT_DOUBLE_EQ(result.totalPaid, 2);
    }
}

TEST_F(StatementServerTest, AContactWithoutServerIdIsAskedByItsOwnIdAndAStrayOneNever)
{
    // With no server id the local id goes into the path. The demo tenant doesn't know it, so the
    // call throws, but the one recorded request shows that it was sent.
    contact(scope, u"8f0c5a8e-1b7d-4c1e-9d65-2f4a5e6b7c8d"_qs);
    EXPECT_ANY_THROW(await(repository().getStatementFromApi(u"8f0c5a8e-1b7d-4c1e-9d65-2f4a5e6b7c8d"_qs)));
    EXPECT_EQ(server.server().requestsTo(u"/api/v1/contacts/8f0c5a8e-1b7d-4c1e-9d65-2f4a5e6b7c8d/statement"_qs).size(),
              1);
    // A stored server id that would change the path is refused before anything is sent.
    contact(scope, u"c-odd"_qs, u"7/../../accounts/1"_qs);
    // Clears the record so that the check for no requests covers just the call that follows.
    server.server().clearRequests();
    // The exact exception type matters: a request that was sent and then failed would throw too,
    // and a looser check couldn't tell the two apart.
    EXPECT_THROW(await(repository().getStatementFromApi(u"c-odd"_qs)), std::invalid_argument);
    EXPECT_TRUE(server.server().requests().isEmpty());
}

TEST_F(StatementServerTest, AnEmptyLocalStatementIsTheServersWhileOnline)
{
    auto watch = settledWatch();
    ASSERT_EQ(watch->statementPhase(), ContactStatementWatch::Phase::ready);
    ASSERT_EQ(watch->entries().size(), 3u);
    EXPECT_EQ(watch->entries()[1].effect, u"payment"_qs);
    // The balance is the server's too.
    ASSERT_TRUE(watch->balance());
    // Matches the server's totals, 300 - 160 = 140; the local vouchers alone would give 0.
    EXPECT_DOUBLE_EQ(watch->balance()->balance, 140);
    EXPECT_DOUBLE_EQ(watch->balance()->totalDebit, 300);
    EXPECT_DOUBLE_EQ(watch->balance()->totalCredit, 160);
}

TEST_F(StatementServerTest, ALocalStatementNeverAsksTheServerForItsRows)
{
    voucher(scope, {.id = u"v1"_qs, .contactId = u"c1"_qs, .lines = {{55, 0, u"Receivable"_qs}}});
    auto watch = settledWatch();
    ASSERT_EQ(watch->entries().size(), 1u);
    EXPECT_EQ(watch->entries()[0].voucherId, u"v1"_qs);
    // Only the balance asked, once.
    EXPECT_EQ(server.server().requestsTo(statementPath()).size(), 1);
    // The local voucher alone would give 55. Rows and balance choose their source separately, so
    // local rows can stand beside the server's balance.
    EXPECT_DOUBLE_EQ(watch->balance()->balance, 140);
}

TEST_F(StatementServerTest, OfflineTheLocalFiguresAndNoRequest)
{
    scope.setOnline(false);
    // The monitor learns of the change with a delay. A watch opened before it reports offline
    // could still ask the server.
    ASSERT_TRUE(waitUntil([&] { return !scope.appScope().connectivityMonitor().latestOnline(); }));
    auto watch = settledWatch();
    EXPECT_EQ(watch->statementPhase(), ContactStatementWatch::Phase::ready);
    EXPECT_TRUE(watch->entries().empty());
    EXPECT_DOUBLE_EQ(watch->balance()->balance, 0);
    EXPECT_TRUE(server.server().requestsTo(statementPath()).isEmpty());

    // Back online: the balance is computed again, the statement is not.
    QSignalSpy statements(watch.get(), &ContactStatementWatch::statementChanged);
    // The spy is already listening at this point, so a reload of the statement set off by the
    // change would be counted.
    scope.setOnline(true);
    ASSERT_TRUE(waitUntil([&] {
        // The phase is tested first, so the balance is dereferenced only once it is ready.
        return watch->balancePhase() == ContactStatementWatch::Phase::ready && watch->balance()->balance == 140;
    }));
    EXPECT_EQ(statements.size(), 0);
}

TEST_F(StatementServerTest, ASlowFailingOrMalformedServerLeavesTheLocalFigures)
{
    // This voucher belongs to another contact, so the local database has figures in it, but none
    // for c1. A fallback that ignored the contact would show a balance of 9 instead of 0.
    voucher(scope, {.id = u"v-other"_qs, .contactId = u"c2"_qs, .lines = {{9, 0, u"Receivable"_qs}}});
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        int delayMs;
    };
    const Case cases[] = {
        {"slower than the limit", 200, R"({"data": {"entries": [{"date": "2026-03-02", "effect": "invoice"}]}})", 2500},
        {"a server error", 500, "{}", 0},
        {"malformed", 200, "{\"data\": {", 0},
        {"data not an object", 200, R"({"data": [1, 2]})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the reply scripted for the case before could answer this one too.
        server.server().clearScripts();
        ScriptedReply reply = ScriptedReply::raw(statementPath(), c.status, c.body);
        reply.delayMs = c.delayMs;
        // With no local rows, the watch asks this path for its statement and again for its
        // balance, so one reply has to serve more than one request.
        reply.times = -1;
        server.server().script(reply);
        // The check against 2000 ms lies between the 400 ms limit and the 2500 ms delay: it leaves
        // room for a slow machine, yet still fails if the watch waits for the reply.
        QElapsedTimer took;
        took.start();
        auto watch = settledWatch();
        // Within the limit, not the server's time.
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_EQ(watch->statementPhase(), ContactStatementWatch::Phase::ready);
        EXPECT_TRUE(watch->entries().empty());
        ASSERT_TRUE(watch->balance());
        EXPECT_DOUBLE_EQ(watch->balance()->balance, 0);
        // A server that fails is not reported to the user of the watch: the phase is ready and the
        // error is empty. The failed phase is seen below, where the local read breaks.
        EXPECT_TRUE(watch->statementError().isEmpty());
        // A watch still held would be shared with the next case, which would then find settled
        // results without asking the server.
        watch.reset();
    }
}

TEST_F(StatementServerTest, ViewsShareOneWatchWhileAnyHoldsIt)
{
    auto first = settledWatch();
    auto second = watches().watch(u"c1"_qs);
    EXPECT_EQ(first.get(), second.get());
    // A QPointer doesn't keep its object alive and turns null when the object is destroyed, so it
    // can show that letting go of both holders deleted the watch.
    QPointer<ContactStatementWatch> gone(first.get());
    first.reset();
    second.reset();
    EXPECT_TRUE(gone.isNull());
    // Reopened: computed afresh.
    server.server().clearRequests();
    auto again = settledWatch();
    // One request for the statement and one for the balance; a watch kept from before would have
    // sent none.
    EXPECT_EQ(server.server().requestsTo(statementPath()).size(), 2);
}

TEST_F(StatementServerTest, ThePeriodReloadsTheStatementAndRetryRecoversFromAFailedRead)
{
    voucher(scope,
            {.id = u"mar"_qs, .contactId = u"c1"_qs, .date = at(2026, 3, 10), .lines = {{10, 0, u"Receivable"_qs}}});
    voucher(scope,
            {.id = u"apr"_qs, .contactId = u"c1"_qs, .date = at(2026, 4, 10), .lines = {{20, 0, u"Receivable"_qs}}});
    auto watch = settledWatch();
    ASSERT_EQ(watch->entries().size(), 2u);

    // The period belongs to a service of the whole scope, not to one watch, and an open watch
    // follows a change without being told.
    auto &period = scope.appScope().service<StatementDateRangeState>();
    period.setPeriod(
        StatementPeriod{QDateTime(QDate(2026, 4, 1), QTime(0, 0)), QDateTime(QDate(2026, 4, 30), QTime(23, 59, 59))});
    // The phase alone isn't enough, as it may still read ready from the first load. The row count
    // shows that the new period has been applied.
    ASSERT_TRUE(waitUntil([&] {
        return watch->statementPhase() == ContactStatementWatch::Phase::ready && watch->entries().size() == 1;
    }));
    EXPECT_EQ(watch->entries()[0].voucherId, u"apr"_qs);
    // The period's balance starts from zero, so it is 20 and not 10 + 20 = 30.
    EXPECT_DOUBLE_EQ(watch->entries()[0].balance, 20);

    // Taking the table away breaks the local read itself, which, unlike a failing server, has
    // nothing to fall back on and ends in the failed phase with an error text.
    await(scope.database().rawExecute(u"ALTER TABLE vouchers RENAME TO vouchers_away"_qs));
    watch->reloadStatement();
    ASSERT_TRUE(waitUntil([&] { return watch->statementPhase() == ContactStatementWatch::Phase::failed; }));
    EXPECT_FALSE(watch->statementError().isEmpty());
    await(scope.database().rawExecute(u"ALTER TABLE vouchers_away RENAME TO vouchers"_qs));
    watch->reloadStatement();
    ASSERT_TRUE(waitUntil([&] { return watch->statementPhase() == ContactStatementWatch::Phase::ready; }));
    // One row, not two: the April period outlasts the failure and still applies to the retry.
    EXPECT_EQ(watch->entries().size(), 1u);
    period.setPeriod(std::nullopt);
}

} // namespace
