/*
 * Tests one POST that asks for the changes of many entities at once, from the cursors it sends to
 * the result it builds. Replies are scripted on the loopback server and read back as a
 * UnifiedPullResult, a log line or a trace line. A pull that fails gives an empty optional, and
 * the tests tell two kinds apart: 404 and 405 switch the request off for later services too, while
 * other failures leave it on. That switch is shared state outside any one service, so each test
 * counts on finding it on at its start.
 */
#include "core/sync/unified_pull_service.h"

#include "core/auth/log_capture.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_timestamps.h"
#include "pull_service_fixture.h"
#include "trace_lines.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// Adds the service under test to the shared fixture. The base class is built first, so scope is
// ready when the service takes its client and preferences from it. The trace callback keeps a
// pointer to this object, which must therefore stay where it was made.
struct Unified : PullServiceFixture
{
    UnifiedPullService unified{scope.appScope().tenantHttpClient(), scope.preferences(),
                               [this](SyncTraceEvent event) { scope.appScope().syncTrace().log(std::move(event)); }};

    std::optional<UnifiedPullResult> pull() { return await(unified.pull()); }
    void answer(int status, const json &body) { script(QString::fromLatin1(UnifiedPullService::path), status, body); }
    // Counts the requests the server received, which tells a pull that was skipped from one that
    // was sent and failed.
    qsizetype asked() { return requestsTo(QString::fromLatin1(UnifiedPullService::path)); }
};

} // namespace

TEST(UnifiedPull, theBodyNamesNineteenCursorsInOrderWithNullsForTheMissingOnes)
{
    Unified u;
    // The offset and the milliseconds must reach the server exactly as stored; the expected body
    // below has the same text, not a UTC form of it.
    SyncTimestamps::touch(u.scope.preferences(), u"products"_qs, u"2026-12-01T10:00:00.000+03:00"_qs);
    SyncTimestamps::touch(u.scope.preferences(), u"payroll"_qs, u"2026-11-30 08:00:00"_qs);
    // Not one of the nineteen: never sent.
    SyncTimestamps::touch(u.scope.preferences(), u"roles"_qs, u"2026-12-01T00:00:00.000Z"_qs);
    u.answer(200, json{{"data", json::object()}});
    LogCapture log;
    ASSERT_TRUE(u.pull().has_value());

    const QList<RecordedRequest> sent = u.server.server().requestsTo(PullServiceFixture::api(u"/sync/unified-pull"_qs));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().method, QByteArray("POST"));
    // Compared byte for byte, so the order of the keys, the nulls and the lack of spaces all
    // matter. A new cursor or a changed order has to be made here as well.
    const QByteArray expected =
        R"({"timestamps":{"categories":null,"brands":null,"units":null,"currencies":null,"contacts":null,)"
        R"("accounts":null,"products":"2026-12-01T10:00:00.000+03:00","product_variants":null,"orders":null,)"
        R"("vouchers":null,"purchase_orders":null,"stock_takes":null,"sales_returns":null,"purchase_returns":null,)"
        R"("purchase_invoices":null,"supplier_payments":null,"salaries":null,"attendance":null,)"
        R"("payroll":"2026-11-30 08:00:00"},"page_size":200})";
    EXPECT_EQ(sent.front().body, expected);
    // Two cursors were touched and the other 17 of the 19 are null, which the log calls full.
    EXPECT_TRUE(log.contains(u"UnifiedPull: POST /sync/unified-pull (2 with delta, 17 full)"_qs));
}

TEST(UnifiedPull, aReplyGivesItsUsableEntitiesInOrderAndItsDeletions)
{
    Unified u;
    const json three = json::array({json{{"id", 1}}, json{{"id", 2}}, json{{"id", 3}}});
    // Each entity shows a different shape: products is an object with three items, orders is a
    // bare array and is dropped, and units has null items yet stays in the result with no records.
    // That gives the 2 entities and 3 records of the log line.
    u.answer(200, json{{"server_time", "2026-12-01T10:00:00Z"},
                       {"sync_id", nullptr},
                       {"data",
                        {{"products", {{"items", three}, {"total", 3}, {"has_more", true}}},
                         {"orders", json::array()},
                         {"units", {{"items", nullptr}, {"max_updated_at", nullptr}}}}},
                       {"deletions", json::array({json{{"entity_type", "brands"}, {"entity_id", 4}}, "junk"})},
                       {"meta", {{"timestamps", {{"products", "2026-12-01T10:00:00Z"}, {"units", ""}}}}}});
    LogCapture log;
    const std::optional<UnifiedPullResult> result = u.pull();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->entities.size(), 2u) << "an entry that is not an object is dropped";
    EXPECT_EQ(result->entities[0].first, u"products"_qs);
    EXPECT_EQ(result->entities[0].second.items.size(), 3u);
    EXPECT_EQ(result->entities[1].first, u"units"_qs);
    ASSERT_EQ(result->deletions.size(), 2u);
    EXPECT_EQ(result->deletions[0], (json{{"entity_type", "brands"}, {"entity_id", 4}}));
    // The "junk" entry is not an object, but it keeps its place as an empty one, so the count of
    // deletions stays 2.
    EXPECT_EQ(result->deletions[1], json::object());
    EXPECT_TRUE(log.contains(u"UnifiedPull: SUCCESS — 2 entities, 3 records, 2 deletions, 1 per-entity timestamps"_qs));
    EXPECT_EQ(u.asked(), 1) << "\"has_more\" asks nothing further";
}

TEST(UnifiedPull, notFoundOrNotAllowedTurnsTheRequestOffForTheProcess)
{
    // The second round needs the switch to be on again by its first pull. If the 404 round still
    // had effect, the 405 round would send nothing and its request count would be 0.
    for (const int status : {404, 405}) {
        Unified u;
        u.answer(status, json{{"message", "no"}});
        LogCapture log;
        EXPECT_FALSE(u.pull().has_value());
        // The message says 404 for a 405 as well, so the status is added to the failure text
        // instead.
        EXPECT_TRUE(
            log.contains(u"UnifiedPull: 404 — server does not support unified pull, falling back to legacy sync"_qs))
            << status;
        EXPECT_FALSE(UnifiedPullService::isSupported());

        // Another service of the same process, as after a new sign-in.
        UnifiedPullService again(u.scope.appScope().tenantHttpClient(), u.scope.preferences(), nullptr);
        // A different service object gives up without a request: the count below stays at 1.
        EXPECT_FALSE(await(again.pull()).has_value());
        EXPECT_TRUE(log.contains(u"UnifiedPull: skipped — server does not support it"_qs));
        EXPECT_EQ(u.asked(), 1);
    }
}

TEST(UnifiedPull, otherFailuresGiveNothingAndTheNextPullAsksAgain)
{
    Unified u;
    u.answer(500, json{{"message", "down"}});
    LogCapture log;
    EXPECT_FALSE(u.pull().has_value());
    bool logged = false;
    // The lines are searched by prefix because the text after the status is not fixed here.
    for (const QString &line : log.lines())
        logged = logged || line.startsWith(u"UnifiedPull: badResponse 500: "_qs);
    EXPECT_TRUE(logged) << log.lines().join(u"\n"_qs).toStdString();
    EXPECT_TRUE(UnifiedPullService::isSupported());

    ScriptedReply dropped = ScriptedReply::json(PullServiceFixture::api(u"/sync/unified-pull"_qs), 200, json::object());
    // Cutting the connection makes a failure without any status, which must not be taken for a
    // server that lacks the request.
    dropped.kind = ScriptedReply::Kind::closeConnection;
    dropped.times = -1;
    u.server.server().script(dropped);
    EXPECT_FALSE(u.pull().has_value());
    EXPECT_TRUE(UnifiedPullService::isSupported());
    // The reply that cuts the connection is removed before a good one is scripted.
    u.server.server().clearScripts();
    // Counted from here, because how many requests the cut connection caused is not part of the
    // test.
    const qsizetype before = u.asked();

    u.answer(200, json{{"data", json::object()}});
    EXPECT_TRUE(u.pull().has_value()) << log.lines().join(u"\n"_qs).toStdString();
    EXPECT_EQ(u.asked(), before + 1);
}

TEST(UnifiedPull, aFieldOfTheWrongTypeGivesNothing)
{
    // One field per case has the wrong type. Null is another matter: the earlier reply with a null
    // sync_id, items and max_updated_at was accepted.
    const json cases[] = {
        json{{"server_time", 5}},
        json{{"sync_id", json::array()}},
        json{{"data", json::array()}},
        json{{"data", {{"products", {{"items", json::object()}}}}}},
        json{{"data", {{"products", {{"items", json::array()}, {"total", "3"}}}}}},
        json{{"data", {{"products", {{"items", json::array()}, {"has_more", "yes"}}}}}},
        json{{"data", {{"products", {{"items", json::array()}, {"max_updated_at", 7}}}}}},
        json{{"deletions", json::object()}},
        json{{"meta", json::array()}},
        json{{"meta", {{"timestamps", "none"}}}},
    };
    for (const json &body : cases) {
        Unified u;
        u.answer(200, body);
        LogCapture log;
        EXPECT_FALSE(u.pull().has_value()) << body.dump();
        bool logged = false;
        for (const QString &line : log.lines())
            logged = logged || line.startsWith(u"UnifiedPull: unexpected error: "_qs);
        EXPECT_TRUE(logged) << body.dump();
        // A reply that cannot be used says nothing about support, so the next pull may ask again.
        EXPECT_TRUE(UnifiedPullService::isSupported());
    }
}

TEST(UnifiedPull, aReplyThatIsNoObjectGivesNothingAndIsPreviewed)
{
    // The first body is not JSON at all; the second is valid JSON, but an array where an object is
    // needed. Both must end in the same message.
    for (const QByteArray &body : {QByteArray("<html>maintenance</html>"), QByteArray("[1,2]")}) {
        Unified u;
        u.server.server().script(ScriptedReply::raw(PullServiceFixture::api(u"/sync/unified-pull"_qs), 200, body));
        LogCapture log;
        EXPECT_FALSE(u.pull().has_value());
        EXPECT_TRUE(log.contains(u"UnifiedPull: unexpected response type"_qs)) << body.toStdString();
    }
}

// The reply's text is previewed in the trace, and a reply without a body has no preview.
TEST(UnifiedPull, aReplyThatIsNoObjectIsTracedWithItsPreviewOnlyWhenItHasABody)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray("<html>maintenance</html>"), R"({"response_preview":"<html>maintenance</html>"})"},
        {QByteArray(), "{}"},
    };
    for (const auto &[body, extra] : cases) {
        SCOPED_TRACE(body.toStdString());
        Unified u;
        u.scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
        // The preference was changed after the scope was built, so the trace is told to read it
        // again before the pull.
        u.scope.appScope().syncTrace().refreshEnabled();
        u.server.server().script(ScriptedReply::raw(PullServiceFixture::api(u"/sync/unified-pull"_qs), 200, body));
        EXPECT_FALSE(u.pull().has_value());
        std::vector<json> failures;
        // Keeps only the lines that carry an error, as the trace may hold other events of the same
        // pull.
        for (const json &line : traceLines(u.scope.appScope().syncTrace()))
            if (line.contains("error"))
                failures.push_back(line);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0]["event"], "pull.unified_done");
        EXPECT_EQ(failures[0]["error"], "unexpected response type");
        // A line without an "extra" field also reads as {} here, which is what the case with no
        // body expects.
        EXPECT_EQ(failures[0].value("extra", json::object()).dump(), extra);
    }
}

TEST(UnifiedPull, thePreviewKeepsEightHundredCharactersAndMarksTheCut)
{
    const QString exact(800, u'a');
    // Exactly 800 characters pass whole, and a JSON string is shown without its quotes. One more
    // character, 801, keeps the first 800 and adds the marker.
    EXPECT_EQ(UnifiedPullService::preview(json(exact.toStdString())), exact);
    EXPECT_EQ(UnifiedPullService::preview(json((exact + u'b').toStdString())), exact + u"…[truncated]"_qs);
    EXPECT_EQ(UnifiedPullService::preview(json{{"a", 1}}), u"{\"a\":1}"_qs);
    EXPECT_EQ(UnifiedPullService::preview(std::nullopt), std::nullopt);
    // A JSON null counts as no reply, the same as an absent one.
    EXPECT_EQ(UnifiedPullService::preview(json()), std::nullopt);
}

// The change query may take long on a big tenant: it waits longer than the client's default
// for its reply, and the request carries both times to the client.
TEST(UnifiedPull, theChangeQueryAllowsTwentySecondsToSendAndFortyFiveForItsReply)
{
    Unified u;
    // A separate client with the same options, so the error handler set below does not touch the
    // one the scope uses.
    auto client = std::make_shared<HttpClient>(u.scope.appScope().tenantHttpClient()->options());
    std::optional<HttpRequest> sent;
    client->setErrorHandler([&sent](std::shared_ptr<HttpClient>, HttpError error) -> QCoro::Task<HttpResponse> {
        sent = error.request();
        throw error;
        // Never reached, but a co_return in the body is what makes this lambda a coroutine.
        co_return HttpResponse{};
    });
    UnifiedPullService unified{client, u.scope.preferences(), {}};
    ScriptedReply dropped = ScriptedReply::json(PullServiceFixture::api(u"/sync/unified-pull"_qs), 200, json::object());
    // The failure is provoked on purpose: the error handler is where the test can see the request
    // with its time limits.
    dropped.kind = ScriptedReply::Kind::closeConnection;
    dropped.times = -1;
    u.server.server().script(dropped);
    EXPECT_FALSE(await(unified.pull()).has_value());
    // The values below are read through the optional, so the test stops here if the handler never
    // ran.
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->sendTimeout, std::chrono::milliseconds(20000));
    EXPECT_EQ(sent->receiveTimeout, std::chrono::milliseconds(45000));
    EXPECT_LT(client->options().receiveTimeout, std::chrono::milliseconds(45000)) << "longer than the client's own";
}
