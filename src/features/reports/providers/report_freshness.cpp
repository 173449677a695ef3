/*
 * Words the age of figures in the largest unit that fits, from seconds to days.
 */
#include "features/reports/providers/report_freshness.h"

#include <algorithm>

std::optional<QString> ReportFreshness::label(const std::optional<DateTime> &computedAt, const DateTime &now)
{
    if (!computedAt)
        return std::nullopt;
    // Microseconds are cut to whole seconds, and the divisions below cut down too: 90 seconds show
    // as 1 minute and 86399 as 23 hours.
    const qint64 seconds = std::max<qint64>(0, (now.micros() - computedAt->micros()) / 1000000);
    const QString prefix = u"محسوب قبل "_qs;
    if (seconds < 60)
        return prefix + QString::number(seconds) + u" ثانية"_qs;
    if (seconds < 3600)
        return prefix + QString::number(seconds / 60) + u" دقيقة"_qs;
    if (seconds < 86400)
        return prefix + QString::number(seconds / 3600) + u" ساعة"_qs;
    return prefix + QString::number(seconds / 86400) + u" يوم"_qs;
}
