/*
 * Repairs a sale that has not fully reached the server, either by queueing it again or by
 * replacing it with a copy under a new id. Both ways first read the stored order and turn away
 * refunds, superseded originals and sales the server already has. They then change the order and
 * the sync queue in one transaction, and start a push only after it has succeeded. An exception
 * from that transaction becomes a failed result with its message.
 */
#include "features/orders/data/order_sync_actions.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_text.h"
#include "core/utils/new_uuid.h"
#include "features/orders/data/refund_repository.h"
#include "orders_table.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// OrderRepository::updateStatus() queues its changes under this same entity type, so the queue
// lookups and the deletion below reach those rows as well.
const QString orderType = QStringLiteral("order");
const QString placeOrderPath = QStringLiteral("/pos/place/order");

// The form the sale itself sends its creation time in.
std::optional<QString> textColumn(SqlConnection &c, const QString &sql, const QString &id, QStringView column)
{
    // A missing row and a NULL column both come back as no value, so callers have one case to
    // handle.
    const std::optional<SqlRow> row = c.selectFirst(sql, {id});
    if (!row || isNull(row->value(column)))
        return std::nullopt;
    return row->text(column);
}

// The order as a repair reads it first: the typed row and the mark only raw SQL reaches.
struct StoredOrder
{
    Order order;
    std::optional<QString> rejectionReason;
    std::optional<QString> idempotencyKey;
};

QCoro::Task<std::optional<StoredOrder>> readOrder(AppDatabase &db, const QString &id)
{
    // The typed row and the two raw columns are read in one database call. An order that does not
    // exist ends it with no value, which both repairs report as notFound.
    auto reading = db.run([id](SqlConnection &c) -> std::optional<StoredOrder> {
        std::optional<Order> order = c.selectSingle<OrdersTable>(u"id = ?"_qs, {id});
        if (!order)
            return std::nullopt;
        StoredOrder stored{std::move(*order), {}, {}};
        const std::optional<SqlRow> marks =
            c.selectFirst(u"SELECT rejection_reason, idempotency_key FROM orders WHERE id = ?"_qs, {id});
        if (marks && !isNull(marks->value(u"rejection_reason")))
            stored.rejectionReason = marks->text(u"rejection_reason");
        // An empty stored key counts as none, so retrySync() makes a new one instead of sending an
        // empty text.
        if (marks && !isNull(marks->value(u"idempotency_key")) && !marks->text(u"idempotency_key").isEmpty())
            stored.idempotencyKey = marks->text(u"idempotency_key");
        return stored;
    });
    co_return co_await reading;
}

bool isRefundOrder(const Order &order)
{
    // Refunds share the orders table and are told apart by the prefix of their customer id; an
    // order without a customer is therefore not a refund.
    return order.customerId && order.customerId->startsWith(RefundRepository::customerPrefix());
}

OrderSyncActionResult result(OrderSyncActionOutcome outcome)
{
    return OrderSyncActionResult{outcome, std::nullopt, std::nullopt};
}

OrderSyncActionResult failed(const QString &message)
{
    return OrderSyncActionResult{OrderSyncActionOutcome::failed, message, std::nullopt};
}

// The sale's placement request rebuilt from the stored rows: the cart names products (and
// variants) by their server ids where the server knows them, else by the local id, which the
// server refuses rather than files under the wrong product.
json minimalRetryPayload(SqlConnection &c, const Order &order, const QString &localId,
                         const std::optional<QString> &idempotencyKey)
{
    // Lines enter the cart in the order they were written.
    json cart = json::array();
    for (const OrderItem &item : c.select<OrderItemsTable>(u"order_id = ?"_qs, {order.id}, u"rowid"_qs)) {
        json entry = json::object();
        const std::optional<QString> product =
            textColumn(c, u"SELECT server_id FROM products WHERE id = ?"_qs, item.productId, u"server_id");
        entry["product_id"] =
            product && !product->isEmpty() ? PayloadResolver::serverIdJson(*product) : jsonString(item.productId);
        if (item.variantId) {
            const std::optional<QString> variant =
                textColumn(c, u"SELECT server_id FROM product_variants WHERE id = ?"_qs, *item.variantId, u"server_id");
            if (variant && !variant->isEmpty())
                entry["variant_id"] = PayloadResolver::serverIdJson(*variant);
        }
        entry["quantity"] = item.quantity;
        entry["price"] = item.price;
        entry["tax"] = item.tax;
        entry["discount"] = item.discount;
        cart.push_back(std::move(entry));
    }
    json body = json::object();
    body["user_id"] = textOrNull(order.customerId);
    body["type"] = "general";
    body["paid_amount"] = order.paidAmount;
    body["collected_cash"] = order.paidAmount;
    body["payment_method"] = jsonString(order.paymentMethod);
    body["coupon_code"] = textOrNull(order.couponCode);
    body["coupon_discount"] = order.couponDiscount;
    body["source"] = jsonString(order.source);
    body["cart"] = std::move(cart);
    // The request carries the time of the sale, not of the repair, so a late push does not move
    // the sale to another day.
    body["created_at"] = jsonString(isoUtc(order.createdAt));
    // This id is separate from order.id because recreateOrder() sends the original's lines under
    // the id of the copy.
    body["local_id"] = jsonString(localId);
    // The key enters the body only when the caller gives one: recreateOrder() does, while
    // retrySync() hands its key to the queued change alone.
    if (idempotencyKey)
        body["idempotency_key"] = jsonString(*idempotencyKey);
    return body;
}

// The newest queued row of the order that the filter admits, or none.
std::optional<qint64> newestRow(SqlConnection &c, const QString &orderId, const QString &filter)
{
    // The highest row id is the newest. The filter is pasted into the statement as it stands, so
    // it has to be fixed SQL text; anything variable belongs among the bound values.
    const std::optional<SqlRow> row =
        c.selectFirst(u"SELECT id FROM sync_queue WHERE entity_id = ? AND entity_type = ? AND "_qs + filter +
                          u" ORDER BY id DESC LIMIT 1"_qs,
                      {orderId, orderType});
    if (!row)
        return std::nullopt;
    return row->integer(u"id");
}

void repend(SqlConnection &c, qint64 rowId)
{
    // The row starts over as if it had not been tried: pending, with no retries counted and no
    // error. Its request body and key stay as they were queued.
    c.execute(u"UPDATE sync_queue SET status = ?, retry_count = 0, error_message = NULL WHERE id = ?"_qs,
              {SyncQueueDao::pending, rowId});
    // The statement is raw SQL, so the changed table is named by hand.
    c.markTablesChanged({u"sync_queue"_qs});
}

void clearMark(SqlConnection &c, const QString &orderId)
{
    // Time and reason are cleared together, so an order is not left half marked as rejected.
    c.execute(u"UPDATE orders SET rejected_at = NULL, rejection_reason = NULL WHERE id = ?"_qs, {orderId});
    c.markTablesChanged({u"orders"_qs});
}

// Keeps the key on the order so that a later repair sends the same one; a failure loses only
// that, never the repair itself.
void storeKeyQuietly(SqlConnection &c, const QString &orderId, const QString &key)
{
    try {
        // This runs inside the repair's own transaction. An exception that got past the catch
        // would leave that one too and undo the whole repair.
        c.transaction([&] { c.execute(u"UPDATE orders SET idempotency_key = ? WHERE id = ?"_qs, {key, orderId}); });
    } catch (...) {
        qWarning().noquote() << u"OrderSyncActions: idempotency key not stored for "_qs + orderId + u": "_qs +
                                    currentError();
    }
}

// The push runs on its own; the repair reports what it queued, not what the server said.
void startPush(SyncEngine &engine)
{
    // The pointer is a parameter and not a capture because the lambda object is gone at the end of
    // this statement, while parameters live in the coroutine's own frame. Nothing awaits the task,
    // so errors have to be caught and logged inside it.
    [](QPointer<SyncEngine> target) -> QCoro::Task<void> {
        if (!target)
            co_return;
        try {
            QCoro::Task<void> pass = target->pushPending();
            co_await pass;
        } catch (...) {
            qWarning().noquote() << u"OrderSyncActions: push after repair failed: "_qs + currentError();
        }
    }(QPointer<SyncEngine>(&engine));
}

} // namespace

bool OrderSyncActions::offersRepair(const Order &order)
{
    if (isRefundOrder(order))
        return false;
    // Both signs are needed for an order to be finished: one with a server id but an unsent change
    // of status still offers a repair.
    return !(order.synced && order.serverId);
}

bool OrderSyncActions::isSuperseded(const std::optional<QString> &rejectionReason)
{
    return rejectionReason && rejectionReason->startsWith(supersededPrefix);
}

QCoro::Task<OrderSyncActionResult> OrderSyncActions::retrySync(QString orderId)
{
    auto reading = readOrder(m_scope.appDatabase(), orderId);
    const std::optional<StoredOrder> stored = co_await reading;
    if (!stored)
        co_return result(OrderSyncActionOutcome::notFound);
    const Order &order = stored->order;
    // A refund goes to the server as a refund; placed as a sale it would sell its lines again.
    if (isRefundOrder(order))
        co_return failed(refundRefused);
    // An order with a server id that is not synced goes on from here and takes the `known` branch
    // below.
    if (order.synced && order.serverId)
        co_return result(OrderSyncActionOutcome::alreadySynced);
    // Its copy carries the sale now: sending the original as well would place it twice.
    if (isSuperseded(stored->rejectionReason))
        co_return failed(supersededRefused);

    std::optional<QString> error;
    OrderSyncActionOutcome outcome = OrderSyncActionOutcome::requeued;
    try {
        const bool known = order.serverId.has_value();
        const std::optional<QString> storedKey = stored->idempotencyKey;
        // The lambda holds copies of what was read, and its return value tells whether anything
        // was queued.
        auto repairing = m_scope.syncQueueDao().transaction(
            [order, known, storedKey](SqlConnection &c, SyncQueueDao::Writer &queue) {
                if (known) {
                    // The server holds the sale: only what it has not heard yet of the order
                    // goes again, never a placement.
                    const std::optional<qint64> unsent =
                        newestRow(c, order.id, u"status IN ('pending', 'failed') AND operation <> 'create'"_qs);
                    if (!unsent)
                        return OrderSyncActionOutcome::alreadySynced;
                    // The mark is cleared only once something to send has been found; an order
                    // that turns out to be already synced keeps its row untouched.
                    clearMark(c, order.id);
                    repend(c, *unsent);
                    return OrderSyncActionOutcome::requeued;
                }
                clearMark(c, order.id);
                // The placement itself, not a later change of status that may be newer.
                if (const std::optional<qint64> placement = newestRow(c, order.id, u"operation = 'create'"_qs)) {
                    // A placement still in the queue is sent again as it stands, whatever its
                    // status, so its original body and key are kept.
                    repend(c, *placement);
                    return OrderSyncActionOutcome::requeued;
                }
                // The queue holds no placement any more, so one is rebuilt from the stored rows. A
                // stored key is used again so that the server can recognise a placement it has
                // already received; a new one is made only when there is none.
                const QString key = storedKey.value_or(newUuid());
                const json body = minimalRetryPayload(c, order, order.id, std::nullopt);
                queue.enqueue(QueuedChange(placeOrderPath, order.id, orderType, u"POST"_qs, u"create"_qs,
                                           QString::fromStdString(body.dump()), 0, key));
                if (!storedKey)
                    storeKeyQuietly(c, order.id, key);
                return OrderSyncActionOutcome::requeued;
            });
        outcome = co_await repairing;
    } catch (...) {
        error = currentError();
    }
    if (error) {
        qDebug().noquote() << u"OrderSyncActions.retrySync failed: "_qs + *error;
        co_return failed(*error);
    }
    // By now the transaction has succeeded, so the push can find the row. When nothing was queued
    // there is no reason to start one.
    if (outcome == OrderSyncActionOutcome::requeued)
        startPush(m_scope.syncEngine());
    co_return result(outcome);
}

QCoro::Task<OrderSyncActionResult> OrderSyncActions::recreateOrder(QString orderId)
{
    auto reading = readOrder(m_scope.appDatabase(), orderId);
    const std::optional<StoredOrder> stored = co_await reading;
    if (!stored)
        co_return result(OrderSyncActionOutcome::notFound);
    const Order &old = stored->order;
    if (isRefundOrder(old))
        co_return failed(refundRefused);
    // The server has the sale under this order: a copy would be a second sale.
    if (old.serverId)
        co_return result(OrderSyncActionOutcome::alreadySynced);
    // This also stops a second copy: the first recreate marks the original with the prefix tested
    // here, and a later call is refused.
    if (isSuperseded(stored->rejectionReason))
        co_return failed(supersededRefused);

    // The copy gets a new id and a new key, not the stored one, so the server takes it as a
    // request of its own and not as a repeat of the original.
    const QString copyId = newUuid();
    const QString key = newUuid();
    std::optional<QString> error;
    try {
        const qint64 markedAt = DateTime::now().toMSecs();
        auto copying = m_scope.syncQueueDao().transaction(
            [old, copyId, key, markedAt](SqlConnection &c, SyncQueueDao::Writer &queue) {
                // The copy takes over the sale's amounts, customer and payment details, but not
                // the server id or the rejection mark, which belong to the original's own history.
                OrdersCompanion copy = OrdersCompanion::insert(copyId, old.orderAmount);
                copy.synced = false;
                copy.customerId = old.customerId;
                copy.orderStatus = old.orderStatus;
                copy.paymentMethod = old.paymentMethod;
                copy.source = old.source;
                copy.totalTax = old.totalTax;
                copy.totalDiscount = old.totalDiscount;
                copy.paidAmount = old.paidAmount;
                copy.couponCode = old.couponCode;
                copy.couponDiscount = old.couponDiscount;
                // Keeping the creation time leaves the sale in the day and month it was made in,
                // since the figures select orders by created_at.
                copy.createdAt = old.createdAt;
                c.insert(copy);
                // The key is written by an UPDATE, so the copy's row has to be inserted first.
                storeKeyQuietly(c, copyId, key);

                for (const OrderItem &item : c.select<OrderItemsTable>(u"order_id = ?"_qs, {old.id}, u"rowid"_qs)) {
                    // Each line needs an id of its own because the original keeps its lines in the
                    // same table.
                    OrderItemsCompanion line = OrderItemsCompanion::insert(newUuid(), copyId, item.productId,
                                                                           item.productName, item.quantity, item.price);
                    line.variantId = item.variantId;
                    line.purchasePrice = item.purchasePrice;
                    line.tax = item.tax;
                    line.discount = item.discount;
                    line.unitId = item.unitId;
                    line.unitQuantity = item.unitQuantity;
                    line.conversionFactor = item.conversionFactor;
                    c.insert(line);
                }

                // The reason holds the prefix followed by the copy's id. The prefix is what
                // isSuperseded() and the counting condition test, so from here on the figures
                // count the copy in place of the original.
                c.execute(u"UPDATE orders SET rejected_at = ?, rejection_reason = ? WHERE id = ?"_qs,
                          {markedAt, supersededPrefix + copyId, old.id});
                // Everything queued for the original goes, later changes of status included. A
                // placement left behind could put the same sale on the server twice.
                c.execute(u"DELETE FROM sync_queue WHERE entity_id = ? AND entity_type = ?"_qs, {old.id, orderType});
                c.markTablesChanged({u"orders"_qs, u"sync_queue"_qs});

                // The lines come from the original, while the request names the copy as its local
                // id. The same key goes into the body and into the queued change.
                const json body = minimalRetryPayload(c, old, copyId, key);
                queue.enqueue(QueuedChange(placeOrderPath, copyId, orderType, u"POST"_qs, u"create"_qs,
                                           QString::fromStdString(body.dump()), 0, key));
            });
        co_await copying;
    } catch (...) {
        // The transaction takes back the copy, the mark and the deletion together, so the original
        // can be repaired again after a failure.
        error = currentError();
    }
    if (error) {
        qDebug().noquote() << u"OrderSyncActions.recreateOrder failed: "_qs + *error;
        co_return failed(*error);
    }
    startPush(m_scope.syncEngine());
    // The caller gets the copy's id because the sale now lives under that order.
    co_return OrderSyncActionResult{OrderSyncActionOutcome::requeued, std::nullopt, copyId};
}
