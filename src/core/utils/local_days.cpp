/*
 * Moves between instants and calendar days: calendarDay() reads the date in the instant's own
 * zone, day steps are added to that date, and midnight() turns a date back into a local instant.
 */
#include "core/utils/local_days.h"

#include <QDateTime>

QDate LocalDays::calendarDay(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs(), instant.isUtc() ? Qt::UTC : Qt::LocalTime).date();
}

DateTime LocalDays::midnight(const QDate &day)
{
    return DateTime::fromMSecs(day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch());
}

DateTime LocalDays::nextMidnight(const QDate &day)
{
    return midnight(day.addDays(1));
}

DateTime LocalDays::startOfDay(const DateTime &instant)
{
    return midnight(calendarDay(instant));
}

DateTime LocalDays::stepDays(const DateTime &instant, int days)
{
    return midnight(calendarDay(instant).addDays(days));
}
