#include "core/api/tenant_http_client.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "loopback_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using json = nlohmann::ordered_json;

const QString clientFeatures = u"/api/v1/tenant/features"_qs;
const QString refresh = u"/api/v1/refresh-token"_qs;

ScriptedReply status(const QString &path, int code, int times = 1)
{
    ScriptedReply reply = ScriptedReply::json(path, code, json{{"message", "scripted"}});
    reply.times = times;
    return reply;
}

} // namespace

TEST(TenantHttpClient, retryAfterIsReadAsWholeSecondsWithinFiveToThirty)
{
    const std::pair<const char *, int> cases[] = {
        {"0", 5},   {"2", 5},    {"5", 5}, {"12", 12},
        {"30", 30}, {"120", 30}, {"", 5},  {"Wed, 21 Oct 2026 07:28:00 GMT", 5},
        {"-3", 5},  {"7.5", 5},
    };
    for (const auto &[header, seconds] : cases)
        EXPECT_EQ(TenantHttpClient::retryAfterSeconds(header), seconds) << header;
}

TEST(TenantHttpClient, waitsOutOneRateLimitAndReplays)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    ScriptedReply limited = status(clientFeatures, 429);
    limited.headers = {{"Retry-After", "12"}};
    server.server().script(limited);
    EXPECT_EQ(await(scope.appScope().tenantHttpClient()->get(u"/tenant/features"_qs)).status, 200);
    EXPECT_EQ(server.waits(), std::vector<int>{12});
    EXPECT_EQ(server.server().requestsTo(clientFeatures).size(), 2);
}

TEST(TenantHttpClient, aSecondRateLimitReachesTheCallerAfterOneWait)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    server.server().script(status(clientFeatures, 429, 2));
    const HttpError error = failureOf(scope.appScope().tenantHttpClient()->get(u"/tenant/features"_qs));
    EXPECT_EQ(error.statusCode(), 429);
    EXPECT_FALSE(error.request().extra.contains(TenantHttpClient::rateLimitRetriedKey));
    EXPECT_EQ(server.waits(), std::vector<int>{5});
    EXPECT_EQ(server.server().requestsTo(clientFeatures).size(), 2);
}

TEST(TenantHttpClient, renewsAnExpiredTokenAndReplaysWithTheNewOne)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    const QString oldToken = *scope.appScope().authNotifier().state().token;
    server.server().script(status(clientFeatures, 401));

    EXPECT_EQ(await(scope.appScope().tenantHttpClient()->get(u"/tenant/features"_qs)).status, 200);

    const auto renewals = server.server().requestsTo(refresh);
    ASSERT_EQ(renewals.size(), 1);
    EXPECT_EQ(renewals[0].header("Authorization"), "Bearer " + oldToken.toUtf8());
    const AuthState &state = scope.appScope().authNotifier().state();
    ASSERT_TRUE(state.isSignedIn());
    EXPECT_NE(*state.token, oldToken);
    EXPECT_EQ(scope.secureStore().values().value(u"auth_token"_qs), *state.token);
    const auto sent = server.server().requestsTo(clientFeatures);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + state.token->toUtf8());
}

TEST(TenantHttpClient, concurrentExpiriesRenewOnceAndReplayEachRequestOnce)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    server.server().script(status(clientFeatures, 401, 3));
    auto client = scope.appScope().tenantHttpClient();
    std::vector<QCoro::Task<HttpResponse>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(client->get(u"/tenant/features"_qs));
    for (auto &call : calls)
        EXPECT_EQ(await(std::move(call)).status, 200);
    EXPECT_EQ(server.server().requestsTo(refresh).size(), 1);
    EXPECT_EQ(server.server().requestsTo(clientFeatures).size(), 6);
    EXPECT_TRUE(scope.appScope().authNotifier().state().isSignedIn());
}

TEST(TenantHttpClient, aFailedRenewalSignsOutAndTheCallerGetsThe401)
{
    struct Case
    {
        const char *name;
        std::optional<ScriptedReply> renewal;
        std::optional<ScriptedReply> replay;
    };
    const Case cases[] = {
        {"renewal refused", status(refresh, 401), std::nullopt},
        {"empty token", ScriptedReply::json(refresh, 200, json{{"token", ""}}), std::nullopt},
        {"missing token", ScriptedReply::json(refresh, 200, json{{"data", 1}}), std::nullopt},
        {"token not text", ScriptedReply::json(refresh, 200, json{{"token", 42}}), std::nullopt},
        {"not json", ScriptedReply::raw(refresh, 200, "<html>"), std::nullopt},
        {"token past the length limit",
         ScriptedReply::json(refresh, 200,
                             json{{"token", std::string(std::size_t(AuthNotifier::maxTokenBytes) + 1, 'r')}}),
         std::nullopt},
        {"replay fails with 422", std::nullopt, status(clientFeatures, 422)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        server.signInDemo(scope);
        const json profile = server.server()
                                 .state()
                                 .tenant(server.demo().subdomain)
                                 ->profileOf(server.server().state().tenant(server.demo().subdomain)->users.front());
        await(scope.appScope().currentUserProfile().setFromApiResponse(profile));
        ASSERT_EQ(scope.appScope().currentUserProfile().state().roleId, 1);
        server.server().script(status(clientFeatures, 401));
        if (c.renewal)
            server.server().script(*c.renewal);
        if (c.replay)
            server.server().script(*c.replay);
        const HttpError error = failureOf(scope.appScope().tenantHttpClient()->get(u"/tenant/features"_qs));
        EXPECT_EQ(error.statusCode(), 401);
        ASSERT_TRUE(waitUntil([&] { return !scope.appScope().authNotifier().state().isSignedIn(); }));
        EXPECT_FALSE(scope.secureStore().values().contains(u"auth_token"_qs));
        EXPECT_FALSE(scope.secureStore().values().contains(u"tenant_domain"_qs));
        // The next user must not inherit this one's modules.
        EXPECT_EQ(scope.appScope().currentUserProfile().state(), CurrentUserProfile{});
        EXPECT_TRUE(waitUntil([&] { return !scope.secureStore().values().contains(u"current_user_profile"_qs); }));
    }
}
