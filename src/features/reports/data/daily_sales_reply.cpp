/*
 * Turns a server reply into daily sales in one pass: each usable row becomes an entry and feeds
 * two running sums, which then stand in for the totals the reply leaves out. Missing or null
 * members fall back to a default, while members of the wrong kind stop the whole parse with an
 * exception. Entries keep the order of the reply; nothing is sorted or merged here.
 */
#include "features/reports/data/daily_sales_reply.h"

#include "core/sync/pull/pull_readers.h"
#include "core/utils/strict_members.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace DailySalesReply {
namespace {

[[noreturn]] void unreadable(const std::string &what)
{
    throw std::runtime_error("daily sales reply: " + what);
}

// A JSON number, or nothing when the member is missing or null.
std::optional<double> number(const json &object, const char *key)
{
    const json *value = StrictMembers::present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        unreadable(std::string(key) + " is not a number");
    return value->get<double>();
}

// Cut toward zero, held within what a count can be.
int count(double value)
{
    // The limits are checked before the conversion, since converting a double outside the range of
    // int is undefined. 2.9 gives 2 and -2.9 gives -2.
    const double cut = std::trunc(value);
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

// A day without orders, or with a negative count, averages 0 instead of dividing by zero.
double average(double total, int orders)
{
    return orders < 1 ? 0.0 : total / orders;
}

const json *member(const json &data, const char *key, bool list)
{
    const json *value = StrictMembers::present(data, key);
    if (value && (list ? !value->is_array() : !value->is_object()))
        unreadable(std::string(key) + (list ? " is not a list" : " is not an object"));
    return value;
}

} // namespace

DailySalesData parse(const json &data, DateTime now)
{
    DailySalesData sales;
    double summedSales = 0;
    // Wider than the int of a single row, so that adding many large counts does not overflow; the
    // sum is clamped only when it becomes the total.
    qint64 summedOrders = 0;
    if (const json *daily = member(data, "daily", true)) {
        for (const json &row : *daily) {
            if (!row.is_object())
                continue;
            // A row without a date is left out before its figures are read, so it adds nothing to
            // the sums and a bad figure in it does not throw.
            const json *day = StrictMembers::present(row, "sale_date");
            if (!day)
                continue;
            DailySalesEntry entry;
            entry.date = PullReaders::parseDate(*day).value_or(now);
            entry.totalSales = number(row, "net_revenue").value_or(0);
            entry.orderCount = count(number(row, "voucher_count").value_or(0));
            entry.averageOrder = average(entry.totalSales, entry.orderCount);
            summedSales += entry.totalSales;
            summedOrders += entry.orderCount;
            sales.entries.push_back(std::move(entry));
        }
    }
    // Lets the lookups below run the same way without "totals": each finds nothing and falls back
    // to the sum. It is static because a reference to it is held.
    static const json none = json::object();
    const json *totals = member(data, "totals", false);
    const json &given = totals ? *totals : none;
    // A total sent as 0 is kept; only a missing or null one is replaced. Rows of 100 and 150
    // without a total give 250.
    sales.totalSales = number(given, "net_revenue").value_or(summedSales);
    const std::optional<double> orders = number(given, "voucher_count");
    sales.totalOrders = count(orders ? *orders : double(summedOrders));
    sales.totalTax = 0;
    // The average follows the days listed, whatever the totals say.
    sales.averageOrder = summedOrders < 1 ? 0.0 : summedSales / double(summedOrders);
    return sales;
}

} // namespace DailySalesReply
