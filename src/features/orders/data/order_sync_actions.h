#pragma once

#include "features/orders/data/order_sync_action_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

struct Order;

class AppScope;

// The two repairs of a sale the server never received or refused: send it again under its own
// id, or replace it by a copy under a new id. Both queue the sale's placement request and start
// a push; neither talks to the server itself. A refund order ("refund:" customer) and a replaced
// order ("superseded_by:" mark) are refused by both; an order the server knows (a server id) is
// never placed again.
class OrderSyncActions
{
public:
    // The mark a replaced order carries in rejection_reason, followed by the copy's local id.
    inline static const QString supersededPrefix = QStringLiteral("superseded_by:");
    // The refusals, as the repair panel (Arabic only) shows them after "فشلت العملية: ":
    // outcome failed with one of these messages. A recreate of an order the server knows
    // answers alreadySynced.
    inline static const QString refundRefused = QStringLiteral("طلب الاسترجاع لا يُعاد إرساله كعملية بيع");
    inline static const QString supersededRefused = QStringLiteral("تم استبدال هذا الطلب بنسخة جديدة");

    // Whether the repair button and the repairs are offered at all: not for a refund order
    // ("refund:" customer) and not for an order the server already holds (synced with a server id).
    static bool offersRepair(const Order &order);
    // Whether the order was replaced by a copy (its rejection_reason, read by raw SQL, starts
    // with supersededPrefix).
    static bool isSuperseded(const std::optional<QString> &rejectionReason);

    explicit OrderSyncActions(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<OrderSyncActionResult> retrySync(QString orderId);
    QCoro::Task<OrderSyncActionResult> recreateOrder(QString orderId);

private:
    AppScope &m_scope;
};
