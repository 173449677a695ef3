#pragma once

#include "core/db/date_time.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

class QDate;

// Optional start and end instants, both inclusive, in local time. The empty range means all time.
class DateRange
{
public:
    DateRange() = default;
    DateRange(std::optional<DateTime> start, std::optional<DateTime> end)
        : m_start(std::move(start)), m_end(std::move(end))
    {
    }

    // The whole of the days from first to last, local time: first at 00:00:00 to last at
    // 23:59:59, as the date sections of the filter sheets make it.
    static DateRange forDays(const QDate &first, const QDate &last);

    const std::optional<DateTime> &start() const { return m_start; }
    const std::optional<DateTime> &end() const { return m_end; }

    bool isActive() const { return m_start || m_end; }
    bool contains(const DateTime &instant) const;

    // What a stored whole number beyond the instants a range can hold reads as: no end, or a
    // failed read of the whole filter (FilterJsonError), as a list's saved format says.
    enum class OutOfRange { noBound, failsRead };

    // An end is stored as whole milliseconds since the epoch, or null.
    static nlohmann::ordered_json boundToJson(const std::optional<DateTime> &bound);
    // An integer gives that instant in local time; anything else (null, text, a real) gives no end.
    static std::optional<DateTime> boundFromJson(const nlohmann::ordered_json &value,
                                                 OutOfRange outOfRange = OutOfRange::noBound);

    // The two ends as two entries of a filter map (usually "date_from" and "date_to").
    void writeTo(nlohmann::ordered_json &map, const char *startKey, const char *endKey) const;
    static DateRange readFrom(const nlohmann::ordered_json &map, const char *startKey, const char *endKey,
                              OutOfRange outOfRange = OutOfRange::noBound);

    bool operator==(const DateRange &other) const = default;

private:
    std::optional<DateTime> m_start;
    std::optional<DateTime> m_end;
};
