/*
 * Drives tenant registration and the subdomain check against a loopback HTTP server and checks how
 * replies become results. The fixture holds a scope, the server and a repository built on that
 * scope; a test may script a reply for a path, then makes the call and looks at the result or at
 * the requests the server recorded. Without a script the server answers from its own tenants, so a
 * registration changes what a later call sees. The fallback tests script a 404 for the check,
 * which sends the repository to the tenant's own host instead.
 */
#include "core/auth/register_repository.h"

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString registerPath = QStringLiteral("/api/central/register");
const QString checkPath = QStringLiteral("/api/central/check-subdomain");
const QString configPath = QStringLiteral("/api/v1/config");

// A port nothing listens on: taken from the system, then let go.
std::string show(const std::optional<bool> &answer)
{
    // Keeps the three states apart as words, so an answer of false and no answer at all cannot be
    // mixed up in a comparison.
    return answer ? (*answer ? "true" : "false") : "absent";
}

class RegisterRepositoryTest : public ::testing::Test
{
protected:
    RegisterResult registerShop(RegisterRepository &repo, const QString &subdomain = u"corner-shop"_qs)
    {
        // The password has a space at each end, so a test that compares the sent body notices if
        // it gets trimmed on the way.
        return await(repo.registerTenant(u"Corner Shop"_qs, u"owner@corner.test"_qs, u"Sara Owner"_qs,
                                         u" secret pass "_qs, subdomain));
    }

    // The order of these members matters: the server and the repository are built from scope, so
    // it must come first, and as C++ destroys members in reverse, it also outlives them.
    TestScope scope;
    LoopbackServer loopback{scope};
    RegisterRepository repo{scope.appScope()};
};

TEST_F(RegisterRepositoryTest, RegistersATenantAndSendsTheFieldsInOrder)
{
    const RegisterResult result = registerShop(repo);

    EXPECT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.message().has_value());
    EXPECT_TRUE(loopback.server().state().hasTenant(u"corner-shop"_qs));
    const auto sent = loopback.server().requestsTo(registerPath);
    ASSERT_EQ(sent.size(), 1);
    // The comparison is on the dumped text of an ordered object, so field order counts: subdomain
    // has to be sent second although it is the last argument of registerTenant.
    EXPECT_EQ(sent.front().body.toStdString(), json({{"company_name", "Corner Shop"},
                                                     {"subdomain", "corner-shop"},
                                                     {"name", "Sara Owner"},
                                                     {"email", "owner@corner.test"},
                                                     {"password", " secret pass "}})
                                                   .dump());
    EXPECT_TRUE(sent.front().header("Authorization").isEmpty());
    // Registering leaves no sign-in behind.
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
}

TEST_F(RegisterRepositoryTest, ATakenSubdomainGivesTheServersOwnText)
{
    // The first call creates the tenant on the server, so the second one, with the same default
    // subdomain, meets a real conflict and not a scripted one.
    ASSERT_TRUE(registerShop(repo).isSuccess());

    const RegisterResult again = registerShop(repo);

    EXPECT_FALSE(again.isSuccess());
    EXPECT_EQ(again.message(), u"The subdomain has already been taken."_qs);
}

// One HTTP reply and the outcome expected of it. The loop derives both the success flag and the
// text from the message field alone.
struct RegisterCase
{
    const char *name;
    int status;
    QByteArray body;
    std::optional<QString> message; // none: success
};

TEST_F(RegisterRepositoryTest, TurnsEveryReplyIntoAResult)
{
    // A 200 or 201 must carry an object; data and domain may be missing or null, but a data that
    // is text or a domain that is a number fails. For a 422 only the first entry of the first
    // field counts: with an empty email list the "x" under name is not used. An errors object that
    // yields nothing gives the general text even if message is set, while errors of another type
    // lets message through.
    const std::vector<RegisterCase> cases{
        {"data with a text domain", 201, R"({"message":"ok","data":{"domain":"x.test"}})", std::nullopt},
        {"no data member", 200, R"({"message":"ok"})", std::nullopt},
        {"null data and null domain", 200, R"({"data":{"domain":null}})", std::nullopt},
        {"data is a text", 201, R"({"data":"x.test"})", u"An unexpected error occurred"_qs},
        {"domain is a number", 201, R"({"data":{"domain":5}})", u"An unexpected error occurred"_qs},
        {"a list", 200, R"([{"data":{}}])", u"An unexpected error occurred"_qs},
        {"no body", 201, "", u"An unexpected error occurred"_qs},
        {"first field's first error", 422,
         R"({"message":"The given data was invalid.","errors":{"email":["Email is taken.","second"],"subdomain":["x"]}})",
         u"Email is taken."_qs},
        {"a number as the first error", 422, R"({"errors":{"code":[42]}})", u"42"_qs},
        {"empty first list", 422, R"({"message":"The given data was invalid.","errors":{"email":[],"name":["x"]}})",
         u"Registration failed"_qs},
        {"empty errors", 422, R"({"message":"The given data was invalid.","errors":{}})", u"Registration failed"_qs},
        {"null first error", 422, R"({"errors":{"email":[null]}})", u"Registration failed"_qs},
        {"errors not a list", 422, R"({"message":"m","errors":{"email":"bad"}})", u"Registration failed"_qs},
        {"errors not an object falls to message", 422, R"({"message":"Bad input","errors":["x"]})", u"Bad input"_qs},
        {"500 with a message", 500, R"({"message":"Database is down"})", u"Database is down"_qs},
        {"500 without a body", 500, "", u"Registration failed"_qs},
        {"500 with HTML", 502, "<html>Bad gateway</html>", u"Registration failed"_qs},
        {"message not a text", 503, R"({"message":{"en":"x"}})", u"Registration failed"_qs},
    };
    for (const RegisterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The reply has to be in place before the call, because registerShop waits for the whole
        // exchange.
        loopback.server().script(ScriptedReply::raw(registerPath, c.status, c.body));
        const RegisterResult result = registerShop(repo);
        EXPECT_EQ(result.isSuccess(), !c.message.has_value());
        EXPECT_EQ(result.message(), c.message);
    }
}

TEST_F(RegisterRepositoryTest, ATimeOutIsAFailedRegistrationNotAMissingConnection)
{
    TenantHttpClient::Timing timing;
    // The reply is held back for 1500 ms against a limit of 200 ms, so the client gives up first.
    // The fixture has already built repo, so the test also relies on new timing reaching an
    // existing repository.
    timing.centralTimeout = std::chrono::milliseconds(200);
    scope.appScope().setHttpTiming(timing);
    ScriptedReply slow = ScriptedReply::json(registerPath, 201, {{"data", {{"domain", "x"}}}});
    slow.delayMs = 1500;
    loopback.server().script(slow);

    EXPECT_EQ(registerShop(repo).message(), u"Registration failed"_qs);
}

TEST(RegisterRepositoryOffline, NoServerMeansNoInternetConnectionAndNoAnswer)
{
    TestScope scope;
    // Points the base domain at a port that refuses connections before the repository is built, so
    // the calls fail by refusal and not by running out of time.
    scope.preferences().setString(QString::fromLatin1(ServiceSettings::baseDomainKey),
                                  u"localhost:"_qs + QString::number(LoopbackServer::refusedPort()));
    RegisterRepository repo(scope.appScope());

    const RegisterResult result =
        await(repo.registerTenant(u"Shop"_qs, u"a@b.test"_qs, u"A"_qs, u"password"_qs, u"shop"_qs));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.message(), u"No internet connection"_qs);
    // Without a connection the check gives no answer instead of false, so a caller does not take
    // an outage for a taken name.
    EXPECT_EQ(await(repo.checkSubdomain(u"shop"_qs)), std::nullopt);
}

TEST_F(RegisterRepositoryTest, ChecksASubdomainAgainstTheServersTenants)
{
    // The answer reads as "is free": true for a name without a tenant, false for the demo tenant's
    // name.
    EXPECT_EQ(await(repo.checkSubdomain(u"fresh-name"_qs)), std::optional<bool>(true));
    EXPECT_EQ(await(repo.checkSubdomain(loopback.demo().subdomain)), std::optional<bool>(false));

    // Read before the name with the line break is tried, so the count covers just the two checks
    // above.
    const auto sent = loopback.server().requestsTo(checkPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.front().json(), json({{"subdomain", "fresh-name"}}));

    // A name with a line break after it is no host label: refused, not reported free.
    EXPECT_EQ(await(repo.checkSubdomain(u"fresh-name\n"_qs)), std::optional<bool>(false));
    // Registration has to refuse the same name, otherwise a name the check turns down could still
    // be signed up.
    EXPECT_FALSE(
        await(repo.registerTenant(u"Shop"_qs, u"o@shop.test"_qs, u"Owner"_qs, u"password1"_qs, u"fresh-name\n"_qs))
            .isSuccess());
}

// One reply and the availability read from it; an absent answer means the reply settles nothing.
// The fallback table uses the same type for the tenant host's replies.
struct CheckCase
{
    const char *name;
    int status;
    QByteArray body;
    std::optional<bool> answer;
};

TEST_F(RegisterRepositoryTest, ReadsTheCheckReplyByItsFirstBooleanMember)
{
    // The status is weighed before the body: a 422 means false, and a 500 gives no answer even
    // with available set to true. In a 200, available wins over taken, and a member that is not a
    // boolean is passed over, so {"available":"true","taken":false} is decided by taken. Both
    // taken and exists are inverted, which makes that example true.
    const std::vector<CheckCase> cases{
        {"available", 200, R"({"available":true})", true},
        {"not available", 200, R"({"available":false})", false},
        {"data.available", 200, R"({"data":{"available":true}})", true},
        {"taken", 200, R"({"taken":true})", false},
        {"exists false", 200, R"({"exists":false})", true},
        {"available wins over taken", 200, R"({"taken":true,"available":true})", true},
        {"a text available falls through", 200, R"({"available":"true"})", std::nullopt},
        {"a text available falls through to taken", 200, R"({"available":"true","taken":false})", true},
        {"a text data.available falls through", 200, R"({"data":{"available":"no"},"exists":true})", false},
        {"nothing known", 200, R"({"ok":true})", std::nullopt},
        {"a list", 200, R"([true])", std::nullopt},
        {"no body", 200, "", std::nullopt},
        {"refused by the server", 422, R"({"message":"The subdomain format is invalid."})", false},
        {"server error", 500, R"({"available":true})", std::nullopt},
        {"rate limited", 429, "", std::nullopt},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        loopback.server().script(ScriptedReply::raw(checkPath, c.status, c.body));
        EXPECT_EQ(show(await(repo.checkSubdomain(u"some-shop"_qs))), show(c.answer));
    }
}

// Adds a central service that answers the check with 404, the reply that makes the repository turn
// to the tenant host.
class RegisterFallbackTest : public RegisterRepositoryTest
{
protected:
    // The central service does not know the check.
    void centralLacksTheCheck()
    {
        loopback.server().script(ScriptedReply::json(checkPath, 404, {{"message", "Not found"}}));
    }

    std::optional<bool> check(RegisterRepository &with, const QString &subdomain)
    {
        // Scripted anew for each call, so a test that checks several names takes the fallback
        // every time.
        centralLacksTheCheck();
        return await(with.checkSubdomain(subdomain));
    }
};

TEST_F(RegisterFallbackTest, AsksTheTenantHostWithoutTheClientsHeaders)
{
    // The demo tenant exists, so its host answers the config request, and an answering host means
    // the name is taken.
    EXPECT_EQ(show(check(repo, loopback.demo().subdomain)), "false");

    const auto asked = loopback.server().requestsTo(configPath);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().method, "GET");
    EXPECT_EQ(asked.front().host, loopback.demoDomain());
    // The fallback request must go out bare: no sign-in, no device id, and no content type, as a
    // GET here has no body to describe.
    EXPECT_TRUE(asked.front().header("Authorization").isEmpty());
    EXPECT_TRUE(asked.front().header("X-Device-Id").isEmpty());
    EXPECT_TRUE(asked.front().header("Content-Type").isEmpty());

    // No tenant of that name: the server answers 404, so the name is free.
    EXPECT_EQ(show(check(repo, u"nobody-here"_qs)), "true");
}

TEST_F(RegisterFallbackTest, ReadsTheTenantHostsStatus)
{
    // A live tenant's normal answer means taken and a 404 means free, as the test above shows.
    // Here a 204 also counts as free, while 500 and 403 prove neither and leave the question open.
    const std::vector<CheckCase> cases{
        {"another 2xx", 204, "", true},
        {"server error", 500, "", std::nullopt},
        {"forbidden", 403, "", std::nullopt},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        loopback.server().script(ScriptedReply::raw(configPath, c.status, c.body));
        EXPECT_EQ(show(check(repo, loopback.demo().subdomain)), show(c.answer));
    }
}

TEST_F(RegisterFallbackTest, AnUnreachableTenantHostCountsAsFree)
{
    RegisterRepository::Options refused;
    // Only the fallback domain is redirected; the central check still reaches the loopback server
    // and gets its 404. A refusal by the tenant host reads as free, whereas a refusal by the
    // central service gives no answer.
    refused.fallbackBaseDomain = u"localhost:"_qs + QString::number(LoopbackServer::refusedPort());
    RegisterRepository toRefused(scope.appScope(), refused);
    EXPECT_EQ(show(check(toRefused, u"some-shop"_qs)), "true");
}

TEST_F(RegisterFallbackTest, ATenantHostTooSlowToAnswerLeavesItOpen)
{
    RegisterRepository::Options quick;
    // The late reply is a 404, which would mean free, but it comes after 1500 ms against a limit
    // of 200 ms. The expected "absent" therefore shows that running out of time is not treated
    // like a refused connection.
    quick.fallbackTimeout = std::chrono::milliseconds(200);
    RegisterRepository repoQuick(scope.appScope(), quick);
    ScriptedReply slow = ScriptedReply::raw(configPath, 404, "");
    slow.delayMs = 1500;
    loopback.server().script(slow);

    EXPECT_EQ(show(check(repoQuick, loopback.demo().subdomain)), "absent");
}

} // namespace
