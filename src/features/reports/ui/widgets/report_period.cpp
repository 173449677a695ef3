/*
 * Turns a report's date range into banner text and lets the user replace it through the range
 * picker. Both ways work in local calendar days: a stored moment is taken to local time before its
 * day is read, and picked days are written back as local midnights.
 */
#include "features/reports/ui/widgets/report_period.h"

#include "core/utils/local_days.h"
#include "features/reports/data/server_report_client.h"
#include "features/reports/providers/kept_date_filter.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_date_range_picker.h"

#include <QPointer>

namespace {

QString endText(const std::optional<DateTime> &end)
{
    return end ? ServerReportClient::dayText(LocalDays::calendarDay(end->toLocal())) : u"..."_qs;
}

} // namespace

std::optional<QString> ReportPeriod::bannerText(const QWidget *widget, const DateRangeFilter &range)
{
    if (range.isEmpty())
        return std::nullopt;
    return ResponsiveContext::localized(widget, u"From"_qs, u"من"_qs) + u": "_qs + endText(range.from) + u"  "_qs +
           ResponsiveContext::localized(widget, u"To"_qs, u"إلى"_qs) + u": "_qs + endText(range.to);
}

QCoro::Task<bool> ReportPeriod::pickRange(QWidget *context, KeptDateFilter &filter, QDate today)
{
    const DateRangeFilter current = filter.filter();
    VDateRangePicker::Range initial{QDate(today.year(), 1, 1), today};
    // A period open at one end is not carried over: unless both ends are set, the picker starts on
    // 1 January to today.
    if (current.from && current.to)
        initial = {LocalDays::calendarDay(current.from->toLocal()), LocalDays::calendarDay(current.to->toLocal())};
    // The widget may be destroyed while the picker is awaited; the guarded pointer is then null
    // and the filter stays as it was.
    const QPointer<QWidget> alive(context);
    auto picking = VDateRangePicker::pick(context, initial, firstDay, today);
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!alive || !picked)
        co_return false;
    // The filter is a kept service: it outlives the screen that asked.
    filter.set(DateRangeFilter{LocalDays::midnight(picked->start), LocalDays::midnight(picked->end)});
    co_return true;
}
