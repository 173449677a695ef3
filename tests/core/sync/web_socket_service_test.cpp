/*
 * Drives WebSocketService from the server's side: a Channel signs in, opens the socket, and the
 * test then sends frames, drops connections or withholds replies. Pulls are only recorded, so the
 * order and number of calls can be compared exactly. The feature check has to come before
 * connect(), because its reply holds the key the address is built from. Time is scaled through
 * WebSocketTiming while log lines name unscaled units, so "reconnecting in 2s" lasts 10 ms at the
 * usual 5 ms unit. Checks that nothing happened come after fence() or settle(), which give a wrong
 * action time to show.
 */
#include "core/sync/web_socket_service.h"

#include "core/api/host_names.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/log_capture.h"
#include "core/supplier_balances.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "loopback_server.h"
#include "recording_pull.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <vector>

// The client of the real-time channel against the loopback server's channel: the feature
// check, the connection and its signed subscription, the pings, what each event pulls or
// deletes, the catch-up after a reconnect, the bounded reconnection and close().

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// A second of the real channel is 5 ms here; pings are slow unless a test wants them.
WebSocketTiming fastTiming()
{
    WebSocketTiming t;
    t.ping = 1000ms;
    // Delays are counted in this unit: the first reconnect waits 2 units, or 10 ms, and the
    // longest 30 units, or 150 ms.
    t.reconnectUnit = 5ms;
    t.maxReconnectUnits = 30;
    t.disconnectDebounce = 7ms;
    // Tests that need a known delay set pickPullDelay instead; fence() derives its waiting time
    // from this value.
    t.pullJitter = 20ms;
    return t;
}

// Runs the event loop for a while: long enough for what must not happen to have happened.
void settle(std::chrono::milliseconds span)
{
    // Timers and sockets go on working during the wait. A plain sleep would stop them, and a check
    // that nothing happened would then prove nothing.
    QTest::qWait(int(span.count()));
}

// A scope signed in to the demo tenant, whose channel is enabled, with a pull that records.
struct Channel
{
    // Declared before the server, which is built from it, and so destroyed after it.
    TestScope scope;
    LoopbackServer server{scope};
    // Shared with the factory given to the scope, so the test reads the same log the recording
    // pull writes to.
    std::shared_ptr<RecordingPull::Calls> calls = std::make_shared<RecordingPull::Calls>();
    // The suppliers whose balance the views were told to compute again.
    QStringList invalidated;

    explicit Channel(WebSocketTiming timing = fastTiming())
    {
        QObject::connect(&scope.appScope().supplierBalances(), &SupplierBalances::invalidated,
                         [this](const QString &id) { invalidated.append(id); });
        // The tenant's switch, the timing and the pull factory are all set before signing in, so
        // whatever the sign-in starts already finds them.
        tenant().websocketEnabled = true;
        scope.appScope().setWebSocketTiming(timing);
        scope.appScope().setDataSyncServiceFactory(RecordingPull::factory(calls));
        server.signInDemo(scope);
    }
    // Runs before any member is destroyed, so the socket is closed while the server and the lists
    // that callbacks write to still exist.
    ~Channel() { ws().close(); }

    ServerTenant &tenant() { return server.demoTenant(); }
    WebSocketService &ws() { return scope.appScope().webSocketService(); }
    SyncEngine &engine() { return scope.appScope().syncEngine(); }
    RealtimeServer &realtime() { return server.server().realtime(); }
    QString domain() const { return server.demoDomain(); }

    // Without an argument it asks for the signed-in demo tenant.
    bool featureFlag(const QString &forDomain = {})
    {
        return await(ws().checkFeatureFlag(forDomain.isEmpty() ? domain() : forDomain));
    }
    qsizetype featureRequests() { return server.server().requestsTo(u"/api/v1/tenant/features"_qs).size(); }
    // The feature check, connect() as the engine calls it, and the confirmed subscription.
    void open()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so a test may run
        // on after a failed opening.
        ASSERT_TRUE(featureFlag());
        ws().connect(domain(), u"demo"_qs);
        ASSERT_TRUE(waitUntil([&] { return ws().isSubscribed(); }));
    }

    // The data goes in as JSON text inside the outer JSON, so it is encoded twice. Tests that need
    // another shape, or no channel at all, build the frame themselves.
    void send(const QString &event, const json &data, const QString &channel = u"private-tenant.demo"_qs)
    {
        realtime().sendRaw(QByteArray::fromStdString(
            json{{"event", s(event)}, {"channel", s(channel)}, {"data", data.dump()}}.dump()));
    }
    // A deletion the client applies at once: once its call is in, every frame before it has
    // been handled.
    void fence()
    {
        // It has no sequence number, so the kept sequence is unchanged by it. The channel must be
        // subscribed, since events are not acted on before that and the wait below would run out.
        send(u"entity.changed"_qs, json{{"entityType", "fence"}, {"action", "deleted"}, {"entityId", 0}});
        ASSERT_TRUE(waitUntil([&] { return calls->log.contains(u"delete:fence/0"_qs); }));
        // Pulls wait out their jitter after the frame that asked for them.
        settle(3 * fastTiming().pullJitter);
        // Takes its own entry out again, so tests can compare the whole log.
        calls->log.removeAll(u"delete:fence/0"_qs);
    }
};

} // namespace

TEST(WebSocketService, asksForTheFeaturesOncePerTenantAndAgainAfterAChangeOrAFailure)
{
    Channel c;
    // Only the first check meets the scripted failure; the next one gets the server's normal
    // reply.
    c.server.server().script(ScriptedReply::json(u"/api/v1/tenant/features"_qs, 500, json{{"message", "down"}}));

    EXPECT_FALSE(c.featureFlag());
    EXPECT_EQ(c.featureRequests(), 1);
    EXPECT_TRUE(c.featureFlag()) << "a failed check is not kept";
    EXPECT_TRUE(c.featureFlag());
    // Three checks made two requests: the failed one was repeated, and the successful reply
    // answered the third.
    EXPECT_EQ(c.featureRequests(), 2);

    LogCapture log;
    c.featureFlag(u"other.localhost:1"_qs);
    EXPECT_EQ(c.featureRequests(), 3);
    EXPECT_TRUE(log.contains(u"WebSocket: tenant changed ("_qs + c.domain() +
                             u" → other.localhost:1), invalidating feature cache"_qs));
    // Going back to the first tenant asks again, because the reply kept is that of the last tenant
    // only.
    c.featureFlag();
    EXPECT_EQ(c.featureRequests(), 4);

    c.ws().resetFeatureCache();
    c.featureFlag();
    EXPECT_EQ(c.featureRequests(), 5);
}

TEST(WebSocketService, theFeatureReplyDecidesWhetherTheChannelIsOnAndWhetherItCanConnect)
{
    struct Case
    {
        const char *what;
        json reply;
        // What the check returns, which is not the same as being able to connect: a missing key or
        // host leaves the feature on but opens no socket.
        bool enabled;
        bool connects;
    };
    const std::vector<Case> cases = {
        {"everything", json{{"websocket_enabled", true}, {"reverb_key", "veltano-local"}, {"reverb_host", "127.0.0.1"}},
         true, true},
        {"no host", json{{"websocket_enabled", true}, {"reverb_key", "veltano-local"}}, true, false},
        {"no key", json{{"websocket_enabled", true}, {"reverb_host", "127.0.0.1"}}, true, false},
        {"enabled as text", json{{"websocket_enabled", "true"}, {"reverb_key", "veltano-local"}}, false, false},
        {"switched off", json{{"websocket_enabled", false}}, false, false},
        {"not an object", json::array({true}), false, false},
    };
    for (const Case &k : cases) {
        Channel c;
        c.server.server().script(ScriptedReply::json(u"/api/v1/tenant/features"_qs, 200, k.reply));
        EXPECT_EQ(c.featureFlag(), k.enabled) << k.what;
        // Called in every case, even when the check said no, so connect() itself must hold back.
        c.ws().connect(c.domain(), u"demo"_qs);
        if (k.connects) {
            EXPECT_TRUE(waitUntil([&] { return c.ws().isConnected(); })) << k.what;
        } else {
            // A connection that is not made gives no signal to wait for, so the test waits a fixed
            // time and then looks.
            settle(50ms);
            EXPECT_EQ(c.realtime().connectionsAccepted(), 0) << k.what;
            EXPECT_FALSE(c.ws().isConnected()) << k.what;
        }
    }
}

TEST(WebSocketService, connectsToTheTenantsHostWithTheKeyAsOnePathSegmentAndTlsBeyondLoopback)
{
    struct Case
    {
        const char *what;
        QString domain;
        QString key;
        QString url;
    };
    // The scheme follows the whole host name: demo.localhost gets ws, while localhost.invalid only
    // starts like a local name and gets wss. The key has to stay one path segment, so in
    // "../x?y#z" the slash, the question mark and the hash are escaped, giving "..%2Fx%3Fy%23z".
    const std::vector<Case> cases = {
        {"loopback", u"demo.localhost:8080"_qs, u"veltano-local"_qs,
         u"ws://demo.localhost:8080/app/veltano-local?protocol=7&client=veltano&version=1.0"_qs},
        {"a real host", u"shop.invalid"_qs, u"veltano-local"_qs,
         u"wss://shop.invalid/app/veltano-local?protocol=7&client=veltano&version=1.0"_qs},
        {"a host that only looks local", u"localhost.invalid"_qs, u"k"_qs,
         u"wss://localhost.invalid/app/k?protocol=7&client=veltano&version=1.0"_qs},
        {"a key that tries to leave its segment", u"shop.invalid"_qs, u"../x?y#z"_qs,
         u"wss://shop.invalid/app/..%2Fx%3Fy%23z?protocol=7&client=veltano&version=1.0"_qs},
    };
    for (const Case &k : cases) {
        Channel c;
        // The host in the reply, ws.invalid, appears in none of the expected addresses: the
        // address is built from the domain passed to connect().
        c.server.server().script(ScriptedReply::json(
            u"/api/v1/tenant/features"_qs, 200,
            json{{"websocket_enabled", true}, {"reverb_key", s(k.key)}, {"reverb_host", "ws.invalid"}}));
        ASSERT_TRUE(c.featureFlag()) << k.what;
        LogCapture log;
        // The address is decided all the same; only the socket to a host beyond loopback is
        // never opened here.
        const QString host = QUrl(k.url).host();
        const QString refusal = u"tests may not reach %1: use the loopback server"_qs.arg(host);
        if (HostNames::isLoopback(host))
            c.ws().connect(k.domain, u"shop"_qs);
        else
            EXPECT_NONFATAL_FAILURE(c.ws().connect(k.domain, u"shop"_qs), s(refusal));
        // Closed before the log is read, so no later reconnect adds to it.
        c.ws().close();
        EXPECT_TRUE(log.contains(u"WebSocket: connecting to "_qs + k.url)) << k.what << "\n"
                                                                           << s(log.lines().join(u'\n'));
        EXPECT_EQ(log.contains(u"WebSocket: connect refused: "_qs + refusal), !HostNames::isLoopback(host)) << k.what;
    }
}

TEST(WebSocketService, subscribesToTheTenantsPrivateChannelWithTheSignatureTheServerGave)
{
    Channel c;
    c.open();

    EXPECT_TRUE(c.ws().isConnected());
    EXPECT_EQ(c.ws().channelName(), u"private-tenant.demo");
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 1);
    EXPECT_EQ(c.realtime().subscriptionsRefused(), 0);
    // Opening the channel must ask for one signature only, made with the user's bearer token and
    // naming both the channel and the socket.
    const auto auths = c.server.server().requestsTo(u"/api/v1/broadcasting/auth"_qs);
    ASSERT_EQ(auths.size(), 1);
    EXPECT_TRUE(auths[0].header("Authorization").startsWith("Bearer "));
    const json body = auths[0].json();
    EXPECT_EQ(body["channel_name"], "private-tenant.demo");
    // The socket id comes from the server's greeting and has two groups of digits with a dot
    // between, such as 12.34.
    EXPECT_TRUE(
        QRegularExpression(u"^\\d+\\.\\d+$"_qs).match(QString::fromStdString(body.value("socket_id", ""))).hasMatch())
        << body.dump();
    // Nothing to catch up with before the first event.
    for (const auto &r : c.server.server().requests())
        EXPECT_FALSE(r.path.startsWith(u"/api/v1/sync/events-since"_qs)) << s(r.path);
}

TEST(WebSocketService, pingsAtItsIntervalWhileConnectedAndNotAfterClose)
{
    WebSocketTiming timing = fastTiming();
    timing.ping = 15ms;
    Channel c(timing);
    // Started before the connection, so no ping can come before it. A loaded machine can delay
    // pings and deliver several at once, but never send more than their interval allows.
    QElapsedTimer t;
    t.start();
    c.open();

    ASSERT_TRUE(waitUntil([&] { return c.realtime().pingsReceived() >= 4; }));
    const int seen = c.realtime().pingsReceived();
    // After 61 ms, for example, 61 / 15 + 1 allows 5 pings. The count is taken before the clock is
    // read, so a delay between the two only loosens the limit.
    EXPECT_LE(seen, t.elapsed() / 15 + 1) << "pings come at their interval, not in a flood";

    c.ws().close();
    // Pings sent before close() may still be on their way; they are let in before the count that
    // must not change is taken. The 60 ms after it would hold four more intervals.
    settle(10ms);
    const int pings = c.realtime().pingsReceived();
    settle(60ms);
    EXPECT_EQ(c.realtime().pingsReceived(), pings);
}

TEST(WebSocketService, anEntityChangePullsThatEntityAloneAndADeletionWithAnIdIsAppliedAtOnce)
{
    struct Case
    {
        const char *what;
        QByteArray frame;
        QStringList calls;
        qint64 sequence;
    };
    // Builds a frame on our own channel, with the data as JSON text or, when asText is false, as a
    // nested object. Both forms must be understood.
    const auto onChannel = [](const json &data, bool asText = true) {
        return QByteArray::fromStdString(json{
            {"event", "entity.changed"},
            {"channel", "private-tenant.demo"},
            {"data", asText ? json(data.dump())
                            : data}}.dump());
    };
    // The sequence and the action are handled apart: an event without an entity type pulls nothing
    // but still moves the sequence to 9, and a deletion without a sequence is applied and leaves
    // it at 0. A deletion without an id cannot be applied to a row, so the entity is pulled
    // instead.
    const std::vector<Case> cases = {
        {"an update",
         onChannel({{"entityType", "products"}, {"action", "updated"}, {"entityId", 5}, {"sequence", 7}}),
         {u"entity:products"_qs},
         7},
        {"data as an object",
         onChannel({{"entityType", "contacts"}, {"action", "created"}, {"entityId", 2}, {"sequence", 3}}, false),
         {u"entity:contacts"_qs},
         3},
        {"a deletion with a numeric id",
         onChannel({{"entityType", "products"}, {"action", "deleted"}, {"entityId", 5}, {"sequence", 8}}),
         {u"delete:products/5"_qs},
         8},
        {"a deletion with a text id",
         onChannel({{"entityType", "orders"}, {"action", "deleted"}, {"entityId", "a1"}}),
         {u"delete:orders/a1"_qs},
         0},
        {"a deletion without an id",
         onChannel({{"entityType", "units"}, {"action", "deleted"}, {"sequence", 4}}),
         {u"entity:units"_qs},
         4},
        {"no entity type", onChannel({{"action", "updated"}, {"entityId", 5}, {"sequence", 9}}), {}, 9},
        {"data that is no JSON", R"({"event":"entity.changed","channel":"private-tenant.demo","data":"{oops"})", {}, 0},
        {"a frame that is no JSON", "not json", {}, 0},
    };
    for (const Case &k : cases) {
        // A new channel for each case, so the log starts empty and the sequence at 0.
        Channel c;
        c.open();
        c.realtime().sendRaw(k.frame);
        c.fence();
        EXPECT_EQ(c.calls->log, k.calls) << k.what;
        EXPECT_EQ(c.ws().lastEventSequence(), k.sequence) << k.what;
    }
}

TEST(WebSocketService, anAnnouncedPullWaitsOutItsDelay)
{
    WebSocketTiming timing = fastTiming();
    // A fixed delay in place of a varying one, long enough to look at the log while the pull is
    // still due.
    timing.pickPullDelay = [] { return 80ms; };
    Channel c(timing);
    c.open();
    QElapsedTimer t;
    t.start();
    c.send(u"entity.changed"_qs, json{{"entityType", "products"}, {"action", "updated"}, {"sequence", 2}});
    // The sequence shows that the frame has been handled. An empty log after that means the pull
    // is waiting, not that the event is still to come.
    ASSERT_TRUE(waitUntil([&] { return c.ws().lastEventSequence() == 2; }));
    EXPECT_TRUE(c.calls->log.isEmpty()) << "not at once";

    ASSERT_TRUE(waitUntil([&] { return !c.calls->log.isEmpty(); }));
    // One millisecond less than the delay, to allow for rounding in the timer and the clock.
    EXPECT_GE(t.elapsed(), 79);
    EXPECT_EQ(c.calls->log, QStringList{u"entity:products"_qs});
}

TEST(WebSocketService, aLowerSequenceNeverLowersTheOneKept)
{
    Channel c;
    c.open();
    c.send(u"entity.changed"_qs,
           json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", 9}});
    // Both deletions are applied as they come, but the kept sequence stays the highest one seen,
    // 9.
    c.send(u"entity.changed"_qs,
           json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 2}, {"sequence", 4}});
    c.fence();
    EXPECT_EQ(c.ws().lastEventSequence(), 9);
}

TEST(WebSocketService, aBulkRefreshPullsTheNamedEntityWithoutTouchingTheSequence)
{
    Channel c;
    c.open();
    c.send(u"entities.refreshed"_qs, json{{"entityType", "contacts"}, {"sequence", 50}});
    // Names no entity, so it must cause no pull. Neither of the two frames may raise the sequence,
    // although they carry 50 and 51.
    c.send(u"entities.refreshed"_qs, json{{"sequence", 51}});
    c.fence();
    EXPECT_EQ(c.calls->log, QStringList{u"entity:contacts"_qs});
    EXPECT_EQ(c.ws().lastEventSequence(), 0);
}

TEST(WebSocketService, aBalanceChangeRefreshesThatSuppliersBalanceAndStartsAFullCycle)
{
    struct Case
    {
        const char *what;
        json data;
        QStringList invalidated;
        bool cycle;
    };
    // The id may be a number or text and is passed on as text, so 12 becomes "12". With an empty
    // or missing id nothing is refreshed and no cycle starts.
    const std::vector<Case> cases = {
        {"a numeric contact", json{{"contact_id", 12}, {"ap_balance", 40.5}, {"reason", "payment"}}, {u"12"_qs}, true},
        {"a text contact", json{{"contact_id", "c-7"}, {"ap_balance", 0}, {"reason", "purchase"}}, {u"c-7"_qs}, true},
        {"an empty contact", json{{"contact_id", ""}, {"ap_balance", 1}}, {}, false},
        {"no contact", json{{"ap_balance", 1}}, {}, false},
    };
    for (const Case &k : cases) {
        Channel c;
        c.open();

        c.send(u"contact.balance_changed"_qs, k.data);
        c.fence();
        EXPECT_EQ(c.invalidated, k.invalidated) << k.what;
        if (k.cycle)
            EXPECT_TRUE(waitUntil([&] { return c.calls->log.contains(u"all"_qs); })) << k.what;
        else
            EXPECT_FALSE(c.calls->log.contains(u"all"_qs)) << k.what;
        // Lets the full cycle end before the channel is taken down.
        waitUntil([&] { return !c.engine().isBusy(); });
    }
}

TEST(WebSocketService, aReconnectCatchesUpOnMissedEventsPullingEachEntityOnceInFirstSeenOrder)
{
    Channel c;
    c.open();
    // Sets the sequence to 3, which the reconnect then uses as its starting point in the
    // events-since path.
    c.send(u"entity.changed"_qs,
           json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", 3}});
    c.fence();
    ASSERT_EQ(c.ws().lastEventSequence(), 3);
    c.calls->log.clear();

    // Three of the five events are for products, which must still be pulled just once and before
    // contacts, as it was seen first. The last event names no entity, yet its 8 counts as the
    // sequence reached.
    c.server.server().script(ScriptedReply::json(
        u"/api/v1/sync/events-since/3"_qs, 200,
        json{{"events", json::array({json{{"sequence", 4}, {"entity_type", "products"}},
                                     json{{"sequence", 5}, {"entity_type", "products"}},
                                     json{{"sequence", 6}, {"entity_type", "contacts"}},
                                     json{{"sequence", 7}, {"entity_type", "products"}}, json{{"sequence", 8}}})}}));
    c.realtime().dropConnections();

    ASSERT_TRUE(waitUntil([&] { return c.calls->log.size() >= 2; }));
    // The wait above ends at two calls; this gives a surplus third one time to appear.
    settle(30ms);
    EXPECT_EQ(c.calls->log, (QStringList{u"entity:products"_qs, u"entity:contacts"_qs}));
    EXPECT_EQ(c.ws().lastEventSequence(), 8);
    EXPECT_EQ(c.server.server().requestsTo(u"/api/v1/sync/events-since/3"_qs).size(), 1);
}

TEST(WebSocketService, eventsOfAnotherChannelOrWithoutOneAreIgnored)
{
    Channel c;
    c.open();
    const json deletion = {{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", 5}};

    c.send(u"entity.changed"_qs, deletion, u"private-tenant.other"_qs);
    // The name begins with our own channel's name, so a comparison by prefix would let it through.
    c.send(u"entity.changed"_qs, deletion, u"private-tenant.demo2"_qs);
    c.send(u"contact.balance_changed"_qs, json{{"contact_id", 3}}, u"private-tenant.other"_qs);
    // Sent by hand, because the helper puts a channel in each frame it builds.
    c.realtime().sendRaw(
        QByteArray::fromStdString(json{{"event", "entity.changed"}, {"data", deletion.dump()}}.dump()));
    c.fence();

    EXPECT_TRUE(c.calls->log.isEmpty()) << s(c.calls->log.join(u", "_qs));
    EXPECT_TRUE(c.invalidated.isEmpty());
    EXPECT_EQ(c.ws().lastEventSequence(), 0);
}

TEST(WebSocketService, aRefusedOrForgedAuthorisationKeepsThePollAndTriesTheSubscriptionAgain)
{
    struct Case
    {
        const char *what;
        bool refuse;
        const char *logged;
    };
    const std::vector<Case> cases = {
        {"the server refuses to sign", true, "WebSocket: auth failed: "},
        {"the signature does not hold", false, "WebSocket: subscription refused: "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        WebSocketTiming timing = fastTiming();
        // The second try comes after 2 units, or 50 ms.
        timing.ping = 15ms;
        // Slow enough to look at the channel between two tries.
        timing.reconnectUnit = 25ms;
        Channel c(timing);
        c.engine().startPeriodicSync();
        if (k.refuse)
            c.realtime().setRefuseAuthorisation(true);
        else
            c.server.server().script(
                ScriptedReply::json(u"/api/v1/broadcasting/auth"_qs, 200, json{{"auth", "veltano-local:forged"}}));
        LogCapture log;
        ASSERT_TRUE(c.featureFlag());
        c.ws().connect(c.domain(), u"demo"_qs);
        ASSERT_TRUE(waitUntil([&] { return log.contains(QString::fromLatin1(k.logged)); }));

        EXPECT_TRUE(c.ws().isConnected());
        EXPECT_FALSE(c.ws().isSubscribed());
        EXPECT_TRUE(c.engine().isPeriodicSyncRunning()) << "nothing stands in for the poll";
        EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 0);
        // A confirmation for some other channel does not make us subscribed, and news on our
        // channel is not acted on while the subscription is not ours.
        c.realtime().sendRaw(
            R"({"event":"pusher_internal:subscription_succeeded","channel":"private-tenant.other","data":"{}"})");
        c.send(u"entity.changed"_qs, json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}});
        // Two more pings take about 30 ms, which fits before the next try at 50 ms. They also show
        // that the socket is alive and that the two frames sent just before have had time to
        // arrive.
        const int pings = c.realtime().pingsReceived();
        EXPECT_TRUE(waitUntil([&] { return c.realtime().pingsReceived() >= pings + 2; })) << "pings go on";
        EXPECT_FALSE(c.ws().isSubscribed());
        EXPECT_TRUE(c.calls->log.isEmpty());

        ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: subscribing again in 2s (attempt 1)"_qs); }));
        // The next try, with the server willing again, holds and rests the poll.
        c.realtime().setRefuseAuthorisation(false);
        c.server.server().clearScripts();
        ASSERT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
        EXPECT_FALSE(c.engine().isPeriodicSyncRunning());
        // A confirmed subscription sets the count back to 0, so a later failure starts from the
        // shortest delay again.
        EXPECT_EQ(c.ws().reconnectAttempts(), 0);
        EXPECT_EQ(c.realtime().openConnections(), 1) << "tried again on the same socket";
        EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
    }
}

TEST(WebSocketService, aSubscriptionRefusedForGoodLeavesThePollRunningUntilTheNextCycle)
{
    Channel c;
    c.engine().startPeriodicSync();
    c.realtime().setRefuseAuthorisation(true);
    LogCapture log;
    ASSERT_TRUE(c.featureFlag());
    c.ws().connect(c.domain(), u"demo"_qs);
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: max subscription attempts reached"_qs); }));
    // Waits 40 units, or 200 ms. The longest delay is 30 units, so one try too many would have
    // been made by then.
    settle(40 * fastTiming().reconnectUnit);

    // The first try is not counted as a repeat, hence the one added to the limit.
    EXPECT_EQ(c.server.server().requestsTo(u"/api/v1/broadcasting/auth"_qs).size(),
              WebSocketService::maxReconnectAttempts + 1);
    EXPECT_TRUE(c.engine().isPeriodicSyncRunning());

    // A later cycle's connect() finds the channel open and tries the subscription afresh.
    c.realtime().setRefuseAuthorisation(false);
    c.ws().connect(c.domain(), u"demo"_qs);
    EXPECT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning());
}

TEST(WebSocketService, aSubscriptionTheServerWithdrawsRestartsThePollAndIsTriedAgain)
{
    Channel c;
    c.open();
    ASSERT_FALSE(c.engine().isPeriodicSyncRunning());
    LogCapture log;

    // An error for a channel that was already confirmed: the poll has to come back at once, and
    // the subscription is tried again on its own.
    c.realtime().sendRaw(
        R"({"event":"pusher:subscription_error","channel":"private-tenant.demo","data":"{\"status\":401}"})");

    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: not subscribed — resuming polling"_qs); }));
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: subscribed to private-tenant.demo"_qs); }));
    EXPECT_TRUE(c.ws().isSubscribed());
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning());
    // One signature for the opening and one for the repeat.
    EXPECT_EQ(c.server.server().requestsTo(u"/api/v1/broadcasting/auth"_qs).size(), 2);
    // Another channel's refusal is not ours.
    c.realtime().sendRaw(R"({"event":"pusher:subscription_error","channel":"private-tenant.other","data":"{}"})");
    c.fence();
    EXPECT_TRUE(c.ws().isSubscribed());
}

TEST(WebSocketService, aDroppedConnectedChannelRestartsThePollAndReconnectsOnce)
{
    // Slow enough to look at the poll between the drop and the reconnect.
    WebSocketTiming timing = fastTiming();
    // The reconnect then waits 2 units, or 100 ms.
    timing.reconnectUnit = 50ms;
    Channel c(timing);
    c.engine().startPeriodicSync();
    c.open();
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning()) << "the channel rests the poll";

    LogCapture log;
    c.realtime().dropConnections();

    ASSERT_TRUE(waitUntil([&] { return !c.ws().isConnected(); }));
    EXPECT_TRUE(c.engine().isPeriodicSyncRunning()) << "the poll takes over while the channel is down";
    EXPECT_TRUE(log.contains(u"WebSocket: disconnected — resuming polling"_qs));
    // Both sides are asked, so neither a stale flag in the client nor a subscription the client
    // has not heard of is enough.
    ASSERT_TRUE(waitUntil([&] { return c.ws().isSubscribed() && c.realtime().subscribers(u"demo"_qs) == 1; }));
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning()) << "reconnected, the poll rests again";
    // Longer than the 100 ms delay, so a second reconnect started by the same drop would be
    // counted below.
    settle(150ms);
    EXPECT_EQ(c.realtime().connectionsAccepted(), 2) << "the error and the end of one socket are one disconnect";
    EXPECT_EQ(log.lines().filter(u"WebSocket: reconnecting in"_qs),
              QStringList{u"WebSocket: reconnecting in 2s (attempt 1)"_qs});
    EXPECT_EQ(c.ws().reconnectAttempts(), 0);
}

TEST(WebSocketService, aServerThatRefusesEveryConnectionIsTriedTenTimesWithGrowingDelaysThenLeftAlone)
{
    Channel c;
    c.realtime().setRefuseConnections(true);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> arrivals;
    QObject::connect(&c.realtime(), &RealtimeServer::connectionAccepted, [&] { arrivals.push_back(clock.elapsed()); });
    LogCapture log;

    ASSERT_TRUE(c.featureFlag());
    c.ws().connect(c.domain(), u"demo"_qs);
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: max reconnect attempts reached"_qs); }));
    // 200 ms, more than the longest delay of 150 ms, so an eleventh reconnect would be seen.
    settle(40 * fastTiming().reconnectUnit);

    // The delay doubles with each attempt, 2, 4, 8, 16, and would be 32 at the fifth, where the
    // limit of 30 holds it from then on.
    const std::vector<int> units = {2, 4, 8, 16, 30, 30, 30, 30, 30, 30};
    ASSERT_EQ(arrivals.size(), units.size() + 1) << "one first try and ten reconnects, no more";
    // Only the shortest allowed gap is checked, as a busy machine may take longer. Attempt 3, for
    // example, must come at least 8 × 5 − 1 = 39 ms after the one before.
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_GE(arrivals[i + 1] - arrivals[i], units[i] * fastTiming().reconnectUnit.count() - 1)
            << "attempt " << i + 1;
    QStringList expected;
    for (size_t i = 0; i < units.size(); ++i)
        expected.append(u"WebSocket: reconnecting in %1s (attempt %2)"_qs.arg(units[i]).arg(i + 1));
    EXPECT_EQ(log.lines().filter(u"WebSocket: reconnecting in"_qs), expected);
    // The poll is resumed when a working channel is lost, and this one never got that far.
    EXPECT_FALSE(log.contains(u"resuming polling"_qs)) << "it never was connected";

    // The next full cycle's connect() starts counting afresh.
    c.realtime().setRefuseConnections(false);
    // An outside call to connect() gets past the exhausted attempts; the service itself does not
    // try again.
    c.ws().connect(c.domain(), u"demo"_qs);
    EXPECT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
    EXPECT_EQ(c.ws().reconnectAttempts(), 0);
}

TEST(WebSocketService, anUnreachableHostIsNotHammered)
{
    Channel c;
    ASSERT_TRUE(c.featureFlag());
    LogCapture log;
    QElapsedTimer t;
    t.start();
    c.ws().connect(u"demo.localhost:%1"_qs.arg(LoopbackServer::refusedPort()), u"demo"_qs);
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: max reconnect attempts reached"_qs); }));

    // 2 + 4 + 8 + 16 + 6 × 30 units at the least.
    EXPECT_GE(t.elapsed(), 210 * fastTiming().reconnectUnit.count() - 5);
    // One first try and ten reconnects.
    EXPECT_EQ(log.lines().filter(u"WebSocket: connecting to"_qs).size(), 11) << s(log.lines().join(u'\n'));
    // After giving up, the count stays at its limit. It is set back by a later connect() or
    // subscription, not by the end of the tries.
    EXPECT_EQ(c.ws().reconnectAttempts(), WebSocketService::maxReconnectAttempts);
}

TEST(WebSocketService, closeEndsTheChannelForgetsTheTenantAndDropsWhatWasStillDue)
{
    WebSocketTiming timing = fastTiming();
    timing.pickPullDelay = [] { return 60ms; };
    Channel c(timing);
    c.open();
    // An announcement whose pull is still waiting out its jitter when the channel closes.
    c.send(u"entity.changed"_qs, json{{"entityType", "products"}, {"action", "updated"}, {"sequence", 4}});
    // The announcement has been handled, so its pull is now due in 60 ms.
    ASSERT_TRUE(waitUntil([&] { return c.ws().lastEventSequence() == 4; }));

    c.ws().close();

    EXPECT_FALSE(c.ws().isConnected());
    EXPECT_FALSE(c.ws().isSubscribed());
    EXPECT_TRUE(c.ws().channelName().isEmpty());
    // Forgotten along with the tenant, so a later connection does not ask for events from a number
    // that belonged to this one.
    EXPECT_EQ(c.ws().lastEventSequence(), 0);
    EXPECT_TRUE(waitUntil([&] { return c.realtime().openConnections() == 0; }));
    // Longer than the 60 ms pull delay and the 10 ms of a first reconnect together, so either
    // would have happened.
    settle(150ms);
    EXPECT_TRUE(c.calls->log.isEmpty()) << s(c.calls->log.join(u", "_qs));
    EXPECT_EQ(c.realtime().connectionsAccepted(), 1) << "no reconnect";
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning()) << "no poll restart";
}

TEST(WebSocketService, aReconnectThatIsDueOpensNothingOnceTheChannelIsClosedOrItsKeyIsDropped)
{
    struct Case
    {
        const char *what;
        // Run between the drop and the moment the reconnect is due.
        std::function<void(Channel &)> stop;
    };
    const std::vector<Case> cases = {
        {"closed",
         [](Channel &c) {
             c.ws().close();
             c.engine().stopPeriodicSync();
         }},
        // Asking about another tenant drops the key the reconnect would open with.
        {"feature reply dropped", [](Channel &c) { c.ws().resetFeatureCache(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        WebSocketTiming timing = fastTiming();
        // Puts the reconnect 80 ms after the drop, which leaves time to stop it; the 200 ms wait
        // further down goes well past that moment.
        timing.reconnectUnit = 40ms;
        Channel c(timing);
        c.open();
        c.realtime().dropConnections();
        // An attempt count of 1 means the reconnect has been planned but has not run yet.
        ASSERT_TRUE(waitUntil([&] { return c.ws().reconnectAttempts() == 1; }));
        // Made after the first connection, so a "connecting to" line here can only come from the
        // reconnect.
        LogCapture log;

        k.stop(c);
        settle(200ms);

        EXPECT_FALSE(log.contains(u"WebSocket: connecting to"_qs)) << s(log.lines().join(u'\n'));
        EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
        EXPECT_FALSE(c.ws().isConnected());
    }
}

TEST(WebSocketService, aGreetingThatCannotBeReadLeavesTheChannelUnconnected)
{
    Channel c;
    ASSERT_TRUE(c.featureFlag());
    QWebSocketServer host(u"garbled"_qs, QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    QObject::connect(&host, &QWebSocketServer::newConnection, &host, [&host] {
        QWebSocket *socket = host.nextPendingConnection();
        // The server object now owns the socket and deletes it with itself.
        socket->setParent(&host);
        // The outer frame is valid JSON; only the text in its data field is broken. The failure
        // thus comes from reading the greeting's content, not the frame.
        socket->sendTextMessage(u"{\"event\":\"pusher:connection_established\",\"data\":\"{not json\"}"_qs);
    });
    LogCapture log;

    c.ws().connect(u"127.0.0.1:%1"_qs.arg(host.serverPort()), u"demo"_qs);
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: parse error"_qs); }));

    EXPECT_FALSE(c.ws().isConnected());
    EXPECT_FALSE(log.contains(u"WebSocket: connected"_qs));
    // The local server is destroyed before the channel, so the client is closed while its server
    // is still there.
    c.ws().close();
}

TEST(WebSocketService, signingOutClosesTheChannel)
{
    Channel c;
    c.open();

    // Nothing calls close() here: the sign-out has to do it by itself.
    await(c.scope.appScope().authNotifier().logout());

    EXPECT_FALSE(c.ws().isConnected());
    EXPECT_TRUE(c.ws().channelName().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return c.realtime().openConnections() == 0; }));
    // A first reconnect would come after 10 ms, so it would be counted by now.
    settle(50ms);
    EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
}

TEST(WebSocketService, nothingFiresAfterTheServiceIsGone)
{
    Channel c;
    WebSocketTiming timing = fastTiming();
    timing.pickPullDelay = [] { return 60ms; };
    // A second service beside the scope's own, so the test can destroy it at a moment of its
    // choice.
    auto own = std::make_unique<WebSocketService>(c.scope.appScope(), timing);
    ASSERT_TRUE(await(own->checkFeatureFlag(c.domain())));
    own->connect(c.domain(), u"demo"_qs);
    ASSERT_TRUE(waitUntil([&] { return own->isSubscribed(); }));
    c.send(u"entity.changed"_qs, json{{"entityType", "products"}, {"action", "updated"}, {"sequence", 2}});
    // The pull is now waiting out its 60 ms delay, so there is a timer pending when the service
    // goes.
    ASSERT_TRUE(waitUntil([&] { return own->lastEventSequence() == 2; }));

    // Destroyed without close(), so the destructor alone has to end the socket and drop the
    // pending pull.
    own.reset();

    EXPECT_TRUE(waitUntil([&] { return c.realtime().openConnections() == 0; }));
    // More than twice the pull delay; a timer that outlived the service would have fired.
    settle(150ms);
    EXPECT_TRUE(c.calls->log.isEmpty()) << s(c.calls->log.join(u", "_qs));
    EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
}

namespace {

// A channel server of the test's own making, for servers the loopback one will not play: it
// greets every socket and then does what the test says with it.
struct ScriptedHost
{
    QWebSocketServer host{u"scripted"_qs, QWebSocketServer::NonSecureMode};
    int accepted = 0;

    explicit ScriptedHost(std::function<void(QWebSocket *)> onSocket)
    {
        EXPECT_TRUE(host.listen(QHostAddress::LocalHost));
        QObject::connect(&host, &QWebSocketServer::newConnection, &host, [this, onSocket] {
            QWebSocket *socket = host.nextPendingConnection();
            socket->setParent(&host);
            // Raised before the test's function runs, so the count is right even if that function
            // ends the socket.
            ++accepted;
            onSocket(socket);
        });
    }
    QString domain() const { return u"127.0.0.1:%1"_qs.arg(host.serverPort()); }

    // Sends the first message the client waits for after the upgrade. Like other data, the socket
    // id is JSON text within JSON.
    static void greet(QWebSocket *socket, const char *id = "1.1")
    {
        socket->sendTextMessage(QString::fromStdString(
            json{{"event", "pusher:connection_established"}, {"data", json{{"socket_id", id}}.dump()}}.dump()));
    }
};

} // namespace

TEST(WebSocketService, aServerThatGreetsAndDropsIsTriedTenTimesThenLeftAlone)
{
    Channel c;
    ScriptedHost host([](QWebSocket *socket) {
        ScriptedHost::greet(socket);
        // Gone once the greeting is out.
        socket->flush();
        // The socket is the timer's context, so nothing is called if it has already been deleted.
        // The short wait lets the greeting leave first, since abort() does not wait for data still
        // to be sent.
        QTimer::singleShot(2ms, socket, &QWebSocket::abort);
    });
    ASSERT_TRUE(c.featureFlag());
    LogCapture log;

    c.ws().connect(host.domain(), u"demo"_qs);

    ASSERT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: max reconnect attempts reached"_qs); }));
    settle(40 * fastTiming().reconnectUnit);
    // A greeting alone must not set the attempt count back. If it did, each round would start
    // again at attempt 1 and the client would never stop.
    EXPECT_EQ(host.accepted, WebSocketService::maxReconnectAttempts + 1);
    EXPECT_EQ(log.lines().filter(u"WebSocket: reconnecting in 30s (attempt 10)"_qs).size(), 1);
}

TEST(WebSocketService, aSecondGreetingOnOneSocketIsIgnored)
{
    Channel c;
    c.open();
    LogCapture log;

    // It carries another socket id. Acting on it would mean asking for a new signature and
    // subscribing again on a channel that already works.
    c.realtime().sendRaw(R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"9.9\"}"})");
    c.fence();

    EXPECT_TRUE(log.contains(u"WebSocket: a second greeting on one socket — ignored"_qs));
    EXPECT_EQ(c.server.server().requestsTo(u"/api/v1/broadcasting/auth"_qs).size(), 1) << "no new subscription";
    EXPECT_TRUE(c.ws().isSubscribed());
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 1);
}

TEST(WebSocketService, aSequenceOutsideWhatWasSeenIsIgnored)
{
    struct Case
    {
        const char *what;
        json sequence;
        qint64 kept;
    };
    const qint64 base = 5;
    // A sequence is taken if it is a whole number above the kept one by at most maxSequenceStep.
    // With 5 kept, 5 plus the step passes and one more does not. If the largest integer were kept,
    // no later event could pass it and the sequence would be stuck.
    const std::vector<Case> cases = {
        {"the next one", 6, 6},
        {"a step ahead", base + WebSocketService::maxSequenceStep, base + WebSocketService::maxSequenceStep},
        {"the largest integer", std::numeric_limits<qint64>::max(), base},
        {"past any integer", std::numeric_limits<quint64>::max(), base},
        {"a jump past any missed change", base + WebSocketService::maxSequenceStep + 1, base},
        {"negative", -3, base},
        {"a fraction", 7.5, base},
        {"text", "8", base},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Channel c;
        c.open();
        // Brings the kept sequence to 5, the base that the cases are measured from.
        c.send(u"entity.changed"_qs,
               json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", base}});
        c.send(u"entity.changed"_qs,
               json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 2}, {"sequence", k.sequence}});
        c.fence();
        EXPECT_EQ(c.ws().lastEventSequence(), k.kept);
        // The event itself is still acted on.
        EXPECT_TRUE(c.calls->log.contains(u"delete:products/2"_qs));
    }
}

TEST(WebSocketService, aCatchUpTakesOnlySequencesPastTheOneItAskedFrom)
{
    Channel c;
    c.open();
    c.send(u"entity.changed"_qs,
           json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", 3}});
    c.fence();
    c.calls->log.clear();
    // The reply has one number far too high, one below the starting point of 3, and one that fits.
    // All three entities are still pulled, as the wait for three calls shows, but only the 6 is
    // kept.
    c.server.server().script(ScriptedReply::json(
        u"/api/v1/sync/events-since/3"_qs, 200,
        json{{"events", json::array({json{{"sequence", std::numeric_limits<qint64>::max()}, {"entity_type", "units"}},
                                     json{{"sequence", 2}, {"entity_type", "products"}},
                                     json{{"sequence", 6}, {"entity_type", "contacts"}}})}}));

    c.realtime().dropConnections();
    // Waits for the subscription as well, because the live event sent next would be ignored
    // without it.
    ASSERT_TRUE(waitUntil([&] { return c.calls->log.size() >= 3 && c.ws().isSubscribed(); }));

    EXPECT_EQ(c.ws().lastEventSequence(), 6);
    // A live event after it moves on from there: nothing pinned the sequence.
    c.send(u"entity.changed"_qs,
           json{{"entityType", "products"}, {"action", "deleted"}, {"entityId", 1}, {"sequence", 7}});
    c.fence();
    EXPECT_EQ(c.ws().lastEventSequence(), 7);
}

TEST(WebSocketService, aChannelThatGoesQuietAfterAPingCountsAsDroppedAndThePollTakesOver)
{
    WebSocketTiming timing = fastTiming();
    timing.ping = 15ms;
    timing.pongTimeout = 40ms;
    Channel c(timing);
    c.open();
    ASSERT_FALSE(c.engine().isPeriodicSyncRunning());
    // Much longer than a ping interval and the 40 ms limit together, so the limit would have
    // struck already if the replies did not count.
    settle(100ms);
    ASSERT_TRUE(c.ws().isSubscribed()) << "answered pings keep the channel";
    LogCapture log;

    // The socket stays open but nothing more comes from the server, so only the missing reply can
    // tell the client that the channel is dead.
    c.realtime().setSilent(true);

    ASSERT_TRUE(waitUntil([&] { return !c.ws().isConnected(); }));
    EXPECT_TRUE(log.contains(u"WebSocket: no frame since the last ping — dropping the socket"_qs));
    EXPECT_TRUE(c.engine().isPeriodicSyncRunning());
    EXPECT_TRUE(log.contains(u"WebSocket: reconnecting in 2s (attempt 1)"_qs));

    // The server has to speak again before the reconnect can succeed, as a new socket needs its
    // greeting.
    c.realtime().setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
    EXPECT_FALSE(c.engine().isPeriodicSyncRunning());
}

TEST(WebSocketService, answersTheServersPingSoTheServerKeepsTheSocket)
{
    Channel c;
    // The channel's own pings are slow here; only the server's keep the socket.
    c.realtime().setTiming(RealtimeServer::Timing{30ms, 30ms});
    c.open();

    // Several rounds, so the socket has lasted past the server's first check, and the single
    // connection below shows that it was not replaced.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().pongsReceived() >= 4; }));
    EXPECT_TRUE(c.ws().isSubscribed());
    EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
}

TEST(WebSocketService, theServersCloseCodeDecidesWhetherAndWhenToTryAgain)
{
    struct Case
    {
        const char *what;
        int code;
        const char *logged;
        bool reconnects;
    };
    // Codes 4001 and 4099 end the tries, 4200 to 4299 ask for a reconnect without delay, and 4100
    // or a plain 1000 gets the usual first delay. The ends of the ranges are listed because that
    // is where a wrong comparison would show.
    const std::vector<Case> cases = {
        {"refused for good", 4001, "WebSocket: the server closed the channel for good (code 4001) — staying on polling",
         false},
        {"refused for good, top of the range", 4099,
         "WebSocket: the server closed the channel for good (code 4099) — staying on polling", false},
        {"try again later", 4100, "WebSocket: reconnecting in 2s (attempt 1)", true},
        {"reconnect at once", 4200, "WebSocket: reconnecting in 0s (attempt 1)", true},
        {"reconnect at once, top of the range", 4299, "WebSocket: reconnecting in 0s (attempt 1)", true},
        {"a plain close", 1000, "WebSocket: reconnecting in 2s (attempt 1)", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Channel c;
        c.engine().startPeriodicSync();
        c.open();
        LogCapture log;

        c.realtime().closeConnections(k.code);

        // The expected text has a long dash, so it must be read as UTF-8; fromLatin1, used for
        // such texts elsewhere, would garble it.
        ASSERT_TRUE(waitUntil([&] { return log.contains(QString::fromUtf8(k.logged)); })) << s(log.lines().join(u'\n'));
        EXPECT_TRUE(log.contains(u"WebSocket: disconnected — resuming polling"_qs));
        if (k.reconnects) {
            EXPECT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
            EXPECT_EQ(c.realtime().connectionsAccepted(), 2);
        } else {
            // A first reconnect would be due after 10 ms, so 100 ms is enough to rule it out.
            settle(100ms);
            EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
            EXPECT_FALSE(log.contains(u"WebSocket: reconnecting in"_qs));
            EXPECT_TRUE(c.engine().isPeriodicSyncRunning()) << "the poll goes on";
        }
    }
}

TEST(WebSocketService, aServerAskingForAnImmediateReconnectEveryTimeGetsTheGrowingDelays)
{
    WebSocketTiming timing = fastTiming();
    // Much longer than a reconnect takes here, so the second close falls within this time of the
    // first and is not granted another reconnect at once.
    timing.disconnectDebounce = 500ms;
    Channel c(timing);
    c.open();
    LogCapture log;

    c.realtime().closeConnections(4200);
    // The number of connections is checked too, because isSubscribed() alone could still be true
    // for the socket that is about to end.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().connectionsAccepted() == 2 && c.ws().isSubscribed(); }));
    c.realtime().closeConnections(4200);
    ASSERT_TRUE(waitUntil([&] { return c.realtime().connectionsAccepted() == 3 && c.ws().isSubscribed(); }));

    // The second line is again attempt 1, since the subscription in between set the count back,
    // but its delay is 2 units and no longer 0.
    EXPECT_EQ(log.lines().filter(u"WebSocket: reconnecting in"_qs),
              (QStringList{u"WebSocket: reconnecting in 0s (attempt 1)"_qs,
                           u"WebSocket: reconnecting in 2s (attempt 1)"_qs}));
}

TEST(WebSocketService, eachStepOfOpeningHasItsTimeOutAndAMissTakesTheReconnectRoad)
{
    // Full never completes the connection, Mute completes it but does not answer the upgrade, and
    // Silent upgrades but sends no greeting.
    enum class Host { Full, Mute, Silent };
    struct Case
    {
        const char *what;
        Host host;
        const char *logged;
    };
    const std::vector<Case> cases = {
        {"a host whose queue of connections is full", Host::Full, "WebSocket: connect timed out"},
        {"a host that takes the connection and never upgrades it", Host::Mute, "WebSocket: handshake timed out"},
        {"a server that upgrades and never greets", Host::Silent, "WebSocket: greeting timed out"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        WebSocketTiming timing = fastTiming();
        // All three limits are equal, so the log line, not the time taken, tells which step ran
        // out.
        timing.connectTimeout = 30ms;
        timing.handshakeTimeout = 30ms;
        timing.greetingTimeout = 30ms;
        Channel c(timing);
        ASSERT_TRUE(c.featureFlag());
        // A listener that takes one connection and lets the system queue one more: the
        // connections after those are never answered.
        QTcpServer tcp;
        tcp.setListenBacklogSize(0);
        tcp.setMaxPendingConnections(1);
        ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost));
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        QString domain = u"127.0.0.1:%1"_qs.arg(tcp.serverPort());
        if (k.host == Host::Full) {
            // One connection to be taken, one to be queued and one to spare, so the client's own
            // finds no room.
            for (int i = 0; i < 3; ++i) {
                fillers.push_back(std::make_unique<QTcpSocket>());
                fillers.back()->connectToHost(QHostAddress::LocalHost, tcp.serverPort());
            }
            settle(50ms);
        } else if (k.host == Host::Silent) {
            // This case needs a real upgrade, so it goes to the loopback server rather than to the
            // bare listener, which the Mute case uses as it is.
            domain = c.domain();
            c.realtime().setSilent(true);
        }
        LogCapture log;

        c.ws().connect(domain, u"demo"_qs);

        ASSERT_TRUE(waitUntil([&] { return log.contains(QString::fromLatin1(k.logged)); }))
            << s(log.lines().join(u'\n'));
        EXPECT_TRUE(waitUntil([&] { return log.contains(u"WebSocket: reconnecting in 2s (attempt 1)"_qs); }));
        EXPECT_FALSE(c.ws().isConnected());
        c.ws().close();
    }
}

TEST(WebSocketService, aFrameNestedPastTheLimitIsRefusedAndTheChannelCarriesOn)
{
    Channel c;
    c.open();
    LogCapture log;
    // 100,000 levels, closed correctly, so it is the depth and not a syntax error that has to stop
    // it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');

    // Here the nesting is in the frame itself, so the outer parse fails.
    c.realtime().sendRaw(QByteArray::fromStdString(R"({"event":"entity.changed","data":)" + deep + "}"));
    // Data of null is valid JSON but no object. It must cause neither a pull nor the loss of the
    // channel.
    c.send(u"entity.changed"_qs, json(nullptr), u"private-tenant.demo"_qs);
    // Here the nesting is hidden in a string. The frame parses, and the limit has to hold again
    // when the event's data is read, which is why a second message is expected in the log.
    c.realtime().sendRaw(QByteArray::fromStdString(
        json{{"event", "entity.changed"}, {"channel", "private-tenant.demo"}, {"data", deep}}.dump()));
    c.fence();

    EXPECT_TRUE(log.contains(u"WebSocket: parse error: not JSON, or nested too deep"_qs));
    EXPECT_TRUE(log.contains(u"WebSocket: entity event parse error: not JSON, or nested too deep"_qs));
    EXPECT_TRUE(c.ws().isSubscribed());
    EXPECT_TRUE(c.calls->log.isEmpty());
}

TEST(WebSocketService, aMessagePastItsSizeLimitIsNotKeptAndTheChannelReconnects)
{
    Channel c;
    c.open();
    LogCapture log;

    // The server sends it in fragments well within the frame limit: what must stop it is the
    // limit on a message still being put together.
    const QByteArray huge = QByteArray(R"({"event":"x","data":")") +
                            QByteArray(WebSocketService::maxMessageBytes + 1024, 'a') + QByteArray(R"("})");
    c.realtime().sendRaw(huge);

    // The number 2 shows that the first socket was given up, and the subscription that the new one
    // works.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().connectionsAccepted() == 2 && c.ws().isSubscribed(); }));
    EXPECT_TRUE(log.contains(u"WebSocket: reconnecting in 2s (attempt 1)"_qs));
}

TEST(WebSocketService, aFramePastItsSizeLimitIsRefusedBeforeItIsRead)
{
    Channel c;
    // Declared before the host, whose function refers to it on each new connection, so it is still
    // there when the client reconnects.
    const QByteArray big = QByteArray(R"({"event":"x","data":")") +
                           QByteArray(WebSocketService::maxFrameBytes + 1024, 'a') + QByteArray(R"("})");
    ScriptedHost host([&big](QWebSocket *socket) {
        // One frame for the whole message, so only the limit on a frame can stop it.
        socket->setOutgoingFrameSize(quint64(big.size()) * 2);
        ScriptedHost::greet(socket);
        socket->sendTextMessage(QString::fromLatin1(big));
    });
    ASSERT_TRUE(c.featureFlag());
    LogCapture log;

    c.ws().connect(host.domain(), u"demo"_qs);

    // A second connection can only come from a reconnect, so it shows that the first socket was
    // ended.
    ASSERT_TRUE(waitUntil([&] { return host.accepted >= 2; }));
    EXPECT_TRUE(log.contains(u"WebSocket: reconnecting in 2s (attempt 1)"_qs));
}

TEST(WebSocketService, aChannelThatComesBackPushesWhatIsQueued)
{
    Channel c;
    SyncQueueDao &queue = c.scope.appScope().syncQueueDao();
    // No push for the queued change itself: only the channel's return may send it.
    queue.onEnqueued = {};
    c.open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(queue.enqueue(u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
                        QString::fromStdString(json{{"id", s(id)}, {"name", "Amal"}}.dump())));
    settle(30ms);
    // The change is still only in the local queue. Without this check, a push made before the drop
    // would be mistaken for one made by the return.
    ASSERT_EQ(c.server.server().pushStore().creations(u"contact"_qs), 0);

    c.realtime().dropConnections();
    // The loss has to be seen first. Otherwise the next wait could end at once on the old
    // subscription.
    ASSERT_TRUE(waitUntil([&] { return !c.ws().isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return c.ws().isSubscribed(); }));
    // Exactly one creation: the returning channel sends the queued change, and sends it once.
    EXPECT_TRUE(waitUntil([&] { return c.server.server().pushStore().creations(u"contact"_qs) == 1; }));
}
