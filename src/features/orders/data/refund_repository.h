#pragma once

#include "features/orders/data/refund_item.h"
#include "features/orders/data/refund_reason.h"
#include "orders_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class AppScope;

// A refund of a sale is a new order ("refund:" + the sold order's id as its customer, negative
// quantities and totals) with the stock given back and the refund queued for the server, all in
// one transaction. Once every product of the sold order is refunded in full, the sold order
// becomes "refunded".
class RefundRepository
{
public:
    explicit RefundRepository(AppScope &scope) : m_scope(scope) {}

    // What starts the customer_id of a refund order, before the sold order's id.
    static QString customerPrefix() { return QStringLiteral("refund:"); }

    // Returns the refund order's id. Throws std::invalid_argument("At least one item is required
    // for a refund") on an empty list; any failure inside writes nothing.
    QCoro::Task<QString> processRefund(QString orderId, std::vector<RefundItem> items, RefundReason reason,
                                       std::optional<QString> note);
    // Newest first.
    QCoro::Task<std::vector<Order>> getRefundsForOrder(QString orderId);
    // How many units of the product all refunds of the order took back.
    QCoro::Task<double> getRefundedQuantity(QString orderId, QString productId);
    // Whether, per product, the refunds cover what the order sold of it.
    QCoro::Task<bool> isFullyRefunded(QString orderId);

private:
    AppScope &m_scope;
};
