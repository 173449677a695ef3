#include "features/orders/ui/widgets/orders_date_presets.h"

#include "core/utils/local_days.h"

#include <QDateTime>

namespace {
constexpr qint64 daySeconds = 86'400;
constexpr qint64 weekSeconds = 604'800;
constexpr qint64 thirtyDaySeconds = 2'592'000;

DateTime endOfDay(const DateTime &midnight)
{
    return midnight.addSecs(daySeconds - 1);
}
} // namespace

bool OrdersDatePresets::sameDay(const DateTime &a, const DateTime &b)
{
    return LocalDays::calendarDay(a) == LocalDays::calendarDay(b);
}

DateRange OrdersDatePresets::today(const DateTime &now)
{
    const DateTime midnight = LocalDays::startOfDay(now);
    return DateRange(midnight, endOfDay(midnight));
}

DateRange OrdersDatePresets::week(const DateTime &now)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday): Saturday is 0 days back, Friday 6.
    const int daysBack = (LocalDays::calendarDay(now).dayOfWeek() + 1) % 7;
    const DateTime start = LocalDays::startOfDay(now).addSecs(-daysBack * daySeconds);
    return DateRange(start, start.addSecs(weekSeconds - 1));
}

DateRange OrdersDatePresets::month(const DateTime &now)
{
    const QDate day = LocalDays::calendarDay(now);
    const QDate first(day.year(), day.month(), 1);
    return DateRange(LocalDays::midnight(first), LocalDays::midnight(first.addMonths(1)).addSecs(-1));
}

DateRange OrdersDatePresets::last30(const DateTime &now)
{
    const DateTime midnight = LocalDays::startOfDay(now);
    return DateRange(midnight.addSecs(-thirtyDaySeconds), endOfDay(midnight));
}

std::vector<OrdersDatePresets::Preset> OrdersDatePresets::presets(bool rtl, const DateTime &now)
{
    auto text = [rtl](const char *en, const char *ar) { return QString::fromUtf8(rtl ? ar : en); };
    return {
        {QStringLiteral("all"), text("All time", "الكل"), DateRange()},
        {QStringLiteral("today"), text("Today", "اليوم"), today(now)},
        {QStringLiteral("week"), text("Week", "الأسبوع"), week(now)},
        {QStringLiteral("month"), text("Month", "الشهر"), month(now)},
        {QStringLiteral("last30"), text("Last 30", "30 يوم"), last30(now)},
    };
}

bool OrdersDatePresets::matches(const DateRange &range, const DateRange &preset)
{
    if (!range.isActive() && !preset.isActive())
        return true;
    if (!range.start() || !range.end() || !preset.start() || !preset.end())
        return false;
    return sameDay(*range.start(), *preset.start()) && sameDay(*range.end(), *preset.end());
}

QString OrdersDatePresets::matchingKey(const DateRange &range, const DateTime &now)
{
    for (const Preset &preset : presets(false, now)) {
        if (matches(range, preset.range))
            return preset.key;
    }
    return {};
}

bool OrdersDatePresets::isCustomActive(const DateRange &range, const DateTime &now)
{
    if (!range.start() || !range.end())
        return false;
    return matchingKey(range, now).isEmpty();
}
