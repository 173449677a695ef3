/*
 * Turns the JSON of an aging report into an AgingReportData, accepting several key names for the
 * same value. Rows are read first and summed along the way, because those sums stand in for grand
 * totals the reply does not give. Missing values become 0 or an empty name, but rows or totals of
 * the wrong JSON type throw std::runtime_error, so the caller has to be ready to catch it.
 */
#include "features/reports/data/aging_reply.h"

#include "core/sync/pull/pull_readers.h"
#include "core/utils/json_text.h"
#include "core/utils/strict_members.h"

#include <initializer_list>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace AgingReply {
namespace {

[[noreturn]] void unreadable(const char *what)
{
    throw std::runtime_error(std::string("aging reply: ") + what);
}

// The first key that gives a number; 0 when none does.
double pickNum(const json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const std::optional<double> value = PullReaders::real(object, key))
            return *value;
    }
    return 0;
}

QString nameOf(const json &row)
{
    for (const char *key : {"name", "contact_name"}) {
        if (const json *value = StrictMembers::present(row, key))
            return jsonText(*value);
    }
    return {};
}

// The first key found decides: if it holds something other than a list, the reply is refused even
// when a later key has one. With none of the keys the result is null, and parse() returns a report
// without entries.
const json *rowsOf(const json &data)
{
    for (const char *key : {"aging", "data", "entries"}) {
        if (const json *rows = StrictMembers::present(data, key)) {
            if (!rows->is_array())
                unreadable("the rows are not a list");
            return rows;
        }
    }
    return nullptr;
}

} // namespace

AgingReportData parse(const json &data, AgingType type)
{
    AgingReportData report;
    report.type = type;
    double sums[5] = {0, 0, 0, 0, 0};
    if (const json *rows = rowsOf(data)) {
        for (const json &row : *rows) {
            // An element that is not an object is skipped and adds nothing to the sums.
            if (!row.is_object())
                continue;
            AgingEntry entry;
            entry.contactName = nameOf(row);
            entry.current = pickNum(row, {"current", "0_30", "bucket_current"});
            entry.days31To60 = pickNum(row, {"31_60", "bucket_31_60"});
            entry.days61To90 = pickNum(row, {"61_90", "bucket_61_90"});
            entry.over90 = pickNum(row, {"90_plus", "bucket_90_plus"});
            entry.total = pickNum(row, {"total", "total_outstanding"});
            sums[0] += entry.current;
            sums[1] += entry.days31To60;
            sums[2] += entry.days61To90;
            sums[3] += entry.over90;
            sums[4] += entry.total;
            report.entries.push_back(std::move(entry));
        }
    }
    static const json noTotals = json::object();
    const json *totals = StrictMembers::present(data, "grand_totals");
    if (totals && !totals->is_object())
        unreadable("grand_totals is not an object");
    const json &given = totals ? *totals : noTotals;
    // pickNum() gives 0 for a missing key, so 0 is read as "not given" and the rows' sum is used.
    // With rows of 100 and 50, a missing total becomes 150, while a given 140 stays 140.
    const auto orSum = [](double value, double sum) { return value == 0 ? sum : value; };
    report.currentTotal = orSum(pickNum(given, {"current", "0_30"}), sums[0]);
    report.days31To60Total = orSum(pickNum(given, {"31_60"}), sums[1]);
    report.days61To90Total = orSum(pickNum(given, {"61_90"}), sums[2]);
    report.over90Total = orSum(pickNum(given, {"90_plus"}), sums[3]);
    report.grandTotal = orSum(pickNum(given, {"total"}), sums[4]);
    return report;
}

} // namespace AgingReply
