#include "core/api/http_client.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

// A request's own whole-time limit stands in for the client's, shorter or longer: a screen that
// waits on one call gives up on it sooner than the client would.

namespace {

TEST(HttpRequestDeadline, ARequestsOwnLimitReplacesTheClients)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds clientDeadline;
        std::optional<std::chrono::milliseconds> requestDeadline;
        bool accepted;
    };
    // Fifteen bytes, one every 40 ms: never quiet for the 200 ms receive time-out, done in 600 ms.
    const Case cases[] = {
        {"the client's limit alone", std::chrono::milliseconds(300), std::nullopt, false},
        {"a longer limit of its own", std::chrono::milliseconds(300), std::chrono::milliseconds(3000), true},
        {"a shorter limit of its own", std::chrono::milliseconds(3000), std::chrono::milliseconds(300), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        ScriptedReply trickle = ScriptedReply::raw(u"/api/v1/config"_qs, 200, QByteArray(15, '7'));
        trickle.kind = ScriptedReply::Kind::trickle;
        trickle.trickleEveryMs = 40;
        server.server().script(trickle);
        HttpClientOptions options;
        options.baseUrl = u"http://"_qs + server.demoDomain() + u"/api/v1"_qs;
        options.connectTimeout = LoopbackServer::testTimeout;
        options.receiveTimeout = std::chrono::milliseconds(200);
        options.deadline = c.clientDeadline;
        auto client = std::make_shared<HttpClient>(std::move(options));
        HttpRequest request = HttpRequest::get(u"/config"_qs);
        request.deadline = c.requestDeadline;
        QElapsedTimer took;
        took.start();
        if (c.accepted) {
            EXPECT_EQ(replyOf(client->send(request)).body, QByteArray(15, '7'));
            continue;
        }
        const HttpError failure = failureOf(client->send(request));
        EXPECT_EQ(failure.kind(), HttpError::Kind::receiveTimeout);
        EXPECT_NE(std::string(failure.what()).find("300 ms"), std::string::npos) << failure.what();
        EXPECT_LT(took.elapsed(), 2000);
    }
}

} // namespace
