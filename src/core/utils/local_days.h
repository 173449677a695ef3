#pragma once

#include "core/db/date_time.h"

#include <QDate>

// Days as the shop's calendar counts them. A day opens at its local midnight, found by the
// calendar and never as 86,400 seconds after the previous one: around a change of clocks a day
// lasts 23 or 25 hours, and where the clocks skip 00:00 the day opens at its first moment.
namespace LocalDays {

// The calendar day an instant falls on in its own zone: UTC for a UTC instant, else local.
QDate calendarDay(const DateTime &instant);

// The first moment of the local day.
DateTime midnight(const QDate &day);

// The first moment of the local day after.
DateTime nextMidnight(const QDate &day);

// The first moment of the local day an instant falls on.
DateTime startOfDay(const DateTime &instant);

// The first moment of the local day `days` calendar days after the one the instant falls on
// (before it, for a negative count).
DateTime stepDays(const DateTime &instant, int days);

} // namespace LocalDays
