#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

class ChangeLog;
struct ServerChange;

// What one tenant's server keeps of the changes devices push: records by resource with ids
// given out per resource, the replies given under each idempotency key, the records that
// batches created by their device's local id, and the entries of the sync log.
//
// Routes, below "/api/v1", answered by answer():
//   "/<resource>/store"              POST          creates a record
//   "/<resource>/store/<id>"         PUT           changes the record the path names
//                                    DELETE        removes it
//   "/<resource>/update"             PUT or POST   changes the record the body's "id" names
//   "/<resource>/delete"             DELETE, POST  removes the record the body's "id" names
//   "/<resource>/delete/<id>"        DELETE, POST  removes the record the path names
//   "/<resource>/<id>/<action>"      POST          acts on an existing record
//   "/sync/batch"                    POST          creates several records
//   "/sync/log"                      POST          keeps the entries
//   "/pos/place/order"               POST          a sale: its cart becomes the order's lines, and
//                                                  what it sold leaves the stored stock
//   "/order/details/<id>"            PUT           changes the stored sale's "order_status"
//   "/order/refund"                  POST          a refund ("refund" records), one per
//                                                  "refund_order_id": a repeat, here or in a
//                                                  batch, answers the stored one
//   "/vouchers"                      POST          a voucher (a draft): a receipt or payment gets its lines
//   "/vouchers/<id>"                 PUT or PATCH changes it, DELETE removes it
//   "/vouchers/<id>/approve"         POST          a draft becomes approved, else 422
//   "/vouchers/<id>/reverse"         POST          an approved voucher is reversed by a mirror
//   "/sales-returns", "/purchase-returns"  POST    a return (a draft), with its totals; the reply
//                                                  nests it as returnReplyShape says
//   "/sales-returns/<id>/approve"    POST          a draft return becomes approved, else 422;
//   "/purchase-returns/<id>/approve"               404 for an id never given out
//   "/sales-returns/<id>/reverse"    POST          an approved return becomes reversed, else 422;
//   "/purchase-returns/<id>/reverse"               404 for an id never given out
//   "/purchase/invoice/..."          POST, GET     purchase invoices, as PurchaseInvoiceRoutes says
//   "/purchase/payment/store", "/purchase/payment/reverse"  POST  supplier payments, as
//                                                  SupplierPaymentRoutes says
//   "/contacts", "/accounts"         POST          creates a contact or an account
//   "/contacts/<id>", "/accounts/<id>"  PUT or PATCH changes it, DELETE removes it
// A resource is one or more path segments of lower-case letters, digits, "_" and "-"
// ("product", "product-variant", "unit/conversions"); the contacts and accounts of both route
// families are the resources "contact" and "account".
//
// Every record a request creates, updates, acts on or deletes is noted in the tenant's change
// log, and the record keeps that change's time as "updated_at"; a record a request created
// keeps the request's idempotency key as "idempotency_key", which is how a device that never
// heard the reply finds its own record in the pull. A request that changes nothing notes
// nothing.
class PushStore
{
public:
    using json = nlohmann::ordered_json;

    // How a created return's reply carries the record: under the kind's own name
    // ({"sales_return": {...}}, the default), under "data", as a bare top-level "id", or not at
    // all ({"success": true}). A test sets it to see each shape the device must read.
    enum class ReturnReplyShape { kindObject, data, id, none };
    void setReturnReplyShape(ReturnReplyShape shape) { m_returnReplyShape = shape; }

    // How a stored supplier payment's reply carries it: under "payment" (the default), under
    // "data" naming its voucher "transection_id" as older servers spell it, or as the reply's
    // body itself. A test sets it to see each shape the device reads.
    enum class PaymentReplyShape { payment, data, body };
    void setPaymentReplyShape(PaymentReplyShape shape) { m_paymentReplyShape = shape; }
    PaymentReplyShape paymentReplyShape() const { return m_paymentReplyShape; }

    // The answer to a request, or nothing when the path is none of the routes above; the
    // changes it made go to changes. query: the request's query as it came, for the routes that
    // read one.
    std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const json &body,
                                      ChangeLog &changes, const QString &idempotencyKey = {},
                                      const QString &query = {});

    // The reply given the first time a key came, or nullptr; a hit counts as a replay.
    const ServerReply *replay(const QString &key);
    // Keeps the reply given under a key. Replies of 500 and above are not kept, so a retry
    // after a server fault is handled anew, and neither is a 409: a version conflict changed
    // nothing, and the same change sent again with the newer version must be taken.
    void remember(const QString &key, const ServerReply &reply);

    // The records of a resource, by ascending id; each holds its "id".
    std::vector<json> records(const QString &resource) const;
    std::optional<json> record(const QString &resource, qint64 id) const;
    // Puts a record in place as a creation would (the next id of the resource); returns the id.
    // Nothing is noted in the change log. A record without "updated_at" (in the change log's
    // time form) counts as changed before any time a pull asks from.
    qint64 insert(const QString &resource, json record);
    // Puts a record in place under the id given, as a device that already knows it expects; later
    // creations take ids above it. Its "updated_at" is taken as insert takes it.
    void insertAt(const QString &resource, qint64 id, json record);

    // Stores data as a record a device created: counted as a creation, keeping the key as
    // "idempotency_key", completed as completeDocument says and noted in the change log. Returns
    // the stored record. What a route checks of the body is the route's own.
    json storeCreated(const QString &resource, const json &data, ChangeLog &changes, const QString &idempotencyKey);

    // Puts a changed record in place of the stored one (its id kept) and notes it in the change
    // log as updated; false when there is no such record.
    bool replace(const QString &resource, qint64 id, json record, ChangeLog &changes);

    // One page of a resource's records changed at or after since (every record when since is
    // unset): page counts from 1, limit records a page.
    struct Listing
    {
        std::vector<json> page;
        // The records changed since, on every page.
        qint64 total = 0;
        // The newest change time on the page (unset when there is none): where the next page
        // starts for a client paging by time.
        QDateTime newest;
    };
    // The order of a listing's records: by ascending id, or, for a client that pages by the time
    // of the last record it got, by change time and then id, records without a time first.
    enum class Order { id, changeTime };
    Listing list(const QString &resource, const QDateTime &since, qint64 limit, qint64 page,
                 Order order = Order::id) const;
    // The resources that hold records, by name.
    QStringList resources() const;
    // The id the next creation of the resource gets (ids start at 1).
    void setNextId(const QString &resource, qint64 id);
    qint64 nextId(const QString &resource) const;

    // An approved voucher is reversed by a mirror voucher the server makes and numbers, with
    // "reverse_of_id", and the original becomes "reversed" with its "reversed_by_voucher_id"; the
    // mirror keeps the idempotency key, as a created record does. Anything else is refused with
    // 422 and a message (404 for an id never given out), changing nothing. The reply's
    // "data"."id" is the mirror's.
    ServerReply reverseVoucher(qint64 id, ChangeLog &changes, const QString &idempotencyKey);

    // Records created by stores and batches (inserts by tests not counted), in all or one resource.
    qint64 creations() const;
    qint64 creations(const QString &resource) const;
    // The approvals ("approve") or reversals ("reverse") of a return resource ("sales-return",
    // "purchase-return") that changed a return's status.
    qint64 returnTransitions(const QString &resource, const QString &action) const
    {
        return m_returnTransitions.value(resource + u'/' + action);
    }
    // Requests answered from the idempotency keys instead of being handled.
    qint64 idempotentReplays() const { return m_replays; }
    // The entries of every "/sync/log" request, in arrival order.
    const std::vector<json> &syncLog() const { return m_syncLog; }

    // A sale takes what it sold off the stored stock (direction -1), as a shop's server does, and
    // a refund or a purchase invoice puts goods in (+1): each line's variant ("variant_id"), or its
    // product ("id" or "product_id"), by the line's "quantity" in the product's base unit (by its
    // "unit_id"). A product with variants then holds what they hold.
    void moveStock(const json &lines, double direction, ChangeLog &changes);

private:
    struct Resource
    {
        qint64 nextId = 1;
        qint64 creations = 0;
        std::map<qint64, json> records;
        // Record id -> its "updated_at" in ms since the epoch, read once, so a listing compares
        // numbers; records without a readable time are missing.
        QHash<qint64, qint64> changedMs;
    };

    // Lists the record as changed at its own "updated_at", or before any time when it has none.
    static void noteGivenTime(Resource &r, qint64 id, const json &record);
    ServerReply store(const QString &resource, const json &body, ChangeLog &changes, const QString &idempotencyKey);
    // A sale, a voucher or a return as a device posts it, stored in the shape its list gives back.
    ServerReply storeDocument(const QString &resource, const json &body, ChangeLog &changes,
                              const QString &idempotencyKey);
    // What the server adds to a record a device created, as a real server's list gives it back:
    // a document's number when the device sent none, a purchase document's total, a voucher
    // line's account, an account's name and balance, a variant's status, the product name on a
    // sale's or a return's lines and a return line's total.
    void completeDocument(const QString &resource, json &record) const;
    // The REST routes of contacts and accounts.
    std::optional<ServerReply> answerCollection(const QByteArray &method, const QString &resource,
                                                const std::optional<qint64> &id, const json &body, ChangeLog &changes,
                                                const QString &idempotencyKey);
    // Stamps the record with the time of the change just noted.
    void touch(const QString &resource, json &record, const ServerChange &change);
    ServerReply update(const QString &resource, const json &body, ChangeLog &changes);
    ServerReply remove(const QString &resource, const json &id, ChangeLog &changes);
    ServerReply act(const QString &resource, qint64 id, ChangeLog &changes);
    // A draft becomes approved; anything else is refused with 422 and a message.
    ServerReply approveVoucher(qint64 id, ChangeLog &changes);
    // "approve" moves a draft return to approved, "reverse" an approved one to reversed; any other
    // status is refused with 422 and the device's own message, an unknown id with 404.
    ServerReply moveReturn(const QString &resource, qint64 id, const QString &action, ChangeLog &changes);
    // The reply to a created return, in the shape set by setReturnReplyShape.
    ServerReply createdReturnReply(const QString &resource, const json &stored) const;
    ServerReply storeRefund(const json &body, ChangeLog &changes, const QString &idempotencyKey);
    // What a stored refund changes besides itself: the stock it gives back, and its sale, which
    // becomes "refunded" once its refunds take back every unit of every product it sold.
    void takeBack(const json &refund, ChangeLog &changes);
    // How many base units of the product one of the unit holds: by the stored conversion
    // between the two units, 1 when there is none.
    double unitFactor(const json &product, const json &unitId) const;
    // The stored refund of that refund order (a device's local id), or none.
    std::optional<qint64> refundFor(const json &refundOrderId) const;
    ServerReply updateOrderDetails(qint64 id, const json &body, ChangeLog &changes);
    ServerReply batch(const json &body, ChangeLog &changes);
    ServerReply syncLogEntries(const json &body);
    json batchOperation(const json &operation, ChangeLog &changes);
    // Stores data as a new record of the resource; returns the record with its id. Not counted
    // as a creation: the routes count theirs, an insert by a test is not one.
    const json &create(const QString &resource, const json &data);

    QHash<QString, Resource> m_resources;
    QHash<QString, ServerReply> m_replies;
    qint64 m_replays = 0;
    // Batch creations: entity type + "\n" + local id -> the record's id.
    QHash<QString, qint64> m_batchCreated;
    std::vector<json> m_syncLog;
    ReturnReplyShape m_returnReplyShape = ReturnReplyShape::kindObject;
    PaymentReplyShape m_paymentReplyShape = PaymentReplyShape::payment;
    QHash<QString, qint64> m_returnTransitions;
};
