/*
 * Drives the point-of-sale routes end to end: requests go through the application's own tenant
 * HTTP client to a loopback server signed in to the demo tenant. Records are put straight into the
 * server's push store, or read back from it, so an answer can be compared with what the server
 * keeps. The variant answers also go through the till's own parser.
 */
#include "features/pos/data/variant_lookup.h"

#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// What the till asks the server for: a product's variants, and the sale it places.

namespace {

using json = nlohmann::ordered_json;

class PosRoutesTest : public ::testing::Test
{
protected:
    PosRoutesTest() { loopback.signInDemo(scope); }

    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    PushStore &store() { return loopback.server().pushStore(); }

    // Declared before the loopback server, which is built from it and so has to be destroyed
    // first.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(PosRoutesTest, aProductsVariantsAreListedByItsServerId)
{
    // One product_id is a number and the next a string; both must match the 9100 in the path.
    const qint64 small = store().insert(u"product-variant"_qs, {{"product_id", 9100}, {"name", "Small"}});
    const qint64 large = store().insert(u"product-variant"_qs, {{"product_id", "9100"}, {"name", "Large"}});
    store().insert(u"product-variant"_qs, {{"product_id", 9101}, {"name", "Other"}});

    const Answer listed = call("GET", u"/product-variant/by-product/9100"_qs);
    ASSERT_EQ(listed.status, 200) << listed.raw.toStdString();
    // ordered_json compares objects with their keys in order, so id has to come before name. The
    // product_id is not sent back.
    EXPECT_EQ(listed.body,
              (json{{"variants", {{{"id", small}, {"name", "Small"}}, {{"id", large}, {"name", "Large"}}}}}));
    // The till reads it as the server sends it.
    const auto read = parseVariantsByProduct(listed.raw);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(serverIdOfVariantNamed(read, u"Large"_qs), QString::number(large));

    // An unknown product is an empty list, while an id that is not a number is a 404.
    EXPECT_EQ(call("GET", u"/product-variant/by-product/9999"_qs).body, (json{{"variants", json::array()}}));
    EXPECT_EQ(call("GET", u"/product-variant/by-product/abc"_qs).status, 404);
    EXPECT_EQ(call("POST", u"/product-variant/by-product/9100"_qs, json::object()).status, 405);

    // A test can make it answer as other servers do: a bare list, or anything at all.
    loopback.server().script(
        ScriptedReply::raw(u"/api/v1/product-variant/by-product/9100"_qs, 200, R"([{"id":3,"name":"Small"}])"));
    EXPECT_EQ(serverIdOfVariantNamed(parseVariantsByProduct(call("GET", u"/product-variant/by-product/9100"_qs).raw),
                                     u"Small"_qs),
              u"3"_qs);
}

TEST_F(PosRoutesTest, aPlacedSaleIsKeptAsAnOrderUnderItsKeyAndAnsweredWithItsId)
{
    const json sale = {{"user_id", 0},
                       {"type", 0},
                       {"paid_amount", 10.0},
                       {"collected_cash", 10.0},
                       {"payment_method", "cash"},
                       {"coupon_code", nullptr},
                       {"coupon_discount", 0},
                       {"source", "pos"},
                       {"cart", {{{"id", "7"}, {"quantity", 1.0}, {"price", 10.0}, {"tax", 0.0}, {"discount", 0.0}}}},
                       {"created_at", "2026-12-16T10:00:00.000Z"},
                       {"local_id", "c0ffee00-0000-4000-8000-0000000000aa"},
                       {"idempotency_key", "till-key"}};
    // The cart names its product by the text id "7", so the product is placed at exactly that id.
    store().insertAt(u"product"_qs, 7, {{"name", "Tea"}});
    const auto before = store().records(u"order"_qs).size();
    const Answer placed = call("POST", u"/pos/place/order"_qs, sale, "till-key");
    ASSERT_EQ(placed.status, 201) << placed.raw.toStdString();
    EXPECT_EQ(placed.body["data"]["id"], placed.body["order_id"]);
    // The whole body is compared, so the repeat must carry the first order's id; the count below
    // shows that no second order was stored.
    EXPECT_EQ(call("POST", u"/pos/place/order"_qs, sale, "till-key").raw, placed.raw) << "sent again, taken once";
    ASSERT_EQ(store().records(u"order"_qs).size(), before + 1);
    EXPECT_EQ(store().records(u"order"_qs).back()["idempotency_key"], "till-key");
}
