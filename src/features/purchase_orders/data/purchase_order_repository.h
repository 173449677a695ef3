#pragma once

#include "core/db/date_time.h"
#include "features/purchase_orders/data/purchase_order_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;
class SqlConnection;

// The purchase orders and their lines: numbering, creating and editing drafts, the status
// changes, and the reads the purchasing screens make (a scope service:
// scope.service<PurchaseOrderRepository>()).
//
// Every write is local first: the rows and the queue row of the change commit in one
// transaction. A creation and the three status changes go to the server at once when the device
// is online and everything they name is known there (DirectPost, under the queue row's key);
// otherwise, and for every edit and deletion, the push engine sends the queued row. A post that
// fails, is refused or times out leaves the row queued under the same key, so the server holds
// the change once. Ids everywhere are local ids. Log lines start with "PurchaseOrderRepo: ".
//
// Every operation refuses with PurchaseOrderValidationException (its message is what a screen
// shows) and writes nothing then; database errors pass through.
class PurchaseOrderRepository
{
public:
    explicit PurchaseOrderRepository(AppScope &scope);

    // ---- writing
    // A new draft numbered by nextPoNumber; returns its local id. Refuses an empty list ("Purchase
    // order must have at least one item"), a quantity below 0.01 ("Quantity must be at least 1"),
    // a negative price ("Unit price cannot be negative") and a product that is not on the device
    // ("Product not found"). Posted at once when online and the supplier and every product,
    // variant and unit have a server id; else queued.
    QCoro::Task<QString> create(QString supplierId, DateTime date, std::optional<DateTime> expectedDate,
                                std::vector<PurchaseOrderItemInput> items, std::optional<QString> notes = {});
    // Replaces a draft's lines; the date always, the supplier, expected date and notes only when
    // given. Refuses as create does, and "Purchase order not found", "Only draft purchase orders
    // can be updated". Always queued: an order the server does not know yet has its queued
    // creation rewritten (or, while that is on its way, an edit queued behind it).
    QCoro::Task<void> update(QString orderId, DateTime date, std::vector<PurchaseOrderItemInput> items,
                             std::optional<DateTime> expectedDate = {}, std::optional<QString> notes = {},
                             std::optional<QString> supplierId = {});

    // The three status changes write the status (synced false) and post {"id": server id} at
    // once when online and the server knows the order; otherwise, or when the post fails, the
    // change is queued under one key (naming the local id while the order has no server id; the
    // push sends it once the order's queued creation has brought one).
    // draft → approved ("/purchase/order/approve").
    QCoro::Task<void> approve(QString orderId);
    // draft or approved → cancelled ("/purchase/order/cancel").
    QCoro::Task<void> cancel(QString orderId);
    // approved → received; every line's received quantity becomes its quantity
    // ("/purchase/order/approve" with "status": "received").
    QCoro::Task<void> markReceived(QString orderId);
    // A draft and its lines go. Known to the server: its cancellation is queued. Not yet known:
    // its queued creation goes too, and nothing is sent; while that creation is on its way the
    // deletion is refused ("Purchase order is being sent to the server; try again in a moment").
    QCoro::Task<void> deleteOrder(QString orderId);

    // ---- reading
    // "PO-" and the highest number any stored order holds after its first "PO-" with digits, plus
    // one, at least four digits: PO-0001 on an empty table, PO-0013 after PO-0012, PO-10000 after
    // PO-9999, PO-2025 after a pulled PO-2024-17; digits too many for 64 bits count as 0.
    // nextPoNumber is the same inside the caller's transaction.
    QCoro::Task<QString> getNextPoNumber();
    static QString nextPoNumber(SqlConnection &c);
    QCoro::Task<std::optional<PurchaseOrder>> getById(QString orderId);
    // In no set order.
    QCoro::Task<std::vector<PurchaseOrderItem>> getItems(QString orderId);
    // None when the order is missing.
    QCoro::Task<std::optional<PurchaseOrderWithItems>> getWithItems(QString orderId);
    // Orders by date, newest first: those whose number contains search (any case; "%" and "_"
    // match themselves) and those of status, each when given and not empty. onRows gets the list
    // now and again after every change of the orders; destroying the handle stops it.
    std::unique_ptr<QueryWatch> watchAll(std::function<void(const std::vector<PurchaseOrder> &)> onRows,
                                         std::optional<QString> search = {}, std::optional<QString> status = {});

    // The clock creation times and numbers read; tests set it.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

private:
    QCoro::Task<void> changeStatus(QString orderId, int change);

    AppScope &m_scope;
    std::function<DateTime()> m_now;
};
