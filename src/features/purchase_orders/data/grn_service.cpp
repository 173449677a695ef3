/*
 * Records a delivery against a purchase order and queues the two server calls that go with it, all
 * in one transaction. createGRN() reads the order and its lines, writes the note with quantities
 * capped to what is still expected, then queues the body built by notePayload() and a
 * confirmation. The stored lines and the sent ones can therefore differ. The note's id and time
 * are taken once, before the transaction, so the rows and both requests agree on them.
 */
#include "features/purchase_orders/data/grn_service.h"

#include "core/app_scope.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/new_uuid.h"
#include "goods_received_notes_table.h"

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

const QString kNoteEntity = QStringLiteral("grn");

// What the order still expects of a product and variant: its first such line's quantity less
// what was received, never below 0; nothing when the order has no such line.
double remainingOf(const std::vector<PurchaseOrderItem> &lines, const GrnItemInput &item)
{
    // Two absent variants compare equal, so an item without a variant finds only a line without
    // one.
    for (const PurchaseOrderItem &line : lines)
        if (line.productId == item.productId && line.variantId == item.variantId)
            return std::max(0.0, line.quantity - line.receivedQuantity);
    return 0.0;
}

// The received units stored for the line: at most the remaining quantity accepted, the rejected
// units as entered, whole units.
qint64 cappedReceived(const GrnItemInput &item, double remaining)
{
    // What counts against the order is received less rejected. With 10 received, 2 rejected and 5
    // remaining, 8 exceeds 5, so 5 + 2 = 7 is stored.
    if (double(item.quantityReceived - item.quantityRejected) <= remaining)
        return item.quantityReceived;
    // Cut down, not rounded: 2.5 remaining and 1 rejected give 3. As the remaining quantity is not
    // negative, the result does not fall below the rejected units.
    return qint64(std::trunc(remaining + double(item.quantityRejected)));
}

json notePayload(const PurchaseOrder &order, const QString &supplierId, const DateTime &now,
                 const std::optional<QString> &notes, const std::vector<GrnItemInput> &items, const QString &noteId)
{
    json payload = json::object();
    // An order the server does not know yet goes by its local id, which the push replaces.
    payload["purchase_order_id"] = order.serverId && !order.serverId->isEmpty()
                                       ? PayloadResolver::serverIdJson(*order.serverId)
                                       : json(order.id.toStdString());
    payload["supplier_id"] = PayloadResolver::serverIdJson(supplierId);
    payload["received_date"] = now.toLocal().toString().left(10).toStdString();
    if (notes)
        payload["notes"] = notes->toStdString();
    json lines = json::array();
    for (const GrnItemInput &item : items) {
        json line = json{{"product_id", item.productId.toStdString()}};
        // Without a variant the key is left out instead of being sent as null.
        if (item.variantId)
            line["variant_id"] = item.variantId->toStdString();
        line["quantity_received"] = item.quantityReceived;
        line["quantity_rejected"] = item.quantityRejected;
        lines.push_back(std::move(line));
    }
    payload["items"] = std::move(lines);
    // The confirmation carries the same id, which ties the two requests to one note.
    payload["local_grn_id"] = noteId.toStdString();
    return payload;
}

} // namespace

GrnService::GrnService(AppScope &scope) : m_scope(scope), m_now([] { return DateTime::now(); }) {}

QCoro::Task<QString> GrnService::createGRN(std::vector<GrnItemInput> items, std::optional<QString> notes,
                                           QString purchaseOrderId, QString supplierId)
{
    const QString noteId = newUuid();
    const DateTime now = m_now();
    // Captured by copy, so the work has its own items, notes, ids and time whenever it runs.
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<PurchaseOrder> order = c.selectSingle<PurchaseOrdersTable>(u"id = ?"_qs, {purchaseOrderId});
        if (!order)
            throw GrnServiceException(u"Purchase Order not found"_qs);
        if (items.empty())
            throw GrnServiceException(u"No items to receive"_qs);
        // Sorting by rowid gives the lines a settled order, so remainingOf() finds the same first
        // match each time.
        const std::vector<PurchaseOrderItem> lines =
            c.select<PurchaseOrderItemsTable>(u"purchase_order_id = ?"_qs, {purchaseOrderId}, u"rowid"_qs);

        auto note = GoodsReceivedNotesCompanion::insert(noteId, u"TEMP-"_qs + QString::number(now.toMSecs()),
                                                        purchaseOrderId, supplierId, now);
        note.status = u"draft"_qs;
        note.notes = notes;
        note.synced = false;
        c.insert(note);
        for (const GrnItemInput &item : items) {
            // Checked before capping, which counts on the accepted units not being negative. A
            // throw here comes after the note was inserted and relies on the transaction to take
            // back the note and any earlier lines.
            if (item.quantityReceived < 0 || item.quantityRejected < 0 || item.quantityRejected > item.quantityReceived)
                throw GrnServiceException(u"Invalid quantities for product "_qs + item.productId);
            const qint64 received = cappedReceived(item, remainingOf(lines, item));
            // Reached when nothing was entered, or when the order expects no more and no unit was
            // rejected. Rejected units alone still make a line.
            if (received <= 0)
                continue;
            auto line = GoodsReceivedNoteItemsCompanion::insert(newUuid(), noteId, item.productId, received);
            line.variantId = item.variantId;
            line.quantityRejected = item.quantityRejected;
            c.insert(line);
        }
        const json payload = notePayload(*order, supplierId, now, notes, items, noteId);
        queue.enqueue(QueuedChange(u"/purchase/grn/store"_qs, noteId, kNoteEntity, u"POST"_qs, u"create"_qs,
                                   QString::fromStdString(payload.dump()), 1));
        const json confirm = json{{"local_grn_id", noteId.toStdString()}, {"auto_confirm", true}};
        queue.enqueue(QueuedChange(u"/purchase/grn/confirm"_qs, noteId, kNoteEntity, u"POST"_qs, u"update"_qs,
                                   QString::fromStdString(confirm.dump()), 2));
    });
    // An exception thrown inside the transaction reaches the caller here, so the id is returned
    // only for a note that was written.
    co_await writing;
    co_return noteId;
}
