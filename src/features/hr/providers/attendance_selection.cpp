/*
 * Each setter stores a choice and signals it when the value differs from the one held, so
 * repeating a choice wakes no listener. A new selection starts on today and the current month.
 */
#include "features/hr/providers/attendance_selection.h"

#include "core/utils/local_days.h"

#include <QDate>

AttendanceSelection::AttendanceSelection(AppScope &)
    : m_date(LocalDays::startOfDay(DateTime::now())), m_month(QDate::currentDate().month()),
      m_year(QDate::currentDate().year())
{
}

void AttendanceSelection::setDate(DateTime day)
{
    // Normalised before comparing: 09:00 and 17:00 of one local day give the same midnight, so the
    // second emits nothing.
    const DateTime midnight = LocalDays::startOfDay(day.toLocal());
    if (midnight == m_date)
        return;
    m_date = midnight;
    emit dateChanged();
}

void AttendanceSelection::setMonth(int month)
{
    if (month == m_month)
        return;
    m_month = month;
    emit monthChanged();
}

void AttendanceSelection::setYear(int year)
{
    if (year == m_year)
        return;
    m_year = year;
    emit yearChanged();
}

void AttendanceSelection::setViewMode(AttendanceViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    emit viewModeChanged();
}
