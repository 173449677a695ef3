/*
 * Computes the vertical scale and the axis texts from the arguments alone. maximum() gives the top
 * of the scale, quarters() divides it and valueLabel() writes each step, while the hour, weekday
 * and month day functions return an empty string for a position that gets no text.
 */
#include "features/dashboard/ui/widgets/chart_axes.h"

#include "core/utils/formatters.h"

#include <algorithm>

// For 80, 200 and -5 the result is 250, with quarters at 62.5, 125, 187.5 and 250. An empty list,
// or one without positive values, gives 1, so the scale never has zero height.
double ChartAxes::maximum(const std::vector<double> &values)
{
    double largest = 0;
    for (double value : values)
        largest = std::max(largest, value);
    return std::max(1.0, largest * 1.25);
}

std::array<double, 4> ChartAxes::quarters(double maximum)
{
    return {maximum / 4, maximum / 2, maximum * 3 / 4, maximum};
}

QString ChartAxes::valueLabel(const QString &symbol, double value)
{
    if (value == 0)
        return {};
    return Formatters::compactAmount(symbol, value);
}

QString ChartAxes::hourLabel(int hour)
{
    // Hour 15 becomes "3pm", while 14 stays empty.
    if (hour < 0 || hour > 23 || hour % 3 != 0)
        return {};
    if (hour == 0)
        return QStringLiteral("12am");
    if (hour < 12)
        return QString::number(hour) + QStringLiteral("am");
    if (hour == 12)
        return QStringLiteral("12pm");
    return QString::number(hour - 12) + QStringLiteral("pm");
}

// Index 0 is Monday, one less than QDate::dayOfWeek() gives.
QString ChartAxes::weekdayLabel(int index, bool rtl)
{
    static const std::array<QString, 7> english{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                                QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                                QStringLiteral("Sun")};
    static const std::array<QString, 7> arabic{QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"),
                                               QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
                                               QStringLiteral("الجمعة"),  QStringLiteral("السبت"),
                                               QStringLiteral("الأحد")};
    if (index < 0 || index > 6)
        return {};
    return (rtl ? arabic : english)[std::size_t(index)];
}

QString ChartAxes::monthDayLabel(int day, int daysInMonth)
{
    if (day < 1 || day > daysInMonth)
        return {};
    // In a month of 31 days this labels 1, 5, 10 and so on to 30, and then 31 right beside it.
    if (day == 1 || day == daysInMonth || day % 5 == 0)
        return QString::number(day);
    return {};
}
