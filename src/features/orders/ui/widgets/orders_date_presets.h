#pragma once

#include "core/db/date_time.h"
#include "shared/filters/date_range.h"

#include <QString>

#include <vector>

// The ready-made periods of the filter sheet's date section, worked out from one clock reading
// in local time. The shop's week starts on Saturday. Days, weeks and the 30 days are fixed
// numbers of seconds from local midnight; months follow the calendar.
class OrdersDatePresets
{
public:
    struct Preset
    {
        QString key; // "all", "today", "week", "month", "last30"
        QString label;
        DateRange range;
    };

    // All time, Today, Week, Month, Last 30, in that order.
    static std::vector<Preset> presets(bool rtl, const DateTime &now);

    static DateRange today(const DateTime &now);
    static DateRange week(const DateTime &now);
    static DateRange month(const DateTime &now);
    static DateRange last30(const DateTime &now);

    // Both ranges empty, or all four ends set with the starts on one day and the ends on one day;
    // times of day do not count.
    static bool matches(const DateRange &range, const DateRange &preset);
    // Both ends set and no preset covers the same days.
    static bool isCustomActive(const DateRange &range, const DateTime &now);
    // The key of the preset the range covers, or empty when none does.
    static QString matchingKey(const DateRange &range, const DateTime &now);

    static bool sameDay(const DateTime &a, const DateTime &b);
};
