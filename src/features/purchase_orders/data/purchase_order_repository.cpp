#include "features/purchase_orders/data/purchase_order_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/direct_post.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/server_id_extraction_exception.h"
#include "core/sync/server_id_write_back.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/synced_marks.h"
#include "core/utils/new_uuid.h"
#include "features/purchase_orders/data/purchase_order_payload.h"
#include "features/purchase_orders/data/purchase_order_status.h"

#include <QDebug>

#include <limits>

using json = nlohmann::ordered_json;

namespace {

const QString kOrderLog = QStringLiteral("PurchaseOrderRepo: ");
const QString kOrderEntity = QStringLiteral("purchase_order");
const QString kStoreEndpoint = QStringLiteral("/purchase/order/store");
constexpr int kCreatePriority = 0;
constexpr int kChangePriority = 1;

QStringList orderTables()
{
    return {u"purchase_orders"_qs, u"purchase_order_items"_qs};
}

PurchaseOrderValidationException orderNotFound()
{
    return PurchaseOrderValidationException(u"Purchase order not found"_qs);
}

// The checks of create and update, before anything is written. A product deleted while its line
// was being entered refuses the order rather than leave a line naming nothing.
void validateLines(SqlConnection &c, const std::vector<PurchaseOrderItemInput> &items)
{
    if (items.empty())
        throw PurchaseOrderValidationException(u"Purchase order must have at least one item"_qs);
    for (const PurchaseOrderItemInput &line : items) {
        // NaN fails both checks below as it fails every comparison; it is no quantity either.
        if (!(line.quantity >= 0.01))
            throw PurchaseOrderValidationException(u"Quantity must be at least 1"_qs);
        if (!(line.unitPrice >= 0))
            throw PurchaseOrderValidationException(u"Unit price cannot be negative"_qs);
    }
    for (const PurchaseOrderItemInput &line : items)
        if (!c.selectFirst(u"SELECT 1 FROM products WHERE id = ?"_qs, {line.productId}))
            throw PurchaseOrderValidationException(u"Product not found"_qs);
}

double orderTotal(const std::vector<PurchaseOrderItemInput> &items)
{
    double total = 0;
    for (const PurchaseOrderItemInput &line : items)
        total += line.lineTotal();
    return total;
}

void insertLines(SqlConnection &c, const QString &orderId, const std::vector<PurchaseOrderItemInput> &items)
{
    for (const PurchaseOrderItemInput &line : items) {
        auto item = PurchaseOrderItemsCompanion::insert(newUuid(), orderId, line.productId, line.quantity,
                                                        line.unitPrice, line.lineTotal());
        item.variantId = line.variantId;
        item.tax = line.taxAmount;
        item.discount = line.discountAmount;
        item.receivedQuantity = 0.0;
        item.unitId = line.unitId;
        item.conversionFactor = line.conversionFactor;
        item.unitQuantity =
            line.conversionFactor ? std::optional(*line.conversionFactor * line.quantity) : std::optional<double>();
        item.synced = false;
        c.insert(item);
    }
}

std::optional<PurchaseOrder> orderIn(SqlConnection &c, const QString &id)
{
    return c.selectSingle<PurchaseOrdersTable>(u"id = ?"_qs, {id});
}

std::optional<QString> serverIdOf(const PurchaseOrder &order)
{
    if (!order.serverId || order.serverId->isEmpty())
        return std::nullopt;
    return order.serverId;
}

// What the server is told of a status change or deletion: the order's server id, or its local id
// for the push to put the server id in once the order's creation has brought one.
json idBody(const PurchaseOrder &order)
{
    const std::optional<QString> serverId = serverIdOf(order);
    return json{{"id", serverId ? PayloadResolver::serverIdJson(*serverId) : json(order.id.toStdString())}};
}

} // namespace

PurchaseOrderRepository::PurchaseOrderRepository(AppScope &scope)
    : m_scope(scope), m_now([] { return DateTime::now(); })
{
}

QString PurchaseOrderRepository::nextPoNumber(SqlConnection &c)
{
    quint64 highest = 0;
    for (const SqlRow &row : c.select(u"SELECT po_number FROM purchase_orders"_qs)) {
        const QString number = row.text(u"po_number");
        // The first "PO-" followed by digits.
        qsizetype at = -1;
        qsizetype end = 0;
        for (qsizetype from = number.indexOf(u"PO-"_qs); from >= 0; from = number.indexOf(u"PO-"_qs, from + 1)) {
            end = from + 3;
            while (end < number.size() && number.at(end) >= u'0' && number.at(end) <= u'9')
                ++end;
            if (end > from + 3) {
                at = from;
                break;
            }
        }
        if (at < 0)
            continue;
        bool ok = false;
        const quint64 n = number.mid(at + 3, end - at - 3).toULongLong(&ok);
        // Digits too many for a 64-bit number count as 0, as a number that does not parse does.
        if (ok && n < std::numeric_limits<quint64>::max())
            highest = std::max(highest, n);
    }
    return u"PO-"_qs + QString::number(highest + 1).rightJustified(4, u'0');
}

QCoro::Task<QString> PurchaseOrderRepository::getNextPoNumber()
{
    auto reading = m_scope.appDatabase().run([](SqlConnection &c) { return nextPoNumber(c); });
    co_return co_await reading;
}

QCoro::Task<std::optional<PurchaseOrder>> PurchaseOrderRepository::getById(QString orderId)
{
    auto reading = m_scope.appDatabase().run([orderId](SqlConnection &c) { return orderIn(c, orderId); });
    co_return co_await reading;
}

QCoro::Task<std::vector<PurchaseOrderItem>> PurchaseOrderRepository::getItems(QString orderId)
{
    auto reading = m_scope.appDatabase().run([orderId](SqlConnection &c) {
        return c.select<PurchaseOrderItemsTable>(u"purchase_order_id = ?"_qs, {orderId});
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<PurchaseOrderWithItems>> PurchaseOrderRepository::getWithItems(QString orderId)
{
    auto reading = m_scope.appDatabase().run([orderId](SqlConnection &c) -> std::optional<PurchaseOrderWithItems> {
        std::optional<PurchaseOrder> order = orderIn(c, orderId);
        if (!order)
            return std::nullopt;
        return PurchaseOrderWithItems{std::move(*order),
                                      c.select<PurchaseOrderItemsTable>(u"purchase_order_id = ?"_qs, {orderId})};
    });
    co_return co_await reading;
}

std::unique_ptr<QueryWatch>
PurchaseOrderRepository::watchAll(std::function<void(const std::vector<PurchaseOrder> &)> onRows,
                                  std::optional<QString> search, std::optional<QString> status)
{
    QStringList where;
    SqlArgs args;
    if (search && !search->isEmpty()) {
        where << u"instr(lower(po_number), lower(?)) > 0"_qs;
        args.push_back(*search);
    }
    if (status && !status->isEmpty()) {
        where << u"status = ?"_qs;
        args.push_back(*status);
    }
    const QString condition = where.join(u" AND "_qs);
    std::function<std::vector<PurchaseOrder>(SqlConnection &)> query = [condition, args](SqlConnection &c) {
        return c.select<PurchaseOrdersTable>(condition, args, u"date DESC, rowid DESC"_qs);
    };
    return m_scope.appDatabase().watch<std::vector<PurchaseOrder>>({u"purchase_orders"_qs}, std::move(query),
                                                                   std::move(onRows));
}

QCoro::Task<QString> PurchaseOrderRepository::create(QString supplierId, DateTime date,
                                                     std::optional<DateTime> expectedDate,
                                                     std::vector<PurchaseOrderItemInput> items,
                                                     std::optional<QString> notes)
{
    if (items.empty())
        throw PurchaseOrderValidationException(u"Purchase order must have at least one item"_qs);
    const QString id = newUuid();
    const DateTime now = m_now();

    // The number is taken inside the write, so two creations never share one.
    auto writing = [id, now, supplierId, date, expectedDate, items, notes](SqlConnection &c) -> DirectPost::Change {
        validateLines(c, items);
        auto order = PurchaseOrdersCompanion::insert(id, nextPoNumber(c), supplierId, date);
        order.status = PurchaseOrderStatus::draft;
        order.expectedDate = expectedDate;
        order.notes = notes;
        order.totalAmount = orderTotal(items);
        order.synced = false;
        order.createdAt = now;
        order.updatedAt = now;
        c.insert(order);
        insertLines(c, id, items);
        PurchaseOrderPayload::Body body = PurchaseOrderPayload::stored(c, id);
        QueuedChange change(kStoreEndpoint, id, kOrderEntity, u"POST"_qs, u"create"_qs,
                            QString::fromStdString(body.payload.dump()), kCreatePriority);
        return {std::move(change), body.resolved, std::move(body.payload)};
    };
    DirectPost::Answers answers;
    answers.component = kOrderLog;
    answers.accepted = [id](const DirectPostAnswer &answer) -> DirectPost::Store {
        // The one reader of a creation's reply, the push's too. An answer naming no id leaves the
        // change queued: marked synced without a server id, the order could never be approved on
        // the server; the push sends it again under its key and the server's replay names it.
        QString serverId;
        try {
            serverId = ServerIdWriteBack::extractServerId(kOrderEntity, id, answer.body);
        } catch (const ServerIdExtractionException &) {
            qWarning().noquote() << kOrderLog + u"accepted without a readable id, left queued: "_qs +
                                        ServerIdWriteBack::previewResponse(answer.body).value_or(QString());
            return {};
        }
        qInfo().noquote() << kOrderLog + u"SUCCESS serverId="_qs + serverId;
        return [id, serverId, body = answer.body](SqlConnection &c) {
            const QString record = ServerIdWriteBack::storeServerId(c, kOrderEntity, id, serverId, body);
            SyncedMarks::markSynced(c, kOrderEntity, record);
            c.markTablesChanged(orderTables());
        };
    };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    co_await posting;
    co_return id;
}

QCoro::Task<void> PurchaseOrderRepository::update(QString orderId, DateTime date,
                                                  std::vector<PurchaseOrderItemInput> items,
                                                  std::optional<DateTime> expectedDate, std::optional<QString> notes,
                                                  std::optional<QString> supplierId)
{
    const DateTime now = m_now();
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<PurchaseOrder> order = orderIn(c, orderId);
        if (!order)
            throw orderNotFound();
        if (!PurchaseOrderStatus::allows(PurchaseOrderStatus::Change::edit, order->status))
            throw PurchaseOrderValidationException(
                QString::fromLatin1(PurchaseOrderStatus::rule(PurchaseOrderStatus::Change::edit).refusal));
        validateLines(c, items);
        c.execute(u"DELETE FROM purchase_order_items WHERE purchase_order_id = ?"_qs, {orderId});
        insertLines(c, orderId, items);
        PurchaseOrdersCompanion changed;
        if (supplierId)
            changed.supplierId = *supplierId;
        changed.date = date;
        if (expectedDate)
            changed.expectedDate = expectedDate;
        if (notes)
            changed.notes = notes;
        changed.totalAmount = orderTotal(items);
        changed.synced = false;
        changed.updatedAt = now;
        c.update(changed, u"id = ?"_qs, {orderId});
        c.markTablesChanged(orderTables());

        const std::optional<QString> serverId = serverIdOf(*order);
        if (!serverId) {
            // The server has not got the order yet: its queued creation carries the order as it
            // now stands. While that creation is on its way, a second one would make a second
            // order; the edit follows it instead, naming the order by its local id.
            PurchaseOrderPayload::Body body = PurchaseOrderPayload::stored(c, orderId);
            const QString payload = QString::fromStdString(body.payload.dump());
            if (SyncQueueDao::replaceUnsentPayloadIn(c, kOrderEntity, orderId, u"create"_qs, payload) > 0)
                return;
            if (SyncQueueDao::inFlightIn(c, kOrderEntity, orderId)) {
                json edit = json{{"id", orderId.toStdString()}};
                for (auto it = body.payload.begin(); it != body.payload.end(); ++it)
                    edit[it.key()] = it.value();
                queue.enqueue(QueuedChange(kStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"update"_qs,
                                           QString::fromStdString(edit.dump()), kChangePriority));
                return;
            }
            queue.enqueue(QueuedChange(kStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"create"_qs, payload,
                                       kCreatePriority));
            return;
        }
        const QString payload =
            QString::fromStdString(PurchaseOrderPayload::edit(c, *serverId, supplierId, notes, items).dump());
        if (SyncQueueDao::replaceUnsentPayloadIn(c, kOrderEntity, orderId, u"update"_qs, payload) > 0)
            return;
        queue.enqueue(
            QueuedChange(kStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"update"_qs, payload, kChangePriority));
    });
    co_await writing;
}

QCoro::Task<void> PurchaseOrderRepository::approve(QString orderId)
{
    auto changing = changeStatus(std::move(orderId), int(PurchaseOrderStatus::Change::approve));
    co_await changing;
}

QCoro::Task<void> PurchaseOrderRepository::cancel(QString orderId)
{
    auto changing = changeStatus(std::move(orderId), int(PurchaseOrderStatus::Change::cancel));
    co_await changing;
}

QCoro::Task<void> PurchaseOrderRepository::markReceived(QString orderId)
{
    auto changing = changeStatus(std::move(orderId), int(PurchaseOrderStatus::Change::markReceived));
    co_await changing;
}

QCoro::Task<void> PurchaseOrderRepository::changeStatus(QString orderId, int changeCode)
{
    const auto change = PurchaseOrderStatus::Change(changeCode);
    const PurchaseOrderStatus::Rule &rule = PurchaseOrderStatus::rule(change);
    const DateTime now = m_now();
    // The status is read and written in one transaction, so of two changes started together only
    // one finds the status it needs. Without a server id the change is queued naming the local
    // id, and the push sends it once the creation queued before it has brought the server id.
    auto writing = [orderId, change, &rule, now](SqlConnection &c) -> DirectPost::Change {
        const std::optional<PurchaseOrder> order = orderIn(c, orderId);
        if (!order)
            throw orderNotFound();
        if (!PurchaseOrderStatus::allows(change, order->status))
            throw PurchaseOrderValidationException(QString::fromLatin1(rule.refusal));
        PurchaseOrdersCompanion changed;
        changed.status = QString::fromLatin1(rule.to);
        changed.synced = false;
        changed.updatedAt = now;
        c.update(changed, u"id = ?"_qs, {orderId});
        if (change == PurchaseOrderStatus::Change::markReceived)
            c.execute(u"UPDATE purchase_order_items SET received_quantity = quantity, synced = 0 "
                      u"WHERE purchase_order_id = ?"_qs,
                      {orderId});
        c.markTablesChanged(orderTables());
        json body = idBody(*order);
        // The approval route moves an order to "approved" unless told otherwise.
        if (change == PurchaseOrderStatus::Change::markReceived)
            body["status"] = PurchaseOrderStatus::received.toStdString();
        QueuedChange queued(QString::fromLatin1(rule.endpoint), orderId, kOrderEntity, u"POST"_qs,
                            QString::fromLatin1(rule.operation), QString::fromStdString(body.dump()), kChangePriority);
        return {std::move(queued), serverIdOf(*order).has_value(), body};
    };
    DirectPost::Answers answers;
    answers.component = kOrderLog;
    answers.accepted = [orderId](const DirectPostAnswer &) -> DirectPost::Store {
        return [orderId](SqlConnection &c) {
            c.execute(u"UPDATE purchase_orders SET synced = 1 WHERE id = ?"_qs, {orderId});
            c.markTablesChanged(orderTables());
        };
    };
    auto posting = DirectPost::postOrQueue(m_scope, std::move(writing), std::move(answers));
    co_await posting;
}

QCoro::Task<void> PurchaseOrderRepository::deleteOrder(QString orderId)
{
    const PurchaseOrderStatus::Rule &rule = PurchaseOrderStatus::rule(PurchaseOrderStatus::Change::remove);
    auto writing = m_scope.syncQueueDao().transaction([orderId, &rule](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<PurchaseOrder> order = orderIn(c, orderId);
        if (!order)
            throw orderNotFound();
        if (!PurchaseOrderStatus::allows(PurchaseOrderStatus::Change::remove, order->status))
            throw PurchaseOrderValidationException(QString::fromLatin1(rule.refusal));
        const bool known = serverIdOf(*order).has_value();
        // A creation on its way may be taken by the server any moment: deleted here, the order
        // would live on there with nothing on the device to cancel it.
        if (!known && SyncQueueDao::inFlightIn(c, kOrderEntity, orderId))
            throw PurchaseOrderValidationException(
                u"Purchase order is being sent to the server; try again in a moment"_qs);
        // What is still queued of the order (its creation, or edits) would bring it back.
        SyncQueueDao::removeUnsentIn(c, kOrderEntity, orderId);
        c.execute(u"DELETE FROM purchase_order_items WHERE purchase_order_id = ?"_qs, {orderId});
        c.execute(u"DELETE FROM purchase_orders WHERE id = ?"_qs, {orderId});
        c.markTablesChanged(orderTables());
        if (known)
            queue.enqueue(QueuedChange(QString::fromLatin1(rule.endpoint), orderId, kOrderEntity, u"POST"_qs,
                                       QString::fromLatin1(rule.operation),
                                       QString::fromStdString(idBody(*order).dump()), kChangePriority));
    });
    co_await writing;
}
