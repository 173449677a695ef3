/*
 * Stores a refund as a mirrored order and answers questions about refunds by reading those orders
 * back. processRefund builds the rows and the queued request in memory, then writes them in one
 * transaction that also moves the stock. The readers find refunds only through the customer id
 * that refundCustomer builds, so changing the prefix would cut them off from the refunds already
 * stored. fullyRefundedIn serves both the write transaction and isFullyRefunded, so the two judge
 * by the same sums.
 */
#include "features/orders/data/refund_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"

#include <QHash>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

// Quantities are reals summed over lines; a sum this close to what was sold covers it.
constexpr double quantityTolerance = 1e-9;

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The one link from a refund to its sale, written by processRefund and matched for equality by the
// queries here: order "A1" gives "refund:A1".
QString refundCustomer(const QString &orderId)
{
    return RefundRepository::customerPrefix() + orderId;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// Per product, the units that rows of the query hold (product id, quantity).
QHash<QString, double> quantitiesByProduct(SqlConnection &c, const QString &sql, const QString &key)
{
    QHash<QString, double> sums;
    // Plain assignment is enough because both callers group by product_id, so a product comes back
    // in one row. Without the GROUP BY only the last row of a product would count.
    for (const SqlRow &row : c.select(sql, {key}))
        sums[row.text(u"product_id")] = row.real(u"quantity");
    return sums;
}

// Whether the refunds of the order take back, product by product, everything it sold. One
// product may stand on several lines: their quantities are added up before the comparison,
// so two lines of 2 are covered by 4 refunded units, not by 2.
bool fullyRefundedIn(SqlConnection &c, const QString &orderId)
{
    const QHash<QString, double> sold = quantitiesByProduct(
        c,
        QStringLiteral("SELECT product_id, SUM(quantity) AS quantity FROM order_items WHERE order_id = ? "
                       "GROUP BY product_id"),
        orderId);
    // With no stored lines the loop at the end would find nothing uncovered and answer true.
    if (sold.isEmpty())
        return false;
    // Settles an order without refunds before the join. It also matters for a sold quantity of 0:
    // a missing refund counts as 0 too and would pass the comparison below.
    if (!c.selectFirst(QStringLiteral("SELECT 1 FROM orders WHERE customer_id = ? LIMIT 1"), {refundCustomer(orderId)}))
        return false;
    // Refund lines are stored with negative quantities, so ABS turns them into units comparable
    // with what was sold.
    const QHash<QString, double> refunded = quantitiesByProduct(
        c,
        QStringLiteral("SELECT oi.product_id, SUM(ABS(oi.quantity)) AS quantity FROM order_items oi "
                       "JOIN orders o ON o.id = oi.order_id WHERE o.customer_id = ? GROUP BY oi.product_id"),
        refundCustomer(orderId));
    for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
        // A product with no refund counts as 0. Sold 3 and refunded 2 gives 2 < 2.999999999, so it
        // is not covered; refunded 3 passes, and so does more than 3. Refunded products that the
        // order never sold are not looked at.
        if (refunded.value(it.key(), 0.0) < it.value() - quantityTolerance)
            return false;
    }
    return true;
}

// The queued body, keys in the order the server reads them: whole units as integers, money
// as reals with a fraction part.
QString refundPayload(const QString &orderId, const QString &refundId, RefundReason reason,
                      const std::optional<QString> &note, const std::vector<RefundItem> &items)
{
    json lines = json::array();
    for (const RefundItem &item : items)
        lines.push_back(json{{"product_id", text(item.productId)},
                             {"product_name", text(item.productName)},
                             {"quantity", item.quantity},
                             {"price", item.unitPrice},
                             {"tax", item.unitTax}});
    // Quantities go out positive here, unlike in the stored lines. A missing note keeps its key
    // with the value null, while an empty note is sent as an empty string.
    const json payload{{"original_order_id", text(orderId)},
                       {"refund_order_id", text(refundId)},
                       {"reason", text(refundReasonName(reason))},
                       {"note", note ? json(text(*note)) : json(nullptr)},
                       {"items", std::move(lines)}};
    return QString::fromStdString(payload.dump());
}

} // namespace

QCoro::Task<QString> RefundRepository::processRefund(QString orderId, std::vector<RefundItem> items,
                                                     RefundReason reason, std::optional<QString> note)
{
    // Thrown inside a coroutine, the exception is held by the task and reaches the caller when it
    // awaits the result.
    if (items.empty())
        throw std::invalid_argument("At least one item is required for a refund");
    // Made before anything else because the order row, its lines, the request body and the queue
    // entry all carry the same id.
    const QString refundId = newId();
    const DateTime now = DateTime::now();

    double amount = 0.0;
    double tax = 0.0;
    // Two units at 10.0 with 1.5 tax each give an amount of 20.0 and a tax of 3.0, stored below as
    // -20.0 and -3.0.
    for (const RefundItem &item : items) {
        amount += item.unitPrice * item.quantity;
        tax += item.unitTax * item.quantity;
    }
    OrdersCompanion order = OrdersCompanion::insert(refundId, -amount);
    order.customerId = std::optional<QString>(refundCustomer(orderId));
    order.orderStatus = QStringLiteral("refunded");
    order.paymentMethod = QStringLiteral("cash");
    order.source = QStringLiteral("pos");
    order.totalTax = -tax;
    order.totalDiscount = 0.0;
    order.synced = false;
    order.createdAt = now;

    std::vector<OrderItemsCompanion> lines;
    lines.reserve(items.size());
    for (const RefundItem &item : items) {
        // Only the quantity is negated; price and tax stay positive per unit. Three units at 5.0
        // are stored as -3 and 5.0, so price × quantity comes to -15.0.
        OrderItemsCompanion line = OrderItemsCompanion::insert(newId(), refundId, item.productId, item.productName,
                                                               -double(item.quantity), item.unitPrice);
        line.tax = item.unitTax;
        line.discount = 0.0;
        lines.push_back(std::move(line));
    }
    QueuedChange change(QStringLiteral("/order/refund"), refundId, QStringLiteral("refund"), QStringLiteral("POST"),
                        QStringLiteral("create"), refundPayload(orderId, refundId, reason, note, items), 0);

    // The lambda holds its own copies of what it writes. It is mutable so that the queued change
    // can be moved out in the last step.
    auto written = m_scope.syncQueueDao().transaction([orderId, items, order, lines, change,
                                                       now](SqlConnection &c, SyncQueueDao::Writer &queue) mutable {
        // The order goes in before the lines that refer to its id.
        c.insert(order);
        for (const OrderItemsCompanion &line : lines)
            c.insert(line);
        // The stock is counted in the product's base unit: a line sold by the carton gives
        // back its cartons times the units in one.
        for (const RefundItem &item : items)
            c.execute(
                QStringLiteral("UPDATE products SET quantity = quantity + ?, synced = 0, updated_at = ? WHERE id = ?"),
                {double(item.quantity) * item.conversionFactor, now.toUnixSeconds(), item.productId});
        // The stock update is plain SQL text, so the table it changed is named here explicitly.
        c.markTablesChanged({QStringLiteral("products")});
        // Must run after the inserts and on the same connection, so that the sums include the
        // refund just written. With 4 sold, 2 refunded earlier and 2 now, the refunds reach 4 and
        // the sale is marked; after a partial refund it keeps its status.
        if (fullyRefundedIn(c, orderId)) {
            OrdersCompanion sold;
            sold.orderStatus = QStringLiteral("refunded");
            sold.synced = false;
            c.update(sold, QStringLiteral("id = ?"), {orderId});
        }
        queue.enqueue(std::move(change));
    });
    co_await written;
    co_return refundId;
}

QCoro::Task<std::vector<Order>> RefundRepository::getRefundsForOrder(QString orderId)
{
    // Refunds made within one second share their stored time: the later insert comes first.
    auto reading =
        m_scope.appDatabase().select(OrdersTable{}, QStringLiteral("customer_id = ?"), {refundCustomer(orderId)},
                                     QStringLiteral("created_at DESC, rowid DESC"));
    co_return co_await reading;
}

QCoro::Task<double> RefundRepository::getRefundedQuantity(QString orderId, QString productId)
{
    auto reading = m_scope.appDatabase().run([orderId, productId](SqlConnection &c) {
        // TOTAL yields 0.0 where SUM would yield NULL, so a product that was never refunded reads
        // as 0.
        const std::optional<SqlRow> row =
            c.selectFirst(QStringLiteral("SELECT TOTAL(ABS(oi.quantity)) AS quantity FROM order_items oi "
                                         "JOIN orders o ON o.id = oi.order_id "
                                         "WHERE o.customer_id = ? AND oi.product_id = ?"),
                          {refundCustomer(orderId), productId});
        return row ? row->real(u"quantity") : 0.0;
    });
    co_return co_await reading;
}

QCoro::Task<bool> RefundRepository::isFullyRefunded(QString orderId)
{
    // Decides from the stored lines, not from the sold order's status.
    auto reading = m_scope.appDatabase().run([orderId](SqlConnection &c) { return fullyRefundedIn(c, orderId); });
    co_return co_await reading;
}
