#pragma once

#include "features/reports/data/aging_report.h"

#include <nlohmann/json.hpp>

// The server's aging report, read from the data object of its reply: rows under "aging",
// "data" or "entries" as the server sent them (no filtering, sorting or change of sign), each
// amount the first of its keys that holds a number or a text of one, the totals from
// "grand_totals" where they are not 0, else summed from the rows. A list or an object of the
// wrong kind throws std::runtime_error: the reply is unreadable.
namespace AgingReply {

AgingReportData parse(const nlohmann::ordered_json &data, AgingType type);

} // namespace AgingReply
