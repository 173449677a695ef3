#include "features/purchase_orders/data/purchase_order_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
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

#include <sqlite3.h>

#include <limits>
#include <string_view>

using json = nlohmann::ordered_json;

namespace {

const QString kOrderLog = QStringLiteral("PurchaseOrderRepo: ");
const QString kOrderEntity = QStringLiteral("purchase_order");
const QString kPurchaseOrderStoreEndpoint = QStringLiteral("/purchase/order/store");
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

// The checks of create and update, before anything is written.
void validateLines(const std::vector<PurchaseOrderItemInput> &items)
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
}

// A product deleted while its line was being entered refuses the order rather than leave a line
// naming nothing.
void refuseMissingProduct(const PurchaseOrderPayload::Body &body)
{
    if (body.missingProduct)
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
    return json{{"id", PurchaseOrderPayload::orderReference(order)}};
}

// The number of an order's "PO-" number: the digits after the first "PO-" that has any (UTF-8),
// as far as they go; digits too many for a signed 64-bit number count as 0. Nothing for a number
// without such digits.
std::optional<qint64> poCounterIn(std::string_view number)
{
    for (size_t at = number.find("PO-"); at != std::string_view::npos; at = number.find("PO-", at + 1)) {
        size_t end = at + 3;
        qint64 counter = 0;
        bool overflow = false;
        for (; end < number.size() && number[end] >= '0' && number[end] <= '9'; ++end) {
            const int digit = number[end] - '0';
            if (counter > (std::numeric_limits<qint64>::max() - digit) / 10)
                overflow = true;
            else
                counter = counter * 10 + digit;
        }
        if (end > at + 3)
            return overflow ? 0 : counter;
    }
    return std::nullopt;
}

// po_counter(number): poCounterIn as an SQL function, so one pass of SQLite over the numbers
// finds the highest without a row leaving it.
constexpr const char *kPoCounterFunction = "po_counter";

void poCounterFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *number = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const std::optional<qint64> counter =
        number ? poCounterIn(std::string_view(number, size_t(sqlite3_value_bytes(argv[0])))) : std::nullopt;
    if (counter)
        sqlite3_result_int64(context, *counter);
    else
        sqlite3_result_null(context);
}

void registerPoCounter(SqlConnection &c)
{
    const int rc = sqlite3_create_function_v2(c.handle(), kPoCounterFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                              &poCounterFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseException(
            u"Purchase order numbering could not prepare: %1"_qs.arg(QString::fromUtf8(sqlite3_errmsg(c.handle()))),
            rc);
}

} // namespace

PurchaseOrderRepository::PurchaseOrderRepository(AppScope &scope)
    : m_scope(scope), m_now([] { return DateTime::now(); })
{
}

QString PurchaseOrderRepository::nextPoNumber(SqlConnection &c)
{
    const QString sql =
        u"SELECT MAX("_qs + QString::fromLatin1(kPoCounterFunction) + u"(po_number)) AS n FROM purchase_orders"_qs;
    const auto highest = [&] {
        const std::optional<SqlRow> row = c.selectFirst(sql);
        return row && !isNull(row->value(u"n")) ? quint64(row->integer(u"n")) : quint64(0);
    };
    quint64 counter = 0;
    try {
        counter = highest();
    } catch (const DatabaseException &) {
        // The first numbering on this connection: the function is not known to it yet.
        registerPoCounter(c);
        counter = highest();
    }
    return u"PO-"_qs + QString::number(counter + 1).rightJustified(4, u'0');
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
        validateLines(items);
        PurchaseOrderPayload::Body body = PurchaseOrderPayload::creation(c, supplierId, items, notes);
        refuseMissingProduct(body);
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
        QueuedChange change(kPurchaseOrderStoreEndpoint, id, kOrderEntity, u"POST"_qs, u"create"_qs,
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
        validateLines(items);
        const std::optional<QString> serverId = serverIdOf(*order);
        // Read before anything is written, so a missing product refuses the edit whole.
        PurchaseOrderPayload::Body body = PurchaseOrderPayload::creation(c, supplierId.value_or(order->supplierId),
                                                                         items, notes ? notes : order->notes);
        refuseMissingProduct(body);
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

        if (!serverId) {
            // The server has not got the order yet: its queued creation carries the order as it
            // now stands. While that creation is on its way, a second one would make a second
            // order; the edit follows it instead, naming the order by its local id.
            const QString payload = QString::fromStdString(body.payload.dump());
            if (SyncQueueDao::replaceUnsentPayloadIn(c, kOrderEntity, orderId, u"create"_qs, payload) > 0)
                return;
            if (SyncQueueDao::inFlightIn(c, kOrderEntity, orderId)) {
                json edit = json{{"id", orderId.toStdString()}};
                for (auto it = body.payload.begin(); it != body.payload.end(); ++it)
                    edit[it.key()] = it.value();
                queue.enqueue(QueuedChange(kPurchaseOrderStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"update"_qs,
                                           QString::fromStdString(edit.dump()), kChangePriority));
                return;
            }
            queue.enqueue(QueuedChange(kPurchaseOrderStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"create"_qs, payload,
                                       kCreatePriority));
            return;
        }
        const QString payload =
            QString::fromStdString(PurchaseOrderPayload::edit(c, *serverId, supplierId, notes, items).dump());
        if (SyncQueueDao::replaceUnsentPayloadIn(c, kOrderEntity, orderId, u"update"_qs, payload) > 0)
            return;
        queue.enqueue(
            QueuedChange(kPurchaseOrderStoreEndpoint, orderId, kOrderEntity, u"POST"_qs, u"update"_qs, payload, kChangePriority));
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
