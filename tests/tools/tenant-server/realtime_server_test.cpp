/*
 * Runs a real loopback server in the test's own process and talks to its real-time channel through
 * plain web sockets, so what is checked is the text that crosses the wire and the server's own
 * counters. A peer opens its socket, waits for the greeting to learn its socket id, has that id
 * signed together with a channel name, and subscribes with the signature. Frames arrive through Qt
 * signals and pile up in the peer, where waits search them by event name. To show that something
 * was not sent, the tests use a marker frame or, when the server is silenced, a fixed pause.
 */
#include "core/api/http_client.h"
#include "loopback_server.h"
#include "realtime_server.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QWebSocket>

#include <nlohmann/json.hpp>

#include <vector>

// The loopback server's side of the real-time channel, spoken to by a bare web socket: the
// greeting, pings, the signature of a subscription, who hears a broadcast, and the faults a
// test can script.

namespace {

using json = nlohmann::ordered_json;

// A bare client of the channel that keeps every frame it got.
struct Peer
{
    QWebSocket socket;
    QStringList raw;
    std::vector<json> frames;
    // Set by the disconnected signal, so it also stays false while the socket is still connecting.
    bool closed = false;
    // A protocol client answers the server's pings; a silent one does not.
    bool answersPings = false;

    // The handlers are connected before the socket opens, so the greeting cannot slip past them.
    // Opening is asynchronous: the constructor returns before there is a connection, and a test
    // has to wait for the greeting or a server counter before it sends. The handlers hold `this`,
    // so a peer has to stay where it was built.
    Peer(quint16 port, const QString &path = QStringLiteral("/app/veltano-local"))
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            raw.append(text);
            // Parsing with exceptions off stores a discarded value for text that is not JSON
            // instead of throwing inside the signal handler, and `raw` and `frames` keep matching
            // indexes.
            frames.push_back(json::parse(text.toStdString(), nullptr, false));
            if (answersPings && frames.back().value("event", "") == "pusher:ping")
                send(json{{"event", "pusher:pong"}, {"data", json::object()}});
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        socket.open(QUrl(u"ws://127.0.0.1:%1%2?protocol=7&client=test&version=1.0"_qs.arg(port).arg(path)));
    }

    // The first frame of that event from index `from` on; null when none came in time.
    json waitFor(const std::string &event, size_t from = 0)
    {
        // Stays null on a timeout, which is why callers test the result with is_object() before
        // they index into it.
        json found;
        // The scan starts again at `from` on each check, because frames are appended while the
        // wait is running. Frames are not consumed: a second wait for the same event with the same
        // `from` finds the same frame at once.
        waitUntil([&] {
            for (size_t i = from; i < frames.size(); ++i) {
                if (frames[i].value("event", "") == event) {
                    found = frames[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Waits for the greeting, so tests also call it just to be sure the connection is up and drop
    // the result. The id sits in a JSON text inside the frame, hence the second parse. Calling it
    // again reads the kept greeting and gives the same id; without a usable greeting the result is
    // empty.
    QString socketId()
    {
        const json greeting = waitFor("pusher:connection_established");
        if (!greeting.is_object() || !greeting["data"].is_string())
            return {};
        return QString::fromStdString(json::parse(greeting["data"].get<std::string>()).value("socket_id", ""));
    }
    void send(const json &frame) { socket.sendTextMessage(QString::fromStdString(frame.dump())); }
    // Sends the request and returns without waiting for the answer; the caller waits for the
    // success or the error event.
    void subscribe(const QString &channel, const QString &auth)
    {
        send(json{{"event", "pusher:subscribe"}, {"data", {{"auth", s(auth)}, {"channel", s(channel)}}}});
    }
    // Everything that came before a marker frame the server sends to all sockets.
    std::vector<json> framesUntilFence(RealtimeServer &server)
    {
        // A web socket delivers messages in order, so once the marker is here, whatever the server
        // sent this peer earlier is here too. That lets a test prove a frame was not sent without
        // sleeping. The cut is made at the first marker in `frames`, so a later call on the same
        // peer would return the same early part again.
        server.sendRaw(R"({"event":"fence","data":"{}"})");
        waitFor("fence");
        std::vector<json> before;
        for (const json &f : frames) {
            if (f.value("event", "") == "fence")
                break;
            before.push_back(f);
        }
        return before;
    }
};

struct Channel
{
    // Declared before the server because the server is built from it; members are destroyed in
    // reverse, so the scope also outlives the server.
    TestScope scope;
    LoopbackServer server{scope};

    RealtimeServer &realtime() { return server.server().realtime(); }
    quint16 port() { return server.server().port(); }
    ServerTenant &demo() { return server.demoTenant(); }
    // The signature the server gives for the socket on the channel.
    QString authFor(const QString &socketId, const QString &channel, ServerTenant *tenant = nullptr)
    {
        // Asks the server object directly instead of going through the HTTP route, so no sign-in
        // is needed. A null tenant means the demo tenant. A reply without "auth" makes at() throw,
        // which fails the test here instead of passing on an empty signature.
        const ServerReply reply = realtime().authorise(tenant ? *tenant : demo(),
                                                       json{{"socket_id", s(socketId)}, {"channel_name", s(channel)}});
        return QString::fromStdString(reply.body.at("auth").get<std::string>());
    }
    // A peer subscribed to the demo tenant's channel with a signature the server gave.
    void subscribeDemo(Peer &peer)
    {
        // The id comes first because the signature covers it: one made for another socket would be
        // refused.
        const QString id = peer.socketId();
        peer.subscribe(u"private-tenant.demo"_qs, authFor(id, u"private-tenant.demo"_qs));
        // A failed assertion leaves only this helper, not the test that called it, so the test
        // goes on with a peer that is not subscribed.
        ASSERT_TRUE(peer.waitFor("pusher_internal:subscription_succeeded").is_object());
    }
};

} // namespace

// Two peers are connected at once so that their ids can be compared and the open and accepted
// counts can be seen to reach 2.
TEST(RealtimeServer, greetsEachSocketWithItsOwnSocketIdInsideAJsonText)
{
    Channel c;
    Peer a(c.port());
    Peer b(c.port());

    const json greeting = a.waitFor("pusher:connection_established");
    ASSERT_TRUE(greeting.is_object());
    // The payload has to be a string that holds JSON, not a nested object; a client that parses it
    // a second time depends on that.
    ASSERT_TRUE(greeting["data"].is_string()) << greeting.dump();
    const json data = json::parse(greeting["data"].get<std::string>());
    EXPECT_EQ(data["activity_timeout"], 120);
    const QString idA = a.socketId();
    const QString idB = b.socketId();
    // Digits, a dot and digits, such as 123.456: the same shape the authorisation route asks for
    // further down.
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d+$"_qs).match(idA).hasMatch()) << s(idA);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(c.realtime().openConnections(), 2);
    EXPECT_EQ(c.realtime().connectionsAccepted(), 2);
}

TEST(RealtimeServer, answersEachPingWithAPong)
{
    Channel c;
    Peer peer(c.port());
    peer.socketId();
    int signalled = 0;
    QObject::connect(&c.realtime(), &RealtimeServer::pinged, [&] { ++signalled; });

    peer.send(json{{"event", "pusher:ping"}, {"data", json::object()}});
    EXPECT_TRUE(peer.waitFor("pusher:pong").is_object());
    peer.send(json{{"event", "pusher:ping"}, {"data", json::object()}});
    // The second ping is checked on the server's counter, because waiting for "pusher:pong" again
    // would find the first pong, which is still in `frames`.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().pingsReceived() == 2; }));
    EXPECT_EQ(signalled, 2);
}

// Goes through the HTTP route as the app does, with the signed-in client, and tells two refusals
// apart: 403 for a well-formed request about a channel that is not the caller's, 422 for a body of
// the wrong shape.
TEST(RealtimeServer, signsOnlyTheChannelOfTheCallersOwnTenant)
{
    Channel c;
    c.server.signInDemo(c.scope);
    auto client = c.scope.appScope().tenantHttpClient();
    const auto post = [&](const json &body) { return replyOf(client->post(u"/broadcasting/auth"_qs, body)); };

    const HttpResponse own = post(json{{"socket_id", "123.456"}, {"channel_name", "private-tenant.demo"}});
    EXPECT_EQ(own.status, 200);
    const QString auth = QString::fromStdString(own.json().value_or(json())["auth"].get<std::string>());
    // The part before the colon is the application key that also stands in the socket's path;
    // after it come 64 lower-case hex digits, which is 32 bytes.
    EXPECT_TRUE(QRegularExpression(u"^veltano-local:[0-9a-f]{64}$"_qs).match(auth).hasMatch()) << s(auth);

    struct Case
    {
        const char *what;
        json body;
        int status;
    };
    // Two rows guard against loose matching. "private-tenant.demo2" begins with the caller's own
    // channel name, so a prefix comparison would let it through. "123.456\n" would pass a pattern
    // that ends in `$`, since `$` also matches just before a final line break.
    const std::vector<Case> refusals = {
        {"another tenant's channel", json{{"socket_id", "123.456"}, {"channel_name", "private-tenant.other"}}, 403},
        {"a look-alike of our channel", json{{"socket_id", "123.456"}, {"channel_name", "private-tenant.demo2"}}, 403},
        {"no socket id", json{{"channel_name", "private-tenant.demo"}}, 422},
        {"a socket id of another shape", json{{"socket_id", "123"}, {"channel_name", "private-tenant.demo"}}, 422},
        {"a socket id with a line after it", json{{"socket_id", "123.456\n"}, {"channel_name", "private-tenant.demo"}},
         422},
        {"not an object", json::array({1, 2}), 422},
    };
    for (const Case &k : refusals)
        EXPECT_EQ(post(k.body).status, k.status) << k.what;

    // The route sits behind the bearer token like every other call.
    auto anonymous =
        std::make_shared<HttpClient>(HttpClientOptions{u"http://"_qs + c.server.demoDomain() + u"/api/v1"_qs,
                                                       LoopbackServer::testTimeout,
                                                       LoopbackServer::testTimeout,
                                                       client->options().headers,
                                                       {},
                                                       {},
                                                       nullptr});
    // This client has the signed-in client's headers but still gets 401, so the headers in its
    // options do not carry the sign-in.
    const HttpError unsigned_ = failureOf(anonymous->post(
        u"/broadcasting/auth"_qs, json{{"socket_id", "123.456"}, {"channel_name", "private-tenant.demo"}}));
    EXPECT_EQ(unsigned_.statusCode(), 401);

    // With the switch on, the same request that got 200 at the start of the test is refused with
    // 403.
    c.realtime().setRefuseAuthorisation(true);
    EXPECT_EQ(post(json{{"socket_id", "123.456"}, {"channel_name", "private-tenant.demo"}}).status, 403);
}

TEST(RealtimeServer, aSubscriptionWithTheServersSignatureSucceeds)
{
    Channel c;
    Peer peer(c.port());
    QStringList announced;
    // Records the signal's argument, so the check below sees both the channel name and that the
    // signal fired exactly once.
    QObject::connect(&c.realtime(), &RealtimeServer::subscribed, [&](const QString &ch) { announced.append(ch); });

    const QString id = peer.socketId();
    peer.subscribe(u"private-tenant.demo"_qs, c.authFor(id, u"private-tenant.demo"_qs));

    const json ok = peer.waitFor("pusher_internal:subscription_succeeded");
    ASSERT_TRUE(ok.is_object());
    EXPECT_EQ(ok["channel"], "private-tenant.demo");
    // The tenant's short name goes in here, while the signal and the frames carry the full name
    // "private-tenant.demo".
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 1);
    EXPECT_EQ(announced, QStringList{u"private-tenant.demo"_qs});
    EXPECT_EQ(c.realtime().subscriptionsRefused(), 0);
}

TEST(RealtimeServer, aSubscriptionWhoseSignatureDoesNotHoldIsRefusedAndTheSocketStaysOpen)
{
    Channel c;
    // The second tenant really exists, so its channel can be signed for and the refusals below
    // come from a signature that does not fit, not from an unknown tenant.
    ServerTenant &other = c.server.server().state().addTenant(u"other"_qs, u"Other"_qs, u"Owner"_qs,
                                                              u"owner@other.test"_qs, u"secret-password"_qs);
    Peer peer(c.port());
    const QString id = peer.socketId();
    const QString good = c.authFor(id, u"private-tenant.demo"_qs);
    // A server started elsewhere has a secret of its own.
    RealtimeServer elsewhere;
    // The tenant, socket id and channel are the same as for the good signature, so the signing
    // server is the one thing that differs. This server does not have to listen for connections to
    // sign.
    const QString foreign = QString::fromStdString(
        elsewhere.authorise(c.demo(), json{{"socket_id", s(id)}, {"channel_name", "private-tenant.demo"}})
            .body["auth"]
            .get<std::string>());
    // Swaps the last digit for '0', or for '1' if it was '0' already. The text therefore differs
    // for certain but keeps its length and stays hex, so a check of the form alone would accept
    // it.
    QString tampered = good;
    tampered[tampered.size() - 1] = tampered.back() == u'0' ? u'1' : u'0';

    struct Case
    {
        const char *what;
        QString channel;
        QString auth;
    };
    const std::vector<Case> cases = {
        {"no signature", u"private-tenant.demo"_qs, QString()},
        {"one character changed", u"private-tenant.demo"_qs, tampered},
        {"signed by another server", u"private-tenant.demo"_qs, foreign},
        {"signed for another socket", u"private-tenant.demo"_qs, c.authFor(u"1.2"_qs, u"private-tenant.demo"_qs)},
        {"our signature on another tenant's channel", u"private-tenant.other"_qs, good},
        {"another tenant's signature on our channel", u"private-tenant.demo"_qs,
         c.authFor(id, u"private-tenant.other"_qs, &other)},
        {"a channel that is no tenant's", u"public"_qs, good},
    };
    int refused = 0;
    for (const Case &k : cases) {
        // Every refusal has the same event name, so the wait must start after the frames already
        // received; from 0 the second case would be satisfied by the first case's error.
        const size_t from = peer.frames.size();
        peer.subscribe(k.channel, k.auth);
        const json error = peer.waitFor("pusher:subscription_error", from);
        ASSERT_TRUE(error.is_object()) << k.what;
        EXPECT_EQ(error["channel"], s(k.channel)) << k.what;
        ASSERT_TRUE(error["data"].is_string()) << k.what;
        // The status is inside the JSON text of "data" and not on the frame itself, so it needs
        // its own parse.
        EXPECT_EQ(json::parse(error["data"].get<std::string>()).value("status", 0), 401) << k.what;
        // Counts up by one per case, from 1 to 7, which shows that a request is refused once and
        // none is skipped.
        EXPECT_EQ(c.realtime().subscriptionsRefused(), ++refused) << k.what;
    }
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 0);
    EXPECT_EQ(c.realtime().subscribers(u"other"_qs), 0);

    // Still open: the right signature is taken afterwards.
    peer.subscribe(u"private-tenant.demo"_qs, good);
    // The signature is the one made before the seven refusals, so failed attempts neither use it
    // up nor bar the socket.
    EXPECT_TRUE(peer.waitFor("pusher_internal:subscription_succeeded").is_object());
    EXPECT_FALSE(peer.closed);
}

// Three kinds of listener are connected: one on the demo channel, one on another tenant's channel
// and one that is greeted but subscribed to nothing.
TEST(RealtimeServer, aBroadcastReachesOnlyTheSubscribersOfThatTenant)
{
    Channel c;
    ServerTenant &other = c.server.server().state().addTenant(u"other"_qs, u"Other"_qs, u"Owner"_qs,
                                                              u"owner@other.test"_qs, u"secret-password"_qs);
    Peer demo(c.port());
    Peer neighbour(c.port());
    Peer silent(c.port());
    c.subscribeDemo(demo);
    const QString nid = neighbour.socketId();
    neighbour.subscribe(u"private-tenant.other"_qs, c.authFor(nid, u"private-tenant.other"_qs, &other));
    ASSERT_TRUE(neighbour.waitFor("pusher_internal:subscription_succeeded").is_object());
    // Waits until this peer is connected. Otherwise it might hear nothing simply because it was
    // not there yet.
    silent.socketId();

    ServerChange change;
    change.sequence = 7;
    change.entityType = u"products"_qs;
    change.action = u"updated"_qs;
    change.entityId = 5;
    c.realtime().broadcastChange(u"demo"_qs, change);
    c.realtime().broadcast(u"demo"_qs, u"contact.balance_changed"_qs,
                           json{{"contact_id", 12}, {"ap_balance", 40.5}, {"reason", "payment"}});

    // This event was sent second, so its arrival means that the entity change has arrived as well
    // and `raw` can be searched without another wait.
    ASSERT_TRUE(demo.waitFor("contact.balance_changed").is_object());
    // Compares the whole frame as text, which pins the order of the keys and the escaping of the
    // inner JSON; a comparison of parsed values would not show how "data" was written.
    EXPECT_TRUE(demo.raw.contains(
        uR"({"event":"entity.changed","channel":"private-tenant.demo","data":"{\"entityType\":\"products\",\"action\":\"updated\",\"entityId\":5,\"sequence\":7}"})"_qs))
        << s(demo.raw.join(u'\n'));
    const json balance = demo.waitFor("contact.balance_changed");
    // The expected object stands in parentheses because the commas inside its braces would
    // otherwise split the macro's arguments.
    EXPECT_EQ(json::parse(balance["data"].get<std::string>()),
              (json{{"contact_id", 12}, {"ap_balance", 40.5}, {"reason", "payment"}}));

    // The marker goes to all sockets, so the second peer may hold two of them. Its frames are cut
    // at the first, which was still sent after both broadcasts.
    for (Peer *p : {&neighbour, &silent}) {
        for (const json &f : p->framesUntilFence(c.realtime())) {
            EXPECT_NE(f.value("event", ""), "entity.changed");
            EXPECT_NE(f.value("event", ""), "contact.balance_changed");
        }
    }
}

TEST(RealtimeServer, droppingClosesEverySocket)
{
    Channel c;
    Peer a(c.port());
    Peer b(c.port());
    // One peer is subscribed and the other merely greeted, so the drop is seen to reach both kinds
    // and to clear the subscription as well.
    c.subscribeDemo(a);
    b.socketId();

    c.realtime().dropConnections();

    EXPECT_TRUE(waitUntil([&] { return a.closed && b.closed; }));
    EXPECT_EQ(c.realtime().openConnections(), 0);
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 0);
}

TEST(RealtimeServer, refusedConnectionsAreClosedOnArrivalButCounted)
{
    Channel c;
    // Has to be set before the peer connects, because the refusal happens on arrival.
    c.realtime().setRefuseConnections(true);
    Peer refused(c.port());
    ASSERT_TRUE(waitUntil([&] { return refused.closed; }));
    EXPECT_TRUE(refused.frames.empty());
    // This counter counts arrivals, not greetings: the refused socket makes it 1 and the welcome
    // one below makes it 2, while the open count ignores the refused one.
    EXPECT_EQ(c.realtime().connectionsAccepted(), 1);
    EXPECT_EQ(c.realtime().openConnections(), 0);

    c.realtime().setRefuseConnections(false);
    Peer welcome(c.port());
    EXPECT_FALSE(welcome.socketId().isEmpty());
    EXPECT_EQ(c.realtime().connectionsAccepted(), 2);
}

TEST(RealtimeServer, aSocketForAnotherApplicationKeyIsTurnedAway)
{
    Channel c;
    Peer stranger(c.port(), u"/app/someone-else"_qs);

    const json error = stranger.waitFor("pusher:error");
    ASSERT_TRUE(error.is_object());
    // Here "data" is read as an object straight away, unlike the greeting and the subscription
    // error, whose "data" is a text to be parsed.
    EXPECT_EQ(error["data"]["code"], RealtimeServer::unknownAppCode);
    EXPECT_TRUE(waitUntil([&] { return stranger.closed; }));
    EXPECT_EQ(c.realtime().openConnections(), 0);
}

TEST(RealtimeServer, pingsAQuietSocketAndClosesOneThatDoesNotAnswer)
{
    Channel c;
    // Both spans are cut to 30 ms so that a missed answer shows within the test's wait. They are
    // set before the peers connect, so both sockets live under them from the start.
    c.realtime().setTiming(RealtimeServer::Timing{std::chrono::milliseconds(30), std::chrono::milliseconds(30)});
    Peer answering(c.port());
    // Setting this after construction loses no ping, since no frame can be handled until the event
    // loop runs in the first wait.
    answering.answersPings = true;
    Peer silent(c.port());
    ASSERT_FALSE(silent.socketId().isEmpty());

    EXPECT_TRUE(silent.waitFor("pusher:ping").is_object());
    // The ping was seen first, so this close follows an unanswered ping; the close code then
    // confirms that reason.
    ASSERT_TRUE(waitUntil([&] { return silent.closed; }));
    EXPECT_EQ(int(silent.socket.closeCode()), RealtimeServer::pongMissedCode);

    // Several activity spans later the one that answers is still there.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().pongsReceived() >= 3; }));
    EXPECT_FALSE(answering.closed);
    EXPECT_EQ(c.realtime().openConnections(), 1);
}

TEST(RealtimeServer, anUnsubscribedSocketHearsNoMoreOfThatChannel)
{
    Channel c;
    Peer peer(c.port());
    c.subscribeDemo(peer);
    ASSERT_EQ(c.realtime().subscribers(u"demo"_qs), 1);

    peer.send(json{{"event", "pusher:unsubscribe"}, {"data", {{"channel", "private-tenant.demo"}}}});
    // The test waits for no reply to the unsubscribe, so the server's count tells when it has been
    // handled. Broadcasting earlier could still reach the peer quite rightly and fail the test.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().subscribers(u"demo"_qs) == 0; }));
    c.realtime().broadcast(u"demo"_qs, u"entities.refreshed"_qs, json{{"entityType", "products"}});

    for (const json &f : peer.framesUntilFence(c.realtime()))
        EXPECT_NE(f.value("event", ""), "entities.refreshed");
    EXPECT_FALSE(peer.closed);
}

TEST(RealtimeServer, aSilencedServerSendsNothingAndClosesNothing)
{
    Channel c;
    c.realtime().setTiming(RealtimeServer::Timing{std::chrono::milliseconds(20), std::chrono::milliseconds(20)});
    c.realtime().setSilent(true);
    Peer peer(c.port());
    // A silenced server sends no greeting, so socketId() would time out; the connection is seen
    // from the server's count instead.
    ASSERT_TRUE(waitUntil([&] { return c.realtime().openConnections() == 1; }));

    peer.send(json{{"event", "pusher:ping"}, {"data", json::object()}});
    c.realtime().pingConnections();
    c.realtime().broadcast(u"demo"_qs, u"entities.refreshed"_qs, json{{"entityType", "products"}});
    // A marker frame would be swallowed too, so there is nothing to wait for. The pause of 150 ms
    // covers several of the 20 ms spans, long enough for a timed ping or a close to show up if
    // silence did not hold them back.
    QTest::qWait(150);
    EXPECT_TRUE(peer.frames.empty()) << s(peer.raw.join(u'\n'));
    EXPECT_FALSE(peer.closed);

    // Speaking again, it answers and pings as before.
    c.realtime().setSilent(false);
    // A ping by hand, so the check does not hang on when the timer next fires.
    c.realtime().pingConnections();
    EXPECT_TRUE(peer.waitFor("pusher:ping").is_object());
}

TEST(RealtimeServer, closesEverySocketWithTheCodeATestChooses)
{
    Channel c;
    Peer a(c.port());
    Peer b(c.port());
    a.socketId();
    b.socketId();

    c.realtime().closeConnections(4100, u"over capacity"_qs);

    ASSERT_TRUE(waitUntil([&] { return a.closed && b.closed; }));
    // Both clients must read the very code the test passed in, which lets other tests play out any
    // close reason.
    EXPECT_EQ(int(a.socket.closeCode()), 4100);
    EXPECT_EQ(int(b.socket.closeCode()), 4100);
    // Waited for and not read at once, because a close has two ends and the client may finish
    // before the server has taken the socket off its count.
    EXPECT_TRUE(waitUntil([&] { return c.realtime().openConnections() == 0; }));
}

TEST(RealtimeServer, aFrameNestedPastTheLimitIsIgnoredAndTheServerCarriesOn)
{
    Channel c;
    Peer peer(c.port());
    const QString id = peer.socketId();
    // 100000 opening and as many closing brackets: valid JSON, but deep enough to exhaust the
    // stack of a parser or a destructor that recurses without a limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');

    // The two frames reach different parses. The first is deep in the frame itself. The second is
    // a shallow frame whose "data" is a text, so the depth appears only when that text is parsed
    // in turn.
    peer.socket.sendTextMessage(QString::fromStdString(R"({"event":"pusher:subscribe","data":)" + deep + "}"));
    peer.send(json{{"event", "pusher:subscribe"}, {"data", std::string(R"({"channel":)") + deep + "}"}});
    peer.send(json{{"event", "pusher:ping"}, {"data", json::object()}});

    // The ping was sent after both deep frames, so its pong shows that the server got past them
    // and still answers.
    EXPECT_TRUE(peer.waitFor("pusher:pong").is_object());
    EXPECT_FALSE(peer.closed);
    EXPECT_EQ(c.realtime().subscribers(u"demo"_qs), 0);
    // And a good subscription still works.
    peer.subscribe(u"private-tenant.demo"_qs, c.authFor(id, u"private-tenant.demo"_qs));
    EXPECT_TRUE(peer.waitFor("pusher_internal:subscription_succeeded").is_object());
}
