/*
 * Drives a till's queued order changes through a sync engine to a loopback server and compares
 * three places afterwards: the local order rows, the queue rows and the server's own store. A test
 * queues a sale, a status change or a refund, scripts the server's next replies where it wants
 * trouble, and then sends the queue with explicit passes. Nothing goes out between passes, so each
 * state can be checked before the next attempt. Repeated passes, retries and re-created sales are
 * there to show that a change is neither lost nor stored twice.
 */
#include "core/sync/sync_engine.h"

#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "features/orders/data/order_sync_actions.h"
#include "features/orders/data/refund_repository.h"
#include "loopback_server.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

// A sale's later changes on their way to the server: its status, its refunds and its repairs,
// against a server that takes them, refuses them, fails or never answers. Each sale and each
// refund ends up on the server once.

namespace {

using json = nlohmann::ordered_json;

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Queued endpoints carry no prefix, but the server scripts and records full paths, so each lookup
// on the server side goes through this.
QString api(const QString &endpoint)
{
    return u"/api/v1"_qs + endpoint;
}

// A signed-in till on the loopback server. The scope's own engine stays paused, so the repairs'
// pushes wait; the test sends each pass itself.
struct Till
{
    // Order matters here: the server is built on the scope and the engine on the scope's services.
    // Members are destroyed in reverse, so the engine goes first and the scope last.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    const QString tea = newId();

    Till()
    {
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        // An hour outlasts any test, so queuing a change does not start a pass on this engine by
        // itself. Waits the engine takes through the hook below end at once.
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        // The server's product 7 and the local row with server_id '7' are the same tea. Refund
        // lines start from the local id and must come out as 7.
        store().insertAt(u"product"_qs, 7, {{"name", "Tea"}});
        execute(u"INSERT INTO products (id, server_id, name, selling_price, quantity, synced) "
                "VALUES (?, '7', 'Tea', 10, 20, 1)"_qs,
                {tea});
    }
    ~Till()
    {
        // The engine is destroyed right after this body, so a pass or report still under way gets
        // to finish first while the server and scope exist.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    AppDatabase &db() { return scope.database(); }
    PushStore &store() { return server.server().pushStore(); }
    void execute(const QString &sql, const SqlArgs &args = {}) { await(db().rawExecute(sql, args, {u"orders"_qs})); }
    QString text(const QString &sql, const SqlArgs &args = {})
    {
        const SqlRows r = await(db().rawSelect(sql, args));
        // A missing row gives a text of its own, so a test can tell it from a column that is
        // empty.
        return r.empty() ? u"<no row>"_qs : sqlValueText(r.front().values().front());
    }
    std::vector<SyncQueueData> rows()
    {
        // Sorted by id, so tests can take the first row as the change queued first.
        return await(db().run([](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, u"id"_qs); }));
    }
    void pass() { await(engine->pushPending()); }
    void receiveWithin(std::chrono::milliseconds limit)
    {
        // Changes the receive limit alone and keeps the other timings as they were. Call it before
        // the pass it should affect.
        TenantHttpClient::Timing timing = scope.appScope().httpTiming();
        timing.receiveTimeout = limit;
        scope.appScope().setHttpTiming(timing);
        server.signInDemo(scope); // the next client takes the timing
        scope.appScope().syncEngine().pause();
    }

    // A sale of two teas stored by the till, and its placement queued as the till queues it.
    QString placeSale(const std::optional<QString> &serverId = {})
    {
        const QString id = newId();
        const QString key = newId();
        // With a server id the sale counts as synced (1); without one it gets NULL and 0, like a
        // sale made offline.
        execute(u"INSERT INTO orders (id, server_id, order_amount, paid_amount, order_status, synced, "
                "idempotency_key) VALUES (?, ?, 20, 20, 'completed', ?, ?)"_qs,
                {id, serverId ? SqlValue(*serverId) : SqlValue(), qint64(serverId ? 1 : 0), key});
        execute(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                "VALUES (?, ?, ?, 'Tea', 2, 10)"_qs,
                {newId(), id, tea});
        // A sale that already has a server id needs no placement, so its queue starts empty. The
        // server's store does not learn of it here; a test that needs it there inserts it itself.
        if (serverId)
            return id;
        // The body agrees with the rows above: 2 teas at 10 make the 20 paid. Its local_id is what
        // salesOnServer looks for, and its idempotency key is the one kept on the order row and
        // passed to the queue.
        const json body = {{"user_id", 0},
                           {"type", 0},
                           {"paid_amount", 20.0},
                           {"collected_cash", 20.0},
                           {"payment_method", "cash"},
                           {"coupon_code", nullptr},
                           {"coupon_discount", 0},
                           {"source", "pos"},
                           {"cart", {{{"id", 7}, {"quantity", 2.0}, {"price", 10.0}, {"tax", 0.0}, {"discount", 0.0}}}},
                           {"created_at", "2026-12-16T10:00:00.000Z"},
                           {"local_id", s(id)},
                           {"idempotency_key", s(key)}};
        await(scope.appScope().syncQueueDao().enqueue(QueuedChange(u"/pos/place/order"_qs, id, u"order"_qs, u"POST"_qs,
                                                                   u"create"_qs, QString::fromStdString(body.dump()), 0,
                                                                   key)));
        return id;
    }
    // The order's status change as the order detail queues it.
    void queueStatus(const QString &orderId, const char *status)
    {
        // The new status and its queue entry are written in one transaction, so the order is not
        // left unsynced without a change to send.
        await(scope.appScope().syncQueueDao().transaction([&](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.execute(u"UPDATE orders SET order_status = ?, synced = 0 WHERE id = ?"_qs,
                      {QString::fromLatin1(status), orderId});
            // The path holds the local id between %LOCAL_ and % because the sale may have no
            // server id yet. It is replaced when the change is sent: an order stored as 12 would
            // be asked for at /order/details/12.
            queue.enqueue(QueuedChange(u"/order/details/%LOCAL_"_qs + orderId + u"%"_qs, orderId, u"order"_qs,
                                       u"PUT"_qs, u"update"_qs,
                                       QString::fromStdString(json{{"order_status", status}}.dump())));
        }));
    }
    QString refund(const QString &orderId, int quantity)
    {
        // Sales here hold 2 teas at 10, so a quantity of 2 refunds the whole sale and 1 refunds
        // half of it.
        RefundRepository &refunds = scope.appScope().service<RefundRepository>();
        return await(refunds.processRefund(orderId, {RefundItem{tea, u"Tea"_qs, quantity, 10, 0, 1}},
                                           RefundReason::defective, std::nullopt));
    }
    // The sales the server holds that this till placed under that local id.
    int salesOnServer(const QString &localId)
    {
        int n = 0;
        // A record without a local_id yields null, which equals no string and adds 0. A match adds
        // 1, so a sale stored twice would give 2.
        for (const json &order : store().records(u"order"_qs))
            n += order.value("local_id", json()) == s(localId);
        return n;
    }
    int refundsOnServer(const QString &refundOrderId)
    {
        int n = 0;
        for (const json &r : store().records(u"refund"_qs))
            n += r.value("refund_order_id", json()) == s(refundOrderId);
        return n;
    }
};

} // namespace

TEST(OrderSyncReliability, aStatusChangeGoesAsAPutOnTheServersIdOnceTheSaleHasOne)
{
    Till t;
    // A sale the till placed offline, confirmed before it reached the server.
    const QString offline = t.placeSale();
    t.queueStatus(offline, "confirmed");
    // An online order the pull brought, with the server's id.
    const qint64 online = t.store().insert(u"order"_qs, {{"order_status", "pending"}, {"source", "online_store"}});
    const QString pulled = t.placeSale(QString::number(online));
    t.queueStatus(pulled, "delivered");

    // One pass is enough for the offline sale: its placement was queued first, and the id from
    // that answer is in place when the status change behind it goes out.
    t.pass();

    const QString placed = t.text(u"SELECT server_id FROM orders WHERE id = ?"_qs, {offline});
    ASSERT_NE(placed, u"<no row>"_qs);
    EXPECT_EQ(t.store().record(u"order"_qs, placed.toLongLong())->at("order_status"), "confirmed");
    EXPECT_EQ(t.store().record(u"order"_qs, online)->at("order_status"), "delivered");
    for (const QString &id : {offline, pulled})
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {id}), u"1");
    EXPECT_EQ(t.server.server().requestsTo(api(u"/order/details/"_qs + placed)).size(), 1);
    EXPECT_EQ(t.server.server().requestsTo(api(u"/order/details/"_qs + QString::number(online))).front().method, "PUT");
    // No path with a local id ever went out.
    for (const RecordedRequest &r : t.server.server().requests())
        EXPECT_FALSE(r.path.contains(u"LOCAL"_qs) || r.path.contains(offline)) << s(r.path);
    EXPECT_EQ(t.salesOnServer(offline), 1);
}

TEST(OrderSyncReliability, aRefundReachesTheServerOnceAndItsOrdersAreThenSynced)
{
    struct Case
    {
        const char *name;
        // An answer in place of the server's own; none: its own.
        std::optional<json> answer;
    };
    // Both answers must count as taken. The second gives no id to store, yet the refund may not
    // stay queued because of that.
    const std::vector<Case> cases = {{"the server's own answer", std::nullopt},
                                     {"a 2xx without an id", json{{"success", true}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Till t;
        const QString sold = t.placeSale(u"55"_qs);
        const QString refundOrder = t.refund(sold, 2);
        if (c.answer)
            t.server.server().script(ScriptedReply::json(api(u"/order/refund"_qs), 200, *c.answer));

        t.pass();
        // A second pass would send the refund again if the first had left it open, and the request
        // count below would be 2.
        t.pass();

        EXPECT_EQ(t.server.server().requestsTo(api(u"/order/refund"_qs)).size(), 1);
        EXPECT_EQ(t.rows().front().status, SyncQueueDao::completed);
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {refundOrder}), u"1");
        // The refund covered the whole sale, and the server now knows it.
        EXPECT_EQ(t.text(u"SELECT order_status || ' ' || synced FROM orders WHERE id = ?"_qs, {sold}),
                  u"refunded 1"_qs);
        // Only the server's own handling stores the refund; a scripted answer replaces it, so
        // there is no record to look at.
        if (!c.answer) {
            EXPECT_EQ(t.refundsOnServer(refundOrder), 1);
            const json stored = t.store().records(u"refund"_qs).front();
            EXPECT_EQ(stored.at("items").at(0).at("product_id"), 7) << "named by the server's product id";
        }
    }
}

TEST(OrderSyncReliability, aPartialRefundLeavesTheSaleAsItWas)
{
    Till t;
    const QString sold = t.placeSale(u"56"_qs);
    // One of the two teas goes back, so the sale keeps its status and stays synced, where a refund
    // of both turns it to refunded.
    t.refund(sold, 1);
    t.pass();
    EXPECT_EQ(t.text(u"SELECT order_status || ' ' || synced FROM orders WHERE id = ?"_qs, {sold}), u"completed 1"_qs);
}

TEST(OrderSyncReliability, refusedFailedAndUnansweredChangesKeepTheirRowsAsTheyShould)
{
    struct Case
    {
        const char *name;
        int status;
        ScriptedReply::Kind kind;
        int delayMs;
        const char *rowStatus;
        bool marked; // the sale carries the server's refusal
    };
    // A 422 and a 503 both leave the row failed, but only the 422 marks the sale and holds it back
    // from later passes. A dropped or late answer says nothing about the change, so the row stays
    // pending.
    const std::vector<Case> cases = {
        {"refused", 422, ScriptedReply::Kind::normal, 0, "failed", true},
        {"server fault", 503, ScriptedReply::Kind::normal, 0, "failed", false},
        {"dropped", 200, ScriptedReply::Kind::closeConnection, 0, "pending", false},
        {"timed out", 200, ScriptedReply::Kind::normal, 600, "pending", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Till t;
        // The limit is 200 ms and the late reply takes 600 ms, so the client gives up well before
        // the answer comes.
        t.receiveWithin(std::chrono::milliseconds(200));
        const QString sale = t.placeSale();
        const QString refundOrder = t.refund(sale, 1);
        for (const QString &path : {u"/pos/place/order"_qs, u"/order/refund"_qs}) {
            ScriptedReply reply = ScriptedReply::json(api(path), c.status, {{"message", "Not today"}});
            reply.kind = c.kind;
            reply.delayMs = c.delayMs;
            // The client tries a dropped connection once more by itself.
            reply.times = c.kind == ScriptedReply::Kind::closeConnection ? 2 : 1;
            // The refund waits for nothing: a lost connection stops the pass before it.
            t.server.server().script(reply);
        }

        t.pass();

        // Two rows: the sale's placement first, then the refund queued after it.
        const std::vector<SyncQueueData> rows = t.rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(s(rows[0].status), c.rowStatus);
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {sale}), u"0");
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {refundOrder}), u"0");
        const QString reason = t.text(u"SELECT rejection_reason FROM orders WHERE id = ?"_qs, {sale});
        if (c.marked)
            EXPECT_EQ(reason, u"HTTP 422: Not today"_qs);
        else
            EXPECT_EQ(reason, u""_qs);
        // The scripted replies stand in for the server's handling, so it has stored nothing yet,
        // even where the status was 200.
        EXPECT_EQ(t.salesOnServer(sale), 0);

        // What may be sent again goes with the next pass, and is taken once.
        t.server.server().clearScripts();
        // Lets the late reply run out before sending again: 600 + 100 = 700 ms. The other cases
        // wait 0.
        QTest::qWait(c.delayMs > 0 ? c.delayMs + 100 : 0);
        t.pass();
        if (c.marked) {
            EXPECT_EQ(t.salesOnServer(sale), 0) << "a refusal is not sent again by itself";
            continue;
        }
        // The same pass also takes the refund, which needs the sale on the server before it.
        EXPECT_EQ(t.salesOnServer(sale), 1);
        EXPECT_EQ(t.refundsOnServer(refundOrder), 1);
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {refundOrder}), u"1");
    }
}

TEST(OrderSyncReliability, aRetriedSaleIsHeldOnceWhetherOrNotTheServerHadIt)
{
    struct Case
    {
        const char *name;
        ScriptedReply first;
    };
    ScriptedReply refused = ScriptedReply::json(api(u"/pos/place/order"_qs), 422, {{"message", "Stock check"}});
    ScriptedReply lost = ScriptedReply::json(api(u"/pos/place/order"_qs), 200, json::object());
    // The server stores the sale first and then cuts its answer, so the till sees a failure for a
    // sale that is held. The refused case is the opposite: nothing is stored. The till's row reads
    // unsynced in both.
    lost.afterHandling = true;
    lost.kind = ScriptedReply::Kind::truncated;
    const std::vector<Case> cases = {{"refused before", refused}, {"stored, the answer cut", lost}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Till t;
        const QString sale = t.placeSale();
        t.server.server().script(c.first);
        t.pass();
        ASSERT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {sale}), u"0");

        const OrderSyncActionResult retried = await(t.scope.appScope().service<OrderSyncActions>().retrySync(sale));
        // The repair only puts the sale back in the queue; the pass after it does the sending.
        ASSERT_EQ(retried.outcome, OrderSyncActionOutcome::requeued);
        t.pass();

        // For the cut answer this is the second time the server gets the sale, and it must find
        // the one it has instead of adding another.
        EXPECT_EQ(t.salesOnServer(sale), 1);
        EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {sale}), u"1");
        EXPECT_NE(t.text(u"SELECT server_id FROM orders WHERE id = ?"_qs, {sale}), u""_qs);
        // A successful retry also clears the reason left by the earlier refusal.
        EXPECT_EQ(t.text(u"SELECT rejection_reason FROM orders WHERE id = ?"_qs, {sale}), u""_qs);
        // Held now: neither repair places it again.
        EXPECT_EQ(await(t.scope.appScope().service<OrderSyncActions>().retrySync(sale)).outcome,
                  OrderSyncActionOutcome::alreadySynced);
        EXPECT_EQ(await(t.scope.appScope().service<OrderSyncActions>().recreateOrder(sale)).outcome,
                  OrderSyncActionOutcome::alreadySynced);
    }
}

TEST(OrderSyncReliability, aRecreatedSaleIsHeldOnceUnderItsCopy)
{
    Till t;
    const QString sale = t.placeSale();
    t.server.server().script(ScriptedReply::json(api(u"/pos/place/order"_qs), 422, {{"message", "Refused"}}));
    t.pass();

    const OrderSyncActionResult made = await(t.scope.appScope().service<OrderSyncActions>().recreateOrder(sale));
    ASSERT_EQ(made.outcome, OrderSyncActionOutcome::requeued);
    // The new id is read only after the outcome is known to be requeued. The copy is an order of
    // its own with its own local id, so the server's records tell the two apart.
    const QString copy = *made.newOrderId;
    t.pass();

    EXPECT_EQ(t.salesOnServer(copy), 1);
    EXPECT_EQ(t.salesOnServer(sale), 0);
    // Counts all orders, whatever their local id, so a stray placement of either one would show.
    EXPECT_EQ(t.store().records(u"order"_qs).size(), 1u);
    EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {copy}), u"1");
    // The original stays unsynced on purpose, and its reason now names the copy that took its
    // place. That mark is what the refused retry below goes with.
    EXPECT_EQ(t.text(u"SELECT synced || ' ' || rejection_reason FROM orders WHERE id = ?"_qs, {sale}),
              u"0 superseded_by:"_qs + copy);
    // The original is the copy's sale: it is never sent again.
    EXPECT_EQ(await(t.scope.appScope().service<OrderSyncActions>().retrySync(sale)).outcome,
              OrderSyncActionOutcome::failed);
    t.pass();
    EXPECT_EQ(t.store().records(u"order"_qs).size(), 1u);
}

TEST(OrderSyncReliability, refundsOfABatchWhoseAnswerWasLostAreHeldOnce)
{
    Till t;
    const QString sold = t.placeSale(u"57"_qs);
    // Two refunds of one tea each, 1 + 1 of the 2 sold. With two of them queued, they travel
    // together through /sync/batch.
    const QString first = t.refund(sold, 1);
    const QString second = t.refund(sold, 1);
    ScriptedReply lost = ScriptedReply::json(api(u"/sync/batch"_qs), 200, json::object());
    // The batch is carried out before the connection closes, so the server holds both refunds
    // while the till still has them as unsent.
    lost.afterHandling = true;
    lost.kind = ScriptedReply::Kind::closeConnection;
    // The client tries a dropped connection once more by itself.
    lost.times = 2;
    t.server.server().script(lost);

    t.pass();
    // Two records, not four: the client's own second try of the batch adds nothing.
    ASSERT_EQ(t.store().records(u"refund"_qs).size(), 2u) << "the server stored them before the answer was lost";
    EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {first}), u"0");

    t.pass();

    EXPECT_EQ(t.refundsOnServer(first), 1);
    EXPECT_EQ(t.refundsOnServer(second), 1);
    // A lower bound, since the client's own repeat of a dropped request counts as well as the next
    // pass.
    EXPECT_GE(t.server.server().requestsTo(api(u"/sync/batch"_qs)).size(), 2) << "sent again only in a batch";
    // After the loss the refunds are not sent one by one to their own endpoint.
    EXPECT_TRUE(t.server.server().requestsTo(api(u"/order/refund"_qs)).isEmpty());
    for (const SyncQueueData &row : t.rows())
        EXPECT_EQ(row.status, SyncQueueDao::completed);
    EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {first}), u"1");
    EXPECT_EQ(t.text(u"SELECT synced FROM orders WHERE id = ?"_qs, {second}), u"1");
}
