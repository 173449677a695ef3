/*
 * Forwards the order sheet's period questions to the shared FilterDatePresets and keeps no state
 * of its own. Questions about the offered list go through offered(); the others call the shared
 * static functions directly. The caller passes in the current time wherever a period depends on
 * it.
 */
#pragma once

#include "shared/filters/ui/filter_date_presets.h"

// The order sheet's periods: All time, Today, Week, Month, Last 30, in that order. The shop's
// week starts on Saturday.
class OrdersDatePresets
{
public:
    using Preset = FilterDatePresets::Preset;
    // Only week() passes this on. offered() is not given it, so after a change here check the Week
    // preset in that list as well.
    static constexpr int weekStart = Qt::Saturday;

    static const FilterDatePresets &offered();

    static std::vector<Preset> presets(bool rtl, const DateTime &now) { return offered().presets(rtl, now); }
    static DateRange today(const DateTime &now) { return FilterDatePresets::today(now); }
    static DateRange week(const DateTime &now) { return FilterDatePresets::week(now, weekStart); }
    static DateRange month(const DateTime &now) { return FilterDatePresets::month(now); }
    static DateRange last30(const DateTime &now) { return FilterDatePresets::last30(now); }

    static bool matches(const DateRange &range, const DateRange &preset)
    {
        return FilterDatePresets::matches(range, preset);
    }
    static bool isCustomActive(const DateRange &range, const DateTime &now)
    {
        return offered().isCustomActive(range, now);
    }
    static QString matchingKey(const DateRange &range, const DateTime &now)
    {
        return offered().matchingKey(range, now);
    }
    static bool sameDay(const DateTime &a, const DateTime &b) { return FilterDatePresets::sameDay(a, b); }
};
