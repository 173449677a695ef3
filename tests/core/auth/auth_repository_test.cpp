/*
 * Runs sign-ins from end to end against a local HTTP server and checks what each one leaves behind
 * in the auth state, the secure store, the profile and the log. A TestScope holds the app and its
 * memory store, and a LoopbackServer built on that scope answers the requests, either by itself or
 * with a scripted reply. Replies, time-outs and cached values have to be in place before the
 * sign-in starts, because the helpers wait for its result before they return. A sign-in requests
 * the token first and the profile second, so a failed login must leave no profile request, while a
 * failed profile read must not undo the login.
 */
#include "core/auth/auth_repository.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "log_capture.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using json = nlohmann::ordered_json;

const QString loginPath = u"/api/v1/login"_qs;
const QString profilePath = u"/api/v1/profile"_qs;
// The store keys come from the notifiers' own constants, so a renamed key can't leave these tests
// looking up an entry that is no longer written.
const QString repositoryTokenKey = QString::fromLatin1(AuthNotifier::tokenKey);
const QString repositoryDomainKey = QString::fromLatin1(AuthNotifier::tenantDomainKey);
const QString repositoryProfileKey = QString::fromLatin1(CurrentUserProfileNotifier::cacheKey);

// Waits for the login task and returns its plain result, so a caller can check state and store on
// the next line. The tenant comes first here but last in login(); all three are QStrings, so the
// compiler would not notice a swap.
LoginResult signIn(TestScope &scope, const QString &tenant, const QString &email, const QString &password)
{
    return await(scope.appScope().authRepository().login(email, password, tenant));
}

// Uses the demo account's own email and password, so the tenant text or a scripted reply is what
// decides the outcome.
LoginResult signInDemo(TestScope &scope, LoopbackServer &server, const QString &tenant = u"demo"_qs)
{
    return signIn(scope, tenant, server.demo().email, server.demo().password);
}

// Nothing of a sign-in reached the store or the state.
void expectNothingStored(TestScope &scope)
{
    EXPECT_FALSE(scope.secureStore().values().contains(repositoryTokenKey));
    EXPECT_FALSE(scope.secureStore().values().contains(repositoryDomainKey));
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
}

} // namespace

// The text is trimmed and put in lower case, and the default domain is appended only when no dot
// is present. " Shop1 " becomes "shop1" and then "shop1.veltano.app", while "Shop.Example.COM" has
// dots and stays a full host. The tab and newline case shows that trimming covers more than
// spaces.
TEST(AuthRepository, normalizesWhatTheUserTyped)
{
    const std::pair<QString, QString> cases[] = {
        {u" Shop1 "_qs, u"shop1.veltano.app"_qs},
        {u"My-Store"_qs, u"my-store.veltano.app"_qs},
        {u"Shop.Example.COM"_qs, u"shop.example.com"_qs},
        {u"\tPOS.example.org\n"_qs, u"pos.example.org"_qs},
    };
    for (const auto &[typed, host] : cases)
        EXPECT_EQ(AuthRepository::normalizeDomain(typed, u"veltano.app"_qs), host) << typed.toStdString();
}

TEST(AuthRepository, signsInToTheDemoTenantStoresTheSignInAndTakesTheProfile)
{
    TestScope scope;
    LoopbackServer server(scope);
    AppScope &app = scope.appScope();

    // Upper case and spaces around the name reach the same tenant.
    const LoginResult result = signInDemo(scope, server, u" Demo "_qs);
    ASSERT_TRUE(result.success) << result.errorText.value_or(QString()).toStdString();
    EXPECT_FALSE(result.errorText);

    // Taken as a copy and asserted before use, because the checks below dereference it to compare
    // the server's, the state's and the store's view of one token.
    const std::optional<QString> token = app.authNotifier().state().token;
    ASSERT_TRUE(token);
    EXPECT_TRUE(server.server().state().tenant(u"demo"_qs)->tokens.contains(*token)) << "the token the server issued";
    EXPECT_EQ(app.authNotifier().state().tenantDomain, server.demoDomain());
    EXPECT_EQ(scope.secureStore().values().value(repositoryTokenKey), *token);
    EXPECT_EQ(scope.secureStore().values().value(repositoryDomainKey), server.demoDomain());

    // The count is asserted before the index is used, and it also shows that the login was not
    // sent twice.
    const QList<RecordedRequest> logins = server.server().requestsTo(loginPath);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].host, server.demoDomain());
    EXPECT_EQ(logins[0].json(),
              (json{{"email", server.demo().email.toStdString()}, {"password", server.demo().password.toStdString()}}));
    EXPECT_EQ(logins[0].header("Accept"), "application/json");
    EXPECT_TRUE(logins[0].header("Authorization").isEmpty());
    EXPECT_TRUE(logins[0].header("X-Device-Id").isEmpty()) << "the sign-in sends the JSON headers only";

    // The profile request has to carry the token just received, so the token must be in place
    // before this request goes out.
    const QList<RecordedRequest> profiles = server.server().requestsTo(profilePath);
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0].header("Authorization"), "Bearer " + token->toUtf8());

    // The demo user has role 1, which opens every module whatever the permission list says.
    const CurrentUserProfile &profile = app.currentUserProfile().state();
    EXPECT_EQ(profile.email, server.demo().email);
    EXPECT_EQ(profile.name, u"Demo Owner"_qs);
    EXPECT_EQ(profile.roleId, 1);
    EXPECT_TRUE(profile.hasPermission(ModulePermission::hr));
}

// Role 2 has no blanket access, so what the profile grants comes from the role's module list
// alone. This makes it the counterpart to the demo owner's sign-in.
TEST(AuthRepository, theProfileOfALimitedRoleGrantsOnlyItsModulesAndIsCached)
{
    TestScope scope;
    LoopbackServer server(scope);
    const ServerUser &cashier = server.addCashier(u"Sara"_qs, u"sara@demo.test"_qs, u"cashier-pass"_qs);

    const LoginResult result = signIn(scope, u"demo"_qs, cashier.email, cashier.password);
    ASSERT_TRUE(result.success);

    const CurrentUserProfile &profile = scope.appScope().currentUserProfile().state();
    EXPECT_EQ(profile.serverId, 2);
    EXPECT_EQ(profile.name, u"Sara"_qs);
    EXPECT_EQ(profile.roleId, 2);
    EXPECT_TRUE(profile.hasPermission(ModulePermission::pos));
    EXPECT_TRUE(profile.hasPermission(ModulePermission::customer));
    EXPECT_FALSE(profile.hasPermission(ModulePermission::product));
    EXPECT_FALSE(profile.hasPermission(ModulePermission::account));

    // The raw cache text is parsed here, so the stored section names are checked apart from the
    // code that reads them back. The comparison with fromJson then shows that a restart would
    // restore the same profile.
    const json cached = json::parse(scope.secureStore().values().value(repositoryProfileKey).toStdString());
    EXPECT_EQ(cached["permissions"], (json{"dashboard_section", "pos_section", "order_section", "customer_section"}));
    EXPECT_EQ(CurrentUserProfile::fromJson(cached), profile);
}

// The token is what makes a sign-in succeed, and the profile read after it is allowed to fail.
// Each case starts with an older profile in both state and cache and expects the two to be
// unchanged afterwards, with the reason in the log.
TEST(AuthRepository, aProfileThatCannotBeReadStillSignsInAndKeepsTheCachedOne)
{
    // Valid JSON with balanced brackets, 200000 bytes in all. Only its depth is a problem, so it
    // checks that deep nesting ends in an ordinary error and not in an exhausted stack.
    const QByteArray deeplyNested = QByteArray(100000, '[') + QByteArray(100000, ']');
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        QString logged;
    };
    // The expected log prefix tells which stage gave up. TenantResolver reports a bad status, a
    // body that is no object, or a body nested too deeply. AuthRepository reports a body that
    // arrived as an object but did not convert to a profile. In the last case the nesting sits
    // inside a string, so the outer reply is shallow and passes the first stage; it fails only
    // when the modules text is parsed.
    const Case cases[] = {
        {"server error", ScriptedReply::json(profilePath, 500, {{"message", "boom"}}),
         u"TenantResolver: failed to fetch profile: "_qs},
        {"not an object", ScriptedReply::json(profilePath, 200, json::array({1, 2})),
         u"TenantResolver: failed to fetch profile: "_qs},
        {"members of the wrong types",
         ScriptedReply::json(profilePath, 200, {{"id", "seven"}, {"role", json::array()}}),
         u"AuthRepository: profile fetch after login failed: "_qs},
        {"nested a hundred thousand levels",
         ScriptedReply::raw(profilePath, 200, "{\"id\": 7, \"role\": {\"modules\": [" + deeplyNested + "]}}"),
         u"TenantResolver: failed to fetch profile: "_qs},
        {"modules text nested a hundred thousand levels",
         ScriptedReply::json(profilePath, 200,
                             {{"id", 7}, {"role", {{"id", 2}, {"modules", deeplyNested.toStdString()}}}}),
         u"AuthRepository: profile fetch after login failed: "_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        CurrentUserProfile earlier;
        earlier.serverId = 9;
        earlier.name = u"Earlier User"_qs;
        earlier.roleId = 3;
        // Kept as text because the store is later compared with it character for character, which
        // would also reveal a rewrite of the same profile.
        const QString earlierCache = QString::fromStdString(earlier.toJson().dump());
        // The cache must be written before load(), since the notifier reads it only once. The
        // assertion after the loads makes sure the older profile really is in the state; otherwise
        // "unchanged" would prove nothing.
        await(scope.secureStore().write(repositoryProfileKey, earlierCache));
        await(scope.appScope().authNotifier().load());
        await(scope.appScope().currentUserProfile().load());
        ASSERT_EQ(scope.appScope().currentUserProfile().state(), earlier);
        server.server().script(c.reply);

        // Started after the preparation, so the captured lines belong to the sign-in and not to
        // the loads above.
        LogCapture log;
        const LoginResult result = signInDemo(scope, server);
        EXPECT_TRUE(result.success);
        EXPECT_TRUE(scope.appScope().authNotifier().state().isSignedIn());
        EXPECT_EQ(scope.appScope().currentUserProfile().state(), earlier);
        EXPECT_EQ(scope.secureStore().values().value(repositoryProfileKey), earlierCache);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(u'\n').toStdString();
    }
}

// Each case ends the login at a different point and names the text the user gets. Whatever the
// cause, nothing may be stored, no profile may be requested and the current profile must stay
// empty.
TEST(AuthRepository, failuresGiveTheirTextAndStoreNothing)
{
    using Setup = std::function<void(LoopbackServer &)>;
    // The reply is captured by value and handed over later, because each case gets its own server,
    // which does not exist yet when the table is built.
    const auto scripted = [](ScriptedReply reply) -> Setup {
        return [reply](LoopbackServer &server) { server.server().script(reply); };
    };
    // Replaces the headers so that the case alone decides the content type of the body.
    const auto raw = [](int status, QByteArray body, QByteArray type) {
        ScriptedReply r = ScriptedReply::raw(loginPath, status, std::move(body));
        r.headers = {{"Content-Type", type}};
        return r;
    };
    ScriptedReply closed = ScriptedReply::raw(loginPath, 200, {});
    closed.kind = ScriptedReply::Kind::closeConnection;
    // The network layer sends a request again once when the connection closes before any reply.
    closed.times = -1;
    // The full body would hold a usable token, so the failure can come only from the reply being
    // cut short.
    ScriptedReply truncated = ScriptedReply::json(loginPath, 200, {{"token", "abc"}});
    truncated.kind = ScriptedReply::Kind::truncated;
    // 900 ms is three times the 300 ms limit set for this case, so the token arrives too late to
    // count.
    ScriptedReply slow = ScriptedReply::json(loginPath, 200, {{"token", "late-token"}});
    slow.delayMs = 900;
    // Never quiet for the 300 ms receive time-out, and six seconds in all.
    ScriptedReply trickle = ScriptedReply::json(loginPath, 200, {{"token", "trickled-token-0123456789012345678"}});
    // With 120 ms between pieces, a limit on silence alone would never fire at 300 ms. The case
    // therefore needs a limit on the reply as a whole; waiting to the end would deliver a token
    // and sign in.
    trickle.kind = ScriptedReply::Kind::trickle;
    trickle.trickleEveryMs = 120;
    const QByteArray htmlPage = "<!DOCTYPE html><html><head><title>401 Unauthorized</title></head><body><h1>"
                                "Unauthorized</h1><p>You are not allowed here.</p></body></html>";
    // Keeps the page long if someone edits it. A long page must give way to the fixed message,
    // while the 23 characters of "Maintenance until 14:00" are shown as they are.
    ASSERT_GE(htmlPage.size(), 100);

    // The last two members have defaults, so most rows can stop after the expected text. A
    // password left empty means the demo account's real one.
    struct Case
    {
        const char *name;
        QString tenant;
        Setup setup;
        QString expected;
        std::chrono::milliseconds timeout = LoopbackServer::testTimeout;
        QString password = {};
    };
    // The rows follow the order in which a login can fail. Without a connection the text is about
    // the connection, and a 404 is about the server. After that a message from the server wins if
    // it has any text. Without one, 401 and 422 blame the credentials, and 500, 503, broken or
    // late replies give the general failure. A 200 whose token is missing, empty, not a string or
    // too long counts as unexpected.
    const Case cases[] = {
        {"refused port", u"demo.localhost:1"_qs, {}, AuthRepository::noConnectionMessage},
        {"closed connection", u"demo"_qs, scripted(closed), AuthRepository::noConnectionMessage},
        {"unknown tenant answers 404", u"nosuch"_qs, {}, AuthRepository::serverNotFoundMessage},
        {"wrong password", u"demo"_qs, {}, u"Invalid credentials"_qs, LoopbackServer::testTimeout, u"wrong-pass"_qs},
        {"422 with a message", u"demo"_qs,
         scripted(ScriptedReply::json(loginPath, 422, {{"message", "The account is suspended."}})),
         u"The account is suspended."_qs},
        {"422 with an empty message", u"demo"_qs, scripted(ScriptedReply::json(loginPath, 422, {{"message", ""}})),
         AuthRepository::invalidCredentialsMessage},
        {"401 with a long HTML page", u"demo"_qs, scripted(raw(401, htmlPage, "text/html")),
         AuthRepository::invalidCredentialsMessage},
        {"500 with a short text", u"demo"_qs, scripted(raw(500, "Maintenance until 14:00", "text/plain")),
         u"Maintenance until 14:00"_qs},
        {"500 with an object without message", u"demo"_qs,
         scripted(ScriptedReply::json(loginPath, 500, {{"error", "x"}})), AuthRepository::loginFailedMessage},
        {"503 without a body", u"demo"_qs, scripted(ScriptedReply::raw(loginPath, 503, {})),
         AuthRepository::loginFailedMessage},
        {"reply cut short", u"demo"_qs, scripted(truncated), AuthRepository::loginFailedMessage},
        {"no reply in time", u"demo"_qs, scripted(slow), AuthRepository::loginFailedMessage,
         std::chrono::milliseconds(300)},
        {"a reply that trickles in", u"demo"_qs, scripted(trickle), AuthRepository::loginFailedMessage,
         std::chrono::milliseconds(300)},
        {"token past the length limit", u"demo"_qs,
         scripted(ScriptedReply::json(loginPath, 200,
                                      {{"token", std::string(std::size_t(AuthNotifier::maxTokenBytes) + 1, 't')}})),
         AuthRepository::unexpectedErrorMessage},
        {"token that is a number", u"demo"_qs, scripted(ScriptedReply::json(loginPath, 200, {{"token", 12345}})),
         AuthRepository::unexpectedErrorMessage},
        {"token that is empty", u"demo"_qs, scripted(ScriptedReply::json(loginPath, 200, {{"token", ""}})),
         AuthRepository::unexpectedErrorMessage},
        {"reply without a token", u"demo"_qs, scripted(ScriptedReply::json(loginPath, 200, {{"user", json::object()}})),
         AuthRepository::unexpectedErrorMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestScope scope;
        LoopbackServer server(scope);
        // The current timing is copied and only two limits are replaced, so its other settings
        // stay as they are. It must be set before the sign-in, which is what uses it.
        TenantHttpClient::Timing timing = scope.appScope().httpTiming();
        timing.connectTimeout = c.timeout;
        timing.receiveTimeout = c.timeout;
        scope.appScope().setHttpTiming(timing);
        // Rows that need no scripted reply hold an empty std::function, and calling that would
        // throw std::bad_function_call.
        if (c.setup)
            c.setup(server);

        const LoginResult result =
            signIn(scope, c.tenant, server.demo().email, c.password.isEmpty() ? server.demo().password : c.password);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText.value_or(QString()), c.expected);
        expectNothingStored(scope);
        // A profile request here would mean the code went on after a login it had already given
        // up.
        EXPECT_TRUE(server.server().requestsTo(profilePath).isEmpty());
        EXPECT_EQ(scope.appScope().currentUserProfile().state(), CurrentUserProfile());
    }
}

// The limit is inclusive: exactly maxTokenBytes is accepted, and the failure table shows one byte
// more being refused. Together they pin the boundary from both sides.
TEST(AuthRepository, aTokenAtTheLengthLimitIsStillStored)
{
    TestScope scope;
    LoopbackServer server(scope);
    // Each 'k' is one byte in UTF-8, so the number of characters equals the number of bytes that
    // the limit counts.
    const std::string token(std::size_t(AuthNotifier::maxTokenBytes), 'k');
    server.server().script(ScriptedReply::json(loginPath, 200, {{"token", token}}));
    EXPECT_TRUE(signInDemo(scope, server).success);
    EXPECT_EQ(scope.secureStore().values().value(repositoryTokenKey).toStdString(), token);
}

TEST(AuthRepository, refusesATenantThatIsNoPlainHostAndSendsNothing)
{
    // These cover a scheme, a path, user info, a port, inner white space, an empty label, a
    // leading hyphen and letters outside ASCII. The port is refused on shop.example.com, yet the
    // failure table expects demo.localhost:1 to get as far as a connection attempt.
    const QString cases[] = {
        u"https://shop.example.com"_qs,
        u"shop/admin"_qs,
        u"owner@shop.example.com"_qs,
        u"shop.example.com:8443"_qs,
        u"my store"_qs,
        u"shop..example.com"_qs,
        u"-shop"_qs,
        u"shop.example.com/x"_qs,
        u"shop\n.example.com"_qs,
        u"متجر"_qs,
        u""_qs,
    };
    for (const QString &typed : cases) {
        SCOPED_TRACE(typed.toStdString());
        TestScope scope;
        LoopbackServer server(scope);
        LogCapture log;
        const LoginResult result = signInDemo(scope, server, typed);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText, AuthRepository::invalidHostMessage);
        // Looks at requests to every path, not just the login, so a probe of the host would fail
        // the test too.
        EXPECT_TRUE(server.server().requests().isEmpty());
        expectNothingStored(scope);
        EXPECT_FALSE(log.contains(server.demo().password));
    }
}

TEST(AuthRepository, logsTheHostAndEmailButNeverThePasswordOrTheToken)
{
    TestScope scope;
    LoopbackServer server(scope);
    LogCapture log;
    // A failing profile read puts the error text of that request into the log as well.
    server.server().script(ScriptedReply::json(profilePath, 500, {{"message", "boom"}}));
    // Asserted because the next line dereferences the token, which is present only after a
    // successful sign-in.
    ASSERT_TRUE(signInDemo(scope, server).success);
    const QString token = *scope.appScope().authNotifier().state().token;

    EXPECT_TRUE(log.contains(u"AuthRepository: logging in to "_qs + server.demoDomain() + u" with email="_qs +
                             server.demo().email));
    // The resolver logs the full address of the request, which is fine only because the
    // credentials travel in the body and not in the URL.
    EXPECT_TRUE(log.contains(u"TenantResolver: logging in to http://"_qs + server.demoDomain() + u"/api/v1/login"_qs));
    EXPECT_FALSE(log.contains(server.demo().password));
    EXPECT_FALSE(log.contains(token));
}

// A removal that failed earlier is still owed when a new profile arrives. Storing the new profile
// has to cancel that debt, or the next start would throw away a cache that is valid again.
TEST(CurrentUserProfileNotifier, aProfileFromTheServerIsCachedLoggedAndSurvivesAnOwedRemoval)
{
    TestScope scope;
    CurrentUserProfileNotifier notifier(scope.secureStore(), scope.preferences());
    await(notifier.load());
    // A sign-out whose removal of the cache failed: the next start would remove the cache.
    scope.secureStore().setFailing(false, true);
    await(notifier.clear());
    scope.secureStore().setFailing(false, false);

    LogCapture log;
    // The null last name leaves "Ali" with no trailing space, and role_id 1 grants every module
    // although the role itself is null.
    const json reply = {{"id", 5},          {"f_name", "Ali"},  {"l_name", nullptr}, {"email", "ali@shop.test"},
                        {"phone", nullptr}, {"image", nullptr}, {"role_id", 1},      {"role", nullptr}};
    await(notifier.setFromApiResponse(reply));
    EXPECT_EQ(notifier.state().name, u"Ali"_qs);
    EXPECT_TRUE(notifier.state().hasPermission(ModulePermission::setting));
    EXPECT_TRUE(log.contains(u"CurrentUserProfile: set from API (role_id=1, SUPER ADMIN)"_qs));

    // A second notifier on the same store and preferences stands for the next start of the app, as
    // the cache and the owed removal both live there.
    CurrentUserProfileNotifier nextStart(scope.secureStore(), scope.preferences());
    await(nextStart.load());
    EXPECT_EQ(nextStart.state(), notifier.state()) << "the fresh cache is read, not removed as stale";

    // A reply that does not convert changes nothing and reaches the caller.
    EXPECT_THROW(await(notifier.setFromApiResponse(json{{"id", "five"}})), std::invalid_argument);
    EXPECT_EQ(notifier.state().name, u"Ali"_qs);
}
