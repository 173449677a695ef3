/*
 * Keeps a date filter's two ends as instants and stores them as integer milliseconds. Reading goes
 * field by field through boundFromJson, where the caller's OutOfRange choice decides whether a too
 * distant instant drops one end or throws out of the whole read.
 */
#include "shared/filters/date_range.h"

#include "shared/filters/filter_json.h"
#include "shared/filters/filter_json_error.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace {
// The widest instant a stored filter may name (a hundred million days either side of the epoch);
// beyond it the microseconds would not fit, so such a value reads as no end.
constexpr std::int64_t kMaxMSecs = 8'640'000'000'000'000;

DateTime localAt(const QDate &day, const QTime &time)
{
    return DateTime::fromMSecs(QDateTime(day, time).toMSecsSinceEpoch());
}
} // namespace

DateRange DateRange::forDays(const QDate &first, const QDate &last)
{
    return DateRange(localAt(first, QTime(0, 0, 0)), localAt(last, QTime(23, 59, 59)));
}

bool DateRange::contains(const DateTime &instant) const
{
    // Built from "less than" alone, and negating it is what makes both ends inclusive: an instant
    // equal to the start or the end is inside.
    return (!m_start || !(instant < *m_start)) && (!m_end || !(*m_end < instant));
}

nlohmann::ordered_json DateRange::boundToJson(const std::optional<DateTime> &bound)
{
    // Written as an integer on purpose, because boundFromJson ignores reals.
    return bound ? nlohmann::ordered_json(std::int64_t(bound->toMSecs())) : nlohmann::ordered_json();
}

std::optional<DateTime> DateRange::boundFromJson(const nlohmann::ordered_json &value, OutOfRange outOfRange)
{
    const auto beyond = [outOfRange]() -> std::optional<DateTime> {
        if (outOfRange == OutOfRange::failsRead)
            throw FilterJsonError("a stored date is beyond the instants a filter can hold");
        return std::nullopt;
    };
    // Must be tested before the signed case, since is_number_integer is true for unsigned values
    // too. Read as signed, 18446744073709551615 would wrap to -1 and pass as one millisecond
    // before the epoch.
    if (value.is_number_unsigned()) {
        const auto msecs = value.get<std::uint64_t>();
        return msecs <= std::uint64_t(kMaxMSecs) ? std::optional(DateTime::fromMSecs(qint64(msecs))) : beyond();
    }
    // Negative values, the instants before the epoch, arrive here: -1000 is one second before it.
    if (value.is_number_integer()) {
        const auto msecs = value.get<std::int64_t>();
        return msecs >= -kMaxMSecs && msecs <= kMaxMSecs ? std::optional(DateTime::fromMSecs(msecs)) : beyond();
    }
    return std::nullopt;
}

void DateRange::writeTo(nlohmann::ordered_json &map, const char *startKey, const char *endKey) const
{
    map[startKey] = boundToJson(m_start);
    map[endKey] = boundToJson(m_end);
}

DateRange DateRange::readFrom(const nlohmann::ordered_json &map, const char *startKey, const char *endKey,
                              OutOfRange outOfRange)
{
    // With failsRead, one end out of range is enough to throw, and no range is returned even if
    // the other end is good.
    return DateRange(boundFromJson(FilterJson::field(map, startKey), outOfRange),
                     boundFromJson(FilterJson::field(map, endKey), outOfRange));
}
