/*
 * Takes purchase orders through approval, cancellation, receipt and deletion and checks the local
 * rows, the sync queue and the server's records. One Step value drives the shared parts: run picks
 * the repository call, readyFor brings an order to a status the step accepts, and expectedOf names
 * the request and the server status that should follow. A status change is posted at once or,
 * failing that, waits in the queue until push sends it; a deletion the server has to hear of is
 * left to the queue. Tests build their own PurchaseShop, so nothing carries over between them.
 */
#include "features/purchase_orders/data/purchase_order_status.h"

#include "purchase_shop.h"

#include "core/sync/data_sync_service.h"

#include <gtest/gtest.h>

#include <functional>

// An order's approval, cancellation, receipt and deletion: which status each is allowed from,
// what it writes, and how the server comes to hold it once, online or not.

using json = nlohmann::ordered_json;

namespace {

enum class Step { approve, cancel, markReceived, remove };

const char *stepName(Step s)
{
    return s == Step::approve        ? "approve"
           : s == Step::cancel       ? "cancel"
           : s == Step::markReceived ? "receive"
                                     : "delete";
}

// A plain function that passes on the repository's task, so nothing is finished until the caller
// awaits it. The remove step leaves the switch and reaches the last return, which gives the
// function a value on each path.
QCoro::Task<void> run(PurchaseOrderRepository &orders, Step step, const QString &id)
{
    switch (step) {
    case Step::approve:
        return orders.approve(id);
    case Step::cancel:
        return orders.cancel(id);
    case Step::markReceived:
        return orders.markReceived(id);
    case Step::remove:
        break;
    }
    return orders.deleteOrder(id);
}

// A stored order of the status, not on the server, with one line of 5 and one of 2.5.
QString storedOrder(PurchaseShop &shop, const QString &status)
{
    const QString supplier = shop.supplier(std::nullopt);
    const QString id = PurchaseShop::newId();
    // Written straight to the table, past the repository, so the order can have a status such as
    // "sent" that no step here leads to, and no queue row exists for it yet. The queue checks rely
    // on that empty start.
    MinimalRows::insert(shop.db, u"purchase_orders"_qs, id,
                        {{u"po_number"_qs, u"PO-0100"_qs}, {u"supplier_id"_qs, supplier}, {u"status"_qs, status}});
    for (const double quantity : {5.0, 2.5})
        MinimalRows::insert(shop.db, u"purchase_order_items"_qs, PurchaseShop::newId(),
                            {{u"purchase_order_id"_qs, id},
                             {u"product_id"_qs, shop.product(std::nullopt)},
                             {u"quantity"_qs, quantity},
                             {u"unit_price"_qs, 1.0},
                             {u"total"_qs, quantity}});
    return id;
}

} // namespace

TEST(PurchaseOrderWorkflow, eachChangeIsAllowedOnlyFromItsStatuses)
{
    const char *statuses[] = {"draft", "approved", "received", "partial", "cancelled", "sent"};
    // Each row pairs with six statuses, 24 runs in all, of which five are allowed: one each for
    // approve, receive and delete, two for cancel.
    const struct
    {
        Step step;
        std::vector<const char *> allowed;
        const char *to; // nullptr: the order goes
        const char *refusal;
    } rules[] = {
        {Step::approve, {"draft"}, "approved", "Only draft purchase orders can be approved"},
        {Step::cancel, {"draft", "approved"}, "cancelled", "Only draft or approved purchase orders can be cancelled"},
        {Step::markReceived, {"approved"}, "received", "Only approved purchase orders can be marked as received"},
        {Step::remove, {"draft"}, nullptr, "Only draft purchase orders can be deleted"},
    };
    PurchaseShop shop;
    shop.scope.setOnline(false);
    for (const auto &rule : rules) {
        for (const char *status : statuses) {
            SCOPED_TRACE(std::string(stepName(rule.step)) + " from " + status);
            const QString id = storedOrder(shop, QString::fromLatin1(status));
            // Comparing through string_view looks at the characters; two const char pointers would
            // be compared by address.
            const bool allowed = std::find_if(rule.allowed.begin(), rule.allowed.end(), [&](const char *a) {
                                     return std::string_view(a) == status;
                                 }) != rule.allowed.end();
            const QString refusal = refusalOf(run(shop.orders, rule.step, id));
            if (!allowed) {
                EXPECT_EQ(refusal, u"PurchaseOrderValidationException: "_qs + QString::fromLatin1(rule.refusal));
                EXPECT_EQ(shop.order(id).status, QString::fromLatin1(status)) << "a refusal writes nothing";
                EXPECT_TRUE(shop.queueOf(id).empty());
                continue;
            }
            EXPECT_EQ(refusal, QString());
            if (!rule.to) {
                EXPECT_FALSE(await(shop.orders.getById(id)));
                EXPECT_TRUE(shop.items(id).empty());
                continue;
            }
            const PurchaseOrder order = shop.order(id);
            EXPECT_EQ(order.status, QString::fromLatin1(rule.to));
            EXPECT_FALSE(order.synced);
            // Receipt takes in the full ordered quantity on each line, so 5 and 2.5 here; approval
            // and cancellation leave 0.
            for (const PurchaseOrderItem &item : shop.items(id))
                EXPECT_DOUBLE_EQ(item.receivedQuantity, rule.step == Step::markReceived ? item.quantity : 0.0);
            // Not on the server: queued all the same, named by the local id, for the push to send
            // once the order's creation has brought its server id.
            const std::vector<SyncQueueData> rows = shop.queueOf(id);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(json::parse(rows[0].payload.toStdString())["id"], id.toStdString());
            EXPECT_EQ(rows[0].priority, 1);
        }
    }
    for (const Step step : {Step::approve, Step::cancel, Step::markReceived, Step::remove})
        EXPECT_EQ(refusalOf(run(shop.orders, step, PurchaseShop::newId())),
                  u"PurchaseOrderValidationException: Purchase order not found"_qs);
}

namespace {

// The order brought to the status the step needs, on the server.
QString readyFor(PurchaseShop &shop, Step step)
{
    const QString id = shop.postedDraft();
    // Receipt is refused from draft, so the order is approved first. That approval is a request of
    // its own on the approve path.
    if (step == Step::markReceived)
        await(shop.orders.approve(id));
    return id;
}

struct Expected
{
    const char *path;
    const char *serverStatus;
    json body; // besides "id"
};

Expected expectedOf(Step step)
{
    switch (step) {
    case Step::approve:
        return {"/api/v1/purchase/order/approve", "approved", json::object()};
    case Step::cancel:
        return {"/api/v1/purchase/order/cancel", "cancelled", json::object()};
    case Step::markReceived:
        // Receipt has no path of its own: it goes to approve with a status in the body, and that
        // field is what tells the two apart.
        return {"/api/v1/purchase/order/approve", "received", {{"status", "received"}}};
    case Step::remove:
        break;
    }
    return {"/api/v1/purchase/order/cancel", "cancelled", json::object()};
}

} // namespace

TEST(PurchaseOrderWorkflow, aStatusChangeOfAnOrderTheServerKnowsIsPostedAtOnce)
{
    for (const Step step : {Step::approve, Step::cancel, Step::markReceived}) {
        SCOPED_TRACE(stepName(step));
        PurchaseShop shop;
        const QString id = readyFor(shop, step);
        const Expected e = expectedOf(step);
        // Counted beforehand because readyFor may already have posted to this path: for receipt it
        // holds the preparatory approval, so the count goes from 1 to 2.
        const int before = int(shop.requestsTo(QString::fromLatin1(e.path)).size());
        await(run(shop.orders, step, id));
        const QList<RecordedRequest> sent = shop.requestsTo(QString::fromLatin1(e.path));
        ASSERT_EQ(sent.size(), before + 1);
        // The id goes out as a number, so receipt sends {"id": N, "status": "received"} and the
        // other two send the id alone.
        json body{{"id", shop.order(id).serverId->toLongLong()}};
        for (auto it = e.body.begin(); it != e.body.end(); ++it)
            body[it.key()] = it.value();
        EXPECT_EQ(sent.back().json(), body);
        EXPECT_TRUE(shop.order(id).synced);
        EXPECT_TRUE(shop.openQueueOf(id).empty());
        EXPECT_EQ(shop.serverOrder(shop.order(id))["status"], e.serverStatus);
    }
}

TEST(PurchaseOrderWorkflow, aStatusChangeMadeOfflineReachesTheServerWithTheNextPush)
{
    for (const Step step : {Step::approve, Step::cancel, Step::markReceived}) {
        SCOPED_TRACE(stepName(step));
        PurchaseShop shop;
        const QString id = readyFor(shop, step);
        const Expected e = expectedOf(step);
        shop.scope.setOnline(false);
        const int before = int(shop.requestsTo(QString::fromLatin1(e.path)).size());
        await(run(shop.orders, step, id));
        EXPECT_EQ(shop.requestsTo(QString::fromLatin1(e.path)).size(), before);
        ASSERT_EQ(shop.openQueueOf(id).size(), 1u);
        shop.scope.setOnline(true);
        shop.push();
        EXPECT_EQ(shop.serverOrder(shop.order(id))["status"], e.serverStatus);
        EXPECT_TRUE(shop.openQueueOf(id).empty());
    }
}

TEST(PurchaseOrderWorkflow, anOrderApprovedBeforeTheServerHadItArrivesApproved)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(shop.product(9))});
    // Creation and approval are both made before the server knows the order, so the approval has
    // no server id to name until the create has gone through.
    await(shop.orders.approve(id));
    shop.scope.setOnline(true);
    shop.push();
    ASSERT_EQ(shop.serverOrders().size(), 1u);
    EXPECT_EQ(shop.serverOrders().front()["status"], "approved");
    EXPECT_EQ(shop.order(id).status, u"approved"_qs);
    EXPECT_TRUE(shop.openQueueOf(id).empty());
    // The pull finds the device's own order approved, as the server now holds it.
    await(shop.scope.appScope().dataSyncService()->syncEntityByName(u"purchase_orders"_qs));
    EXPECT_EQ(shop.order(id).status, u"approved"_qs);
    // A pull that failed to match the row it already has would leave 2 here.
    EXPECT_EQ(count(shop.db, u"purchase_orders"_qs), 1);
}

TEST(PurchaseOrderWorkflow, aFailedStatusPostStaysQueuedOnceAndThePushMovesTheServerOnce)
{
    // Each fault leaves the same local result, a pending change, though the server's side differs:
    // in the time-out case the change has already been made there when the client gives up, so the
    // later push repeats it and still has to end with an empty queue.
    const struct
    {
        const char *name;
        std::function<ScriptedReply(const QString &)> reply;
    } faults[] = {
        {"server error",
         [](const QString &p) {
             return ScriptedReply::json(p, 500, {{"message", "Oops"}});
         }},
        {"refused with 422",
         [](const QString &p) {
             return ScriptedReply::json(p, 422, {{"message", "No"}});
         }},
        {"time-out after the server made the change",
         [](const QString &p) {
             ScriptedReply late = ScriptedReply::json(p, 200, json::object());
             late.afterHandling = true;
             late.delayMs = 1500;
             return late;
         }},
        {"dropped connection",
         [](const QString &p) {
             ScriptedReply dropped;
             dropped.path = p;
             dropped.kind = ScriptedReply::Kind::closeConnection;
             dropped.times = 2;
             return dropped;
         }},
    };
    for (const Step step : {Step::approve, Step::cancel, Step::markReceived}) {
        for (const auto &f : faults) {
            SCOPED_TRACE(std::string(stepName(step)) + ": " + f.name);
            PurchaseShop shop;
            shop.shortTimeouts();
            const QString id = readyFor(shop, step);
            const Expected e = expectedOf(step);
            const QString path = QString::fromLatin1(e.path);
            // Scripted after readyFor, or the approval that prepares a receipt would meet the
            // fault instead, as it uses the same path.
            shop.server.server().script(f.reply(path));
            await(run(shop.orders, step, id));
            EXPECT_FALSE(shop.order(id).synced);
            const std::vector<SyncQueueData> waiting = shop.openQueueOf(id);
            ASSERT_EQ(waiting.size(), 1u);
            EXPECT_EQ(waiting[0].status, u"pending"_qs);
            const QByteArray key = waiting[0].idempotencyKey.toUtf8();

            shop.server.server().clearScripts();
            shop.push();
            EXPECT_EQ(shop.serverOrder(shop.order(id))["status"], e.serverStatus);
            EXPECT_EQ(shop.serverOrders().size(), 1u);
            EXPECT_TRUE(shop.openQueueOf(id).empty());
            EXPECT_TRUE(shop.order(id).synced);
            for (const RecordedRequest &sent : shop.requestsTo(path)) {
                // On the approve path a receipt run also finds the preparatory approval, which has
                // its own key. Its body has no status, so null does not equal "received" and it is
                // passed over; for approve and cancel both sides are null and the requests are
                // checked.
                if (sent.json().value("status", json()) == e.body.value("status", json())) {
                    EXPECT_EQ(sent.header("Idempotency-Key"), key) << "every try under the change's key";
                }
            }
        }
    }
}

TEST(PurchaseOrderDelete, aDraftTheServerNeverHadLeavesNothingToSend)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(shop.product(9))});
    await(shop.orders.update(id, PurchaseShop::march7, {PurchaseShop::line(shop.product(10, u"Rice"_qs))}));
    // The update was folded into the waiting create, so one row remains instead of two.
    ASSERT_EQ(shop.openQueueOf(id).size(), 1u);
    await(shop.orders.deleteOrder(id));
    EXPECT_FALSE(await(shop.orders.getById(id)));
    EXPECT_TRUE(shop.items(id).empty());
    EXPECT_TRUE(shop.queueOf(id).empty()) << "its waiting create went with it";
    shop.scope.setOnline(true);
    shop.push();
    EXPECT_TRUE(shop.serverOrders().empty()) << "the order does not come back";
}

TEST(PurchaseOrderDelete, aDraftWhoseCreateIsOnItsWayIsNotDeleted)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(shop.product(9))});
    // Set by hand to stand for a create under way. Deleting at this point could leave the server
    // with an order the device no longer holds, so the refusal has to leave order, line and queue
    // row in place.
    execute(shop.db, u"UPDATE sync_queue SET status = 'in_progress' WHERE entity_id = ?"_qs, {id});
    EXPECT_EQ(
        refusalOf(shop.orders.deleteOrder(id)),
        u"PurchaseOrderValidationException: Purchase order is being sent to the server; try again in a moment"_qs);
    EXPECT_TRUE(await(shop.orders.getById(id)));
    EXPECT_EQ(shop.items(id).size(), 1u);
    EXPECT_EQ(shop.queueOf(id).size(), 1u);
}

TEST(PurchaseOrderDelete, aDraftOnTheServerIsCancelledThereByTheQueue)
{
    PurchaseShop shop;
    const QString id = shop.postedDraft();
    // Kept because the deletion removes the local row, and the server id is still needed to check
    // the payload and find the server's record.
    const PurchaseOrder before = shop.order(id);
    await(shop.orders.deleteOrder(id));
    EXPECT_FALSE(await(shop.orders.getById(id)));
    EXPECT_TRUE(shop.items(id).empty());
    const std::vector<SyncQueueData> rows = shop.openQueueOf(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"delete"_qs);
    // Stored without the /api/v1 that the posted path carries.
    EXPECT_EQ(rows[0].endpoint, u"/purchase/order/cancel"_qs);
    EXPECT_EQ(json::parse(rows[0].payload.toStdString()), (json{{"id", before.serverId->toLongLong()}}));
    EXPECT_TRUE(shop.requestsTo(PurchaseShop::cancelPath).isEmpty()) << "a deletion is never posted at once";
    shop.push();
    // The server keeps the order and marks it cancelled; only the device drops it.
    EXPECT_EQ(shop.serverOrder(before)["status"], "cancelled");
    EXPECT_TRUE(shop.openQueueOf(id).empty());
}
