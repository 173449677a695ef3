/*
 * Places sales through a TillShop and checks what they leave in the device's tables, in the sync
 * queue and on a loopback server. An online sale is first written with its queue row marked in
 * progress and then posted; the reply completes it, removes it again, or leaves it pending for a
 * later push together with a voucher. An offline sale is written with its voucher at once.
 * Scripted replies and SQLite triggers force the failures at chosen points, and the tests at the
 * end cover the contents of the payload and the lookup of missing variant ids.
 */
#include "order_test_shop.h"

#include "features/pos/data/variant_lookup.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QCoroTimer>

namespace {

using json = nlohmann::ordered_json;
using Line = std::tuple<QString, double, double>;

// The body the server gets for TillShop::threeLines paid with 100 in cash, as it goes out: keys
// in this order, reals as reals ("2.0"), ids as the server reads them.
const char kThreeLinesBody[] =
    R"({"user_id":0,"type":101,"paid_amount":100.0,"collected_cash":100.0,"payment_method":"cash",)"
    R"("coupon_code":null,"coupon_discount":0,"source":"pos","cart":[)"
    R"({"id":"501","quantity":2.0,"price":10.0,"purchase_price":6.0,"tax":4.0,"discount":4.0},)"
    R"({"id":"8502","quantity":1.0,"price":7.0,"purchase_price":3.0,"tax":0.0,"discount":0.0,"variant_id":77},)"
    R"({"id":"503","quantity":1.0,"price":30.0,"purchase_price":20.0,"tax":0.0,"discount":0.0,"unit_id":"12"}],)"
    R"("created_at":"<time>","local_id":"<id>","idempotency_key":"<key>","reserved_number":1})";

// The body with its three per-sale values put back as placeholders.
QString withPlaceholders(QString body, const QString &localId, const QString &key)
{
    // The pattern accepts a UTC time with three digits of milliseconds and a closing Z. A time in
    // another form stays in the text and makes the comparison fail, so the format is tested too.
    static const QRegularExpression time(u"\"created_at\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\""_qs);
    body.replace(time, u"\"created_at\":\"<time>\""_qs);
    body.replace(localId, u"<id>"_qs);
    body.replace(key, u"<key>"_qs);
    return body;
}

} // namespace

// Follows one sale of a plain product, a variant and a boxed product through each table it
// touches. The amounts below all come from the same three lines, so a change to
// TillShop::threeLines changes many of them together.
TEST(OrderPlacement, anOfflineSaleIsWrittenBookedAndQueuedAfterItsVoucher)
{
    TillShop shop;
    shop.scope.setOnline(false);
    const QString id = shop.place(shop.threeLines(), 100);

    EXPECT_EQ(shop.posts(), 0) << "nothing is sent while offline";
    const SqlRow order = shop.orderRow(id);
    EXPECT_EQ(order.integer(u"synced"), 0);
    EXPECT_TRUE(isNull(order.value(u"server_id")));
    // Two teas at 10 make 20, with the tax of 4 and the discount of 4 cancelling out. The soap at
    // 7 and the box of rice at 30 bring it to 57.
    EXPECT_DOUBLE_EQ(order.real(u"order_amount"), 57);
    EXPECT_DOUBLE_EQ(order.real(u"total_tax"), 4);
    EXPECT_DOUBLE_EQ(order.real(u"total_discount"), 4);
    EXPECT_EQ(order.text(u"order_status"), u"completed");
    EXPECT_EQ(order.text(u"payment_method"), u"cash");
    EXPECT_TRUE(isNull(order.value(u"customer_id")));
    EXPECT_TRUE(isNull(order.value(u"coupon_code")));
    // The order keeps the 100 handed over, while the voucher further down books just the 57 that
    // were due.
    EXPECT_DOUBLE_EQ(order.real(u"paid_amount"), 100);

    // Sorting by name fixes the positions used below: Rice, then Soap, then Tea.
    const SqlRows items = await(shop.scope.database().rawSelect(
        u"SELECT product_name, variant_id, quantity, tax, discount, unit_id, unit_quantity, conversion_factor "
        u"FROM order_items WHERE order_id = ? ORDER BY product_name"_qs,
        {id}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text(u"product_name"), u"Rice");
    EXPECT_EQ(items[0].text(u"unit_id"), u"box");
    EXPECT_DOUBLE_EQ(items[0].real(u"unit_quantity"), 1);
    EXPECT_DOUBLE_EQ(items[0].real(u"conversion_factor"), 6);
    EXPECT_EQ(items[1].text(u"product_name"), u"Soap - Lemon");
    // The row keeps the device's own variant id, while the payload carries the server's id 77 for
    // the same variant.
    EXPECT_EQ(items[1].text(u"variant_id"), u"vb");
    EXPECT_EQ(items[2].text(u"product_name"), u"Tea");
    EXPECT_DOUBLE_EQ(items[2].real(u"tax"), 4);
    EXPECT_DOUBLE_EQ(items[2].real(u"discount"), 4);
    // A product sold without a unit stores null here, not a factor of 1.
    EXPECT_TRUE(isNull(items[2].value(u"conversion_factor")));

    // Two of the 50 teas are gone.
    EXPECT_EQ(shop.stock(u"products"_qs, u"pa"_qs), 48);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 4) << "a box of six takes six";
    EXPECT_EQ(shop.stock(u"product_variants"_qs, u"vb"_qs), 7);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pb"_qs), 11) << "the product holds what its variants hold";

    // Paid in full: cash against sales, and the goods' cost out of the stock.
    EXPECT_EQ(
        shop.voucherLines(),
        (std::vector<Line>{{shop.cash, 57, 0}, {shop.revenue, 0, 57}, {shop.cogs, 35, 0}, {shop.inventory, 0, 35}}));

    const std::vector<SyncQueueData> queued = shop.queue();
    ASSERT_EQ(queued.size(), 2u);
    // An offline sale queues its voucher ahead of the order. After a failed post it is the other
    // way round, because the order's row was there before the post.
    EXPECT_EQ(queued[0].entityType, u"voucher");
    EXPECT_EQ(queued[1].entityType, u"order");
    EXPECT_EQ(queued[1].entityId, id);
    EXPECT_EQ(queued[1].endpoint, u"/pos/place/order");
    EXPECT_EQ(queued[1].method, u"POST");
    EXPECT_EQ(queued[1].operation, u"create");
    EXPECT_EQ(queued[1].priority, 0);
    // The queue row and the order must carry the same key, as it is what ties a repeated post to
    // the sale already made.
    const QString key = queued[1].idempotencyKey;
    EXPECT_EQ(texts(shop.scope.database(), u"SELECT idempotency_key FROM orders WHERE id = ?"_qs, {id}).value(0), key);
    EXPECT_EQ(withPlaceholders(queued[1].payload, id, key), QString::fromLatin1(kThreeLinesBody));
}

// A success status settles the sale even if no id can be read from the body, and a 422 or 409
// takes it back. A 500, a broken connection or a missing reply leaves open whether the server has
// the sale, so it is kept and queued under the key already posted.
TEST(OrderPlacement, eachAnswerOfTheServerLandsInItsOutcome)
{
    enum class Outcome { taken, offline, refused };
    struct Case
    {
        const char *name;
        // Without a scripted reply the loopback server handles the order itself.
        std::optional<ScriptedReply> reply;
        Outcome outcome;
        // taken: the server id stored; refused: the message shown.
        std::optional<QString> expected;
    };
    auto raw = [](int status, QByteArray body) { return ScriptedReply::raw(TillShop::placePath, status, body); };
    auto withKind = [](ScriptedReply r, ScriptedReply::Kind kind) {
        r.kind = kind;
        // The network layer sends a request once more on a connection closed under it.
        r.times = -1;
        return r;
    };
    // A second is longer than the placement waits in this shop, so the sale counts as offline
    // although a good reply would come.
    ScriptedReply late = raw(201, R"({"data":{"id":5}})");
    late.delayMs = 1000;
    ScriptedReply limited = raw(429, R"({"message":"Too many"})");
    limited.headers = {{"Retry-After", "30"}};
    // The client asks again after the wait, so the limit has to stay in force beyond the first
    // request.
    limited.times = -1;
    const Case cases[] = {
        {"the server itself", std::nullopt, Outcome::taken, u"<server>"_qs},
        {"id under data", raw(201, R"({"data":{"id":77}})"), Outcome::taken, u"77"_qs},
        {"order_id first", raw(200, R"({"order_id":"88","id":3})"), Outcome::taken, u"88"_qs},
        {"no id", raw(201, R"({"success":true})"), Outcome::taken, std::nullopt},
        {"not json", raw(200, "<html>ok</html>"), Outcome::taken, std::nullopt},
        {"422 message", raw(422, R"({"message":"Unknown product"})"), Outcome::refused, u"Unknown product"_qs},
        {"422 error", raw(422, R"({"error":"Closed till"})"), Outcome::refused, u"Closed till"_qs},
        {"422 text", raw(422, "Refused"), Outcome::refused, u"Refused"_qs},
        {"422 no body", raw(422, ""), Outcome::refused, u"Order rejected by server"_qs},
        {"409 object", raw(409, R"({"code":7})"), Outcome::refused, u"{\"code\":7}"_qs},
        {"500", raw(500, R"({"message":"down"})"), Outcome::offline, std::nullopt},
        {"dropped", withKind(raw(200, ""), ScriptedReply::Kind::closeConnection), Outcome::offline, std::nullopt},
        {"cut short", withKind(raw(200, R"({"id":1})"), ScriptedReply::Kind::truncated), Outcome::offline,
         std::nullopt},
        {"late", late, Outcome::offline, std::nullopt},
        {"429 past the deadline", limited, Outcome::offline, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TillShop shop;
        if (std::string_view(c.name) == "429 past the deadline") {
            // The client's own wait for a rate limit runs into the placement's deadline.
            TenantHttpClient::Timing timing = shop.scope.appScope().httpTiming();
            timing.wait = [](std::chrono::seconds s) -> QCoro::Task<void> {
                // Shortens the wait to 30 ms for each second asked for. The 30 seconds of
                // Retry-After become 30000 * 30 / 1000 = 900 ms, which keeps the test quick and
                // still runs past the deadline.
                auto waited = QCoro::sleepFor(std::chrono::milliseconds(s) * 30 / 1000);
                co_await waited;
            };
            shop.scope.appScope().setHttpTiming(timing);
            shop.server.signInDemo(shop.scope);
        }
        if (c.reply)
            shop.server.server().script(*c.reply);
        // Two pieces of rice at 30 make the 60 paid, and take the stock from 10 to 8 where the
        // sale is kept.
        const CartState cart = shop.oneLine(2);
        if (c.outcome == Outcome::refused) {
            // A refusal reaches the caller as an exception carrying the message to show and the
            // server's status.
            try {
                shop.place(cart, 60);
                ADD_FAILURE() << "placed";
            } catch (const ServerRejectionException &e) {
                EXPECT_EQ(e.message(), c.expected.value());
                EXPECT_EQ(e.statusCode(), c.reply->status);
            }
            // The sale was on the device while the post was out, so these zeros show that it was
            // removed again and its stock given back.
            EXPECT_EQ(shop.rows(u"orders"_qs), 0);
            EXPECT_EQ(shop.rows(u"order_items"_qs), 0);
            EXPECT_EQ(shop.rows(u"vouchers"_qs), 0);
            EXPECT_EQ(shop.queue().size(), 0u);
            EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 10);
            continue;
        }
        const QString id = shop.place(cart, 60);
        // There may be more than one post, as a closed connection or a rate limit makes the client
        // repeat the request. The first one is examined.
        ASSERT_GE(shop.posts(), 1);
        const RecordedRequest sent = shop.server.server().requestsTo(TillShop::placePath).front();
        EXPECT_EQ(sent.header("X-Sync-Push"), "true");
        EXPECT_FALSE(sent.header("Idempotency-Key").isEmpty());
        // The key travels twice, in the header and in the body, and both must agree.
        EXPECT_EQ(sent.json()["idempotency_key"].get<std::string>(), sent.header("Idempotency-Key").toStdString());
        EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 8);
        const SqlRow order = shop.orderRow(id);
        if (c.outcome == Outcome::taken) {
            EXPECT_EQ(order.integer(u"synced"), 1);
            // The marker stands for the id the loopback server assigned, which is not known when
            // the table is written.
            if (c.expected == u"<server>") {
                EXPECT_EQ(order.text(u"server_id"), shop.lastServerOrderId());
            } else if (c.expected) {
                EXPECT_EQ(order.text(u"server_id"), *c.expected);
            } else {
                EXPECT_TRUE(isNull(order.value(u"server_id")));
            }
            EXPECT_EQ(shop.rows(u"vouchers"_qs), 0) << "the server books its own";
            // The queue row of a settled sale is not deleted but stays as completed, so one row is
            // expected and not none.
            const auto queued = shop.queue();
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0].status, u"completed");
            EXPECT_EQ(queued[0].idempotencyKey.toUtf8(), sent.header("Idempotency-Key"));
            continue;
        }
        EXPECT_EQ(order.integer(u"synced"), 0);
        EXPECT_TRUE(isNull(order.value(u"server_id")));
        // The voucher is made once the post has failed. Had the server answered, it would have
        // booked the sale itself.
        EXPECT_EQ(shop.rows(u"vouchers"_qs), 1);
        const auto queued = shop.queue();
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[0].entityType, u"order");
        EXPECT_EQ(queued[0].status, u"pending") << "handed to the push";
        EXPECT_EQ(queued[0].idempotencyKey.toUtf8(), sent.header("Idempotency-Key")) << "queued under the posted key";
        // The push repeats the same bytes under the same key, so a server that did take the first
        // post gets an identical request.
        EXPECT_EQ(queued[0].payload.toUtf8(), sent.body) << "queued as it was posted";
        EXPECT_EQ(queued[1].entityType, u"voucher");
    }
}

// Covers the doubtful case in which the device gives up on a sale that the server has in fact
// stored. The count on the server must rise by one and stay there when the queued copy arrives.
TEST(OrderPlacement, aSaleTheServerTookLateIsHeldThereOnceAfterItsQueuedCopyIsSent)
{
    TillShop shop;
    ScriptedReply lost = ScriptedReply::json(TillShop::placePath, 200, json::object());
    // The server stores the order first and delays just the reply, so the sale exists there
    // although the device hears nothing in time.
    lost.afterHandling = true;
    lost.delayMs = 1000;
    shop.server.server().script(lost);
    // The store is measured before the sale, so the checks do not depend on what it holds at the
    // start.
    const auto before = shop.server.server().pushStore().records(u"order"_qs).size();
    const QString id = shop.place(shop.oneLine(), 30);
    EXPECT_EQ(shop.orderRow(id).integer(u"synced"), 0);
    // The post goes on after the deadline has given it up. Waiting until no such call is running
    // makes the count below reliable.
    waitUntil([] { return WithinLimit::running() == 0; });
    ASSERT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), before + 1) << "made meanwhile";

    shop.server.server().clearScripts();
    shop.scope.appScope().syncEngine().resume();
    await(shop.scope.appScope().syncEngine().pushPending());
    EXPECT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), before + 1) << "held once";
    // Two posts against one stored order show that the server recognised the second as the same
    // sale.
    EXPECT_EQ(shop.server.server().requestsTo(TillShop::placePath).size(), 2);
    // The repeated post still brings back the server's id, which the device had missed the first
    // time.
    EXPECT_EQ(shop.orderRow(id).text(u"server_id"), shop.lastServerOrderId());
}

// Unlike a late reply, a 503 means that the server stored nothing, so the queued copy is the one
// that creates the order.
TEST(OrderPlacement, aSaleRungUpWhileTheServerIsDownReachesItOnceWhenItIsBack)
{
    TillShop shop;
    ScriptedReply down = ScriptedReply::json(TillShop::placePath, 503, {{"message", "Service Unavailable"}});
    // The reply stays in force, so a repeated request would not get through to the real handler
    // either.
    down.times = -1;
    shop.server.server().script(down);
    const auto before = shop.server.server().pushStore().records(u"order"_qs).size();
    const QString id = shop.place(shop.oneLine(), 60);
    EXPECT_EQ(shop.orderRow(id).integer(u"synced"), 0);
    EXPECT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), before);

    shop.server.server().clearScripts();
    shop.scope.appScope().syncEngine().resume();
    await(shop.scope.appScope().syncEngine().pushPending());
    // The second push finds the sale already sent and must not post it again; the count below
    // would show it.
    await(shop.scope.appScope().syncEngine().pushPending());
    const auto held = shop.server.server().pushStore().records(u"order"_qs);
    ASSERT_EQ(held.size(), before + 1) << "sent once";
    EXPECT_EQ(held.back()["local_id"], id.toStdString());
    EXPECT_EQ(shop.orderRow(id).integer(u"synced"), 1);
    EXPECT_EQ(shop.orderRow(id).text(u"server_id"), shop.lastServerOrderId());
}

// Both checks, for server ids and for stock, come ahead of writing and posting. One shop serves
// the whole test, and the counts at the end cover the refused carts together.
TEST(OrderPlacement, cartsThatCannotBeSoldAreRefusedBeforeAnythingIsSentOrWritten)
{
    TillShop shop;
    // One product has a null server id and the other an empty one, and both have to count as
    // unsynced.
    execute(shop.scope.database(), u"INSERT INTO products (id, server_id, name, selling_price, quantity, has_variants) "
                                   u"VALUES ('pn', NULL, 'New', 5, 9, 1), ('pe', '', 'Empty', 5, 9, 0)"_qs);
    execute(shop.scope.database(),
            u"INSERT INTO product_variants (id, product_id, name, quantity) VALUES ('n1', 'pn', 'S', 5), "
            u"('n2', 'pn', 'M', 5)"_qs);
    // Names are listed per cart line, so the two variants of one product give "New" twice. The
    // last product has a server id and is not named.
    CartNotifier unsynced;
    unsynced.addVariant(shop.variant(u"n1"_qs), shop.product(u"pn"_qs));
    unsynced.addVariant(shop.variant(u"n2"_qs), shop.product(u"pn"_qs));
    unsynced.addProduct(shop.product(u"pe"_qs));
    unsynced.addProduct(shop.product(u"pa"_qs));
    try {
        shop.place(unsynced.state(), 10);
        ADD_FAILURE() << "placed";
    } catch (const SyncRequiredException &e) {
        EXPECT_EQ(e.productNames(), (QStringList{u"New"_qs, u"New"_qs, u"Empty"_qs}));
        EXPECT_STREQ(e.what(), "Please sync data before placing orders. Unsynced: New, New, Empty");
    }

    struct Short
    {
        const char *name;
        CartState cart;
        const char *text;
    };
    // Stock is compared in pieces, not in units: two boxes of six ask for 12 when 10 are there.
    CartNotifier boxes;
    boxes.addProduct(shop.product(u"pc"_qs));
    boxes.updateQuantity(u"pc"_qs, 2);
    boxes.updateUnit(u"pc"_qs, u"box"_qs, u"Box"_qs, 6);
    // The cart's state is taken before the variant's row is deleted, so the cart still holds a
    // variant the database no longer has. That counts as a stock of 0, not as an unknown product.
    CartNotifier removedVariant;
    removedVariant.addVariant(shop.variant(u"vx"_qs), shop.product(u"pb"_qs));
    CartState gone = removedVariant.state();
    execute(shop.scope.database(), u"DELETE FROM product_variants WHERE id = 'vx'"_qs);
    const Short cases[] = {
        {"more than the shelf", shop.oneLine(3), "Insufficient stock for Rice (available: 2.5, requested: 3.0)"},
        {"two boxes of six", boxes.state(), "Insufficient stock for Rice (available: 10.0, requested: 12.0)"},
        {"a variant gone", gone, "Insufficient stock for Soap - Lavender (available: 0.0, requested: 1.0)"},
    };
    // Done after the carts are built, so their contents come from the old stock and the check has
    // to read the current one.
    execute(shop.scope.database(), u"UPDATE products SET quantity = 2.5 WHERE id = 'pc'"_qs);
    for (const Short &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case needs 2.5 on the shelf and this one needs 10, so the cases depend on
        // their order. The last one concerns another product and is not affected.
        if (std::string_view(c.name) == "two boxes of six")
            execute(shop.scope.database(), u"UPDATE products SET quantity = 10 WHERE id = 'pc'"_qs);
        try {
            shop.place(c.cart, 10);
            ADD_FAILURE() << "placed";
        } catch (const InsufficientStockException &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_EQ(shop.posts(), 0);
    EXPECT_EQ(shop.rows(u"orders"_qs), 0);
    EXPECT_EQ(shop.queue().size(), 0u);
}

// Breaks the sale at three points of its transaction and expects the rows written before that
// point to be gone too. The shop is offline, so the writing of items, stock, voucher and queue
// rows is tested without a post.
TEST(OrderPlacement, aFailureInsideTheTransactionLeavesNothingOfTheSale)
{
    struct Case
    {
        const char *name;
        const char *trigger;
    };
    // RAISE(ABORT) fails the statement with an error. RAISE(IGNORE) skips the row without one, so
    // it can be noticed just by looking at how many rows the update changed.
    const Case cases[] = {
        {"an item refused",
         "CREATE TRIGGER t BEFORE INSERT ON order_items BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
        {"the queue refused",
         "CREATE TRIGGER t BEFORE INSERT ON sync_queue WHEN NEW.entity_type = 'order' BEGIN SELECT RAISE(ABORT, "
         "'disk full'); END"},
        // The variant's decrement changes no row: the sale may not go on as if it had.
        {"a variant not lowered",
         "CREATE TRIGGER t BEFORE UPDATE OF quantity ON product_variants BEGIN SELECT RAISE(IGNORE); END"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TillShop shop;
        shop.scope.setOnline(false);
        execute(shop.scope.database(), QString::fromLatin1(c.trigger));
        // The kind of exception is left open, since the first two come from SQLite and the third
        // from the placement's own check.
        EXPECT_ANY_THROW(shop.place(shop.threeLines(), 100));
        EXPECT_EQ(shop.rows(u"orders"_qs), 0);
        EXPECT_EQ(shop.rows(u"order_items"_qs), 0);
        EXPECT_EQ(shop.rows(u"vouchers"_qs), 0);
        EXPECT_EQ(shop.rows(u"voucher_items"_qs), 0);
        EXPECT_EQ(shop.queue().size(), 0u);
        // These are the stocks TillShop starts with, so the decrements made before the failure
        // have been rolled back.
        EXPECT_EQ(shop.stock(u"products"_qs, u"pa"_qs), 50);
        EXPECT_EQ(shop.stock(u"product_variants"_qs, u"vb"_qs), 8);
        EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 10);
    }
}

// The shop is online here, and the order's own row cannot be written. Writing comes before
// posting, so the server must not hear of a sale the device has no record of.
TEST(OrderPlacement, aSaleTheDeviceCannotWriteIsNeverSent)
{
    TillShop shop;
    const auto before = shop.server.server().pushStore().records(u"order"_qs).size();
    execute(shop.scope.database(),
            u"CREATE TRIGGER t BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs);
    try {
        shop.place(shop.oneLine(), 30);
        ADD_FAILURE() << "placed";
    } catch (const std::exception &e) {
        // The text raised by the trigger has to survive up to the caller, who learns from it why
        // the sale failed.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(u"disk full"_qs), -1) << e.what();
    }
    EXPECT_EQ(shop.posts(), 0);
    EXPECT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), before);
    EXPECT_EQ(shop.rows(u"orders"_qs), 0);
    EXPECT_EQ(shop.queue().size(), 0u);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 10);
}

// While the post is out, the sale is already on the device, its queue row held back from the
// push under the key the post carries; the reply then settles it.
TEST(OrderPlacement, aSaleIsOnTheDeviceBeforeItIsPostedAndSettledByTheReply)
{
    TillShop shop;
    // Ten times the reply's delay, so that a slow machine does not turn this into an offline sale.
    shop.orders.setPostDeadline(std::chrono::milliseconds(3000));
    ScriptedReply slow;
    slow.path = TillShop::placePath;
    slow.afterHandling = true;
    slow.delayMs = 300;
    shop.server.server().script(slow);
    std::optional<QString> placed;
    // The lambda is kept in a variable because a coroutine reads its captures from the lambda
    // object, which has to outlive the coroutine.
    auto placing = [&]() -> QCoro::Task<void> {
        auto placement = shop.orders.placeOrder(shop.threeLines(), 100, {});
        placed = co_await placement;
    };
    // The task starts running at once and is left suspended at the post. Awaiting it here would
    // settle the sale before the state in between could be looked at.
    QCoro::Task<void> running = placing();
    // Once the request has arrived, the reply is still held back for 300 ms, and the checks below
    // have to happen within that time.
    ASSERT_TRUE(waitUntil([&] { return shop.posts() == 1; }));
    const QByteArray key = shop.server.server().requestsTo(TillShop::placePath).front().header("Idempotency-Key");
    EXPECT_EQ(shop.rows(u"orders"_qs), 1);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pa"_qs), 48);
    auto queued = shop.queue();
    // The order's row stands alone, since no voucher is made while the server may still answer.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status, u"in_progress");
    EXPECT_EQ(queued[0].idempotencyKey.toUtf8(), key);

    ASSERT_TRUE(waitUntil([&] { return placed.has_value(); }));
    const SqlRow order = shop.orderRow(*placed);
    EXPECT_EQ(order.integer(u"synced"), 1);
    EXPECT_EQ(order.text(u"server_id"), shop.lastServerOrderId());
    // Settling the sale must not give it a new key.
    EXPECT_EQ(order.text(u"idempotency_key").toUtf8(), key);
    queued = shop.queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status, u"completed");
    // Ends the coroutine while the locals it refers to still exist.
    await(std::move(running));
}

// A refusal takes the whole sale off the device again, stock of variants and boxes included.
TEST(OrderPlacement, aRefusedSaleLeavesTheDeviceAsItWas)
{
    TillShop shop;
    // The same sale made offline leaves this product at 11, so 12 is the figure that giving the
    // one variant back has to restore.
    execute(shop.scope.database(), u"UPDATE products SET quantity = 12 WHERE id = 'pb'"_qs);
    shop.server.server().script(ScriptedReply::json(TillShop::placePath, 422, {{"message", "Till closed"}}));
    EXPECT_THROW(shop.place(shop.threeLines(), 100), ServerRejectionException);
    // A refusal is final, and the post is not repeated.
    EXPECT_EQ(shop.posts(), 1);
    EXPECT_EQ(shop.rows(u"orders"_qs), 0);
    EXPECT_EQ(shop.rows(u"order_items"_qs), 0);
    EXPECT_EQ(shop.queue().size(), 0u);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pa"_qs), 50);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 10);
    EXPECT_EQ(shop.stock(u"product_variants"_qs, u"vb"_qs), 8);
    EXPECT_EQ(shop.stock(u"products"_qs, u"pb"_qs), 12);
}

// What was paid goes to cash or bank up to the total, and the rest to receivable: 40 of 100 gives
// 40 and 60. Of 150 paid for 100, just 100 is booked. Without a bank account a transfer falls back
// to cash, and without a revenue account, or with a total of 0, there is no voucher.
TEST(OrderPlacement, theOfflineVoucherBooksWhatWasPaidAndWhatIsOwed)
{
    struct Case
    {
        const char *name;
        double paid;
        QString method;
        bool withBank;
        bool withRevenue;
        double price;
        // (role of the account, debit, credit); empty: no voucher.
        std::vector<std::tuple<const char *, double, double>> lines;
    };
    const Case cases[] = {
        {"paid 40 of 100",
         40,
         u"cash"_qs,
         true,
         true,
         100,
         {{"cash", 40, 0}, {"receivable", 60, 0}, {"revenue", 0, 100}}},
        {"paid 150 of 100", 150, u"cash"_qs, true, true, 100, {{"cash", 100, 0}, {"revenue", 0, 100}}},
        {"card", 100, u"card"_qs, true, true, 100, {{"cash", 100, 0}, {"revenue", 0, 100}}},
        {"bank", 100, u"bank_transfer"_qs, true, true, 100, {{"bank", 100, 0}, {"revenue", 0, 100}}},
        {"bank without one", 100, u"bank_transfer"_qs, false, true, 100, {{"cash", 100, 0}, {"revenue", 0, 100}}},
        {"nothing paid", 0, u"cash"_qs, true, true, 100, {{"receivable", 100, 0}, {"revenue", 0, 100}}},
        {"total 0", 0, u"cash"_qs, true, true, 0, {}},
        {"no revenue account", 100, u"cash"_qs, true, false, 100, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TillShop shop;
        shop.scope.setOnline(false);
        // The account itself stays. Without its default_for it can no longer be found by its role,
        // which is how the booking looks for it.
        if (!c.withBank)
            execute(shop.scope.database(), u"UPDATE accounts SET default_for = NULL WHERE id = ?"_qs, {shop.bank});
        if (!c.withRevenue)
            execute(shop.scope.database(), u"UPDATE accounts SET default_for = NULL WHERE id = ?"_qs, {shop.revenue});
        // A free item costs nothing: no goods' cost lines either.
        execute(shop.scope.database(), u"UPDATE products SET selling_price = ?, purchase_price = 0 WHERE id = 'pc'"_qs,
                {c.price});
        const QString id = shop.place(shop.oneLine(), c.paid, {c.method, std::nullopt, QString()});
        // The table names accounts by role because their ids belong to the shop made for the case.
        const std::map<std::string, QString> accounts = {
            {"cash", shop.cash}, {"bank", shop.bank}, {"receivable", shop.receivable}, {"revenue", shop.revenue}};
        std::vector<Line> expected;
        for (const auto &[role, debit, credit] : c.lines)
            expected.emplace_back(accounts.at(role), debit, credit);
        EXPECT_EQ(shop.voucherLines(), expected);
        EXPECT_EQ(shop.rows(u"orders"_qs), 1) << "the sale stands with or without its voucher";
        const auto queued = shop.queue();
        ASSERT_FALSE(queued.empty());
        EXPECT_EQ(queued.back().entityId, id);
        // With a voucher there are two rows and the order's is the last; without one the order's
        // row stands alone.
        EXPECT_EQ(queued.size(), expected.empty() ? 1u : 2u);
        if (!expected.empty()) {
            // The voucher's text names the sale by the first eight characters of its id.
            EXPECT_EQ(texts(shop.scope.database(), u"SELECT description FROM vouchers"_qs).value(0),
                      u"POS Sale #"_qs + id.left(8));
        }
    }
}

// Sales are made offline so that the payload can be read from the queue. It must be complete at
// that moment, because the push later sends what is stored.
TEST(OrderPlacement, thePayloadNamesTheCustomerTheCashAccountAndThePoolNumber)
{
    struct Case
    {
        const char *name;
        std::optional<QString> contactServerId; // none: the contact has none
        bool customerExists;
        json userId;
    };
    // A numeric server id goes out as a number and another one as text. If the contact has no
    // server id, or no longer exists, the device's own id is sent; "<local>" marks that, as the id
    // is made afresh for each case.
    const Case cases[] = {
        {"customer known to the server", u"42"_qs, true, 42},
        {"customer with a text id", u"C-9"_qs, true, "C-9"},
        {"customer not pushed yet", std::nullopt, true, "<local>"},
        {"customer gone", std::nullopt, false, "<local>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TillShop shop;
        shop.scope.setOnline(false);
        shop.server.demoTenant().numberFormats[u"order"_qs] = u"ORD-{n:06d}"_qs;
        // The payload carries the bare number 123, not the text the format above would make of it.
        shop.server.demoTenant().nextNumbers[u"order"_qs] = 123;
        const QString customer = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // For a customer that is gone no contact is inserted, and yet the sale goes through and
        // keeps the id.
        if (c.customerExists)
            execute(shop.scope.database(),
                    u"INSERT INTO contacts (id, server_id, name, is_customer) VALUES (?, ?, 'Mona', 1)"_qs,
                    {customer, c.contactServerId ? SqlValue(*c.contactServerId) : SqlValue()});
        shop.place(shop.oneLine(), 30, {u"card"_qs, customer, u"EID"_qs});
        // The order's row is the last one, since the voucher is queued ahead of it.
        const json payload = json::parse(shop.queue().back().payload.toStdString());
        EXPECT_EQ(payload["user_id"],
                  c.userId.is_string() && c.userId == "<local>" ? json(customer.toStdString()) : c.userId);
        // The main cash account is named here although the sale is paid by card.
        EXPECT_EQ(payload["type"], 101);
        EXPECT_EQ(payload["payment_method"], "card");
        EXPECT_EQ(payload["coupon_code"], "EID");
        EXPECT_EQ(payload["reserved_number"], 123);
        EXPECT_EQ(texts(shop.scope.database(), u"SELECT customer_id FROM orders"_qs).value(0), customer);
    }

    // Two main cash accounts are no single one: "type" falls back to 0.
    TillShop shop;
    shop.scope.setOnline(false);
    shop.account(u"1111"_qs, u"main_cash"_qs, u"109"_qs);
    shop.place(shop.oneLine(), 30);
    EXPECT_EQ(json::parse(shop.queue().back().payload.toStdString())["type"], 0);
}

// A variant without a server id is looked up at the server by its product's server id and then by
// its name. A match is stored on the variant and goes into the posted line; without one the line
// goes out lacking variant_id.
TEST(OrderPlacement, aVariantWithoutAServerIdIsLookedUpAndRemembered)
{
    struct Case
    {
        const char *name;
        std::optional<ScriptedReply> reply;
        std::optional<QString> found;
    };
    // The number in the path is the server id of the product, not of the variant.
    const QString path = u"/api/v1/product-variant/by-product/8502"_qs;
    const Case cases[] = {
        {"the server's list", std::nullopt, u"<listed>"_qs},
        {"a bare list", ScriptedReply::raw(path, 200, R"([{"id":"lav-1","name":"Lavender"}])"), u"lav-1"_qs},
        {"names differing in case", ScriptedReply::raw(path, 200, R"({"variants":[{"id":5,"name":"lavender"}]})"),
         std::nullopt},
        {"not json", ScriptedReply::raw(path, 200, "<html>"), std::nullopt},
        {"a failure", ScriptedReply::raw(path, 500, ""), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TillShop shop;
        ServerTenant &tenant = shop.server.demoTenant();
        // Two decoys: the right name under another product, and another name under the right
        // product. Taking the first entry, or matching by name alone, would pick a wrong id.
        tenant.push.insert(u"product-variant"_qs, {{"product_id", 999}, {"name", "Lavender"}});
        tenant.push.insert(u"product-variant"_qs, {{"product_id", 8502}, {"name", "Lemon"}});
        // The product id is given as text here and as a number above, and the server's list has to
        // find this variant all the same.
        const qint64 lavender =
            tenant.push.insert(u"product-variant"_qs, {{"product_id", "8502"}, {"name", "Lavender"}});
        // The id is known once the variant has been inserted, so the table holds a marker in its
        // place.
        const std::optional<QString> found =
            c.found == u"<listed>" ? std::optional<QString>(QString::number(lavender)) : c.found;
        if (c.reply)
            shop.server.server().script(*c.reply);
        CartNotifier cart;
        cart.addVariant(shop.variant(u"vx"_qs), shop.product(u"pb"_qs));
        const QString id = shop.place(cart.state(), 7);
        // One lookup per sale, even when it fails: the sale is not held up by further tries.
        EXPECT_EQ(shop.server.server().requestsTo(path).size(), 1);
        const json line =
            json::parse(shop.server.server().requestsTo(TillShop::placePath).front().body.toStdString())["cart"][0];
        // The id is stored as text whatever its form in the reply, so a number in the list and a
        // text compare alike here.
        EXPECT_EQ(shop.variant(u"vx"_qs).serverId, found);
        if (!found) {
            EXPECT_FALSE(line.contains("variant_id")) << "the sale goes on without it";
        } else if (c.found == u"<listed>") {
            EXPECT_EQ(line["variant_id"], lavender) << "a whole number goes as one";
        } else {
            // An id that is no whole number, such as "lav-1", stays text in the payload.
            EXPECT_EQ(line["variant_id"], found->toStdString());
        }
        EXPECT_EQ(shop.orderRow(id).integer(u"synced"), 1);
    }
}

// The parser drops entries it cannot use and keeps the rest, and a body of the wrong shape gives
// an empty list and not an error.
TEST(VariantLookup, onlyWellFormedVariantsAreRead)
{
    struct Case
    {
        const char *body;
        std::vector<std::pair<QString, QString>> listed;
    };
    // Accepted are a bare list or one under "variants", but not one under "data". In the mixed
    // list a fractional id, an id with a slash and a name that is a number are dropped. An absent
    // name is allowed, so the entry with id 9 is the one that remains.
    const Case cases[] = {
        {R"({"variants":[{"id":1,"name":"S"},{"id":"2","name":"M"}]})", {{u"1"_qs, u"S"_qs}, {u"2"_qs, u"M"_qs}}},
        {R"([{"id":4,"name":"L"}])", {{u"4"_qs, u"L"_qs}}},
        {R"({"variants":[7,"x",null,[],{"name":"no id"},{"id":null,"name":"n"},{"id":1.5,"name":"f"},)"
         R"({"id":"a/b","name":"slash"},{"id":8,"name":3},{"id":9}]})",
         {{u"9"_qs, QString()}}},
        {R"({"data":[{"id":1,"name":"S"}]})", {}},
        {R"({"variants":{"id":1}})", {}},
        {"not json", {}},
        {"", {}},
        {R"("text")", {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<QString, QString>> got;
        for (const ListedVariant &v : parseVariantsByProduct(QByteArray(c.body)))
            got.emplace_back(v.serverId, v.name);
        EXPECT_EQ(got, c.listed) << c.body;
    }
    const auto listed =
        parseVariantsByProduct(R"([{"id":1,"name":"Red"},{"id":2,"name":"red"},{"id":3,"name":"red"}])");
    // Names are compared with their case, so "Red" with id 1 is passed over. Of the two entries
    // called "red" the first, with id 2, wins.
    EXPECT_EQ(serverIdOfVariantNamed(listed, u"red"_qs), u"2"_qs);
    // No entry is spelled this way, so there is no match and no nearest guess.
    EXPECT_EQ(serverIdOfVariantNamed(listed, u"RED"_qs), std::nullopt);
}
