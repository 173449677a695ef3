/*
 * Decides which period a report uses: the picked one once set() has run, otherwise the first
 * value, where month to date is worked out from the clock on every call.
 */
#include "features/reports/providers/kept_date_filter.h"

#include "core/utils/local_days.h"

KeptDateFilter::KeptDateFilter(FirstValue first, std::function<DateTime()> clock, QObject *parent)
    : KeptReportEntry(parent), m_first(first), m_clock(std::move(clock))
{
}

DateRangeFilter KeptDateFilter::filter() const
{
    if (m_picked || m_first == FirstValue::allDates)
        return m_filter;
    return monthToDate(m_clock());
}

void KeptDateFilter::set(DateRangeFilter filter)
{
    // An empty period set before anything was picked equals m_filter yet must still count, because
    // it replaces month to date with all dates.
    if (m_picked && filter == m_filter)
        return;
    m_picked = true;
    m_filter = std::move(filter);
    emit changed();
}

void KeptDateFilter::drop()
{
    m_picked = false;
    m_filter = {};
    emit changed();
}

DateRangeFilter KeptDateFilter::monthToDate(const DateTime &now)
{
    const QDate today = LocalDays::calendarDay(now.toLocal());
    return DateRangeFilter{LocalDays::midnight(QDate(today.year(), today.month(), 1)), now.toLocal()};
}
