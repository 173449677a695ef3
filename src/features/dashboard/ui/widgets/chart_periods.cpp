/*
 * Finds where weeks and months begin, decides whether a navigator may step forward, and writes the
 * text for the period shown. It works on calendar dates alone, and the caller passes in today, so
 * the functions never read the clock. The forward checks compare against the start of the current
 * period, or against today itself for days.
 */
#include "features/dashboard/ui/widgets/chart_periods.h"

#include "core/utils/formatters.h"
#include "core/utils/local_days.h"

#include <array>

QDate ChartPeriods::weekStart(const QDate &day)
{
    // Qt numbers Monday 1 and Sunday 7, so a Wednesday goes back 2 days and a Sunday 6.
    return day.addDays(-(day.dayOfWeek() - 1));
}

QDate ChartPeriods::monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

bool ChartPeriods::canGoToNextDay(const QDate &selected, const QDate &today)
{
    return selected < today;
}

bool ChartPeriods::canGoToNextWeek(const QDate &selectedStart, const QDate &today)
{
    // Any day before this week's Monday lies in an earlier week, so the selected day needs no
    // rounding.
    return selectedStart < weekStart(today);
}

bool ChartPeriods::canGoToNextMonth(const QDate &selectedMonth, const QDate &today)
{
    // Both sides are brought to the first of the month: 15 March against 20 March compares equal
    // and stops, where the bare dates would allow a step.
    return monthStart(selectedMonth) < monthStart(today);
}

QString ChartPeriods::dayLabel(const QDate &selected, const QDate &today, bool english)
{
    if (selected == today)
        return english ? QStringLiteral("Today") : QStringLiteral("اليوم");
    if (selected == today.addDays(-1))
        return english ? QStringLiteral("Yesterday") : QStringLiteral("أمس");
    // Days after today end up here too, as do those before yesterday.
    return Formatters::date(LocalDays::midnight(selected));
}

QString ChartPeriods::weekLabel(const QDate &start)
{
    // The end may fall in the next month or year: a week from 29 December reads "29/12 - 4/1".
    const QDate end = start.addDays(6);
    return QStringLiteral("%1/%2 - %3/%4").arg(start.day()).arg(start.month()).arg(end.day()).arg(end.month());
}

QString ChartPeriods::monthLabel(const QDate &month, bool rtl)
{
    static const std::array<QString, 12> english{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    static const std::array<QString, 12> arabic{
        QStringLiteral("يناير"), QStringLiteral("فبراير"), QStringLiteral("مارس"),  QStringLiteral("أبريل"),
        QStringLiteral("مايو"),  QStringLiteral("يونيو"),  QStringLiteral("يوليو"), QStringLiteral("أغسطس"),
        QStringLiteral("سبتمبر"), QStringLiteral("أكتوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر")};
    // The date must be valid: QDate::month() is 0 for an invalid one, which would put the index
    // outside the tables.
    const std::size_t index = std::size_t(month.month() - 1);
    return (rtl ? arabic : english)[index] + u' ' + QString::number(month.year());
}
