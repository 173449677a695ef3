/*
 * Feeds oversized, over-nested and slow replies to HttpClient and checks that each ends in a
 * definite result. Most tests script one reply on a loopback server, make a client whose limits
 * suit the case, and read either the reply or the HttpError. The JSON depth test fills in an
 * HttpResponse by hand and needs no server. The last test turns the direction round and sends deep
 * bodies to the loopback server itself.
 */
#include "core/api/http_client.h"
#include "core/utils/bounded_json.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <zlib.h>

#include <string>

// What a server that is broken, or hostile, can send, and what the client does with it: refuse
// it as malformed, without running out of stack, memory or time.

namespace {

using json = nlohmann::ordered_json;

// The path as the server sees it; the client asks for "/config" and its baseUrl supplies the rest.
const QString config = u"/api/v1/config"_qs;

std::shared_ptr<HttpClient> clientOf(LoopbackServer &server,
                                     const std::function<void(HttpClientOptions &)> &adjust = {})
{
    HttpClientOptions options;
    options.baseUrl = u"http://"_qs + server.demoDomain() + u"/api/v1"_qs;
    options.connectTimeout = LoopbackServer::testTimeout;
    options.receiveTimeout = LoopbackServer::testTimeout;
    // Runs after the defaults are set, so a test can override them.
    if (adjust)
        adjust(options);
    return std::make_shared<HttpClient>(std::move(options));
}

QByteArray nested(int depth)
{
    // nested(3) is "[[[]]]": well-formed JSON whose one fault can be its depth.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A gzip member of `data`, as a server's "Content-Encoding: gzip" sends it.
QByteArray gzipOf(const QByteArray &data)
{
    // Zeroed, so that zlib falls back on its own allocation functions.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip wrapper in place of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the output can take, which is what lets a single deflate
    // call with Z_FINISH reach Z_STREAM_END.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    // zlib declares its input pointer without const but does not write through it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

ScriptedReply encoded(const QByteArray &body, const QByteArray &encoding)
{
    ScriptedReply reply = ScriptedReply::raw(config, 200, body);
    // An empty encoding sends no header at all, which makes the reply a plain one.
    if (!encoding.isEmpty())
        reply.headers = {{"Content-Encoding", encoding}};
    return reply;
}

} // namespace

TEST(HostileReply, jsonNestedPastTheLimitIsNoJson)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool readable;
    };
    const Case cases[] = {
        {"at the limit", nested(kMaxJsonDepth), true},
        {"one level past it", nested(kMaxJsonDepth + 1), false},
        {"a hundred thousand levels", nested(100000), false},
        {"deep inside an object", "{\"data\": " + nested(100000) + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse reply;
        reply.status = 200;
        reply.body = c.body;
        EXPECT_EQ(reply.json().has_value(), c.readable);
        // The fallback for a body that is not JSON keeps its text, unread, and nothing recurses.
        const json either = reply.jsonOrText();
        // The readable case is an array, so a string here means that the fallback was taken.
        EXPECT_EQ(either.is_string(), !c.readable);
    }
}

TEST(HostileReply, bodiesPastTheLimitFailAsMalformedBeforeOrAfterDecompression)
{
    constexpr qsizetype limit = 64 * 1024;
    const QByteArray atLimit(limit, 'a');
    const QByteArray pastLimit(limit + 1, 'a');
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        bool accepted;
    };
    // The limit holds for the size after inflation: both gzip bodies of about 64 KiB travel as far
    // fewer bytes, yet one byte more decides between them. The thousandfold case would inflate to
    // 65,536,000 bytes. In the deflate case mid(4) drops the length that qCompress writes before
    // the zlib stream.
    const Case cases[] = {
        {"plain, at the limit", encoded(atLimit, {}), true},
        {"plain, one byte past it", encoded(pastLimit, {}), false},
        {"gzip that inflates to the limit", encoded(gzipOf(atLimit), "gzip"), true},
        {"gzip that inflates one byte past it", encoded(gzipOf(pastLimit), "gzip"), false},
        {"a small gzip that inflates to a thousand times the limit",
         encoded(gzipOf(QByteArray(limit * 1000, '\0')), "gzip"), false},
        {"deflate that inflates past it", encoded(qCompress(QByteArray(limit * 4, 'z')).mid(4), "deflate"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        server.server().script(c.reply);
        // limit is a constexpr, so the lambda can use it without capturing it.
        auto client = clientOf(server, [](HttpClientOptions &options) { options.maxBodyBytes = limit; });
        if (c.accepted) {
            EXPECT_EQ(replyOf(client->get(u"/config"_qs)).body.size(), limit);
            continue;
        }
        const HttpError failure = failureOf(client->get(u"/config"_qs));
        EXPECT_EQ(failure.kind(), HttpError::Kind::unknown);
        EXPECT_FALSE(failure.response()) << "nothing of the body is kept";
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(u"larger than"_qs)) << failure.what();
    }
}

TEST(HostileReply, theDefaultLimitStopsACompressionBomb)
{
    // 48 MiB of zeros compress to about 48 KiB; the client gives up at its limit.
    const QByteArray bomb = gzipOf(QByteArray(48 * 1024 * 1024, '\0'));
    // Shows that the bytes on the wire are few, so what trips the limit is the inflated size.
    ASSERT_LT(bomb.size(), 100 * 1024);
    TestScope scope;
    LoopbackServer server(scope);
    server.server().script(encoded(bomb, "gzip"));
    auto client = clientOf(server);
    // Were the default limit 48 MiB or more, this body would be allowed and the failure expected
    // below would be wrong.
    ASSERT_LT(client->options().maxBodyBytes, 48 * 1024 * 1024);
    EXPECT_EQ(failureOf(client->get(u"/config"_qs)).kind(), HttpError::Kind::unknown);
}

TEST(HostileReply, aReplyThatTricklesInEndsAtTheWholeDeadline)
{
    struct Case
    {
        const char *name;
        int bytes;
        std::chrono::milliseconds deadline;
        bool accepted;
    };
    // A byte every 40 ms is never quiet for the 200 ms receive time-out.
    const Case cases[] = {
        {"done within the deadline", 5, std::chrono::milliseconds(3000), true},
        {"still trickling at the deadline", 100, std::chrono::milliseconds(500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        ScriptedReply trickle = ScriptedReply::raw(config, 200, QByteArray(c.bytes, '7'));
        trickle.kind = ScriptedReply::Kind::trickle;
        trickle.trickleEveryMs = 40;
        server.server().script(trickle);
        auto client = clientOf(server, [&](HttpClientOptions &options) {
            options.receiveTimeout = std::chrono::milliseconds(200);
            options.deadline = c.deadline;
        });
        QElapsedTimer took;
        took.start();
        if (c.accepted) {
            EXPECT_EQ(replyOf(client->get(u"/config"_qs)).body, QByteArray(c.bytes, '7'));
            continue;
        }
        EXPECT_EQ(failureOf(client->get(u"/config"_qs)).kind(), HttpError::Kind::receiveTimeout);
        // Well under the four seconds the full body needs, so the request ended at the deadline
        // and not with the reply.
        EXPECT_LT(took.elapsed(), 2000);
    }
}

TEST(HostileReply, theLoopbackServerRefusesDeepBodiesAndGoesOn)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    auto client = scope.appScope().tenantHttpClient();
    const QByteArray deep = "{\"name\": \"x\", \"extra\": " + nested(100000) + "}";
    for (const QString &path : {u"/product/store"_qs, u"/login"_qs, u"/sync/batch"_qs}) {
        SCOPED_TRACE(path.toStdString());
        HttpRequest request = HttpRequest::post(path);
        // Set as raw bytes, so the client has no nested value to build or walk through.
        request.body = deep;
        const HttpError refused = failureOf(client->send(request));
        EXPECT_EQ(refused.statusCode(), 400);
    }
    // The same server must still answer after three refusals.
    EXPECT_EQ(replyOf(client->get(u"/config"_qs)).status, 200);
}
