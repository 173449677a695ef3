/*
 * Exercises a sale's life on the server through the signed-in HTTP client: placing it, changing
 * its status and refunding it, each checked against the push store behind the loopback server.
 * Refunds can arrive on their own route or inside a sync batch, and both must recognise the same
 * refund order, so several tests send one refund both ways. The stock tests seed products first,
 * since the cart and the refund lines name them by server id. One test needs no server and reads
 * the seeded demo shop directly.
 */
#include "demo_shop.h"
#include "loopback_server.h"
#include "push_store.h"
#include "tenant_state.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// What the server does with the changes of a sale after it was placed: its status, and its
// refunds, on their own route and in a batch.

namespace {

using json = nlohmann::ordered_json;

class OrderRoutesTest : public ::testing::Test
{
protected:
    // Signs in once both members exist, so that the calls below go out as the demo tenant.
    OrderRoutesTest() { loopback.signInDemo(scope); }

    // The key decides how a repeat is treated, so it is sent as a header when a test gives one and
    // left off otherwise.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    // The same store the HTTP routes write to, so a test can seed it before a call and inspect it
    // after.
    PushStore &store() { return loopback.server().pushStore(); }
    // A complete refund that tests then spoil or redirect one field at a time. The original order
    // and product 7 are not seeded by the tests that use it unchanged, and the refund is still
    // expected to be stored. The nested braces make items an array holding one line.
    static json refund(const std::string &refundOrderId, int quantity = 1)
    {
        return json{
            {"original_order_id", "c0ffee00-0000-4000-8000-000000000001"},
            {"refund_order_id", refundOrderId},
            {"reason", "defective"},
            {"note", nullptr},
            {"items",
             {{{"product_id", 7}, {"product_name", "Tea"}, {"quantity", quantity}, {"price", 10.0}, {"tax", 1.5}}}}};
    }
    // Wraps the same refund as one batch operation, with the refund order id doubling as the
    // operation's local_id. No idempotency key goes with it, so a repeat has to be recognised by
    // the refund order id.
    static json batchOf(const std::string &refundOrderId)
    {
        return json{{"operations",
                     {{{"entity_type", "refund"},
                       {"operation", "create"},
                       {"data", refund(refundOrderId)},
                       {"local_id", refundOrderId}}}}};
    }

    // Declared ahead of the server, which takes it on construction and is destroyed first.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(OrderRoutesTest, aStatusChangeUpdatesTheStoredSale)
{
    // Inserted directly, so the test depends on the status route alone and not on placing a sale.
    const qint64 id = store().insert(u"order"_qs, {{"order_status", "pending"}, {"source", "online_store"}});

    const Answer changed = call("PUT", u"/order/details/"_qs + QString::number(id), {{"order_status", "confirmed"}});
    ASSERT_EQ(changed.status, 200) << changed.raw.toStdString();
    EXPECT_EQ(changed.body.at("id"), id);
    const json stored = *store().record(u"order"_qs, id);
    EXPECT_EQ(stored.at("order_status"), "confirmed");
    // The body named the status and nothing else, so the source must survive: the change is merged
    // into the record, not put in its place.
    EXPECT_EQ(stored.at("source"), "online_store");
    EXPECT_TRUE(stored.contains("updated_at")) << "the pull sees the change";
    // Not a resource of its own: the sale is still the one record.
    EXPECT_EQ(store().records(u"order"_qs).size(), 1u);
    EXPECT_FALSE(store().resources().contains(u"order/details"_qs));

    // The name is printed when a case fails. The id cases differ in kind: a number that was not
    // stored and a device's UUID both give 404, because the path takes the server's id.
    struct Refusal
    {
        const char *name;
        QByteArray method;
        QString path;
        json body;
        int status;
    };
    const std::vector<Refusal> refusals = {
        {"an order the server never stored", "PUT", u"/order/details/99999"_qs, {{"order_status", "confirmed"}}, 404},
        {"a device's own id",
         "PUT",
         u"/order/details/c0ffee00-0000-4000-8000-000000000001"_qs,
         {{"order_status", "confirmed"}},
         404},
        {"no status", "PUT", u"/order/details/"_qs + QString::number(id), json::object(), 422},
        {"another method", "POST", u"/order/details/"_qs + QString::number(id), {{"order_status", "x"}}, 405},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(call(r.method, r.path, r.body).status, r.status) << r.name;
    // The last three refusals left the sale as the successful change had set it; the 405 case even
    // carried another status.
    EXPECT_EQ(store().record(u"order"_qs, id)->at("order_status"), "confirmed");
}

TEST_F(OrderRoutesTest, oneRefundOrderIsOneRefundOnEitherRoad)
{
    const std::string first = "c0ffee00-0000-4000-8000-00000000000a";
    const Answer posted = call("POST", u"/order/refund"_qs, refund(first), "refund-key");
    ASSERT_EQ(posted.status, 201) << posted.raw.toStdString();
    const json id = posted.body.at("id");
    EXPECT_EQ(call("POST", u"/order/refund"_qs, refund(first), "refund-key").raw, posted.raw)
        << "the same key gets the same answer";
    // Sent again under a new key, or in a batch that carries none: the stored refund answers.
    const Answer again = call("POST", u"/order/refund"_qs, refund(first), "another-key");
    // A new key with a known refund order gives 200 rather than 201, which tells the sender that
    // nothing new was made.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body.at("id"), id);
    const Answer batched = call("POST", u"/sync/batch"_qs, batchOf(first));
    ASSERT_EQ(batched.status, 200);
    // A batch reports a repeat per operation, by naming the refund already stored under
    // existing_id, while the batch as a whole still answers 200.
    EXPECT_EQ(batched.body.at("results").at(0).at("existing_id"), id);
    EXPECT_EQ(store().records(u"refund"_qs).size(), 1u);
    EXPECT_EQ(store().records(u"refund"_qs).front().at("items").at(0).at("quantity"), 1);

    // A refund that came first in a batch is not made again by its own route.
    const std::string second = "c0ffee00-0000-4000-8000-00000000000b";
    // The reverse order of the two roads: the batch creates and the route has to find it.
    const Answer made = call("POST", u"/sync/batch"_qs, batchOf(second));
    ASSERT_EQ(made.body.at("results").at(0).at("success"), true);
    const Answer followed = call("POST", u"/order/refund"_qs, refund(second), "third-key");
    EXPECT_EQ(followed.body.at("id"), made.body.at("results").at(0).at("id"));
    EXPECT_EQ(store().records(u"refund"_qs).size(), 2u);
    // Six sends carried two refund orders, so two creations are expected.
    EXPECT_EQ(store().creations(u"refund"_qs), 2);
}

TEST_F(OrderRoutesTest, anIncompleteRefundIsRefusedAndAScriptedRefusalAnswersInstead)
{
    // Each variant breaks one thing: no lines, an empty refund order id, or a product named by a
    // device's UUID where the server's number is needed. The bare array in the loop is not even an
    // object.
    json noItems = refund("c0ffee00-0000-4000-8000-00000000000c");
    noItems["items"] = json::array();
    json noRefundOrder = refund("");
    json localProduct = refund("c0ffee00-0000-4000-8000-00000000000d");
    localProduct["items"][0]["product_id"] = "c0ffee00-0000-4000-8000-0000000000ff";
    for (const json &body : {noItems, noRefundOrder, localProduct, json::array()})
        EXPECT_EQ(call("POST", u"/order/refund"_qs, body).status, 422) << body.dump();
    EXPECT_EQ(call("GET", u"/order/refund"_qs).status, 405);

    // The scripted path is written with its /api/v1 prefix, while the calls in these tests leave
    // the prefix out.
    loopback.server().script(
        ScriptedReply::json(u"/api/v1/order/refund"_qs, 422, {{"message", "Refund window closed"}}));
    // This body is complete and would be accepted on its own, so the 422 and its message can come
    // from the script alone.
    const Answer refused = call("POST", u"/order/refund"_qs, refund("c0ffee00-0000-4000-8000-00000000000e"));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body.at("message"), "Refund window closed");
    // Covers both halves of the test: neither the malformed refunds nor the one answered by the
    // script reached the store.
    EXPECT_TRUE(store().records(u"refund"_qs).empty());
}

TEST(DemoShopOrders, theOnlineStoreLeavesOrdersToConfirmAndDeliver)
{
    TenantState state;
    // Has to come before the tenant is looked up, because the pointer returned for it is
    // dereferenced straight away.
    state.seedDemo();
    ServerTenant &tenant = *state.tenant(u"demo"_qs);
    DemoShop::seed(tenant);
    int pending = 0;
    int confirmed = 0;
    for (const json &order : tenant.push.records(u"order"_qs)) {
        if (order.at("source") != "online_store")
            continue;
        SCOPED_TRACE(order.dump());
        // The comparison counts as 1 or 0, so an order in some other status adds to neither count.
        pending += order.at("order_status") == "pending";
        confirmed += order.at("order_status") == "confirmed";
        // An ASSERT, because the next line reads an id out of the customer, which must also exist
        // as a contact of the shop.
        ASSERT_TRUE(order.at("customer").is_object());
        EXPECT_TRUE(tenant.push.record(u"contact"_qs, order.at("customer").at("id").get<qint64>()));
        EXPECT_FALSE(order.at("order_details").empty());
    }
    EXPECT_GE(pending, 2);
    EXPECT_GE(confirmed, 2);
}

// A sale takes its goods off the server's stock, as a shop's server does, so a second device
// pulls the stock the first one sold from: a plain line by its quantity, a line in a unit by
// the base units that unit holds, a variant's line off the variant, its product then holding
// what its variants hold. A sale sent again under its key is not taken twice; a refused one
// takes nothing.
TEST_F(OrderRoutesTest, aSaleLowersTheServerStockOfWhatItSold)
{
    const qint64 piece = store().insert(u"unit"_qs, {{"name", "Piece"}});
    const qint64 box = store().insert(u"unit"_qs, {{"name", "Box"}});
    // Read as twelve pieces to one box, which is what the line sold by the box must take off the
    // stock kept in pieces.
    store().insert(u"unit/conversions"_qs, {{"from_unit_id", piece}, {"to_unit_id", box}, {"conversion_factor", 12.0}});
    const qint64 tea = store().insert(u"product"_qs, {{"name", "Tea"}, {"quantity", 50}, {"unit_id", piece}});
    // Starts at 12, the sum of its two variants below, 8 and 4, so the product and its variants
    // agree before the sale.
    const qint64 soap = store().insert(u"product"_qs, {{"name", "Soap"}, {"quantity", 12}, {"has_variants", true}});
    const qint64 lemon = store().insert(u"product-variant"_qs,
                                        {{"product_id", soap}, {"name", "Lemon"}, {"quantity", 8}, {"status", 1}});
    store().insert(u"product-variant"_qs, {{"product_id", soap}, {"name", "Lavender"}, {"quantity", 4}, {"status", 1}});
    // Read afresh from the store on each call, as a double, so whole and fractional stock compare
    // alike. A missing record throws and fails the test.
    const auto quantity = [&](const char *resource, qint64 id) {
        return store().record(QString::fromLatin1(resource), id).value().at("quantity").get<double>();
    };
    // Three lines, one for each way of selling: two pieces of tea, one box of tea and three of the
    // lemon variant. Cart ids are text here, while the variant id is a number.
    const json sale = {
        {"user_id", 0},
        {"cart",
         {{{"id", std::to_string(tea)}, {"quantity", 2.0}, {"price", 10.0}},
          {{"id", std::to_string(tea)}, {"quantity", 1.0}, {"price", 100.0}, {"unit_id", std::to_string(box)}},
          {{"id", std::to_string(soap)}, {"quantity", 3.0}, {"price", 7.0}, {"variant_id", lemon}}}},
        {"local_id", "c0ffee00-0000-4000-8000-00000000000a"}};

    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, sale, "sale-1").status, 201);
    // The two tea lines add up on one product: 2 pieces and 1 box of 12 leave 36 of the 50.
    EXPECT_EQ(quantity("product", tea), 50 - 2 - 12);
    EXPECT_EQ(quantity("product-variant", lemon), 5);
    // Lemon falls from 8 to 5 and lavender stays at 4, so soap becomes 9.
    EXPECT_EQ(quantity("product", soap), 9) << "the product holds what its variants hold";

    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, sale, "sale-1").status, 201);
    EXPECT_EQ(quantity("product", tea), 36) << "the same sale again";

    json unknown = sale;
    // The unknown product comes after three good lines, so a server that took stock line by line
    // before refusing would be caught here. The new key keeps the replay from answering instead.
    unknown["cart"].push_back({{"id", "999999"}, {"quantity", 1.0}, {"price", 1.0}});
    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, unknown, "sale-2").status, 422);
    EXPECT_EQ(quantity("product", tea), 36) << "a refused sale takes nothing";
    EXPECT_EQ(quantity("product-variant", lemon), 5);
}

TEST_F(OrderRoutesTest, aRefundGivesItsStockBackAndTheLastOneMarksItsSaleRefundedOnEitherRoad)
{
    // Ten in stock; the sale of 3 leaves 7, which is where the refunds below start from.
    const qint64 tea = store().insert(u"product"_qs, {{"name", "Tea"}, {"quantity", 10}});
    const std::string soldBy = "c0ffee00-0000-4000-8000-0000000000b1";
    const json sale = {{"user_id", 0},
                       {"cart", {{{"id", std::to_string(tea)}, {"quantity", 3.0}, {"price", 10.0}}}},
                       {"local_id", soldBy}};
    ASSERT_EQ(call("POST", u"/pos/place/order"_qs, sale, "sale-b1").status, 201);
    // Takes the last record as the sale just placed, so nothing may store another order between
    // the two lines.
    const qint64 order = store().records(u"order"_qs).back().at("id").get<qint64>();
    // Stock and order status are read together, since each refund has to move the stock and may
    // change the status.
    const auto held = [&] {
        const json product = store().record(u"product"_qs, tea).value();
        return std::make_pair(product.at("quantity").get<double>(),
                              store().record(u"order"_qs, order).value().at("order_status").get<std::string>());
    };
    // The cart sent an id, a quantity and a price but no name, so the server has to look the name
    // up.
    EXPECT_EQ(store().record(u"order"_qs, order)->at("order_details").at(0).at("name"), "Tea")
        << "a sale's line names its product as the order list gives it";
    // Points the shared refund at this sale by the local_id it was sent with, and at the seeded
    // product, so that the server can match the two.
    const auto refundOf = [&](const std::string &refundOrderId, int quantity) {
        json body = refund(refundOrderId, quantity);
        body["original_order_id"] = soldBy;
        body["items"][0]["product_id"] = tea;
        return body;
    };

    EXPECT_EQ(call("POST", u"/order/refund"_qs, refundOf("c0ffee00-0000-4000-8000-0000000000b2", 1)).status, 201);
    // One of three came back: 7 + 1 = 8, and with two still sold the sale keeps its completed
    // status.
    EXPECT_EQ(held(), std::make_pair(8.0, std::string("completed"))) << "a part refunded";

    // The remaining 2 bring the refunded total to the 3 sold. Sending them in a batch shows that
    // both roads count towards the same sale.
    const json last = refundOf("c0ffee00-0000-4000-8000-0000000000b3", 2);
    const json batch = {{"operations",
                         {{{"entity_type", "refund"},
                           {"operation", "create"},
                           {"data", last},
                           {"local_id", "c0ffee00-0000-4000-8000-0000000000b3"}}}}};
    EXPECT_EQ(call("POST", u"/sync/batch"_qs, batch).status, 200);
    EXPECT_EQ(held(), std::make_pair(10.0, std::string("refunded"))) << "all refunded";

    // The same refund sent again changes nothing.
    EXPECT_EQ(call("POST", u"/order/refund"_qs, last).status, 200);
    EXPECT_EQ(held(), std::make_pair(10.0, std::string("refunded")));
}
