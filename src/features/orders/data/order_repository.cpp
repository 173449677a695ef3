/*
 * Reads stored orders and their lines, and writes a changed status. One-off reads pass a lambda
 * with the SQL to the database and await its result, while the watches name the tables to follow
 * and deliver through callbacks. The status change goes through the sync queue's transaction
 * instead, because it has to leave a queued request beside the changed row.
 */
#include "features/orders/data/order_repository.h"

#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/local_days.h"
#include "features/orders/data/order_counting.h"
#include "features/orders/data/order_sync_actions.h"

#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <nlohmann/json.hpp>

namespace {

const QString byId = QStringLiteral("id = ?");
const QString byOrder = QStringLiteral("order_id = ?");
// Storage order: the lines in the order they were written.
const QString storageOrder = QStringLiteral("rowid");

// Counts and sums the orders created from `from` up to but not including `until`, or with no upper
// end when that is absent. No result means that nothing was counted, which getTodayStats() uses to
// choose its fallback.
std::optional<TodayOrderStats> statsSince(SqlConnection &c, qint64 from, std::optional<qint64> until)
{
    QString sql = QStringLiteral("SELECT COUNT(*) AS n, TOTAL(order_amount) AS revenue FROM orders WHERE "
                                 "created_at >= ?");
    SqlArgs args{from};
    if (until) {
        sql += QStringLiteral(" AND created_at < ?");
        args.push_back(*until);
    }
    // A replaced order and its copy are one sale: the figures count the copy only.
    OrderCounting::Condition counted = OrderCounting::notSuperseded();
    sql += QStringLiteral(" AND ") + counted.sql;
    // The values follow the placeholders in the text: the time bounds first, then those of the
    // appended condition.
    for (SqlValue &v : counted.args)
        args.push_back(std::move(v));
    const std::optional<SqlRow> row = c.selectFirst(sql, args);
    const int count = row ? int(row->integer(u"n")) : 0;
    // Returning here also keeps the average below from dividing by zero. Four orders worth 100 in
    // all give an average of 25.
    if (count == 0)
        return std::nullopt;
    const double revenue = row->real(u"revenue");
    return TodayOrderStats{count, revenue, revenue / count};
}

} // namespace

std::unique_ptr<QueryWatch> OrderRepository::watchAll(WatchArgs args, Rows onRows, Failure onError)
{
    QStringList conditions;
    SqlArgs values;
    // An absent search and an empty one are treated alike: neither adds a condition.
    const QString search = args.search ? args.search->toLower() : QString();
    if (!search.isEmpty()) {
        const QString pattern = u'%' + search + u'%';
        // Matching lines are looked up in a subquery rather than a join, so an order with several
        // matching lines still appears once. The pattern stands in two places and is therefore
        // bound twice.
        conditions << QStringLiteral("(lower(id) LIKE ? OR id IN (SELECT order_id FROM order_items WHERE "
                                     "lower(product_name) LIKE ?))");
        values.push_back(pattern);
        values.push_back(pattern);
    }
    if (args.status && !args.status->isEmpty()) {
        conditions << QStringLiteral("order_status = ?");
        values.push_back(*args.status);
    }
    if (args.startDay) {
        conditions << QStringLiteral("created_at >= ?");
        values.push_back(LocalDays::midnight(*args.startDay).toUnixSeconds());
    }
    if (args.endDay) {
        // The end day counts whole: before the next day's midnight.
        conditions << QStringLiteral("created_at < ?");
        // With 5 March as both start and end day, the range runs from midnight on the 5th up to,
        // but not including, midnight on the 6th.
        values.push_back(LocalDays::nextMidnight(*args.endDay).toUnixSeconds());
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    // The lines table is read by the query only when there is a search, so only then can a change
    // in it alter the result.
    QStringList tables{OrdersTable::sqlName()};
    if (!search.isEmpty())
        tables << OrderItemsTable::sqlName();
    // The condition and its values are copied into the query because it runs again after changes,
    // when this call has long returned.
    return m_scope.appDatabase().watch<std::vector<Order>>(
        tables,
        [where, values](SqlConnection &c) {
            return c.select<OrdersTable>(where, values, QStringLiteral("created_at DESC"));
        },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::optional<Order>> OrderRepository::getById(QString id)
{
    auto read = m_scope.appDatabase().run([id](SqlConnection &c) { return c.selectSingle<OrdersTable>(byId, {id}); });
    co_return co_await read;
}

QCoro::Task<std::optional<OrderWithItems>> OrderRepository::getOrderWithItems(QString id)
{
    auto read = m_scope.appDatabase().run([id](SqlConnection &c) -> std::optional<OrderWithItems> {
        std::optional<Order> order = c.selectSingle<OrdersTable>(byId, {id});
        if (!order)
            return std::nullopt;
        // The lines are read in the same database call as the order, and a missing order ends it
        // before they are asked for. An order without lines still gives a result, with an empty
        // list.
        return OrderWithItems{std::move(*order), c.select<OrderItemsTable>(byOrder, {id}, storageOrder)};
    });
    co_return co_await read;
}

QCoro::Task<std::vector<OrderItem>> OrderRepository::getOrderItems(QString orderId)
{
    auto read = m_scope.appDatabase().run(
        [orderId](SqlConnection &c) { return c.select<OrderItemsTable>(byOrder, {orderId}, storageOrder); });
    co_return co_await read;
}

QCoro::Task<double> OrderRepository::getItemCount(QString orderId)
{
    auto read = m_scope.appDatabase().run([orderId](SqlConnection &c) {
        // TOTAL gives 0.0 where SUM would give NULL, so an order without lines counts as 0.
        // Quantities may be fractions: 2 and 0.5 give 2.5.
        const auto row = c.selectFirst(QStringLiteral("SELECT TOTAL(quantity) AS n FROM order_items WHERE order_id = ?"),
                                       {orderId});
        return row ? row->real(u"n") : 0.0;
    });
    co_return co_await read;
}

QCoro::Task<std::optional<QString>> OrderRepository::getFirstProductName(QString orderId)
{
    auto read = m_scope.appDatabase().run([orderId](SqlConnection &c) -> std::optional<QString> {
        // The lowest rowid picks the first line in the same storage order as the item lists. No
        // value means that the order has no lines.
        const auto row = c.selectFirst(
            QStringLiteral("SELECT product_name FROM order_items WHERE order_id = ? ORDER BY rowid LIMIT 1"),
            {orderId});
        if (!row)
            return std::nullopt;
        return row->text(u"product_name");
    });
    co_return co_await read;
}

QCoro::Task<double> OrderRepository::getOrderProfit(QString orderId)
{
    // A line sold at 10, bought at 6, with quantity 3 and a discount of 2 yields (10 - 6) * 3 - 2
    // = 10.
    auto read = m_scope.appDatabase().run([orderId](SqlConnection &c) {
        // A line's discount is the whole line's, so it comes off once, not per unit.
        const auto row = c.selectFirst(QStringLiteral("SELECT TOTAL((price - purchase_price) * quantity - discount) "
                                                      "AS profit FROM order_items WHERE order_id = ?"),
                                       {orderId});
        return row ? row->real(u"profit") : 0.0;
    });
    co_return co_await read;
}

QCoro::Task<TodayOrderStats> OrderRepository::getTodayStats(DateTime now)
{
    const QDate today = LocalDays::calendarDay(now);
    const qint64 dayStart = LocalDays::midnight(today).toUnixSeconds();
    // The window is 86,400 seconds long, whatever a change of clocks does to the calendar day.
    const qint64 dayEnd = dayStart + 86400;
    // The month begins at local midnight on the 1st, so on that day the two windows start at the
    // same moment.
    const qint64 monthStart = LocalDays::midnight(QDate(today.year(), today.month(), 1)).toUnixSeconds();
    auto read = m_scope.appDatabase().run([dayStart, dayEnd, monthStart](SqlConnection &c) {
        // A day whose orders have all been superseded counts as empty too, and falls through to
        // the month. If the month has none either, the default-constructed figures are returned.
        if (auto day = statsSince(c, dayStart, dayEnd))
            return *day;
        // No sale yet today: the banner shows the month so far.
        return statsSince(c, monthStart, std::nullopt).value_or(TodayOrderStats{});
    });
    co_return co_await read;
}

QCoro::Task<void> OrderRepository::updateStatus(QString id, QString status)
{
    // The server knows the order by its own id, which a pulled order's device id is not: the
    // push puts the server id in place of the placeholder, once there is one.
    const QString endpoint = QStringLiteral("/order/details/") + Endpoints::pathId(u"%LOCAL_"_qs + id + u'%');
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["order_status"] = status.toStdString();
    const QString body = QString::fromStdString(payload.dump());
    // The row and the queued request stand or fall together. Apart, a failure could leave a status
    // that is never sent, or a request for a change that was not stored.
    auto written = m_scope.syncQueueDao().transaction([id, status, endpoint, body](SqlConnection &c,
                                                                                   SyncQueueDao::Writer &queue) {
        OrdersCompanion changed;
        changed.orderStatus = status;
        // The row now differs from what the server holds, so it stops counting as synced until the
        // change is sent.
        changed.synced = false;
        c.update(changed, byId, {id});
        queue.enqueue(QueuedChange(endpoint, id, QStringLiteral("order"), QStringLiteral("PUT"),
                                   QStringLiteral("update"), body));
    });
    co_await written;
}

std::unique_ptr<QueryWatch> OrderRepository::watchPendingCount(std::function<void(int)> onCount)
{
    // The result and the error callbacks both need the one function, so they share ownership of
    // it.
    auto report = std::make_shared<std::function<void(int)>>(std::move(onCount));
    return m_scope.appDatabase().watch<int>(
        {OrdersTable::sqlName()},
        [](SqlConnection &c) {
            const auto row = c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM orders WHERE order_status = ?"),
                                           {QStringLiteral("pending")});
            return row ? int(row->integer(u"n")) : 0;
        },
        [report](const int &count) { (*report)(count); },
        [report](const QString &error) {
            // The badge must not go on claiming an old count.
            qWarning().noquote() << "OrderRepository: the pending orders cannot be counted:" << error;
            (*report)(0);
        });
}
