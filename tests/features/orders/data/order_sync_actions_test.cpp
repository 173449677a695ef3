/*
 * Seeds orders in the test scope's database, runs the retry or the recreate repair on one of them
 * and reads the tables back. The helpers first put queue rows or rejection marks into a chosen
 * state, because the outcome depends on the order's server id, its marks and its queued changes.
 * Retry is expected to work on the order in place, reusing a queued row or building one from the
 * stored sale, while recreate writes a second order and retires the first. The last test needs no
 * database and checks which orders the repair is offered for.
 */
#include "features/orders/data/order_sync_actions.h"

#include "catalogue_writes.h"
#include "core/sync/sync_queue_dao.h"
#include "minimal_rows.h"
#include "order_rows.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The two repairs of an order the server never took: what each leaves in the orders, their
// lines and the queue, and the orders neither may send again.

namespace {

using namespace OrderRows;
using json = nlohmann::ordered_json;
using Outcome = OrderSyncActionOutcome;

// Wraps the asynchronous calls so that a test body reads as plain steps: seed, repair, inspect.
// GoogleTest builds a new fixture object, and with it a new scope, for each test.
struct OrderSyncActionsTest : ::testing::Test
{
    // The scope is ready here although it is declared at the end of the struct, because members
    // are initialised before the constructor body runs.
    OrderSyncActionsTest() { signInOffline(scope); }

    AppDatabase &db() { return scope.database(); }
    OrderSyncActions &actions() { return scope.appScope().service<OrderSyncActions>(); }
    // Waits for the result, so the checks that follow read the tables after the repair has ended.
    OrderSyncActionResult retry(const QString &id) { return await(actions().retrySync(id)); }
    OrderSyncActionResult recreate(const QString &id) { return await(actions().recreateOrder(id)); }

    // A queued change of the order, then its row put in the given state.
    qint64 queue(const QString &orderId, const QString &endpoint, const QString &method, const QString &operation,
                 const QString &status = SyncQueueDao::pending, int retries = 0, const QString &error = {})
    {
        // The payload and the key are both derived from the endpoint, for example
        // key-/pos/place/order, so a test can tell whether a row was sent again as it stood or was
        // built anew.
        await(scope.appScope().syncQueueDao().enqueue(QueuedChange(endpoint, orderId, u"order"_qs, method, operation,
                                                                   u"{\"sent\":\""_qs + endpoint + u"\"}"_qs, 0,
                                                                   u"key-"_qs + endpoint)));
        // Takes the last listed row as the one just added, so this helper depends on queuedChanges
        // listing the newest change at the end.
        const qint64 id = queuedChanges(scope).back().id;
        // The enqueue above is given no status, retry count or error, so these are written into
        // the row afterwards. An empty error is stored as NULL, which is how a row without a
        // failure looks.
        await(db().rawExecute(u"UPDATE sync_queue SET status = ?, retry_count = ?, error_message = ? WHERE id = ?"_qs,
                              {status, qint64(retries), error.isEmpty() ? SqlValue() : SqlValue(error), id}));
        return id;
    }
    // Writes all three columns on every call: leaving out the key sets it to NULL, so a reason and
    // a key that must both be present have to be passed together. The rejection time is set even
    // when the reason is absent.
    void setMarks(const QString &orderId, const std::optional<QString> &reason, const std::optional<QString> &key = {})
    {
        await(db().rawExecute(
            u"UPDATE orders SET rejected_at = ?, rejection_reason = ?, idempotency_key = ? WHERE id = ?"_qs,
            {qint64(1700000000000), reason ? SqlValue(*reason) : SqlValue(), key ? SqlValue(*key) : SqlValue(),
             orderId}));
    }
    // The order must exist, because the first row is taken without checking that there is one.
    SqlRow marks(const QString &orderId)
    {
        return await(
                   db().rawSelect(u"SELECT rejected_at, rejection_reason, idempotency_key FROM orders WHERE id = ?"_qs,
                                  {orderId}))
            .front();
    }
    // Looks the change up afresh in the current queue, so a row read before a repair is never
    // mistaken for its later state. The result is empty once the row has been deleted.
    std::optional<SyncQueueData> row(qint64 id)
    {
        for (const SyncQueueData &r : queuedChanges(scope))
            if (r.id == id)
                return r;
        return std::nullopt;
    }

    TestScope scope;
};

// Refusals come in two kinds: failed carries a message for the user, while notFound and
// alreadySynced carry none. In both kinds the tables must stay as they were.
TEST_F(OrderSyncActionsTest, ordersNeitherRepairMaySendAreRefused)
{
    const QString tea = newId();
    addProduct(db(), tea);
    // This sale is not repaired itself; it lends its id to the refund below and counts as one of
    // the five orders at the end.
    const QString sold = addOrder(db(), {{tea, 1}});
    const QString refund = addOrder(db(), {{tea, -1}});
    // What makes the order a refund here is the customer id of the form refund:<sale id>, together
    // with the negative quantity of its line.
    await(db().rawExecute(u"UPDATE orders SET customer_id = ? WHERE id = ?"_qs, {u"refund:"_qs + sold, refund}));
    const QString replaced = addOrder(db(), {{tea, 1}});
    // A reason that starts with the superseded prefix says that another order has taken this one's
    // place, so sending it again would record the sale twice.
    setMarks(replaced, OrderSyncActions::supersededPrefix + newId());
    const QString placed = addOrder(db(), {{tea, 1}}, u"501"_qs, true);
    const QString placedUnsynced = addOrder(db(), {{tea, 1}}, u"502"_qs, false);

    struct Case
    {
        const char *name;
        QString id;
        Outcome retryOutcome;
        Outcome recreateOutcome;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {"no such order", newId(), Outcome::notFound, Outcome::notFound, std::nullopt},
        {"a refund order", refund, Outcome::failed, Outcome::failed, OrderSyncActions::refundRefused},
        {"a replaced order", replaced, Outcome::failed, Outcome::failed, OrderSyncActions::supersededRefused},
        {"an order the server holds", placed, Outcome::alreadySynced, Outcome::alreadySynced, std::nullopt},
        // Known to the server with nothing left unsent: placing it again would sell it twice.
        {"a server id and nothing unsent", placedUnsynced, Outcome::alreadySynced, Outcome::alreadySynced,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both repairs run on the same order, retry first. The recreate check therefore also shows
        // that a refused retry did not change how the order is judged.
        const OrderSyncActionResult retried = retry(c.id);
        EXPECT_EQ(retried.outcome, c.retryOutcome);
        EXPECT_EQ(retried.message, c.message);
        const OrderSyncActionResult recreated = recreate(c.id);
        EXPECT_EQ(recreated.outcome, c.recreateOutcome);
        EXPECT_EQ(recreated.message, c.message);
        EXPECT_FALSE(recreated.newOrderId);
    }
    // None of the seeded orders had a queued change, so a single row here would mean that a
    // refused repair had queued something.
    EXPECT_TRUE(queuedChanges(scope).empty());
    // The prefix is 14 characters long, as in superseded_by:, so the comparison leaves out the
    // random id that follows it.
    EXPECT_EQ(marks(replaced).text(u"rejection_reason").left(14), OrderSyncActions::supersededPrefix);
    // No copy was made of any of them.
    EXPECT_EQ(await(db().rawSelect(u"SELECT COUNT(*) AS n FROM orders"_qs)).front().integer(u"n"), 5);
}

// The order has two failed changes and no server id. The placement is the older one, so picking
// the latest change would send an update for an order the server has not received.
TEST_F(OrderSyncActionsTest, retrySendsThePlacementAgainNotTheNewestChange)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString order = addOrder(db(), {{tea, 1}});
    setMarks(order, u"HTTP 422: The selected cart.0.id is invalid."_qs);
    const qint64 placement =
        queue(order, u"/pos/place/order"_qs, u"POST"_qs, u"create"_qs, SyncQueueDao::failed, 9, u"HTTP 422"_qs);
    // Despite its name, this holds the queue id of the status update, not a status.
    const qint64 status = queue(order, u"/order/details/%LOCAL_"_qs + order + u"%"_qs, u"PUT"_qs, u"update"_qs,
                                SyncQueueDao::failed, 2, u"waiting"_qs);

    EXPECT_EQ(retry(order).outcome, Outcome::requeued);

    // The dereference relies on the row still being there: retry is expected to reset the existing
    // row, not to replace it with a new one.
    const SyncQueueData sent = *row(placement);
    EXPECT_EQ(sent.status, SyncQueueDao::pending);
    EXPECT_EQ(sent.retryCount, 0);
    EXPECT_FALSE(sent.errorMessage);
    EXPECT_EQ(sent.payload, u"{\"sent\":\"/pos/place/order\"}"_qs);
    // The key must survive the retry. If the first attempt did reach the server, a repeat under
    // the same idempotency key can be recognised as the same sale, while a new key would make it
    // look like another one.
    EXPECT_EQ(sent.idempotencyKey, u"key-/pos/place/order"_qs);
    const SyncQueueData later = *row(status);
    // The update keeps its failed status and its count of 2, which shows that the reset is limited
    // to the one row and does not sweep the order's whole queue.
    EXPECT_EQ(later.status, SyncQueueDao::failed);
    EXPECT_EQ(later.retryCount, 2);
    EXPECT_EQ(queuedChanges(scope).size(), 2u);
    // Requeueing also clears the rejection, so the order no longer reads as refused while it waits
    // to be sent.
    const SqlRow after = marks(order);
    EXPECT_TRUE(isNull(after.value(u"rejected_at")));
    EXPECT_TRUE(isNull(after.value(u"rejection_reason")));
}

// A completed placement is no proof of success when the order was given no server id, so the row
// is sent again instead of being reported as already synced.
TEST_F(OrderSyncActionsTest, retryPutsACompletedPlacementBackToPending)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString order = addOrder(db(), {{tea, 1}});
    const qint64 placement = queue(order, u"/pos/place/order"_qs, u"POST"_qs, u"create"_qs, SyncQueueDao::completed);

    EXPECT_EQ(retry(order).outcome, Outcome::requeued);
    EXPECT_EQ(row(placement)->status, SyncQueueDao::pending);
}

// The server id 88 shows that the placement succeeded, so the choice is the reverse of the
// previous tests: the completed placement is left alone and the failed update goes back to pending
// with its count at 0.
TEST_F(OrderSyncActionsTest, retryOfAnOrderTheServerKnowsSendsOnlyItsUnsentChange)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString order = addOrder(db(), {{tea, 1}}, u"88"_qs, false);
    setMarks(order, u"HTTP 422: status refused"_qs);
    const qint64 placed = queue(order, u"/pos/place/order"_qs, u"POST"_qs, u"create"_qs, SyncQueueDao::completed);
    const qint64 status = queue(order, u"/order/details/%LOCAL_"_qs + order + u"%"_qs, u"PUT"_qs, u"update"_qs,
                                SyncQueueDao::failed, 10, u"HTTP 422"_qs);

    EXPECT_EQ(retry(order).outcome, Outcome::requeued);

    EXPECT_EQ(row(placed)->status, SyncQueueDao::completed);
    EXPECT_EQ(row(status)->status, SyncQueueDao::pending);
    EXPECT_EQ(row(status)->retryCount, 0);
    EXPECT_EQ(queuedChanges(scope).size(), 2u);
    EXPECT_TRUE(isNull(marks(order).value(u"rejection_reason")));
}

// With no queue row to reuse, the body has to be worked out from the order, its lines and the
// products they point to. The three products cover the three ways in which a cart line can name
// its product.
TEST_F(OrderSyncActionsTest, retryWithNothingQueuedBuildsThePlacementFromTheStoredSale)
{
    const QString numbered = newId();
    const QString lettered = newId();
    const QString unsent = newId();
    const QString variant = newId();
    // A numeric server id is sent as a number, so "42" becomes 42. The id "srv-7" stays text, and
    // the product without a server id is sent under its local id.
    addProduct(db(), numbered, 0, u"42"_qs);
    addProduct(db(), lettered, 0, u"srv-7"_qs);
    addProduct(db(), unsent);
    // The variant is stored on the first line but has no place in the expected cart, so the body
    // must name the parent product alone.
    MinimalRows::insert(db(), u"product_variants"_qs, variant, {{u"product_id"_qs, numbered}});
    const QString order = addOrder(db(), {{numbered, 2, 10, 3, variant}, {lettered, 1, 5.5}, {unsent, 1, 4}});
    // The coupon is added after the order amount was set, so it does not lower it: 2 x 10 + 3 tax
    // + 5.5 + 4 = 32.5. The creation time is in seconds, and 1700000000 is 2023-11-14 22:13:20
    // UTC.
    await(db().rawExecute(u"UPDATE orders SET customer_id = ?, coupon_code = ?, coupon_discount = 1.5, "
                          "source = 'pos_web', payment_method = 'card', created_at = 1700000000 WHERE id = ?"_qs,
                          {u"cust-1"_qs, u"SAVE"_qs, order}));

    EXPECT_EQ(retry(order).outcome, Outcome::requeued);

    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    // Stops the test here if the queue is empty, since the checks below index its first row.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/pos/place/order"_qs);
    EXPECT_EQ(queued[0].entityType, u"order"_qs);
    EXPECT_EQ(queued[0].entityId, order);
    EXPECT_EQ(queued[0].method, u"POST"_qs);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].priority, 0);
    // The key made for it is kept on the order, so a later retry sends the same one.
    EXPECT_EQ(marks(order).text(u"idempotency_key"), queued[0].idempotencyKey);
    // 36 characters is the length of a UUID written with its four hyphens.
    EXPECT_EQ(queued[0].idempotencyKey.size(), 36);

    // The ordered JSON type keeps the keys as written, so their order in this text is part of what
    // is checked.
    const json expected = json::parse(R"({"user_id":"cust-1","type":"general","paid_amount":32.5,
        "collected_cash":32.5,"payment_method":"card","coupon_code":"SAVE","coupon_discount":1.5,"source":"pos_web",
        "cart":[{"product_id":42,"quantity":2.0,"price":10.0,"tax":3.0,"discount":0.0},
                {"product_id":"srv-7","quantity":1.0,"price":5.5,"tax":0.0,"discount":0.0},
                {"product_id":")" + unsent.toStdString() +
                                      R"(","quantity":1.0,"price":4.0,"tax":0.0,"discount":0.0}],
        "created_at":"2023-11-14T22:13:20.000Z","local_id":")" +
                                      order.toStdString() + R"("})");
    // Comparing the text is stricter than comparing JSON values: 2 and 2.0 are equal as values but
    // differ once written out.
    EXPECT_EQ(queued[0].payload.toStdString(), expected.dump());
}

TEST_F(OrderSyncActionsTest, retryWithNothingQueuedReusesTheOrdersKey)
{
    const QString tea = newId();
    addProduct(db(), tea, 0, u"3"_qs);
    const QString order = addOrder(db(), {{tea, 1}});
    // No reason is given, only the key, so this stands for an order that already had a key when
    // its queue row was gone.
    setMarks(order, std::nullopt, u"the-sale-key"_qs);

    EXPECT_EQ(retry(order).outcome, Outcome::requeued);

    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].idempotencyKey, u"the-sale-key"_qs);
    // On a retry the key travels in its own field of the queue row and stays out of the body. The
    // body built by recreate does include it.
    EXPECT_FALSE(json::parse(queued[0].payload.toStdString()).contains("idempotency_key"));
}

// Follows one sale through the whole replacement: the copied order, its copied lines, the mark on
// the original and the exchange of the queue rows.
TEST_F(OrderSyncActionsTest, recreateCopiesTheSaleUnderANewIdAndMarksTheOriginal)
{
    const QString tea = newId();
    const QString unit = newId();
    addProduct(db(), tea, 0, u"12"_qs);
    // The first line has a conversion factor of 6 and the second has none, so both the filled and
    // the empty case have to be copied.
    const QString old = addOrder(db(), {{tea, 2, 10, 3, std::nullopt, 6.0}, {tea, 1, 10}});
    // Only the first line has a conversion factor, so this update gives the unit fields to that
    // line alone.
    await(db().rawExecute(u"UPDATE order_items SET unit_id = ?, unit_quantity = 12 WHERE order_id = ? AND "
                          "conversion_factor IS NOT NULL"_qs,
                          {unit, old}));
    // One failed and one pending change are queued. Both must disappear, or the original would
    // still be sent beside its copy.
    queue(old, u"/pos/place/order"_qs, u"POST"_qs, u"create"_qs, SyncQueueDao::failed, 10);
    queue(old, u"/order/details/%LOCAL_"_qs + old + u"%"_qs, u"PUT"_qs, u"update"_qs);

    const OrderSyncActionResult made = recreate(old);

    ASSERT_EQ(made.outcome, Outcome::requeued);
    ASSERT_TRUE(made.newOrderId);
    const QString copy = *made.newOrderId;
    const std::optional<Order> original = order(db(), old);
    const std::optional<Order> copied = order(db(), copy);
    ASSERT_TRUE(copied);
    EXPECT_FALSE(copied->serverId);
    EXPECT_FALSE(copied->synced);
    EXPECT_DOUBLE_EQ(copied->orderAmount, original->orderAmount);
    // The copy keeps the time of the sale, not the time of the repair, so it stays in the period
    // in which it was sold.
    EXPECT_EQ(copied->createdAt.toUnixSeconds(), original->createdAt.toUnixSeconds());
    EXPECT_EQ(copied->orderStatus, original->orderStatus);

    const std::vector<OrderItem> oldLines = items(db(), old);
    const std::vector<OrderItem> newLines = items(db(), copy);
    ASSERT_EQ(newLines.size(), 2u);
    // Lines are compared by position, which relies on items returning both orders' lines in the
    // same sequence. The ids must differ because both sets of lines are stored side by side.
    for (std::size_t i = 0; i < newLines.size(); ++i) {
        EXPECT_NE(newLines[i].id, oldLines[i].id);
        EXPECT_EQ(newLines[i].productId, oldLines[i].productId);
        EXPECT_DOUBLE_EQ(newLines[i].quantity, oldLines[i].quantity);
        EXPECT_DOUBLE_EQ(newLines[i].tax, oldLines[i].tax);
        EXPECT_EQ(newLines[i].unitId, oldLines[i].unitId);
        EXPECT_EQ(newLines[i].unitQuantity, oldLines[i].unitQuantity);
        EXPECT_EQ(newLines[i].conversionFactor, oldLines[i].conversionFactor);
    }
    // The loop would also pass if the factor were missing on both sides; this pins the actual
    // value.
    EXPECT_EQ(newLines[0].conversionFactor, std::optional<double>(6.0));

    const SqlRow oldMarks = marks(old);
    // The original points to its replacement by id. This is also the mark that makes later repairs
    // of the original refuse.
    EXPECT_EQ(oldMarks.text(u"rejection_reason"), OrderSyncActions::supersededPrefix + copy);
    // Thirteen digits means milliseconds; a present-day time in seconds has ten.
    EXPECT_EQ(QString::number(oldMarks.integer(u"rejected_at")).size(), 13);

    // Only the copy's placement is left, under the key kept on the copy.
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].entityId, copy);
    EXPECT_EQ(queued[0].endpoint, u"/pos/place/order"_qs);
    EXPECT_EQ(marks(copy).text(u"idempotency_key"), queued[0].idempotencyKey);
    const json body = json::parse(queued[0].payload.toStdString());
    EXPECT_EQ(body.at("local_id"), copy.toStdString());
    // The row and the body must carry the same key, or one sale would go out under two identities.
    EXPECT_EQ(body.at("idempotency_key"), queued[0].idempotencyKey.toStdString());
    EXPECT_EQ(body.at("cart").size(), 2u);
    EXPECT_EQ(body.at("cart").at(0).at("product_id"), 12);
}

// An order without lines is still copied and queued. The cart has to be an empty array, not null
// and not a missing key.
TEST_F(OrderSyncActionsTest, recreateOfAnOrderWithoutLinesQueuesAnEmptyCart)
{
    const QString old = addOrder(db(), {});
    const OrderSyncActionResult made = recreate(old);
    ASSERT_EQ(made.outcome, Outcome::requeued);
    EXPECT_TRUE(items(db(), *made.newOrderId).empty());
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(json::parse(queued[0].payload.toStdString()).at("cart"), json::array());
}

// The copy, the mark and the queue changes must succeed or fail together. A half-finished recreate
// could leave two sales, or an original marked as replaced by an order that does not exist.
TEST_F(OrderSyncActionsTest, aRecreateThatCannotQueueLeavesEverythingAsItWas)
{
    const QString tea = newId();
    addProduct(db(), tea);
    const QString old = addOrder(db(), {{tea, 1}});
    // This row has to be queued before inserts are refused, because the helper itself inserts into
    // the queue.
    const qint64 placement = queue(old, u"/pos/place/order"_qs, u"POST"_qs, u"create"_qs, SyncQueueDao::failed, 10);
    refuseQueueInserts(scope);

    const OrderSyncActionResult made = recreate(old);

    EXPECT_EQ(made.outcome, Outcome::failed);
    ASSERT_TRUE(made.message);
    EXPECT_TRUE(made.message->contains(u"queue refused"_qs)) << s(*made.message);
    EXPECT_FALSE(made.newOrderId);
    // A count of 1 shows that the copied order was rolled back along with the failed queue insert.
    EXPECT_EQ(await(db().rawSelect(u"SELECT COUNT(*) AS n FROM orders"_qs)).front().integer(u"n"), 1);
    EXPECT_TRUE(isNull(marks(old).value(u"rejection_reason")));
    // The original's placement is still queued, so the sale can be repaired again later.
    EXPECT_TRUE(row(placement));
}

// The offer is decided from the order's own fields, without a look at the queue. It is withheld
// from refunds and from orders that are synced and also have a server id; either sign alone is not
// enough.
TEST(OrderSyncActionsOffer, theRepairIsOfferedForSalesTheServerDoesNotHold)
{
    struct Case
    {
        const char *name;
        std::optional<QString> customer;
        std::optional<QString> serverId;
        bool synced;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"never sent", std::nullopt, std::nullopt, false, true},
        {"held by the server", u"c1"_qs, u"5"_qs, true, false},
        {"marked synced without a server id", std::nullopt, std::nullopt, true, true},
        {"a server id, changed since", std::nullopt, u"5"_qs, false, true},
        {"a refund order", u"refund:abc"_qs, std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        Order order;
        order.customerId = c.customer;
        order.serverId = c.serverId;
        order.synced = c.synced;
        EXPECT_EQ(OrderSyncActions::offersRepair(order), c.offered) << c.name;
    }
    EXPECT_TRUE(OrderSyncActions::isSuperseded(u"superseded_by:abc"_qs));
    // The prefix counts only at the very start, so a server message that merely contains it is
    // still an ordinary rejection.
    EXPECT_FALSE(OrderSyncActions::isSuperseded(u"HTTP 422: superseded_by:abc"_qs));
    EXPECT_FALSE(OrderSyncActions::isSuperseded(std::nullopt));
}

} // namespace
