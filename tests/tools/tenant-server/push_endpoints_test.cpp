/*
 * Pushes creations, updates, deletions, batches and log entries at an in-process tenant server and
 * compares the replies with its PushStore. Requests normally go through call() and the signed-in
 * client; clientFor() builds others for a different tenant, a bad token or missing headers, and
 * one test writes to a bare socket. The server is new for each test and ids count from 1 per
 * resource, hence the literal ids. creations() and idempotentReplays() tell a handled request from
 * a replayed one; seeding with insert() counts as neither. Faults are scripted on the server
 * before the request they are to hit.
 */
#include "change_log.h"
#include "core/api/http_client.h"
#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

// The tenant server's side of pushed changes: records by resource, idempotency keys, the batch
// endpoint and the sync log, reached through the application's own tenant client.

namespace {

using json = nlohmann::ordered_json;

// Client-made ids of 36 characters with hyphens. That form is what the server refuses in a
// reference; 36 letters without a hyphen pass.
const std::string localA = "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d";
const std::string localB = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
const std::string localC = "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";

HttpRequest request(const QByteArray &method, const QString &path, const json &body, const QByteArray &key = {})
{
    // Without a key the header is left out altogether, so two such requests are handled separately
    // even when their bodies match.
    if (key.isEmpty())
        return jsonRequest(method, path, body);
    return jsonRequest(method, path, body, {{"Idempotency-Key", key}});
}

// A client of another tenant, or with another token, carrying the headers the tenant API wants.
std::shared_ptr<HttpClient> clientFor(const QString &domain, const QString &token, bool deviceHeaders = true)
{
    HttpClientOptions options;
    options.baseUrl = u"http://"_qs + domain + u"/api/v1"_qs;
    options.connectTimeout = LoopbackServer::testTimeout;
    options.receiveTimeout = LoopbackServer::testTimeout;
    // Leaving these out gets a 400 even with a good token, which is how a refusal for headers is
    // told from one for the token.
    if (deviceHeaders)
        options.headers = {{"X-Device-Id", "device-2"},
                           {"X-App-Version", "1.0.0"},
                           {"X-Client-Version", "1.0.0"},
                           {"X-Platform", "mobile"}};
    // The token is passed on unchecked, so a made-up one still reaches the server and earns its
    // 401 there.
    options.credentialHeaders = {{"Authorization", "Bearer " + token.toUtf8()}};
    return std::make_shared<HttpClient>(std::move(options));
}

// A record, or a reply carrying one under "data", without the time of its last change, which
// the pull tests check.
json untimed(json value)
{
    // Works on its own copy, so the caller's reply keeps its time. For example
    // {"id":1,"data":{"id":1,"updated_at":t}} becomes {"id":1,"data":{"id":1}}. A value that isn't
    // an object comes back as it was.
    if (value.is_object()) {
        value.erase("updated_at");
        if (value.contains("data"))
            value["data"] = untimed(value["data"]);
    }
    return value;
}
json untimed(const std::optional<json> &record)
{
    // An absent record becomes a JSON null, which differs from an expected object, so the
    // comparison fails with a readable message instead of reading an empty optional.
    return record ? untimed(*record) : json();
}
std::vector<json> untimed(std::vector<json> records)
{
    for (json &r : records)
        r = untimed(r);
    return records;
}

class PushEndpointsTest : public ::testing::Test
{
protected:
    PushEndpointsTest() { loopback.signInDemo(scope); }

    // The default body is a JSON null, for calls whose path alone says what to do.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        return answerOf(scope.appScope().tenantHttpClient(), request(method, path, body, key));
    }
    PushStore &store() { return loopback.server().pushStore(); }

    // Must stay above loopback, which is built with a reference to it and is destroyed first.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(PushEndpointsTest, storesUpdatesAndDeletesRecords)
{
    const Answer created = call("POST", u"/product/store"_qs, {{"local_id", localA}, {"name", "Tea"}, {"unit_id", 3}});
    EXPECT_EQ(created.status, 201);
    // The record's time is that of the change log entry written for it. back() is this creation's
    // entry only until the next change, so the check has to come before Milk is stored.
    EXPECT_EQ(created.body["data"]["updated_at"],
              ChangeLog::timeText(loopback.demoTenant().changes.changes().back().at).toStdString());
    EXPECT_EQ(untimed(created.body),
              (json{{"success", true},
                    {"id", 1},
                    {"data", {{"id", 1}, {"local_id", localA}, {"name", "Tea"}, {"unit_id", 3}}}}));
    EXPECT_EQ(call("POST", u"/product/store"_qs, {{"local_id", localB}, {"name", "Milk"}}).body["id"], 2);

    const Answer updated = call("PUT", u"/product/update"_qs, {{"id", 1}, {"name", "Green tea"}, {"version", 1}});
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(updated.body, (json{{"success", true}, {"id", 1}}));
    // An update merges: local_id and unit_id, which it did not send, survive. The record was
    // created without a version; the update sent version 1 and leaves 2.
    EXPECT_EQ(untimed(store().record(u"product"_qs, 1)),
              (json{{"id", 1}, {"local_id", localA}, {"name", "Green tea"}, {"unit_id", 3}, {"version", 2}}));
    // A server id sent as text, by POST.
    EXPECT_EQ(call("POST", u"/product/update"_qs, {{"id", "2"}, {"name", "Oat milk"}}).status, 200);
    EXPECT_EQ(store().record(u"product"_qs, 2)->at("name"), "Oat milk");

    const Answer deleted = call("DELETE", u"/product/delete"_qs, {{"id", 2}});
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, (json{{"success", true}, {"id", 2}}));
    ASSERT_EQ(store().records(u"product"_qs).size(), 1u);
    EXPECT_EQ(store().records(u"product"_qs)[0]["id"], 1);
    // No key is sent, so the second deletion is handled anew and finds nothing, instead of
    // replaying the first one's 200.
    const Answer again = call("DELETE", u"/product/delete"_qs, {{"id", 2}});
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.body, (json{{"message", "Record not found"}}));
    EXPECT_EQ(call("PUT", u"/product/update"_qs, {{"id", 2}, {"name", "x"}}).status, 404);
    // Counts creations made, not records held: two were stored and one of them is gone.
    EXPECT_EQ(store().creations(), 2);
}

TEST_F(PushEndpointsTest, resourceNamesMayHoldSlashesAndHyphensAndCountTheirOwnIds)
{
    // The slash in unit/conversions belongs to the name and must not be taken for the start of the
    // action. Every resource begins again at 1 although all three live on one server.
    const QString resources[] = {u"product"_qs, u"product-variant"_qs, u"unit/conversions"_qs};
    for (const QString &resource : resources) {
        SCOPED_TRACE(resource.toStdString());
        EXPECT_EQ(call("POST", u"/"_qs + resource + u"/store"_qs, {{"name", "a"}}).body["id"], 1);
        EXPECT_EQ(call("POST", u"/"_qs + resource + u"/store"_qs, {{"name", "b"}}).body["id"], 2);
        // The path names the record; the body, as the unit conversions send it, says the same.
        const Answer removed = call("DELETE", u"/"_qs + resource + u"/delete/2"_qs, {{"id", "2"}});
        // The id comes back as a number although the path and the body gave it as text.
        EXPECT_EQ(removed.body, (json{{"success", true}, {"id", 2}}));
        // POST on a delete path works as DELETE does: record 2 is already gone, so 404, while
        // record 1 is still there and is removed.
        EXPECT_EQ(call("POST", u"/"_qs + resource + u"/delete/2"_qs).status, 404);
        EXPECT_EQ(call("POST", u"/"_qs + resource + u"/delete/1"_qs).status, 200);
        EXPECT_TRUE(store().records(resource).empty());
        EXPECT_EQ(store().creations(resource), 2);
    }
    // An id in the path that isn't a number matches no record and answers 404. A known path called
    // with the wrong method answers 405 instead.
    EXPECT_EQ(call("DELETE", u"/unit/conversions/delete/%LOCAL_x%"_qs).status, 404);
    EXPECT_EQ(call("GET", u"/product/store"_qs).status, 405);
}

TEST_F(PushEndpointsTest, anActionAnswersForARecordThatExists)
{
    // Returns have routes of their own that know their states; other resources act alike.
    store().setNextId(u"stock-take"_qs, 57);
    // Takes the id 57 set above, so the action has to find its record by the number in the path;
    // 58 was never given out.
    store().insert(u"stock-take"_qs, {{"status", "in_progress"}});
    const Answer completed = call("POST", u"/stock-take/57/complete"_qs);
    EXPECT_EQ(completed.status, 200);
    EXPECT_EQ(completed.body, (json{{"success", true}, {"id", 57}}));
    EXPECT_EQ(call("POST", u"/stock-take/58/cancel"_qs).body, (json{{"message", "Record not found"}}));
    // Neither seeding a record nor acting on it counts as a creation.
    EXPECT_EQ(store().creations(), 0);
}

TEST_F(PushEndpointsTest, anUpdateOrDeletionMustNameAServerIdOfItsResource)
{
    store().insert(u"product"_qs, {{"name", "Tea"}});
    struct Case
    {
        QByteArray method;
        QString path;
        json body;
        int status;
    };
    // An id that is given but matches nothing is 404, whatever its form; no id at all is 422. The
    // brand case uses id 1, which exists under product, so the lookup must stay within the
    // resource named in the path.
    const Case cases[] = {
        {"POST", u"/product/update"_qs, {{"id", localA}, {"name", "x"}}, 404},
        {"POST", u"/brand/update"_qs, {{"id", 1}, {"name", "x"}}, 404},
        {"POST", u"/product/update"_qs, {{"id", 0}, {"name", "x"}}, 404},
        {"POST", u"/product/update"_qs, {{"name", "x"}}, 422},
        {"DELETE", u"/product/delete"_qs, {{"id", localA}}, 404},
        {"DELETE", u"/product/delete"_qs, json::object(), 422},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(call(c.method, c.path, c.body).status, c.status);
    }
    EXPECT_EQ(call("POST", u"/product/update"_qs, {{"name", "x"}}).body,
              (json{{"message", "The id field is required."}, {"errors", {{"id", {"The id field is required."}}}}}));
    // The whole record is compared without untimed(): insert() adds no time, and an update that
    // got through would have added one.
    EXPECT_EQ(store().records(u"product"_qs), (std::vector<json>{{{"id", 1}, {"name", "Tea"}}}));
}

TEST_F(PushEndpointsTest, aCatalogueRecordWithoutANameIsRefusedWithAMessage)
{
    // Null, empty, blank and not a text: each counts as no name when a record is created.
    const json unnamed[] = {{{"name", nullptr}}, {{"name", ""}}, {{"name", "  "}}, {{"name", 5}}};
    const char *resources[] = {"product", "product-variant", "category", "brand", "unit"};
    const json refusal = {{"message", "The name field is required."},
                          {"errors", {{"name", {"The name field is required."}}}}};
    for (const char *resource : resources) {
        const QString base = u"/"_qs + QString::fromLatin1(resource);
        // Seeded past the route, so there is a record for the refused updates to leave alone and
        // creations() stays at 0.
        const qint64 id = store().insert(QString::fromLatin1(resource), {{"name", "Tea"}});
        EXPECT_EQ(call("POST", base + u"/store"_qs, json{{"code", "T-1"}}).body, refusal) << resource;
        for (const json &body : unnamed) {
            SCOPED_TRACE(std::string(resource) + " " + body.dump());
            const Answer created = call("POST", base + u"/store"_qs, body);
            EXPECT_EQ(created.status, 422);
            EXPECT_EQ(created.body, refusal);
            if (body.at("name").is_null())
                continue; // an update's null name means "not given"
            // The body is shared by all five resources, so the id goes into a copy.
            json change = body;
            change["id"] = id;
            const Answer updated = call("POST", base + u"/update"_qs, change);
            EXPECT_EQ(updated.status, 422);
            EXPECT_EQ(updated.body, refusal);
        }
        // By now this resource has refused five creations and three updates, and the seeded record
        // must be the only one there, unchanged.
        EXPECT_EQ(store().records(QString::fromLatin1(resource)), (std::vector<json>{{{"id", id}, {"name", "Tea"}}}));
        // An update that leaves the name out, or sends it (or anything else) as null, changes
        // the rest and keeps what it did not give.
        ASSERT_EQ(call("POST", base + u"/update"_qs, json{{"id", id}, {"code", "T-2"}}).status, 200) << resource;
        EXPECT_EQ(store().record(QString::fromLatin1(resource), id)->at("name"), "Tea");
        ASSERT_EQ(call("POST", base + u"/update"_qs, json{{"id", id}, {"name", nullptr}, {"code", nullptr}}).status,
                  200)
            << resource;
        EXPECT_EQ(store().record(QString::fromLatin1(resource), id)->at("name"), "Tea");
        EXPECT_EQ(store().record(QString::fromLatin1(resource), id)->at("code"), "T-2");
    }
    // The accepted updates above don't count as creations either.
    EXPECT_EQ(store().creations(), 0);
    // Records that are not known by a name need none.
    EXPECT_EQ(call("POST", u"/unit/conversions/store"_qs, {{"factor", 12.0}}).status, 201);
}

TEST_F(PushEndpointsTest, aRecordCarriesTheTimeOfItsLastChange)
{
    // Reads the newest log entry at the moment of the call, so its result moves with each change.
    // The creation's time is therefore kept in createdAt before anything else is sent.
    const auto lastChange = [this] {
        return ChangeLog::timeText(loopback.demoTenant().changes.changes().back().at).toStdString();
    };
    const Answer created = call("POST", u"/brand/store"_qs, {{"local_id", localA}, {"name", "Acme"}});
    ASSERT_EQ(created.status, 201);
    const std::string createdAt = lastChange();
    EXPECT_EQ(store().record(u"brand"_qs, 1)->at("updated_at"), createdAt);

    // The record holds localA as its local_id, but an update finds records by server id only, so
    // this one is refused.
    ASSERT_EQ(call("POST", u"/brand/update"_qs, {{"id", localA}, {"name", "x"}}).status, 404);
    EXPECT_EQ(store().record(u"brand"_qs, 1)->at("updated_at"), createdAt) << "a refused change is no change";
    ASSERT_EQ(call("POST", u"/brand/update"_qs, {{"id", 1}, {"name", "Acme Foods"}}).status, 200);
    EXPECT_EQ(store().record(u"brand"_qs, 1)->at("updated_at"), lastChange());
    // Shows that the newest entry is the update's own and not still the creation's.
    EXPECT_EQ(loopback.demoTenant().changes.changes().back().action, u"updated");
}

TEST_F(PushEndpointsTest, anUpdateFromAnOlderVersionIsAConflict)
{
    store().insert(u"product"_qs, {{"name", "Tea"}, {"version", 5}});
    // Version 3 is behind the stored 5, so the update is refused and the reply names the server's
    // version.
    const Answer stale = call("POST", u"/product/update"_qs, {{"id", 1}, {"name", "Coffee"}, {"version", 3}});
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.body, (json{{"message", "Version conflict"}, {"server_version", 5}}));
    // Equal as a whole, so neither the name, the version nor a change time was written.
    EXPECT_EQ(store().record(u"product"_qs, 1), (json{{"id", 1}, {"name", "Tea"}, {"version", 5}}));

    // An update that names the current version passes and raises it from 5 to 6.
    EXPECT_EQ(call("POST", u"/product/update"_qs, {{"id", 1}, {"name", "Coffee"}, {"version", 5}}).status, 200);
    EXPECT_EQ(untimed(store().record(u"product"_qs, 1)), (json{{"id", 1}, {"name", "Coffee"}, {"version", 6}}));
    // With no version sent there is nothing to compare, so the update passes, and the version
    // still goes from 6 to 7.
    EXPECT_EQ(call("POST", u"/product/update"_qs, {{"id", 1}, {"name", "Cocoa"}}).status, 200);
    EXPECT_EQ(store().record(u"product"_qs, 1)->at("version"), 7);
}

TEST_F(PushEndpointsTest, aLocalIdInAReferenceIsRefused)
{
    struct Case
    {
        QString path;
        json body;
        // Empty: accepted.
        std::string member;
    };
    // A member inside a list is named by its path, and the index counts every element: in the
    // voucher, element 0 is fine, element 1 is a text and is passed over, and element 2 gives
    // items.2.account_id. References are judged by form alone: brand_id 4 draws no error although
    // no brand was stored.
    const Case cases[] = {
        {u"/product/store"_qs, {{"name", "Tea"}, {"category_id", localA}}, "category_id"},
        {u"/product/store"_qs, {{"name", "Tea"}, {"brand_id", 4}, {"unit_id", localB}}, "unit_id"},
        {u"/orders/store"_qs, {{"customer_id", localA}, {"items", {{{"product_id", 7}}}}}, "customer_id"},
        {u"/vouchers/store"_qs,
         {{"items", {{{"account_id", 4}}, "note", {{"account_id", localC}}}}},
         "items.2.account_id"},
        {u"/purchase/store"_qs, {{"supplier_id", 9}, {"items", {{{"product_id", localB}}}}}, "items.0.product_id"},
        // Server ids as numbers or texts, and a 36-character text without a hyphen.
        {u"/product/store"_qs,
         {{"name", "Tea"}, {"category_id", "12"}, {"brand_id", 3}, {"unit_id", std::string(36, 'a')}},
         ""},
        // A category names its parent by the local id until the parent reaches the server.
        {u"/category/store"_qs, {{"name", "Tea"}, {"parent_id", localA}, {"category_id", localB}}, ""},
    };
    qint64 accepted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.dump());
        const Answer a = call("POST", c.path, c.body);
        if (c.member.empty()) {
            EXPECT_EQ(a.status, 201);
            ++accepted;
            continue;
        }
        // The same sentence serves as the message and as the entry under the member's path, so
        // both are built from the one text.
        const std::string text = "The selected " + c.member + " is invalid.";
        EXPECT_EQ(a.status, 422);
        EXPECT_EQ(a.body, (json{{"message", text}, {"errors", {{c.member, {text}}}}}));
    }
    // Two of the cases are accepted, so the store must have made exactly two records; a refused
    // body that was stored would show here.
    EXPECT_EQ(store().creations(), accepted);

    // An update is checked the same way and leaves the record as it was.
    const qint64 id = store().insert(u"product"_qs, {{"name", "Milk"}});
    // Two bad references at once: both must be reported, each under its own member, and the valid
    // new name must not be applied either.
    const Answer update =
        call("POST", u"/product/update"_qs, {{"id", id}, {"name", "x"}, {"category_id", localA}, {"brand_id", localB}});
    EXPECT_EQ(update.status, 422);
    EXPECT_EQ(update.body["errors"], (json{{"category_id", {"The selected category_id is invalid."}},
                                           {"brand_id", {"The selected brand_id is invalid."}}}));
    EXPECT_EQ(store().record(u"product"_qs, id)->at("name"), "Milk");
}

TEST_F(PushEndpointsTest, aRepeatedIdempotencyKeyGetsTheFirstReplyAndChangesNothing)
{
    const QByteArray key = "create-product-" + QByteArray::fromStdString(localA);
    const Answer first = call("POST", u"/product/store"_qs, {{"local_id", localA}, {"name", "Tea"}}, key);
    ASSERT_EQ(first.status, 201);
    // The name differs from the first request's, yet the stored reply is returned: under a known
    // key the new body isn't applied.
    const Answer second = call("POST", u"/product/store"_qs, {{"local_id", localA}, {"name", "Other"}}, key);
    EXPECT_EQ(second.status, 201);
    // Compares the bytes and not the parsed JSON, so the replay must be the very reply sent first.
    EXPECT_EQ(second.raw, first.raw);
    EXPECT_EQ(store().records(u"product"_qs).size(), 1u);
    EXPECT_EQ(store().creations(), 1);
    EXPECT_EQ(store().idempotentReplays(), 1);

    // Refusals below 500 are kept too: the same key stays refused even with a mended body.
    const Answer refused = call("POST", u"/product/store"_qs, {{"category_id", localA}}, "k-refused");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(call("POST", u"/product/store"_qs, {{"category_id", 1}}, "k-refused").raw, refused.raw);

    // The keys are the tenant's own: another tenant handles the same key anew.
    ServerTenant &acme = loopback.server().state().addTenant(u"acme"_qs, u"Acme"_qs, u"A Owner"_qs,
                                                             u"owner@acme.test"_qs, u"password1"_qs);
    // The scope's client is signed in to the demo tenant, so acme needs a client with its own
    // domain and a token of its own.
    const auto acmeClient = clientFor(loopback.server().tenantDomain(u"acme"_qs), acme.issueToken(1));
    EXPECT_EQ(answerOf(acmeClient, request("POST", u"/product/store"_qs, {{"name", "Acme tea"}}, key)).status, 201);
    EXPECT_EQ(loopback.server().pushStore(u"acme"_qs).records(u"product"_qs).size(), 1u);
    // Still one: the creation under the shared key went to acme's store and left demo's as it was.
    EXPECT_EQ(store().records(u"product"_qs).size(), 1u);
}

TEST_F(PushEndpointsTest, aRequestRefusedForItsTokenOrHeadersIsNotRememberedUnderItsKey)
{
    ServerTenant *demo = loopback.server().state().tenant(loopback.demo().subdomain);
    // One client fails on its token and the other on its headers. Both use the key k1, which the
    // accepted request then uses again.
    const auto strangerClient = clientFor(loopback.demoDomain(), u"not-a-token"_qs);
    const auto headerlessClient = clientFor(loopback.demoDomain(), demo->issueToken(1), false);
    EXPECT_EQ(answerOf(strangerClient, request("POST", u"/product/store"_qs, {{"name", "Tea"}}, "k1")).status, 401);
    EXPECT_EQ(answerOf(headerlessClient, request("POST", u"/product/store"_qs, {{"name", "Tea"}}, "k1")).status, 400);
    EXPECT_EQ(store().creations(), 0);

    // Had either refusal been kept under k1, this would get the 401 or 400 back instead of
    // creating a record.
    EXPECT_EQ(call("POST", u"/product/store"_qs, {{"name", "Tea"}}, "k1").status, 201);
    EXPECT_EQ(store().creations(), 1);
    EXPECT_EQ(store().idempotentReplays(), 0);
}

TEST_F(PushEndpointsTest, aScriptedFaultAnswersOnceAndTheRetryIsHandled)
{
    // A script matches the full path the server sees, while call() takes paths relative to the
    // client's base URL.
    const QString path = u"/api/v1/product/store"_qs;
    for (const int status : {500, 503}) {
        SCOPED_TRACE(status);
        // A key for each status, or the second round would replay the first round's creation.
        const QByteArray key = "key-" + QByteArray::number(status);
        loopback.server().script(ScriptedReply::json(path, status, json{{"message", "Server Error"}}));
        EXPECT_EQ(call("POST", u"/product/store"_qs, {{"name", "Tea"}}, key).status, status);
        // Read after the fault, so the next check covers the retry alone. That the fault itself
        // created nothing shows in the total of 2 at the end.
        const qint64 before = store().creations();

        const Answer retried = call("POST", u"/product/store"_qs, {{"name", "Tea"}}, key);
        EXPECT_EQ(retried.status, 201);
        EXPECT_EQ(store().creations(), before + 1);
        EXPECT_EQ(call("POST", u"/product/store"_qs, {{"name", "Tea"}}, key).raw, retried.raw);
    }
    EXPECT_EQ(store().creations(), 2);
    // One replay a round, from the third call. The scripted 500 or 503 is not kept under the key,
    // or the retry would have been given it again.
    EXPECT_EQ(store().idempotentReplays(), 2);
}

TEST_F(PushEndpointsTest, aReplyLostAfterTheChangeIsRepeatedForTheRetry)
{
    ScriptedReply lost;
    lost.path = u"/api/v1/product/store"_qs;
    lost.kind = ScriptedReply::Kind::closeConnection;
    // The route runs and stores its record, and then the connection closes in place of the reply.
    lost.afterHandling = true;
    // Every time: the network layer may send the request again by itself once.
    lost.times = -1;
    loopback.server().script(lost);
    const HttpError error = failureOf(
        scope.appScope().tenantHttpClient()->send(request("POST", u"/product/store"_qs, {{"name", "Tea"}}, "lost")));
    // The client gets an error without a response, so it can't tell from this whether the record
    // was made.
    EXPECT_FALSE(error.response().has_value());
    // One record, even if the network layer sent the request twice, since both carry the key
    // "lost".
    EXPECT_EQ(store().creations(), 1);
    // The script has no end of its own, so the retry would lose its reply as well if this were
    // left out.
    loopback.server().clearScripts();

    const Answer retried = call("POST", u"/product/store"_qs, {{"name", "Tea"}}, "lost");
    EXPECT_EQ(retried.status, 201);
    EXPECT_EQ(retried.body["id"], 1);
    EXPECT_EQ(store().creations(), 1);
}

// Read off the wire, since what a client makes of a reply that ends early is the client's own
// affair: the cut reply announces more than it sends, and sends the first half of the real one.
TEST_F(PushEndpointsTest, aReplyCutAfterTheChangeCarriesTheStartOfTheRealOne)
{
    ScriptedReply cut;
    cut.path = u"/api/v1/product/store"_qs;
    cut.kind = ScriptedReply::Kind::truncated;
    cut.afterHandling = true;
    loopback.server().script(cut);

    ServerTenant *demo = loopback.server().state().tenant(loopback.demo().subdomain);
    const QByteArray body = R"({"name":"Tea"})";
    QTcpSocket socket;
    // The socket goes to the plain loopback address, so the tenant's domain reaches the server
    // only through the Host header written below.
    socket.connectToHost(QHostAddress::LocalHost, loopback.server().port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // What the client usually adds has to be written by hand here: the token, the device headers
    // and a Content-Length that matches the body. The key lets the whole reply be fetched
    // afterwards.
    socket.write("POST /api/v1/product/store HTTP/1.1\r\nHost: " + loopback.demoDomain().toLatin1() +
                 "\r\nAuthorization: Bearer " + demo->issueToken(1).toLatin1() +
                 "\r\nX-Device-Id: d\r\nX-App-Version: 1.0.0\r\nX-Client-Version: 1.0.0\r\nX-Platform: mobile"
                 "\r\nIdempotency-Key: cut\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray received;
    // The cut reply never reaches its announced length, so the server closing the connection is
    // the sign that everything has come.
    ASSERT_TRUE(waitUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    // Picks up bytes that arrived between the last read in the loop and the disconnect.
    received += socket.readAll();
    EXPECT_EQ(store().creations(), 1);

    // The same key and body bring back the stored reply in full, which is the one the cut bytes
    // were taken from. Parsing the same text keeps the two requests alike.
    const Answer whole = call("POST", u"/product/store"_qs, json::parse(body.toStdString()), "cut");
    ASSERT_EQ(whole.status, 201);
    const qsizetype split = received.indexOf("\r\n\r\n");
    ASSERT_GT(split, 0);
    EXPECT_TRUE(received.startsWith("HTTP/1.1 201 "));
    // Skips the four bytes of the blank line that ends the headers; what follows is the body as
    // far as it was sent.
    const QByteArray sent = received.mid(split + 4);
    // The half is rounded down: a reply of 81 bytes would be cut after 40.
    EXPECT_EQ(sent, whole.raw.left(whole.raw.size() / 2));
    // Keeping two bytes past split leaves the line end of the last header in the text, so the
    // pattern matches even when Content-Length comes last.
    const auto length = QRegularExpression(u"\\r\\nContent-Length: (\\d+)\\r\\n"_qs)
                            .match(QString::fromLatin1(received.left(split + 2)));
    ASSERT_TRUE(length.hasMatch());
    EXPECT_GT(length.captured(1).toLongLong(), sent.size());
    // Still one: fetching the whole reply was a replay, not a second creation.
    EXPECT_EQ(store().creations(), 1);
}

TEST_F(PushEndpointsTest, aBatchCreatesEachOperationAndReportsAnEarlierCreationAsAConflict)
{
    // The local id stands beside the data, which need not repeat it. Operations default to
    // "create", so an unsupported one has to be asked for.
    const auto op = [](const char *entityType, const std::string &localId, json data,
                       const char *operation = "create") {
        return json{{"entity_type", entityType}, {"operation", operation}, {"data", data}, {"local_id", localId}};
    };
    // Three operations are good and three are refused for different reasons. Each is judged by
    // itself, so a refusal doesn't undo the ones before it, and the batch as a whole still answers
    // 200.
    const json first = {{"operations",
                         {op("product", localA, {{"local_id", localA}, {"name", "Tea"}}),
                          op("product_variant", localB, {{"product_id", 1}, {"name", "Large"}}),
                          op("category", localC, {{"name", "Drinks"}, {"parent_id", localA}}),
                          op("product", localB, {{"name", "Milk"}, {"brand_id", localC}}),
                          op("order", localC, {{"total", 5.0}}), op("product", localC, {{"name", "Oat"}}, "update")}}};
    const Answer a = call("POST", u"/sync/batch"_qs, first);
    EXPECT_EQ(a.status, 200);
    // Results come in the order of the operations. Each success has id 1 because every resource
    // counts for itself. The category passes with a local parent_id, while the product with a
    // local brand_id does not.
    EXPECT_EQ(a.body, (json{{"results",
                             {{{"success", true}, {"id", 1}, {"local_id", localA}, {"entity_type", "product"}},
                              {{"success", true}, {"id", 1}, {"local_id", localB}, {"entity_type", "product_variant"}},
                              {{"success", true}, {"id", 1}, {"local_id", localC}, {"entity_type", "category"}},
                              {{"success", false}, {"error", "The selected brand_id is invalid."}},
                              {{"success", false}, {"error", "Unsupported entity type: order"}},
                              {{"success", false}, {"error", "Unsupported operation: update"}}}}}));
    EXPECT_EQ(untimed(store().records(u"product-variant"_qs)),
              (std::vector<json>{{{"id", 1}, {"product_id", 1}, {"name", "Large"}, {"status", 1}}}))
        << "a new variant is active";

    // localA already names a product, so its creation is a conflict. localB failed in the first
    // batch and left no record, so with a mended brand_id it is free to be created now.
    const json second = {
        {"operations",
         {op("product", localA, {{"local_id", localA}, {"name", "Tea"}}),
          op("product", localB, {{"name", "Milk"}, {"brand_id", 2}}), op("category", localA, {{"name", "Food"}})}}};
    const Answer b = call("POST", u"/sync/batch"_qs, second);
    EXPECT_EQ(b.body["results"][0], (json{{"success", false},
                                          {"conflict", true},
                                          {"status_code", 409},
                                          {"existing_id", 1},
                                          {"error", "Record already exists (existing_id: 1)"}}));
    EXPECT_EQ(b.body["results"][1]["id"], 2);
    // The same local id under another entity type is another record.
    EXPECT_EQ(b.body["results"][2]["id"], 2);
    EXPECT_EQ(store().records(u"product"_qs).size(), 2u);
    // Three from the first batch and two from the second; the conflict adds none.
    EXPECT_EQ(store().creations(), 5);

    // An empty list is a valid batch with no results; leaving the list out is refused.
    EXPECT_EQ(call("POST", u"/sync/batch"_qs, json{{"operations", json::array()}}).body,
              (json{{"results", json::array()}}));
    EXPECT_EQ(call("POST", u"/sync/batch"_qs, json::object()).status, 422);
}

TEST_F(PushEndpointsTest, theSyncLogKeepsEveryEntry)
{
    const json one = {{"entity_type", "product"}, {"status", "success"}, {"status_code", 201}};
    const json two = {{"entity_type", "unit"}, {"status", "failed"}, {"status_code", 0}};
    const Answer logged = call("POST", u"/sync/log"_qs, {{"entries", {one, two}}});
    EXPECT_EQ(logged.status, 200);
    EXPECT_EQ(logged.body, (json{{"success", true}}));
    EXPECT_EQ(call("POST", u"/sync/log"_qs, {{"entries", {one}}}).status, 200);
    // Entries are appended in the order sent, and the repeated one is kept twice, not merged.
    EXPECT_EQ(store().syncLog(), (std::vector<json>{one, two, one}));
    // Entries must be a list; a text in their place is refused.
    EXPECT_EQ(call("POST", u"/sync/log"_qs, {{"entries", "none"}}).status, 422);
}

TEST_F(PushEndpointsTest, aRecordAddressedByItsStorePathIsChangedByPutAndRemovedByDelete)
{
    const QString resources[] = {u"product"_qs, u"product-variant"_qs,  u"category"_qs,  u"brand"_qs,
                                 u"unit"_qs,    u"unit/conversions"_qs, u"stock-take"_qs};
    for (const QString &resource : resources) {
        SCOPED_TRACE(resource.toStdString());
        // The trailing underscore keeps the name apart from the fixture's store(), which the loop
        // also calls.
        const QString store_ = u"/"_qs + resource + u"/store"_qs;
        ASSERT_EQ(call("POST", store_, {{"name", "a"}}).body["id"], 1);
        ASSERT_EQ(call("POST", store_, {{"name", "b"}}).body["id"], 2);

        // The id in the path decides. The body names localA, which gets a 404 when it is the id of
        // a plain update, but here it doesn't matter.
        const Answer changed = call("PUT", store_ + u"/1"_qs, {{"id", localA}, {"name", "c"}});
        EXPECT_EQ(changed.status, 200);
        EXPECT_EQ(store().record(resource, 1)->at("name"), "c");

        EXPECT_EQ(call("DELETE", store_ + u"/2"_qs).status, 200);
        EXPECT_FALSE(store().record(resource, 2)) << "a deletion the server answers as done is done";
        EXPECT_EQ(call("DELETE", store_ + u"/2"_qs).status, 404);
        EXPECT_EQ(call("PUT", store_ + u"/2"_qs, {{"name", "d"}}).status, 404);
        // A local id is no more use in the path than in the body: it matches no record.
        EXPECT_EQ(call("DELETE", store_ + u"/"_qs + QString::fromStdString(localB)).status, 404);
        // A path that names a record takes PUT and DELETE, not POST. The name checked next is
        // still "c", so the refused call changed nothing.
        EXPECT_EQ(call("POST", store_ + u"/1"_qs, {{"name", "e"}}).status, 405);
        EXPECT_EQ(store().record(resource, 1)->at("name"), "c");
    }
}

TEST_F(PushEndpointsTest, aBatchCreatesInTheRecordSetOfItsEntityTypesSingleStore)
{
    const json refund = {{"refund_order_id", localA}, {"items", {{{"product_id", 1}, {"quantity", 1}}}}};
    // The two notes differ in their local id, so the batched one is a new note and not a repeat of
    // the first.
    const auto note = [](const std::string &localId) {
        return json{{"purchase_order_id", 60},
                    {"supplier_id", 5},
                    {"items", {{{"product_id", 70}, {"quantity_received", 2}}}},
                    {"local_grn_id", localId}};
    };
    // Each case creates one record through its own route and one through the batch. The resource
    // is the name the store files both under, which need not be the entity type: grn goes to
    // purchase/grn.
    const struct
    {
        const char *entityType;
        const char *storePath;
        const char *resource;
        json single;
        json batched;
    } cases[] = {
        {"product", "/product/store", "product", {{"name", "a"}}, {{"name", "b"}}},
        {"product_variant", "/product-variant/store", "product-variant", {{"name", "a"}}, {{"name", "b"}}},
        {"category", "/category/store", "category", {{"name", "a"}}, {{"name", "b"}}},
        {"brand", "/brand/store", "brand", {{"name", "a"}}, {{"name", "b"}}},
        {"unit", "/unit/store", "unit", {{"name", "a"}}, {{"name", "b"}}},
        {"refund", "/order/refund", "refund", refund, {{"refund_order_id", localB}, {"items", refund["items"]}}},
        {"grn", "/purchase/grn/store", "purchase/grn", note("n-a"), note("n-b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entityType);
        // The view compares the text; comparing the two char pointers with == would compare
        // addresses.
        if (std::string_view(c.entityType) == "grn") {
            // A note is received against an order of products the server holds.
            store().insertAt(u"product"_qs, 70, {{"name", "Tea"}});
            store().insertAt(u"purchase/order"_qs, 60, {{"status", "approved"}});
        }
        ASSERT_EQ(call("POST", QString::fromLatin1(c.storePath), c.single).status, 201);
        // localC serves every case, which works because a local id is looked up within its entity
        // type.
        const json operations = {
            {"operations",
             {{{"entity_type", c.entityType}, {"operation", "create"}, {"data", c.batched}, {"local_id", localC}}}}};
        const Answer batched = call("POST", u"/sync/batch"_qs, operations);
        ASSERT_EQ(batched.body["results"][0]["success"], true);
        // The first record came by the single route and the second by the batch. The loop below
        // compares which members they have and not the values, since ids and names differ.
        const std::vector<json> records = store().records(QString::fromLatin1(c.resource));
        ASSERT_EQ(records.size(), 2u) << "the single store and the batch fill one record set";
        // Made alike: what the server adds to a stored record it adds to a batched one.
        for (auto it = records[0].begin(); it != records[0].end(); ++it)
            EXPECT_EQ(records[1].contains(it.key()), true) << it.key();
    }
}
