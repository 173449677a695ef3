/*
 * Turns named periods into date ranges around a given moment, and finds the period that a given
 * range stands for. presets() and matchingKey() both go through range(), so a range handed out is
 * recognised by the same arithmetic. Both ends belong to a range, which is why the ends are set
 * one second before the next period. Nothing is cached, so the same key gives other dates as now
 * moves on.
 */
#include "shared/filters/ui/filter_date_presets.h"

#include "core/utils/local_days.h"

#include <QDateTime>

namespace {
constexpr qint64 daySeconds = 86'400;
constexpr qint64 weekSeconds = 604'800;
constexpr qint64 thirtyDaySeconds = 2'592'000;

// Expects a midnight and adds 86,399 seconds, which is 23:59:59 on a day of 24 hours.
DateTime endOfDay(const DateTime &midnight)
{
    return midnight.addSecs(daySeconds - 1);
}
} // namespace

FilterDatePresets::FilterDatePresets(std::vector<Definition> definitions, int weekStart)
    : m_definitions(std::move(definitions)), m_weekStart(weekStart)
{
}

bool FilterDatePresets::sameDay(const DateTime &a, const DateTime &b)
{
    return LocalDays::calendarDay(a) == LocalDays::calendarDay(b);
}

DateRange FilterDatePresets::today(const DateTime &now)
{
    const DateTime midnight = LocalDays::startOfDay(now);
    return DateRange(midnight, endOfDay(midnight));
}

DateRange FilterDatePresets::week(const DateTime &now, int weekStart)
{
    // Days are numbered from Monday 1 to Sunday 7. For a week from Saturday (6), a Wednesday (3)
    // gives (3 - 6 + 7) % 7 = 4 days back, and a Saturday gives 0. Adding 7 keeps the remainder
    // from going negative.
    const int daysBack = (LocalDays::calendarDay(now).dayOfWeek() - weekStart + 7) % 7;
    const DateTime start = LocalDays::startOfDay(now).addSecs(-daysBack * daySeconds);
    return DateRange(start, start.addSecs(weekSeconds - 1));
}

DateRange FilterDatePresets::month(const DateTime &now)
{
    const QDate day = LocalDays::calendarDay(now);
    const QDate first(day.year(), day.month(), 1);
    // Steps by calendar month, so month lengths and the turn of the year need no special case: a
    // day in December ends one second before 1 January.
    return DateRange(LocalDays::midnight(first), LocalDays::midnight(first.addMonths(1)).addSecs(-1));
}

DateRange FilterDatePresets::last30(const DateTime &now)
{
    const DateTime midnight = LocalDays::startOfDay(now);
    // Today and the 30 days before it, so 31 January reaches back to 1 January.
    return DateRange(midnight.addSecs(-thirtyDaySeconds), endOfDay(midnight));
}

DateRange FilterDatePresets::range(Period period, const DateTime &now) const
{
    switch (period) {
    case Period::all:
        break;
    case Period::today:
        return today(now);
    case Period::week:
        return week(now, m_weekStart);
    case Period::month:
        return month(now);
    case Period::last30:
        return last30(now);
    }
    // Reached for Period::all, whose range has no bounds.
    return DateRange();
}

std::vector<FilterDatePresets::Preset> FilterDatePresets::presets(bool rtl, const DateTime &now) const
{
    std::vector<Preset> offered;
    offered.reserve(m_definitions.size());
    for (const Definition &d : m_definitions)
        offered.push_back({d.key, rtl ? d.ar : d.en, range(d.period, now)});
    return offered;
}

bool FilterDatePresets::matches(const DateRange &range, const DateRange &preset)
{
    // Two unset ranges count as equal, which is how an empty filter selects the "all" period.
    if (!range.isActive() && !preset.isActive())
        return true;
    // From here on both ends are needed on both sides, so a range open at one end matches no
    // period.
    if (!range.start() || !range.end() || !preset.start() || !preset.end())
        return false;
    // Compares calendar days only, so a range picked with other times of day still matches.
    return sameDay(*range.start(), *preset.start()) && sameDay(*range.end(), *preset.end());
}

QString FilterDatePresets::matchingKey(const DateRange &range, const DateTime &now) const
{
    // The first match wins, so the order of the definitions decides between periods that cover the
    // same days.
    for (const Definition &d : m_definitions) {
        if (matches(range, this->range(d.period, now)))
            return d.key;
    }
    return {};
}

bool FilterDatePresets::isCustomActive(const DateRange &range, const DateTime &now) const
{
    // A range with only one end is not reported as custom. The test below reads an empty key as no
    // match, so definitions need keys that are not empty.
    if (!range.start() || !range.end())
        return false;
    return matchingKey(range, now).isEmpty();
}

const FilterDatePresets &FilterDatePresets::shopPeriods()
{
    // Built once on the first call and kept until the program ends, so callers may hold the
    // reference. The order here is also the order in which presets() offers the periods.
    static const FilterDatePresets presets(
        {
            {u"all"_qs, Period::all, u"All time"_qs, u"الكل"_qs},
            {u"today"_qs, Period::today, u"Today"_qs, u"اليوم"_qs},
            {u"week"_qs, Period::week, u"Week"_qs, u"الأسبوع"_qs},
            {u"month"_qs, Period::month, u"Month"_qs, u"الشهر"_qs},
            {u"last30"_qs, Period::last30, u"Last 30"_qs, u"30 يوم"_qs},
        },
        Qt::Saturday);
    return presets;
}
