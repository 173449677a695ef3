#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/daily_sales_report.h"

#include <nlohmann/json.hpp>

// The server's daily sales, read from the data object of its reply: one entry per object of
// "daily" that has a "sale_date", its sales "net_revenue" and its orders "voucher_count" (cut
// toward zero), no tax, discount or payment methods; the totals from "totals" where it has them,
// else summed. A date that does not read is taken as now. "daily" not a list, "totals" not an
// object, or a figure that is not a JSON number throws std::runtime_error: the reply is
// unreadable.
namespace DailySalesReply {

DailySalesData parse(const nlohmann::ordered_json &data, DateTime now = DateTime::now());

} // namespace DailySalesReply
