/*
 * Builds the dashboard's SQL together with the values for its placeholders; running it is left to
 * the caller. Which orders count is decided by OrderCounting, whose conditions are spliced into
 * the text and bring arguments of their own. The placeholders are positional, so each method must
 * push its arguments in the order the ? marks appear, with the condition's arguments in the place
 * where its text stands. Days are turned into Unix seconds at local midnight, and windows with an
 * end leave that end out, except in expiring().
 */
#include "features/dashboard/data/dashboard_queries.h"

#include "core/utils/local_days.h"
#include "features/orders/data/order_counting.h"

namespace {

// The first second of the day in local time, matching the 'localtime' grouping in the queries
// below.
qint64 secondsAt(const QDate &day)
{
    return LocalDays::midnight(day).toUnixSeconds();
}

void append(SqlArgs &args, const SqlArgs &more)
{
    args.insert(args.end(), more.begin(), more.end());
}

// The approved returns; none is ever marked for deletion on this device.
const QString kCountedReturns = QStringLiteral("status = 'approved'");

} // namespace

// Returns a single row: both derived tables aggregate without GROUP BY, so each yields exactly one
// row and joining them multiplies nothing. TOTAL gives 0.0 where SUM would give NULL, so a day
// without orders or returns still has numbers. Sales and returns come as separate columns, and the
// subtraction is left to the reader of the row.
DashboardQuery DashboardQueries::stats(const QDate &today)
{
    const OrderCounting::Condition sale = OrderCounting::countedSale();
    DashboardQuery q;
    q.sql = u"SELECT (SELECT COUNT(*) FROM products WHERE active = 1) AS products, "
            u"(SELECT COUNT(*) FROM contacts WHERE is_customer = 1) AS customers, "
            u"o.n AS orders, o.amount AS sales, r.amount AS returns "
            u"FROM (SELECT COUNT(*) AS n, TOTAL(order_amount) AS amount FROM orders "
            u"WHERE created_at >= ? AND "_qs +
            sale.sql + u") AS o, (SELECT TOTAL(total_amount) AS amount FROM sales_returns WHERE "_qs + kCountedReturns +
            u" AND return_date >= ? AND return_date < ?) AS r"_qs;
    // In the order of the ? marks: start of the orders, the sale condition's own values, then
    // start and end of the returns.
    q.args.push_back(secondsAt(today));
    append(q.args, sale.args);
    q.args.push_back(secondsAt(today));
    q.args.push_back(secondsAt(today.addDays(1)));
    return q;
}

// Orders come as kind 0 and returns as kind 1, each grouped by its local day (GROUP BY 2 means the
// second column). A day without entries has no row and the rows have no set order, so the reader
// must place them by day and fill the gaps.
DashboardQuery DashboardQueries::revenueByDay(const QDate &first, int days)
{
    const OrderCounting::Condition sale = OrderCounting::countedSale();
    const qint64 start = secondsAt(first);
    // Counting calendar days before taking midnight keeps the end right when the clocks change,
    // which adding 86400 seconds per day would not. From 1 March with 7 days the window ends at 8
    // March 00:00, leaving that day out.
    const qint64 end = secondsAt(first.addDays(days));
    DashboardQuery q;
    q.sql = u"SELECT 0 AS kind, date(created_at, 'unixepoch', 'localtime') AS day, TOTAL(order_amount) AS amount, "
            u"COUNT(*) AS n FROM orders WHERE created_at >= ? AND created_at < ? AND "_qs +
            sale.sql +
            u" GROUP BY 2 UNION ALL SELECT 1, date(return_date, 'unixepoch', 'localtime'), TOTAL(total_amount), "
            u"COUNT(*) FROM sales_returns WHERE "_qs +
            kCountedReturns + u" AND return_date >= ? AND return_date < ? GROUP BY 2"_qs;
    // The window is bound twice, once for each half of the UNION, with the sale condition's values
    // between the two.
    q.args = {start, end};
    append(q.args, sale.args);
    q.args.push_back(start);
    q.args.push_back(end);
    return q;
}

// Same two-part shape as revenueByDay, for one day and grouped by hour. The CAST turns the text
// '09' into the number 9. Returns are selected by return_date, but their hour is taken from
// created_at.
DashboardQuery DashboardQueries::revenueByHour(const QDate &day)
{
    const OrderCounting::Condition sale = OrderCounting::countedSale();
    const qint64 start = secondsAt(day);
    const qint64 end = secondsAt(day.addDays(1));
    DashboardQuery q;
    q.sql = u"SELECT 0 AS kind, CAST(strftime('%H', created_at, 'unixepoch', 'localtime') AS INTEGER) AS hour, "
            u"TOTAL(order_amount) AS amount FROM orders WHERE created_at >= ? AND created_at < ? AND "_qs +
            sale.sql +
            u" GROUP BY 2 UNION ALL SELECT 1, CAST(strftime('%H', created_at, 'unixepoch', 'localtime') AS INTEGER), "
            u"TOTAL(total_amount) FROM sales_returns WHERE "_qs +
            kCountedReturns + u" AND return_date >= ? AND return_date < ? GROUP BY 2"_qs;
    q.args = {start, end};
    append(q.args, sale.args);
    q.args.push_back(start);
    q.args.push_back(end);
    return q;
}

DashboardQuery DashboardQueries::topProducts(const QDate &since)
{
    // Orders lead (CROSS JOIN keeps them outside): the window is found by the orders' creation
    // index and each order's lines by their order, instead of every line of the shop.
    const OrderCounting::Condition sale = OrderCounting::countedSale(u"o"_qs);
    DashboardQuery q;
    // COALESCE keeps a line with a missing price, tax or discount from becoming NULL and dropping
    // out of the sum; a price of 10 times 3 plus 2 tax less 5 discount gives 27. The five best are
    // cut before products is joined, so names are looked up for those alone. The LEFT JOIN keeps a
    // product that no longer has a row, with NULL names. The order is repeated outside because a
    // join does not promise to keep the inner one, and the product id settles ties.
    q.sql = u"SELECT t.product_id AS product_id, p.name AS name, p.name_ar AS name_ar, t.quantity AS quantity, "
            u"t.revenue AS revenue FROM (SELECT i.product_id AS product_id, TOTAL(i.quantity) AS quantity, "
            u"TOTAL(COALESCE(i.price, 0) * COALESCE(i.quantity, 0) + COALESCE(i.tax, 0) - COALESCE(i.discount, 0)) "
            u"AS revenue FROM orders AS o CROSS JOIN order_items AS i ON i.order_id = o.id "
            u"WHERE o.created_at >= ? AND "_qs +
            sale.sql +
            u" GROUP BY i.product_id ORDER BY revenue DESC, i.product_id LIMIT 5) AS t "
            u"LEFT JOIN products AS p ON p.id = t.product_id ORDER BY t.revenue DESC, t.product_id"_qs;
    q.args.push_back(secondsAt(since));
    append(q.args, sale.args);
    return q;
}

DashboardQuery DashboardQueries::orderStatus(const QDate &since)
{
    // Uses the wider notSuperseded() condition and not countedSale(), as this counts orders by
    // status and sums no sales.
    const OrderCounting::Condition kept = OrderCounting::notSuperseded();
    DashboardQuery q;
    // Orders with a NULL or empty status join those marked 'pending': two without a status and
    // three pending give one row of five. Grouping by column number uses the CASE result and not
    // the raw column.
    q.sql = u"SELECT CASE WHEN order_status IS NULL OR order_status = '' THEN 'pending' ELSE order_status END "
            u"AS status, COUNT(*) AS n FROM orders WHERE created_at >= ? AND "_qs +
            kept.sql + u" GROUP BY 1 ORDER BY n DESC, status"_qs;
    q.args.push_back(secondsAt(since));
    append(q.args, kept.args);
    return q;
}

// IS NOT also accepts a NULL product type, which <> would drop. A quantity of exactly 10 is not
// low, and a NULL quantity fails the comparison and is left out.
DashboardQuery DashboardQueries::lowStock()
{
    // A service holds no stock, so it is never short of it.
    return {u"SELECT * FROM products WHERE active = 1 AND quantity < 10.0 AND product_type IS NOT 'service' "
            u"ORDER BY quantity, name, id LIMIT 10"_qs,
            {}};
}

// Takes exact moments, not whole days: a product expiring at `from` is left out and one expiring
// at `until` is included. Products without an expiry date fail the comparison and do not appear.
DashboardQuery DashboardQueries::expiring(const DateTime &from, const DateTime &until)
{
    return {u"SELECT * FROM products WHERE active = 1 AND expiry_date > ? AND expiry_date <= ? "
            u"ORDER BY expiry_date, name, id LIMIT 10"_qs,
            {from.toUnixSeconds(), until.toUnixSeconds()}};
}

// Applies no counting condition, so orders left out of the sales figures can appear here. Among
// orders created in the same second the higher rowid comes first, which keeps the list stable.
DashboardQuery DashboardQueries::recentOrders()
{
    return {u"SELECT * FROM orders ORDER BY created_at DESC, rowid DESC LIMIT 5"_qs, {}};
}
