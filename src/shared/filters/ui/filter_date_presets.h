#pragma once

#include "core/db/date_time.h"
#include "shared/filters/date_range.h"

#include <QString>

#include <vector>

// The ready-made periods of a filter sheet's date section, worked out from one clock reading in
// local time. Which periods a sheet offers, under which keys and words, and the day its week
// starts on are the sheet's own data. Days, weeks and the 30 days are fixed numbers of seconds
// from local midnight; months follow the calendar.
class FilterDatePresets
{
public:
    enum class Period { all, today, week, month, last30 };

    // One offered period: its key ("all", "today", ...) and its English and Arabic words.
    struct Definition
    {
        QString key;
        Period period;
        QString en;
        QString ar;
    };

    struct Preset
    {
        QString key;
        QString label;
        DateRange range;
    };

    // weekStart is a day of the week as QDate counts them: 1 (Monday) to 7 (Sunday).
    FilterDatePresets(std::vector<Definition> definitions, int weekStart);

    // The periods the shop's document lists offer: All time, Today, Week, Month, Last 30, in that
    // order, the week starting on Saturday.
    static const FilterDatePresets &shopPeriods();

    // The offered periods in the order given, Arabic words when rtl.
    std::vector<Preset> presets(bool rtl, const DateTime &now) const;
    DateRange range(Period period, const DateTime &now) const;
    // The key of the offered period the range covers, or empty when none does.
    QString matchingKey(const DateRange &range, const DateTime &now) const;
    // Both ends set and no offered period covers the same days.
    bool isCustomActive(const DateRange &range, const DateTime &now) const;

    static DateRange today(const DateTime &now);
    static DateRange week(const DateTime &now, int weekStart);
    static DateRange month(const DateTime &now);
    static DateRange last30(const DateTime &now);

    // Both ranges empty, or all four ends set with the starts on one day and the ends on one day;
    // times of day do not count.
    static bool matches(const DateRange &range, const DateRange &preset);
    static bool sameDay(const DateTime &a, const DateTime &b);

private:
    std::vector<Definition> m_definitions;
    int m_weekStart;
};
