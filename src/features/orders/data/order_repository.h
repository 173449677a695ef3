#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/order_with_items.h"
#include "features/orders/data/today_order_stats.h"
#include "orders_table.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The stored sales after they were placed or pulled: reads for the order screens and the one
// write this side makes on an existing order, a change of its status. Every stored order row
// takes part, refunds (negative amounts) included; a copy's superseded original ("superseded_by:"
// in rejection_reason) is left out of today's figures, since the copy is the same sale.
class OrderRepository
{
public:
    explicit OrderRepository(AppScope &scope) : m_scope(scope) {}

    struct WatchArgs
    {
        std::optional<QDate> startDay{};
        std::optional<QDate> endDay{}; // counts whole
        std::optional<QString> search{};
        std::optional<QString> status{};
    };
    using Rows = std::function<void(const std::vector<Order> &)>;
    using Failure = std::function<void(const QString &)>;
    // Newest created first; follows orders (and order_items while a search is given).
    std::unique_ptr<QueryWatch> watchAll(WatchArgs args, Rows onRows, Failure onError = {});

    QCoro::Task<std::optional<Order>> getById(QString id);
    QCoro::Task<std::optional<OrderWithItems>> getOrderWithItems(QString id);
    QCoro::Task<std::vector<OrderItem>> getOrderItems(QString orderId);
    // The sum of the lines' quantities (not the number of lines).
    QCoro::Task<double> getItemCount(QString orderId);
    QCoro::Task<std::optional<QString>> getFirstProductName(QString orderId);
    // Sum over the lines of (price - purchase_price) * quantity - discount.
    QCoro::Task<double> getOrderProfit(QString orderId);
    // Today's local day (86,400 s from 00:00), else the month so far, else zeros. `now` is the
    // clock's reading (tests give theirs).
    QCoro::Task<TodayOrderStats> getTodayStats(DateTime now = DateTime::now());

    // The order's status and synced = 0, and its queued PUT "/order/details/%LOCAL_<id>%"
    // {"order_status": status}, in one transaction.
    QCoro::Task<void> updateStatus(QString id, QString status);

    // The number of orders whose status is "pending", now and after every change of orders.
    std::unique_ptr<QueryWatch> watchPendingCount(std::function<void(int)> onCount);

private:
    AppScope &m_scope;
};
