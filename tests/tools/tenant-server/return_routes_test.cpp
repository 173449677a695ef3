/*
 * Drives the return routes over HTTP as the signed-in demo tenant and compares each answer with
 * what the server's store then holds. A request goes through one helper that can add the
 * idempotency key as a header, and the store is read directly for records, states and counters.
 * Keys matter throughout: a request that repeats one gets the stored answer, so the tests use a
 * fresh key wherever they want new work done. The tenant's change sequence serves as a second
 * witness that an accepted move is published and a refused one is not.
 */
#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The tenant server's returns: a create is a draft whose reply shape a test chooses, approval and
// reversal follow the return's states, a repeated key is answered from the key store, and the
// lists give each return back with the key it was created under.

namespace {

using json = nlohmann::ordered_json;
using Shape = PushStore::ReturnReplyShape;

// One line of 2 × 5.0 plus 1.0 tax and no discount, which is the total of 11.0 the create test
// expects. The key goes into the body as well, apart from any header.
json returnBody(const std::string &key)
{
    return {{"return_date", "2026-12-04"},
            {"items", {{{"product_id", 7}, {"quantity", 2.0}, {"unit_price", 5.0}, {"tax", 1.0}, {"discount", 0.0}}}},
            {"idempotency_key", key}};
}

class ReturnRoutesTest : public ::testing::Test
{
protected:
    // The members below are already built when this body runs, so it can sign in although they are
    // declared further down. `scope` has to stay ahead of `loopback`, which is built from it.
    ReturnRoutesTest() { loopback.signInDemo(scope); }

    // An empty key sends no Idempotency-Key header at all, which is how the tests make a request
    // that is not tied to a stored answer.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    PushStore &store() { return loopback.server().pushStore(); }
    // A record that does not exist comes back as null.
    json stored(const QString &resource, qint64 id) { return store().record(resource, id).value_or(json()); }

    TestScope scope;
    LoopbackServer loopback{scope};
};

TEST_F(ReturnRoutesTest, aCreatedReturnIsADraftAndItsReplyTakesTheShapeTheTestSets)
{
    struct Case
    {
        const char *path;
        Shape shape;
        const char *resource;
        // The reply without its "success" member, with the stored record left out as "<record>".
        json expected;
    };
    const Case cases[] = {
        {"/sales-returns", Shape::kindObject, "sales-return", {{"sales_return", "<record>"}}},
        {"/purchase-returns", Shape::kindObject, "purchase-return", {{"purchase_return", "<record>"}}},
        {"/sales-returns", Shape::data, "sales-return", {{"data", "<record>"}}},
        {"/purchase-returns", Shape::id, "purchase-return", {{"id", "<id>"}}},
        {"/sales-returns", Shape::none, "sales-return", json::object()},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.expected.dump());
        // The shape is a setting of the store that stays until it is changed, so it is set again
        // for each case before the call.
        store().setReturnReplyShape(c.shape);
        // A new key per case, "key-1" to "key-5". With a repeated key the server would replay the
        // earlier reply, in the earlier shape.
        const std::string key = "key-" + std::to_string(++n);
        const Answer created = call("POST", QString::fromLatin1(c.path), returnBody(key), QByteArray(key.c_str()));
        ASSERT_EQ(created.status, 201);
        const std::vector<json> records = store().records(QString::fromLatin1(c.resource));
        ASSERT_FALSE(records.empty());
        // The last record of the kind is taken as the one just created, since earlier cases leave
        // theirs in the same store.
        const json &record = records.back();
        EXPECT_EQ(record["status"], "draft");
        EXPECT_EQ(record["total_amount"], 11.0);
        EXPECT_EQ(record["idempotency_key"], key);

        json expected = c.expected;
        // The expected reply can only be completed now, because the record and its id exist only
        // after the create. `value` is a reference, so assigning to it changes `expected` itself.
        for (auto &[name, value] : expected.items()) {
            if (value == "<record>")
                value = record;
            else if (value == "<id>")
                value = record["id"];
        }
        json reply = created.body;
        EXPECT_EQ(reply["success"], true);
        // With "success" checked and removed, the comparison covers the whole rest of the reply,
        // so an extra member would fail it too.
        reply.erase("success");
        EXPECT_EQ(reply, expected);
    }
}

TEST_F(ReturnRoutesTest, approvalAndReversalFollowTheReturnsStates)
{
    // Put straight into the store and not through the create route, so the creation counter can be
    // expected to stay at 0 at the end.
    const qint64 sales = store().insert(u"sales-return"_qs, {{"status", "draft"}});
    const qint64 purchase = store().insert(u"purchase-return"_qs, {{"status", "draft"}});
    struct Step
    {
        QString path;
        int status;
        json message; // null: the accepted reply carries the record
        const char *after;
    };
    const QString s = u"/sales-returns/"_qs + QString::number(sales);
    const QString p = u"/purchase-returns/"_qs + QString::number(purchase);
    // The order matters: a step starts from the state the previous one left. The sales return goes
    // from draft to approved to reversed, and is refused whenever the move does not fit, also once
    // it is reversed.
    const Step steps[] = {
        {s + u"/reverse"_qs, 422, "Only approved sales returns can be reversed", "draft"},
        {s + u"/approve"_qs, 200, nullptr, "approved"},
        {s + u"/approve"_qs, 422, "Only draft sales returns can be approved", "approved"},
        {s + u"/reverse"_qs, 200, nullptr, "reversed"},
        {s + u"/reverse"_qs, 422, "Only approved sales returns can be reversed", "reversed"},
        {s + u"/approve"_qs, 422, "Only draft sales returns can be approved", "reversed"},
        {p + u"/approve"_qs, 200, nullptr, "approved"},
        {p + u"/approve"_qs, 422, "Only draft purchase returns can be approved", "approved"},
        {p + u"/reverse"_qs, 200, nullptr, "reversed"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.path.toStdString() + " -> " + step.after);
        // Read anew before each step, so growth or standstill is judged for that step alone.
        const qint64 before = loopback.demoTenant().changes.lastSequence();
        const Answer answer = call("POST", step.path);
        EXPECT_EQ(answer.status, step.status);
        const bool sale = step.path.startsWith(u"/sales-");
        const json record = stored(sale ? u"sales-return"_qs : u"purchase-return"_qs, sale ? sales : purchase);
        EXPECT_EQ(record["status"], step.after);
        if (step.status == 200) {
            // The reply must carry the record as it stands after the move, not as it was before.
            EXPECT_EQ(answer.body["data"], record);
            EXPECT_GT(loopback.demoTenant().changes.lastSequence(), before) << "a move is a change the pull sees";
        } else {
            EXPECT_EQ(answer.body["message"], step.message);
            EXPECT_EQ(loopback.demoTenant().changes.lastSequence(), before) << "a refusal changes nothing";
        }
    }
    // Refused attempts do not count: the sales return was asked to approve three times and to
    // reverse three times, and each was accepted once.
    EXPECT_EQ(store().returnTransitions(u"sales-return"_qs, u"approve"_qs), 1);
    EXPECT_EQ(store().returnTransitions(u"sales-return"_qs, u"reverse"_qs), 1);
    EXPECT_EQ(store().returnTransitions(u"purchase-return"_qs, u"approve"_qs), 1);
    EXPECT_EQ(store().returnTransitions(u"purchase-return"_qs, u"reverse"_qs), 1);

    // An id never given out, or one of the other kind, is not found.
    for (const QString &path : {u"/sales-returns/999/approve"_qs, u"/purchase-returns/999/reverse"_qs,
                                u"/sales-returns/"_qs + QString::number(purchase + 50) + u"/approve"_qs})
        EXPECT_EQ(call("POST", path).status, 404) << path.toStdString();
    EXPECT_EQ(store().creations(), 0) << "none of this makes a record";
}

TEST_F(ReturnRoutesTest, aRepeatedKeyIsAnsweredFromTheKeyStoreAndChangesNothing)
{
    const Answer created = call("POST", u"/sales-returns"_qs, returnBody("create-key"), "create-key");
    ASSERT_EQ(created.status, 201);
    const qint64 id = created.body["sales_return"]["id"].get<qint64>();
    const Answer again = call("POST", u"/sales-returns"_qs, returnBody("create-key"), "create-key");
    // Compares the raw bytes, so the replay is the stored answer itself and not a fresh one that
    // happens to mean the same.
    EXPECT_EQ(again.raw, created.raw);
    EXPECT_EQ(store().creations(u"sales-return"_qs), 1);

    const QString approve = u"/sales-returns/"_qs + QString::number(id) + u"/approve"_qs;
    // An approval has no body here, so its key travels in the header alone.
    const Answer approved = call("POST", approve, nullptr, "approve-sr-local");
    ASSERT_EQ(approved.status, 200);
    // The device never heard the answer and sends the approval again under its key: the same
    // answer, not a refusal of a return that is no draft any more.
    const Answer repeated = call("POST", approve, nullptr, "approve-sr-local");
    EXPECT_EQ(repeated.status, 200);
    EXPECT_EQ(repeated.raw, approved.raw);
    EXPECT_EQ(store().returnTransitions(u"sales-return"_qs, u"approve"_qs), 1);
    // One replay for the repeated create and one for the repeated approval.
    EXPECT_EQ(store().idempotentReplays(), 2);
    // Under another key the server sees a second approval of an approved return.
    EXPECT_EQ(call("POST", approve, nullptr, "another").status, 422);
}

TEST_F(ReturnRoutesTest, theListsCarryEachReturnsKeyAndStatus)
{
    ASSERT_EQ(call("POST", u"/sales-returns"_qs, returnBody("sr-key"), "sr-key").status, 201);
    // A key that came only in the body is the record's key too.
    ASSERT_EQ(call("POST", u"/purchase-returns"_qs, returnBody("pr-body-key")).status, 201);
    // The id is read from the store, as the purchase return's create reply was checked for its
    // status alone.
    const qint64 purchase = store().records(u"purchase-return"_qs).back()["id"].get<qint64>();
    ASSERT_EQ(call("POST", u"/purchase-returns/"_qs + QString::number(purchase) + u"/approve"_qs).status, 200);

    // The lists live under the singular path, "/sales-return/list", while creating and approving
    // use the plural.
    const json sales = call("GET", u"/sales-return/list"_qs).body["sales_returns"];
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0]["idempotency_key"], "sr-key");
    EXPECT_EQ(sales[0]["status"], "draft");
    const json purchases = call("GET", u"/purchase-return/list"_qs).body["purchase_returns"];
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["idempotency_key"], "pr-body-key");
    EXPECT_EQ(purchases[0]["status"], "approved");
}

} // namespace
