#pragma once

#include <QString>

class QDateTime;

// The line under the dashboard's title, Arabic in either language: "صباح الخير" before noon,
// "مساء الخير" from noon, then " · " and the name of the day.
namespace DashboardGreeting {
QString line(const QDateTime &now);
// The Arabic name of a weekday, 1 Monday to 7 Sunday; a number outside is taken to the nearer end.
QString weekdayAr(int weekday);
} // namespace DashboardGreeting
