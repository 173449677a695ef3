/*
 * Writes the rows that the dashboard tests count, passing MinimalRows::insert the columns each
 * test cares about. Rows are tied together only by the ids the caller passes, and nothing here
 * checks that an id exists, so a line may name a product that has no row. Times are whole seconds
 * since the epoch, taken from the process's local zone, so the zone must be set before a row is
 * dated.
 */
#pragma once

#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "features/orders/data/order_sync_actions.h"
#include "minimal_rows.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

// Rows of the tables the dashboard reads, each with the columns its figures look at.
namespace DashboardShop {

// The day the tests open the dashboard on: a Wednesday.
inline const QDate kToday(2026, 3, 18);

// Reads its arguments as local wall-clock time; a bare day means noon.
inline qint64 at(const QDate &day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}

struct OrderMarks
{
    QString status = u"completed"_qs;
    qint64 pendingDeletion = 0;
    // The copy this order was replaced by.
    std::optional<QString> replacedBy = std::nullopt;
};

// A replaced order is marked through rejection_reason alone: the superseded prefix followed by the
// copy's id, or null when nothing replaced it. The copy needs its own call.
inline void order(AppDatabase &db, const QString &id, qint64 createdAt, double amount, const OrderMarks &marks = {})
{
    MinimalRows::insert(
        db, u"orders"_qs, id,
        {{u"created_at"_qs, createdAt},
         {u"order_amount"_qs, amount},
         {u"order_status"_qs, marks.status},
         {u"pending_deletion"_qs, marks.pendingDeletion},
         {u"rejection_reason"_qs,
          marks.replacedBy ? SqlValue(OrderSyncActions::supersededPrefix + *marks.replacedBy) : SqlValue()}});
}

inline void line(AppDatabase &db, const QString &orderId, const QString &productId, double quantity, double price,
                 double tax = 0, double discount = 0)
{
    // Runs on for the life of the process, so ids stay distinct even when one order repeats a
    // product.
    static int made = 0;
    MinimalRows::insert(db, u"order_items"_qs, u"line-%1"_qs.arg(++made),
                        {{u"order_id"_qs, orderId},
                         {u"product_id"_qs, productId},
                         {u"quantity"_qs, quantity},
                         {u"price"_qs, price},
                         {u"tax"_qs, tax},
                         {u"discount"_qs, discount}});
}

struct ProductSpec
{
    double quantity = 100;
    bool active = true;
    QString type = u"physical"_qs;
    // Unset is stored as null, not as zero.
    std::optional<qint64> expiry = std::nullopt;
};

// The id doubles as the name, so a result shows which row it came from.
inline void product(AppDatabase &db, const QString &id, const ProductSpec &shape = {})
{
    MinimalRows::insert(db, u"products"_qs, id,
                        {{u"name"_qs, id},
                         {u"name_ar"_qs, u"ع "_qs + id},
                         {u"quantity"_qs, shape.quantity},
                         {u"active"_qs, qint64(shape.active)},
                         {u"product_type"_qs, shape.type},
                         {u"expiry_date"_qs, shape.expiry ? SqlValue(*shape.expiry) : SqlValue()}});
}

// The date a return is booked on and the moment it was entered are separate columns; without
// createdAt both hold returnDate.
inline void salesReturn(AppDatabase &db, const QString &id, qint64 returnDate, double amount,
                        const QString &status = u"approved"_qs, std::optional<qint64> createdAt = {})
{
    MinimalRows::insert(db, u"sales_returns"_qs, id,
                        {{u"return_date"_qs, returnDate},
                         {u"total_amount"_qs, amount},
                         {u"status"_qs, status},
                         {u"created_at"_qs, createdAt.value_or(returnDate)}});
}

inline void customer(AppDatabase &db, const QString &id, bool isCustomer = true)
{
    MinimalRows::insert(db, u"contacts"_qs, id, {{u"is_customer"_qs, qint64(isCustomer)}});
}

} // namespace DashboardShop
