/*
 * Tests ServerReportClient in two layers. The first calls its static helpers directly: readResult
 * turns a response into data and a computed time, and dateRange and dayText build query values.
 * The second sends real requests to a LoopbackServer that answers from scripts and records what it
 * was asked, so paths, queries, hosts and tokens can be checked. There the order matters: sign in,
 * script the reply, send the request, then look at the recorded ones.
 */
#include "features/reports/data/server_report_client.h"

#include "core/api/http_error.h"
#include "core/api/http_response.h"
#include "core/auth/auth_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/utils/current_error.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using json = nlohmann::ordered_json;

// A successful response carrying just a body, which is what readResult works from in these tests.
HttpResponse replyWith(QByteArray body)
{
    HttpResponse reply;
    reply.status = 200;
    reply.body = std::move(body);
    return reply;
}

// The fallback for computedAt. It differs from the time used in the bodies below, so a test can
// tell which of the two was chosen.
const DateTime received = DateTime::fromUnixSeconds(1741200000);

TEST(ServerReportResult, DataAndComputedTimeReadFromTheirLevels)
{
    // Makes the last case come out right: "2025-03-05 12:00:00" without a zone equals outer only
    // when local time is UTC.
    LocalZone zone("UTC");
    struct Case
    {
        const char *body;
        json data;
        DateTime computedAt;
    };
    const DateTime outer = DateTime::fromUnixSeconds(1741176000); // 2025-03-05 12:00 UTC
    // When the body itself is the data, computed_at stays inside it. A computed_at given as a
    // number is not read as a time, even though 1741176000 is the very instant of outer; the
    // result is received, as for null or unreadable text.
    const std::vector<Case> cases{
        {R"({"data": {"entries": []}, "computed_at": "2025-03-05T12:00:00Z"})", json{{"entries", json::array()}},
         outer},
        // Only the outer body's time counts.
        {R"({"data": {"computed_at": "2025-03-05T12:00:00Z", "x": 1}})",
         json{{"computed_at", "2025-03-05T12:00:00Z"}, {"x", 1}}, received},
        // A "data" that is not an object leaves the whole body as the data.
        {R"({"data": [1, 2], "computed_at": "2025-03-05T12:00:00Z"})",
         json{{"data", {1, 2}}, {"computed_at", "2025-03-05T12:00:00Z"}}, outer},
        {R"({"total_debit": 5, "computed_at": "not a time"})", json{{"total_debit", 5}, {"computed_at", "not a time"}},
         received},
        {R"({"total_debit": 5, "computed_at": null})", json{{"total_debit", 5}, {"computed_at", nullptr}}, received},
        {R"({"total_debit": 5, "computed_at": 1741176000})", json{{"total_debit", 5}, {"computed_at", 1741176000}},
         received},
        // A time without a zone is the device's local time.
        {R"({"computed_at": "2025-03-05 12:00:00"})", json{{"computed_at", "2025-03-05 12:00:00"}}, outer},
    };
    // Times are compared in microseconds, so a difference of less than a second would fail too.
    for (const Case &c : cases) {
        const ServerReportResult result = ServerReportClient::readResult(u"/report/x"_qs, replyWith(c.body), received);
        EXPECT_EQ(result.data, c.data) << c.body;
        EXPECT_EQ(result.computedAt.micros(), c.computedAt.micros()) << c.body;
    }
}

TEST(ServerReportResult, ABodyThatIsNoObjectIsRefusedNamingThePath)
{
    // An array, a string and a number are valid JSON but no objects; the empty body and the HTML
    // are not JSON at all. All five have to end in the same exception.
    for (const char *body : {"[1, 2]", "", "\"text\"", "<html>down</html>", "12"}) {
        try {
            ServerReportClient::readResult(u"/report/trial-balance"_qs, replyWith(body), received);
            ADD_FAILURE() << body;
        } catch (const UnexpectedReportShape &error) {
            // The message is compared whole, so the path has to appear exactly as it was passed
            // in.
            EXPECT_STREQ(error.what(), "Unexpected response shape from /report/trial-balance") << body;
        }
    }
}

TEST(ServerReportClient, DaysAreTheCalendarDaysOfTheRangeEnds)
{
    LocalZone zone("Asia/Riyadh");
    // 23:30 on the 5th of March, local: still the 5th, though in UTC it is the 5th at 20:30.
    const DateTime lateOnTheFifth = DateTime::fromUnixSeconds(1741206600);
    // An open end leaves its key out instead of sending an empty value, so an open range gives an
    // empty query.
    EXPECT_EQ(ServerReportClient::dateRange({}), ServerReportClient::Query{});
    EXPECT_EQ(ServerReportClient::dateRange({lateOnTheFifth, std::nullopt}),
              (ServerReportClient::Query{{u"from"_qs, u"2025-03-05"_qs}}));
    // The year is padded to four digits: 987 becomes 0987.
    EXPECT_EQ(ServerReportClient::dayText(QDate(987, 1, 9)), u"0987-01-09"_qs);
}

class ServerReportClientTest : public ::testing::Test
{
protected:
    // The sync engine is paused before signing in, so that background sync does not run beside the
    // requests under test.
    void SetUp() override
    {
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
    }

    // Asks the scope for the service on each call instead of keeping a reference in the fixture.
    ServerReportClient &client() { return scope.appScope().service<ServerReportClient>(); }
    void answer(const QString &path, const json &body)
    {
        ScriptedReply reply = ScriptedReply::json(u"/api/v1"_qs + path, 200, body);
        // The reply has to outlast one request: the sign-in test below scripts its path once and
        // asks twice.
        reply.times = -1;
        server.server().script(reply);
    }

    // Declared before server, which is built from it; the server is therefore destroyed first.
    TestScope scope;
    LoopbackServer server{scope};
};

TEST_F(ServerReportClientTest, EachOperationAsksItsPathWithItsQuery)
{
    // The two times below are midnights in UTC. In a zone west of it they would fall on the day
    // before and change the expected queries.
    LocalZone zone("UTC");
    const DateTime fifth = DateTime::fromUnixSeconds(1741132800);  // 2025-03-05
    const DateTime eighth = DateTime::fromUnixSeconds(1741392000); // 2025-03-08
    // The request is held in a function, so it is sent only after the loop has scripted the reply
    // and cleared the record.
    struct Case
    {
        QString path;
        std::function<QCoro::Task<ServerReportResult>()> ask;
        QString query;
    };
    // Covers both ends, each end alone and none. The balance sheet sends a single as_of day, and
    // the aging reports take no dates.
    const std::vector<Case> cases{
        {u"/report/trial-balance"_qs, [&] { return client().trialBalance({}); }, QString()},
        {u"/report/trial-balance"_qs, [&] { return client().trialBalance({fifth, std::nullopt}); },
         u"from=2025-03-05"_qs},
        {u"/report/profit-loss-v2"_qs, [&] { return client().profitLoss({fifth, eighth}); },
         u"from=2025-03-05&to=2025-03-08"_qs},
        {u"/report/daily-sales"_qs, [&] { return client().dailySales({std::nullopt, eighth}); }, u"to=2025-03-08"_qs},
        {u"/report/balance-sheet"_qs, [&] { return client().balanceSheet(QDate(2025, 3, 31)); },
         u"as_of=2025-03-31"_qs},
        {u"/report/balance-sheet"_qs, [&] { return client().balanceSheet(std::nullopt); }, QString()},
        {u"/report/aging-receivables"_qs, [&] { return client().agingReceivables(); }, QString()},
        {u"/report/aging-payables"_qs, [&] { return client().agingPayables(); }, QString()},
    };
    for (const Case &c : cases) {
        // The reply repeats its own path under data, so the comparison below shows that the right
        // reply arrived and was unwrapped.
        answer(c.path, json{{"data", {{"path", c.path.toStdString()}}}});
        // Paths occur more than once in the table; without clearing, the second trial balance case
        // would count two requests.
        server.server().clearRequests();
        const ServerReportResult result = await(c.ask());
        EXPECT_EQ(result.data, (json{{"path", c.path.toStdString()}})) << c.path.toStdString();
        const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1"_qs + c.path);
        ASSERT_EQ(asked.size(), 1) << c.path.toStdString();
        EXPECT_EQ(asked[0].method, "GET");
        EXPECT_EQ(asked[0].query, c.query) << c.path.toStdString();
        // Drops the script so that it cannot answer a later case with the same path.
        server.server().clearScripts();
    }
}

TEST_F(ServerReportClientTest, FailuresReachTheCallerAsTheClientsError)
{
    ScriptedReply down = ScriptedReply::json(u"/api/v1/report/trial-balance"_qs, 503, json{{"message", "down"}});
    // First failure: a reply does arrive, and its status has to survive in the exception.
    server.server().script(down);
    try {
        await(client().trialBalance({}));
        ADD_FAILURE() << "a 503 passed";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.statusCode(), 503);
    }
    // Quiet for longer than the request's own limit.
    client().setRequestLimit(std::chrono::milliseconds(150));
    ScriptedReply slow = ScriptedReply::json(u"/api/v1/report/trial-balance"_qs, 200, json::object());
    // Far beyond the limit of 150 ms set above, so the client has to give up before the reply is
    // sent.
    slow.delayMs = 800;
    server.server().script(slow);
    QElapsedTimer timer;
    timer.start();
    try {
        await(client().trialBalance({}));
        ADD_FAILURE() << "a slow reply passed";
    } catch (const HttpError &error) {
        // The kind tells a reply that stayed away from an error status such as the 503 above.
        EXPECT_EQ(error.kind(), HttpError::Kind::receiveTimeout);
    }
    // Less than the delay of 800 ms, which shows that the call ended at its limit and did not wait
    // for the reply. The gap up to 700 leaves room for a slow machine.
    EXPECT_LT(timer.elapsed(), 700);
}

TEST_F(ServerReportClientTest, EachRequestGoesToTheSignInOfItsMoment)
{
    // Asked once before the other tenant signs in: a client held from then would keep going to
    // the first shop with its token.
    answer(u"/report/aging-payables"_qs, json{{"who", "demo"}});
    await(client().agingPayables());
    // A second tenant on the same server, so both requests land in one record and differ by host
    // and token.
    ServerTenant &other = server.server().state().addTenant(u"corner"_qs, u"Corner"_qs, u"Corner Owner"_qs,
                                                            u"o@corner.test"_qs, u"secret-pass"_qs);
    const QString token = other.issueToken(other.users.front().id);
    // Awaited before the next request, so the new sign-in is in place when that request is made.
    await(scope.appScope().authNotifier().setAuth(server.server().tenantDomain(u"corner"_qs), token));
    await(client().agingPayables());
    const QList<RecordedRequest> asked = server.server().requestsTo(u"/api/v1/report/aging-payables"_qs);
    // ASSERT guards the indexing below. The requests are in the order they were made: demo first,
    // then corner.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].host.startsWith(u"demo."_qs)) << asked[0].host.toStdString();
    EXPECT_TRUE(asked[1].host.startsWith(u"corner."_qs)) << asked[1].host.toStdString();
    // Host and token have to change together; the new host with the old token would pass the line
    // above and fail here.
    EXPECT_EQ(asked[1].header("Authorization"), "Bearer " + token.toUtf8());
}

} // namespace
