#pragma once

#include <QDate>
#include <QString>

// The days, weeks and months the revenue charts step through, counted in calendar days so a
// change of clocks never shows a day twice, with the texts their navigators show.
class ChartPeriods
{
public:
    // The Monday of the week the day falls in.
    static QDate weekStart(const QDate &day);
    // The first day of the day's month.
    static QDate monthStart(const QDate &day);

    // Going forward stops at the present: today, this week, this month.
    static bool canGoToNextDay(const QDate &selected, const QDate &today);
    static bool canGoToNextWeek(const QDate &selectedStart, const QDate &today);
    static bool canGoToNextMonth(const QDate &selectedMonth, const QDate &today);

    // "Today", "Yesterday", else the day's date.
    static QString dayLabel(const QDate &selected, const QDate &today, bool english);
    // "8/12 - 14/12": the first and the last day of the week, without leading zeros.
    static QString weekLabel(const QDate &start);
    // "March 2026" or "مارس 2026".
    static QString monthLabel(const QDate &month, bool rtl);
};
