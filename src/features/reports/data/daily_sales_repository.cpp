/*
 * Reads sales per day with a single select that stacks grouped orders on top of grouped returns,
 * then folds the rows into one entry per day. The fold relies on the row order of the select: rows
 * of one day stand together, orders before returns. Averages and range totals are worked out only
 * after the last row, when the returns have been taken off. The select and its argument list must
 * change together, since values are bound by position.
 */
#include "features/reports/data/daily_sales_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/orders/data/order_counting.h"

#include <QDate>

namespace {

// Local midnight of from's day, and of the day after to's: a stored time is whole seconds, so
// "before the next midnight" is "at or before 23:59:59", and stays so on a day of 23 or 25 hours.
std::pair<qint64, qint64> rangeBounds(const DateTime &from, const DateTime &to)
{
    // For a range from 3 to 5 March the bounds are the midnights opening 3 March and 6 March, the
    // second one excluded.
    return {LocalDays::startOfDay(from).toUnixSeconds(),
            LocalDays::nextMidnight(LocalDays::calendarDay(to)).toUnixSeconds()};
}

double perOrderAverage(double total, int count)
{
    return count < 1 ? 0.0 : total / count;
}

} // namespace

// The columns of the two halves match by position and take their names from the first, so a
// return's amount and tax are read as "amount" and "tax". Both halves need the same number of
// columns, hence the NULL method and the 0 discount of the returns.
QString DailySalesRepository::dailySalesSelect()
{
    // TOTAL reads a missing amount as 0 and sums nothing to 0.0, as the figures want.
    return u"SELECT 0 AS kind, DATE(created_at, 'unixepoch', 'localtime') AS sale_date, payment_method, "
           "COUNT(*) AS order_count, TOTAL(order_amount) AS amount, TOTAL(total_tax) AS tax, "
           "TOTAL(total_discount) + TOTAL(coupon_discount) AS discount FROM orders "
           "WHERE created_at >= ? AND created_at < ? AND "_qs +
           OrderCounting::countedSale().sql +
           u" GROUP BY sale_date, payment_method "
           "UNION ALL SELECT 1, DATE(return_date, 'unixepoch', 'localtime') AS ret_date, NULL, COUNT(*), "
           "TOTAL(total_amount), TOTAL(tax_amount), 0 FROM sales_returns "
           "WHERE status = 'approved' AND return_date >= ? AND return_date < ? GROUP BY ret_date "
           "ORDER BY sale_date DESC, kind, payment_method"_qs;
}

SqlArgs DailySalesRepository::dailySalesArgs(const DateTime &from, const DateTime &to)
{
    const auto [start, end] = rangeBounds(from, to);
    SqlArgs args{start, end};
    // The values of the counted-sale condition go between the two pairs of bounds, because its
    // text stands after the order dates and before the return dates.
    const OrderCounting::Condition counted = OrderCounting::countedSale();
    args.insert(args.end(), counted.args.begin(), counted.args.end());
    args.push_back(start);
    args.push_back(end);
    return args;
}

QCoro::Task<DailySalesData> DailySalesRepository::getDailySales(DateTime from, DateTime to)
{
    auto reading = m_scope.appDatabase().rawSelect(dailySalesSelect(), dailySalesArgs(from, to));
    const SqlRows rows = co_await reading;

    DailySalesData data;
    // Rows come newest day first, a day's orders before its returns.
    QString day;
    for (const SqlRow &row : rows) {
        const QString rowDay = row.text(u"sale_date");
        // The empty check makes the first row open an entry whatever its day reads as, so back()
        // below has something to refer to.
        if (data.entries.empty() || rowDay != day) {
            day = rowDay;
            DailySalesEntry entry;
            entry.date = LocalDays::midnight(QDate::fromString(day, Qt::ISODate));
            data.entries.push_back(std::move(entry));
        }
        DailySalesEntry &entry = data.entries.back();
        // A return lowers sales and tax but leaves the order count, the discount and the payment
        // methods alone. Five orders worth 500 with returns of 50 give 450, an average of 90.
        if (row.integer(u"kind") == 1) {
            entry.totalSales -= row.real(u"amount");
            entry.totalTax -= row.real(u"tax");
            continue;
        }
        PaymentMethodBreakdown breakdown;
        const SqlValue &method = row.value(u"payment_method");
        breakdown.method = isNull(method) ? u"cash"_qs : row.text(u"payment_method");
        breakdown.count = int(row.integer(u"order_count"));
        breakdown.total = row.real(u"amount");
        entry.orderCount += breakdown.count;
        entry.totalSales += breakdown.total;
        entry.totalTax += row.real(u"tax");
        entry.totalDiscount += row.real(u"discount");
        entry.paymentMethods.push_back(std::move(breakdown));
    }
    for (DailySalesEntry &entry : data.entries) {
        entry.averageOrder = perOrderAverage(entry.totalSales, entry.orderCount);
        data.totalSales += entry.totalSales;
        data.totalTax += entry.totalTax;
        data.totalOrders += entry.orderCount;
    }
    // Taken from the range totals, not from the daily averages: days of 450 over 5 orders and 100
    // over 1 give 550 / 6, about 91.67, not 95.
    data.averageOrder = perOrderAverage(data.totalSales, data.totalOrders);
    co_return data;
}
