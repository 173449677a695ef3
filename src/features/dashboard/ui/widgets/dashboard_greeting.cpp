/*
 * Builds the greeting from the local hour and weekday of the moment it is given, whatever time
 * zone that moment is in.
 */
#include "features/dashboard/ui/widgets/dashboard_greeting.h"

#include <QDateTime>

#include <algorithm>
#include <array>

QString DashboardGreeting::weekdayAr(int weekday)
{
    static const std::array<QString, 7> names{u"الاثنين"_qs, u"الثلاثاء"_qs, u"الأربعاء"_qs, u"الخميس"_qs,
                                              u"الجمعة"_qs,  u"السبت"_qs,    u"الأحد"_qs};
    // dayOfWeek() is 0 for an invalid date, which the clamp turns into Monday.
    return names[std::size_t(std::clamp(weekday, 1, 7) - 1)];
}

QString DashboardGreeting::line(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QString greeting = local.time().hour() < 12 ? u"صباح الخير"_qs : u"مساء الخير"_qs;
    return greeting + u" · "_qs + weekdayAr(local.date().dayOfWeek());
}
