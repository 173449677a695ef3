#pragma once

#include "core/db/date_time.h"
#include "core/db/sql_value.h"

#include <QDate>
#include <QString>

// The selects the dashboard's figures come from, one per figure, with the values they bind.
// Days are the device's calendar days: a window opens at a local midnight and closes at the
// next one. Sales leave out cancelled orders, orders waiting to be deleted and originals
// replaced by a copy; returns count when approved, their date in the same half-open window.
struct DashboardQuery
{
    QString sql;
    SqlArgs args;
};

namespace DashboardQueries {

// One row: products (active), customers, orders and sales (created from the day's midnight on,
// with no end), returns (approved, dated that day).
DashboardQuery stats(const QDate &today);

// Rows of kind 0 (orders: amount, n) and 1 (approved returns: amount), each by local calendar
// day ("day", yyyy-MM-dd) over the `days` days from `first`.
DashboardQuery revenueByDay(const QDate &first, int days);

// Rows of kind 0 (orders by the local hour they were made) and 1 (approved returns dated that
// day, by the local hour they were entered), "hour" 0 to 23, "amount".
DashboardQuery revenueByHour(const QDate &day);

// The five products of most revenue among the sales made from `since` on: product_id, name and
// name_ar (null without a product row), quantity (the summed real quantity), revenue.
DashboardQuery topProducts(const QDate &since);

// The orders made from `since` on by status (an empty one as "pending"), largest count first:
// status, n. Every status counts; only replaced originals are left out.
DashboardQuery orderStatus(const QDate &since);

// Up to ten active stocked products under 10, the lowest first.
DashboardQuery lowStock();

// Up to ten active products expiring after `from` and no later than `until`, the soonest first.
DashboardQuery expiring(const DateTime &from, const DateTime &until);

// The five newest orders, whatever they are.
DashboardQuery recentOrders();

} // namespace DashboardQueries
