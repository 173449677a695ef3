#pragma once

#include "features/reports/data/date_range_filter.h"
#include "features/reports/providers/kept_report_entry.h"

#include <functional>

// A report's period, kept between visits. Until one is picked it is the report's first value:
// all dates, or the month to date taken afresh at each computation and request, so a screen left
// open over midnight or a month's end asks for the month it is asked in.
class KeptDateFilter : public KeptReportEntry
{
    Q_OBJECT

public:
    enum class FirstValue { allDates, monthToDate };

    KeptDateFilter(FirstValue first, std::function<DateTime()> clock, QObject *parent = nullptr);

    // The period a computation or request takes now.
    DateRangeFilter filter() const;
    // Whether the user set a period (clearing one sets the empty period).
    bool isPicked() const { return m_picked; }
    FirstValue firstValue() const { return m_first; }
    // Sets the period; one equal to the period in force and already set changes nothing.
    void set(DateRangeFilter filter);
    void drop() override;

    // The month to date at `now`: its first day's local midnight to `now`.
    static DateRangeFilter monthToDate(const DateTime &now);

private:
    FirstValue m_first;
    std::function<DateTime()> m_clock;
    bool m_picked = false;
    DateRangeFilter m_filter;
};
