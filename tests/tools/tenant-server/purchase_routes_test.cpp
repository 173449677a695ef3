/*
 * Sends purchase orders and goods received notes to an in-process tenant server through the
 * signed-in client, then compares the replies with what its PushStore holds. The fixture seeds
 * product 9, unit 4 and variant 11, so a body can name ids the server knows beside ids it doesn't.
 * An order starts as a draft, is approved, then received, or is cancelled; the steps build on the
 * status left by the ones before, so the calls of the two later tests must keep their order. A
 * confirmed note carries its quantities back to the lines of its order.
 */
#include "core/api/http_client.h"
#include "loopback_server.h"
#include "purchase_routes.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The server's purchase order and goods received note routes: what they store, what they refuse,
// and how an order's status moves.

namespace {

using json = nlohmann::ordered_json;

class PurchaseRoutesTest : public ::testing::Test
{
protected:
    PurchaseRoutesTest()
    {
        // Sign-in comes before the first call(), which sends through the scope's tenant client. No
        // supplier is seeded here, though the orders name supplier 7 and are accepted.
        loopback.signInDemo(scope);
        store().insertAt(u"product"_qs, 9, {{"name", "Tea"}});
        store().insertAt(u"unit"_qs, 4, {{"name", "Carton"}});
        store().insertAt(u"product-variant"_qs, 11, {{"name", "Mint"}});
    }
    Answer call(const QString &path, const json &body, const QByteArray &key = {})
    {
        const QList<QPair<QByteArray, QByteArray>> headers = key.isEmpty()
                                                                 ? QList<QPair<QByteArray, QByteArray>>{}
                                                                 : QList{qMakePair(QByteArray("Idempotency-Key"), key)};
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest("POST", path, body, headers));
    }
    PushStore &store() { return loopback.server().pushStore(); }
    static json order(json line = {{"product_id", 9}, {"quantity", 2}, {"unit_price", 5}})
    {
        return {{"supplier_id", 7}, {"items", {std::move(line)}}};
    }
    std::string statusOf(qint64 id) { return store().record(PurchaseRoutes::orders, id).value()["status"]; }

    // Declared before loopback, which takes a reference to it: members are built in this order and
    // destroyed in reverse.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(PurchaseRoutesTest, anOrderIsRefusedForABadBodyOrARecordTheServerNeverGaveOut)
{
    // Id 40 in the body makes the store call a change of an existing order, so a missing one
    // answers 404, while a bad reference inside a line answers 422. Product 10 and unit 5 are
    // simply not seeded.
    const struct
    {
        const char *name;
        json body;
        int status;
    } cases[] = {
        {"not an object", json::array({1}), 422},
        {"no lines", {{"supplier_id", 7}, {"items", json::array()}}, 422},
        {"a local supplier",
         {{"supplier_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d"}, {"items", order()["items"]}},
         422},
        {"an unknown product", order({{"product_id", 10}, {"quantity", 1}, {"unit_price", 1}}), 422},
        {"an unknown unit", order({{"product_id", 9}, {"quantity", 1}, {"unit_price", 1}, {"unit_id", 5}}), 422},
        {"a local variant",
         order({{"product_id", 9}, {"quantity", 1}, {"unit_price", 1}, {"variant_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e"}}),
         422},
        {"a quantity as letters", order({{"product_id", 9}, {"quantity", "two"}, {"unit_price", 1}}), 422},
        {"an unknown order to change", {{"id", 40}, {"supplier_id", 7}, {"items", order()["items"]}}, 404},
        {"a carton of a variant",
         order({{"product_id", 9},
                {"quantity", 2},
                {"unit_price", 60},
                {"unit_id", 4},
                {"conversion_factor", 24},
                {"variant_id", 11}}),
         201},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(u"/purchase/order/store"_qs, c.body).status, c.status);
    }
    // The cases share one store and the last alone is accepted, so a count of 1 shows that the
    // refusals left nothing behind.
    const std::vector<json> held = store().records(PurchaseRoutes::orders);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["items"][0]["unit_id"], 4);
    // Quantity 2 times conversion_factor 24 gives 48.
    EXPECT_EQ(held[0]["items"][0]["unit_quantity"], 48.0);
    EXPECT_EQ(held[0]["items"][0]["variant_id"], 11);
}

TEST_F(PurchaseRoutesTest, anOrderMovesOnlyAlongItsRules)
{
    const Answer created = call(u"/purchase/order/store"_qs, order(), "po-1");
    ASSERT_EQ(created.status, 201);
    const json id = created.body["purchase_order"]["id"];
    EXPECT_EQ(created.body["purchase_order"]["status"], "draft");
    EXPECT_EQ(created.body["purchase_order"]["po_number"], "PO-000001");
    EXPECT_EQ(call(u"/purchase/order/store"_qs, order(), "po-1").body, created.body) << "a repeat is a replay";
    EXPECT_EQ(store().records(PurchaseRoutes::orders).size(), 1u);

    // The id turns the store call into a change. It leaves supplier_id out and is still accepted,
    // and its quantity of 7 is what receiving the order later fills in.
    const json edit = {{"id", id},
                       {"notes", "rush"},
                       {"items", order({{"product_id", 9}, {"quantity", 7}, {"unit_price", 5}})["items"]}};
    EXPECT_EQ(call(u"/purchase/order/store"_qs, edit).status, 200);
    EXPECT_EQ(store().record(PurchaseRoutes::orders, id.get<qint64>()).value()["items"][0]["quantity"], 7.0);

    // A draft can't jump straight to received. Without a status, the approve route moves the order
    // to approved, so the later repeat of that call is refused.
    EXPECT_EQ(call(u"/purchase/order/approve"_qs, {{"id", id}, {"status", "received"}}).status, 422);
    EXPECT_EQ(call(u"/purchase/order/approve"_qs, {{"id", id}}).status, 200);
    EXPECT_EQ(statusOf(id.get<qint64>()), "approved");
    EXPECT_EQ(call(u"/purchase/order/store"_qs, edit).status, 422) << "only a draft is edited";
    EXPECT_EQ(call(u"/purchase/order/approve"_qs, {{"id", id}}).status, 422);
    EXPECT_EQ(call(u"/purchase/order/approve"_qs, {{"id", id}, {"status", "received"}}).status, 200);
    EXPECT_EQ(statusOf(id.get<qint64>()), "received");
    // Received through the status alone, the line counts as delivered in full: 7 of 7.
    EXPECT_EQ(store().record(PurchaseRoutes::orders, id.get<qint64>()).value()["items"][0]["received_quantity"], 7.0);
    EXPECT_EQ(call(u"/purchase/order/cancel"_qs, {{"id", id}}).status, 422);
    EXPECT_EQ(call(u"/purchase/order/cancel"_qs, {{"id", 99}}).status, 404);
    EXPECT_EQ(call(u"/purchase/order/approve"_qs, {{"id", "a local id"}}).status, 422);

    // Sent without a key, the same body makes a new order instead of replaying po-1.
    const Answer second = call(u"/purchase/order/store"_qs, order());
    EXPECT_EQ(call(u"/purchase/order/cancel"_qs, {{"id", second.body["purchase_order"]["id"]}}).status, 200);
    EXPECT_EQ(statusOf(second.body["purchase_order"]["id"].get<qint64>()), "cancelled");
}

TEST_F(PurchaseRoutesTest, oneLocalNoteIdIsOneNoteWhicheverRoadBringsIt)
{
    const json id = call(u"/purchase/order/store"_qs, order()).body["purchase_order"]["id"];
    ASSERT_EQ(call(u"/purchase/order/approve"_qs, {{"id", id}}).status, 200);
    const json note = {{"purchase_order_id", id},
                       {"supplier_id", 7},
                       {"received_date", "2026-12-03"},
                       {"items", {{{"product_id", 9}, {"quantity_received", 3}, {"quantity_rejected", 1}}}},
                       {"local_grn_id", "n-1"}};
    const Answer stored = call(u"/purchase/grn/store"_qs, note, "grn-key");
    ASSERT_EQ(stored.status, 201);
    EXPECT_EQ(stored.body["grn"]["status"], "draft");
    // The new key rules out a replay, so the note is recognised by its local_grn_id; 200 instead
    // of 201 says nothing was created.
    EXPECT_EQ(call(u"/purchase/grn/store"_qs, note, "another-key").status, 200) << "the same note, sent again";
    const json batch = {
        {"operations", {{{"entity_type", "grn"}, {"operation", "create"}, {"data", note}, {"local_id", "n-1"}}}}};
    const json result = call(u"/sync/batch"_qs, batch).body["results"][0];
    EXPECT_EQ(result["conflict"], true);
    EXPECT_EQ(result["existing_id"], stored.body["grn"]["id"]);
    ASSERT_EQ(store().records(PurchaseRoutes::notes).size(), 1u);

    EXPECT_EQ(call(u"/purchase/grn/confirm"_qs, {{"local_grn_id", "n-2"}}).status, 404);
    EXPECT_EQ(call(u"/purchase/grn/confirm"_qs, {{"local_grn_id", "n-1"}, {"auto_confirm", true}}).status, 200);
    EXPECT_EQ(store().records(PurchaseRoutes::notes)[0]["status"], "confirmed");
    // 3 received less 1 rejected leaves 2, which covers the ordered quantity of 2 and so moves the
    // order on to received.
    EXPECT_EQ(store().record(PurchaseRoutes::orders, id.get<qint64>()).value()["items"][0]["received_quantity"], 2.0);
    EXPECT_EQ(statusOf(id.get<qint64>()), "received") << "the 2 ordered are in";

    json badNote = note;
    // A fresh local id keeps this from being taken for a repeat of n-1, so the unseeded variant 12
    // gets checked.
    badNote["local_grn_id"] = "n-3";
    badNote["items"][0]["variant_id"] = 12;
    EXPECT_EQ(call(u"/purchase/grn/store"_qs, badNote).status, 422);
    badNote["purchase_order_id"] = 77;
    EXPECT_EQ(call(u"/purchase/grn/store"_qs, badNote).status, 422);
}
