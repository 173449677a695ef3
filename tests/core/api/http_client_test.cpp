/*
 * Drives HttpClient, and the tenant client made from the sign-in state, against a loopback server
 * that records what reaches it. Tests script a reply, send a request, then compare the outcome
 * with the recorded headers, host and number of requests. Failures are told apart by the kind of
 * HttpError. Tests that need to see the network layer pass in a QNetworkAccessManager of their
 * own, which has to outlive the client that uses it.
 */
#include "core/api/http_client.h"
#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/utils/device_info.h"
#include "loopback_server.h"
#include "wait_until.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <zlib.h>

namespace {

using json = nlohmann::ordered_json;

const QString features = u"/api/v1/tenant/features"_qs;

std::shared_ptr<HttpClient> plainClient(LoopbackServer &server,
                                        std::chrono::milliseconds timeout = LoopbackServer::testTimeout,
                                        QNetworkAccessManager *network = nullptr)
{
    HttpClientOptions options;
    options.network = network;
    options.baseUrl = u"http://"_qs + server.demoDomain() + u"/api/v1"_qs;
    options.connectTimeout = timeout;
    options.receiveTimeout = timeout;
    // Given apart from ordinary headers, as these belong to the host of baseUrl.
    options.credentialHeaders = {{"Authorization", "Bearer secret-token"}};
    return std::make_shared<HttpClient>(std::move(options));
}

// Counts the requests the client hands to the network layer.
class CountingNetwork : public QNetworkAccessManager
{
public:
    // Stays at 0 when the client refuses a request before the network layer sees it.
    int created = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++created;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// "/config" answers only after two seconds.
void scriptSlowConfig(LoopbackServer &server)
{
    // Two seconds leave ample time to cancel while the request is still waiting for its reply.
    ScriptedReply slow = ScriptedReply::json(u"/api/v1/config"_qs, 200, json::object());
    slow.delayMs = 2000;
    server.server().script(slow);
}

} // namespace

TEST(TenantHttpClient, sendsTheDeviceAndVersionHeadersAndTheTokenToTheTenant)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    const HttpResponse reply = await(scope.appScope().tenantHttpClient()->get(u"/tenant/features"_qs));
    EXPECT_EQ(reply.status, 200);

    // value(0) gives an empty record when nothing arrived, so the comparisons fail instead of
    // reading past the end.
    const RecordedRequest sent = server.server().requestsTo(features).value(0);
    EXPECT_EQ(sent.host, server.demoDomain());
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(sent.header("X-Platform"), "mobile");
    EXPECT_EQ(sent.header("X-App-Version"), "1.0.0");
    EXPECT_EQ(sent.header("X-Client-Version"), "1.0.0");
    EXPECT_EQ(sent.header("X-Device-Id"), DeviceInfo::deviceId().toUtf8());
    // The token is read from the sign-in state, so the test does not depend on its value.
    EXPECT_EQ(sent.header("Authorization"), "Bearer " + scope.appScope().authNotifier().state().token->toUtf8());
}

TEST(TenantHttpClient, withoutATokenSendsNoAuthorizationToTheBaseDomain)
{
    TestScope scope;
    LoopbackServer server(scope);
    // Loads the sign-in state without signing in first, so there is no token and no tenant host to
    // use.
    await(scope.appScope().authNotifier().load());
    auto client = scope.appScope().tenantHttpClient();
    EXPECT_EQ(client->options().baseUrl, u"http://"_qs + server.server().baseDomain() + u"/api/v1"_qs);
    // The 401 comes from the server, which shows that the request was sent and that the header
    // checked next was really left out.
    EXPECT_EQ(failureOf(client->get(u"/tenant/features"_qs)).statusCode(), 401);
    EXPECT_TRUE(server.server().requestsTo(features).value(0).header("Authorization").isEmpty());
}

TEST(TenantHttpClient, isMadeAgainWhenTheSignInChangesAndTheOldOneFinishesItsRequest)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    auto first = scope.appScope().tenantHttpClient();
    // While the sign-in stays the same, the same client is handed out.
    EXPECT_EQ(scope.appScope().tenantHttpClient(), first);
    ScriptedReply slow = ScriptedReply::json(features, 200, json{{"ok", true}});
    // The delay keeps the first request open while the token is changed below.
    slow.delayMs = 150;
    server.server().script(slow);
    // A QCoro task starts running when it is called, so the request is under way before anything
    // awaits it.
    QCoro::Task<HttpResponse> underWay = first->get(u"/tenant/features"_qs);
    // Copied before updateToken replaces it, for the comparison at the end.
    const QString oldToken = *scope.appScope().authNotifier().state().token;
    await(scope.appScope().authNotifier().updateToken(u"renewed"_qs));
    auto second = scope.appScope().tenantHttpClient();
    EXPECT_NE(second, first);
    // Gives up the test's own reference; the request under way must not depend on the caller
    // keeping the client.
    first.reset();
    EXPECT_EQ(await(std::move(underWay)).status, 200);
    // The request keeps the token it was sent with, although a newer one was in place when its
    // reply came.
    EXPECT_EQ(server.server().requestsTo(features).value(0).header("Authorization"), "Bearer " + oldToken.toUtf8());
}

TEST(HttpClient, credentialsNeverLeaveTheirHost)
{
    TestScope scope;
    LoopbackServer server(scope);
    auto client = plainClient(server);
    await(client->get(u"/config"_qs));
    // An absolute URL takes the place of baseUrl and leads to another tenant name on the same
    // server.
    const QString elsewhere = u"http://"_qs + server.server().tenantDomain(u"other"_qs) + u"/api/v1/config"_qs;
    HttpRequest request = HttpRequest::get(elsewhere);
    // Set by the caller for this request, and still it must not go to a host other than that of
    // baseUrl.
    request.setHeader("Authorization", "Bearer also-secret");
    // A 404 is an answer from the server, so the request did go out and its headers can be
    // checked.
    EXPECT_EQ(failureOf(client->send(request)).statusCode(), 404);

    const auto sent = server.server().requestsTo(u"/api/v1/config"_qs);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer secret-token");
    EXPECT_EQ(sent[1].host, server.server().tenantDomain(u"other"_qs));
    EXPECT_TRUE(sent[1].header("Authorization").isEmpty());
}

TEST(HttpClient, refusesPlainHttpToHostsThatAreNotLoopback)
{
    HttpClientOptions options;
    options.baseUrl = u"http://shop.example.com/api/v1"_qs;
    auto client = std::make_shared<HttpClient>(std::move(options));
    const HttpError error = failureOf(client->get(u"/profile"_qs));
    // Refused by the client itself, which is why the error carries no response.
    EXPECT_EQ(error.kind(), HttpError::Kind::refused);
    EXPECT_FALSE(error.response());
}

TEST(HttpClient, testsReachLoopbackHostsOnlyAndAnyOtherFailsAtOnceWithoutSending)
{
    TestScope scope;
    LoopbackServer server(scope);
    const QString port = QString::number(server.server().port());
    struct Case
    {
        QString baseUrl;
        // The host the refusal names; empty when the request may go.
        QString refusedHost;
    };
    const std::vector<Case> cases = {
        {u"https://shop.example/api/v1"_qs, u"shop.example"_qs},
        {u"https://shop.example.com:8443/api/v1"_qs, u"shop.example.com"_qs},
        {u"https://localhost.example.com/api/v1"_qs, u"localhost.example.com"_qs},
        {u"https://127.0.0.1.example.com/api/v1"_qs, u"127.0.0.1.example.com"_qs},
        {u"https://10.0.0.1/api/v1"_qs, u"10.0.0.1"_qs},
        {u"https://0.0.0.0/api/v1"_qs, u"0.0.0.0"_qs},
        {u"https://[2001:db8::1]/api/v1"_qs, u"2001:db8::1"_qs},
        {u"http://"_qs + server.demoDomain() + u"/api/v1"_qs, {}},
        {u"http://localhost:"_qs + port + u"/api/v1"_qs, {}},
        {u"http://127.0.0.1:"_qs + port + u"/api/v1"_qs, {}},
        // Nothing listens on these; what matters is that the request went out.
        {u"http://127.0.0.2:"_qs + port + u"/api/v1"_qs, {}},
        {u"http://[::1]:"_qs + port + u"/api/v1"_qs, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.baseUrl.toStdString());
        // Declared before the client, so it is destroyed after it.
        CountingNetwork network;
        HttpClientOptions options;
        options.baseUrl = k.baseUrl;
        options.network = &network;
        options.connectTimeout = LoopbackServer::testTimeout;
        options.receiveTimeout = LoopbackServer::testTimeout;
        auto client = std::make_shared<HttpClient>(std::move(options));
        if (k.refusedHost.isEmpty()) {
            // Either a reply or a failed connection will do, since some of these addresses have no
            // listener. The count of requests below is the real check.
            try {
                EXPECT_GT(await(client->get(u"/config"_qs)).status, 0);
            } catch (const HttpError &error) {
                EXPECT_EQ(error.kind(), HttpError::Kind::connectionError) << error.what();
            }
            EXPECT_EQ(network.created, 1);
            continue;
        }
        const QString message = u"tests may not reach %1: use the loopback server"_qs.arg(k.refusedHost);
        // The task has to be created inside the macro below and still be there after it, hence an
        // optional that is filled in place.
        std::optional<QCoro::Task<HttpResponse>> pending;
        // The client reports the refusal as a test failure as well as an HttpError. This macro
        // expects that one failure and keeps it from failing the test.
        EXPECT_NONFATAL_FAILURE(pending.emplace(client->get(u"/config"_qs)), message.toStdString());
        EXPECT_TRUE(pending->isReady()) << "refused before anything waits";
        const HttpError error = failureOf(std::move(*pending));
        EXPECT_EQ(error.kind(), HttpError::Kind::refused);
        EXPECT_EQ(error.what(), message.toStdString());
        EXPECT_EQ(network.created, 0);
    }
}

TEST(HttpClient, doesNotFollowRedirects)
{
    TestScope scope;
    LoopbackServer server(scope);
    ScriptedReply moved = ScriptedReply::raw(u"/api/v1/profile"_qs, 302, {});
    // Following this would lead to a port where no server is expected, and so to a connection
    // error; getting the 302 itself shows that the client stayed where it was.
    moved.headers = {{"Location", "http://127.0.0.2:1/steal"}};
    server.server().script(moved);
    const HttpError error = failureOf(plainClient(server)->get(u"/profile"_qs));
    EXPECT_EQ(error.kind(), HttpError::Kind::badResponse);
    EXPECT_EQ(error.statusCode(), 302);
    EXPECT_EQ(server.server().requests().size(), 1);
}

TEST(HttpClient, failuresAreToldApart)
{
    TestScope scope;
    LoopbackServer server(scope);
    const QString path = u"/api/v1/config"_qs;

    ScriptedReply slow = ScriptedReply::json(path, 200, json::object());
    // Four times the 100 ms time-out given to the client below.
    slow.delayMs = 400;
    server.server().script(slow);
    EXPECT_EQ(failureOf(plainClient(server, std::chrono::milliseconds(100))->get(u"/config"_qs)).kind(),
              HttpError::Kind::receiveTimeout);

    ScriptedReply closed = ScriptedReply::raw(path, 200, {});
    closed.kind = ScriptedReply::Kind::closeConnection;
    // Every time: the network layer itself tries a dropped request again once.
    closed.times = -1;
    server.server().script(closed);
    EXPECT_EQ(failureOf(plainClient(server)->get(u"/config"_qs)).kind(), HttpError::Kind::connectionError);
    // A script with times = -1 does not run out, so it must be cleared before the next reply is
    // scripted.
    server.server().clearScripts();

    // The body breaks off in the middle of a value. The error carries no response, so a caller
    // cannot take the half token for a whole one.
    ScriptedReply cut = ScriptedReply::raw(path, 200, "{\"token\": \"ab");
    cut.kind = ScriptedReply::Kind::truncated;
    server.server().script(cut);
    const HttpError truncated = failureOf(plainClient(server)->get(u"/config"_qs));
    EXPECT_EQ(truncated.kind(), HttpError::Kind::unknown);
    EXPECT_FALSE(truncated.response());

    server.server().script(ScriptedReply::raw(path, 503, "down for maintenance"));
    const HttpError unavailable = failureOf(plainClient(server)->get(u"/config"_qs));
    EXPECT_EQ(unavailable.kind(), HttpError::Kind::badResponse);
    // Unlike a truncated reply, a complete one with an error status keeps its body for the caller.
    EXPECT_EQ(unavailable.response()->body, "down for maintenance");

    HttpClientOptions refused;
    refused.baseUrl = u"http://127.0.0.1:1/api/v1"_qs;
    EXPECT_EQ(failureOf(std::make_shared<HttpClient>(refused)->get(u"/config"_qs)).kind(),
              HttpError::Kind::connectionError);
}

TEST(HttpClient, decodesCompressedReplies)
{
    TestScope scope;
    LoopbackServer server(scope);
    const QByteArray text = R"({"message":"compressed hello"})";
    // HTTP's "deflate" is the zlib stream that qCompress writes after its 4-byte length.
    ScriptedReply deflated = ScriptedReply::raw(u"/api/v1/config"_qs, 200, qCompress(text).mid(4));
    deflated.headers = {{"Content-Encoding", "deflate"}};
    server.server().script(deflated);
    EXPECT_EQ(await(plainClient(server)->get(u"/config"_qs)).body, text);

    // A gzip member: header, the raw deflate stream, then CRC-32 and length (little endian).
    const QByteArray raw = qCompress(text).mid(6).chopped(4);
    // The raw stream above is what qCompress wrote, less six bytes in front (its 4-byte length and
    // the 2-byte zlib header) and the 4-byte Adler-32 checksum at the end.
    QByteArray gzip = QByteArray::fromHex("1f8b0800000000000003") + raw;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(text.constData()), uInt(text.size())));
    // Lowest byte first: the text is 30 bytes long, so its length is written as 1e 00 00 00.
    for (quint32 v : {crc, quint32(text.size())})
        for (int i = 0; i < 4; ++i)
            gzip.append(char((v >> (8 * i)) & 0xff));
    ScriptedReply gzipped = ScriptedReply::raw(u"/api/v1/config"_qs, 200, gzip);
    gzipped.headers = {{"Content-Encoding", "gzip"}};
    server.server().script(gzipped);
    EXPECT_EQ(await(plainClient(server)->get(u"/config"_qs)).body, text);

    // A body that does not match its Content-Encoding must fail, not reach the caller as it came.
    ScriptedReply broken = ScriptedReply::raw(u"/api/v1/config"_qs, 200, "not compressed at all");
    broken.headers = {{"Content-Encoding", "gzip"}};
    server.server().script(broken);
    EXPECT_THROW(await(plainClient(server)->get(u"/config"_qs)), HttpError);
}

TEST(HttpClient, cancelAllEndsRequestsUnderWay)
{
    TestScope scope;
    LoopbackServer server(scope);
    scriptSlowConfig(server);
    auto client = plainClient(server);
    QCoro::Task<HttpResponse> underWay = client->get(u"/config"_qs);
    // Fires while failureOf waits below, long before the two-second reply is due.
    QTimer::singleShot(50, client.get(), [client] { client->cancelAll(); });
    EXPECT_EQ(failureOf(std::move(underWay)).kind(), HttpError::Kind::cancelled);
}

TEST(HttpClient, newsFromTheNetworkAfterARequestEndedDoesNotReachIt)
{
    // The network layer's thread posts what it does (here, opening a connection) to this one;
    // a request cancelled before that news is read has ended by the time it arrives.
    TestScope scope;
    LoopbackServer server(scope);
    scriptSlowConfig(server);
    // The test's own manager, so that the reply object inside it can be found.
    QNetworkAccessManager network;
    auto client = plainClient(server, LoopbackServer::testTimeout, &network);
    QCoro::Task<HttpResponse> underWay = client->get(u"/config"_qs);
    // Once the server has the request, the reply object exists and the connection is open.
    ASSERT_TRUE(waitUntil([&] { return !server.server().requestsTo(u"/api/v1/config"_qs).isEmpty(); }));
    const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(replies.size(), 1);
    // Turns null when the reply is deleted, which the check further down relies on.
    QPointer<QNetworkReply> reply(replies.front());
    client->cancelAll();
    // Events only: the reply is let go by a deferred delete, which this leaves waiting.
    for (int round = 0; round < 100 && !underWay.isReady(); ++round)
        QCoreApplication::processEvents();
    ASSERT_TRUE(underWay.isReady());
    ASSERT_TRUE(reply) << "the reply is let go later, so news posted before that still comes from it";
    // Emitted by hand, to stand for news that was posted before the cancel and is delivered after
    // it. A handler still connected would act here on a request that has ended.
    Q_EMIT reply->socketStartedConnecting();
    Q_EMIT reply->metaDataChanged();
    Q_EMIT reply->readyRead();
    // The outcome is still the cancellation; the late signals changed nothing.
    EXPECT_EQ(failureOf(std::move(underWay)).kind(), HttpError::Kind::cancelled);
}
