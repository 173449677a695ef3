#include "features/reports/ui/widgets/report_period.h"

#include "core/utils/local_days.h"
#include "features/reports/data/server_report_client.h"
#include "features/reports/providers/kept_date_filter.h"
#include "features/reports/ui/widgets/local_report_frame.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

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
    if (current.from && current.to)
        initial = {LocalDays::calendarDay(current.from->toLocal()), LocalDays::calendarDay(current.to->toLocal())};
    const QPointer<QWidget> alive(context);
    auto picking = VDateRangePicker::pick(context, initial, firstDay, today);
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!alive || !picked)
        co_return false;
    // The filter is a kept service: it outlives the screen that asked.
    filter.set(DateRangeFilter{LocalDays::midnight(picked->start), LocalDays::midnight(picked->end)});
    co_return true;
}

ReportPeriod::RangeActions ReportPeriod::addRangeActions(LocalReportFrame *frame, KeptDateFilter &filter,
                                                         const QString &namePrefix)
{
    RangeActions actions;
    actions.range = new VIconButton(VIcons::calendar,
                                    ResponsiveContext::localized(frame, u"Date Range"_qs, u"نطاق التاريخ"_qs),
                                    VButtonVariant::ghost);
    actions.range->setObjectName(namePrefix + u"Range"_qs);
    actions.range->setOnPressed([frame, &filter] { (void)pickRange(frame, filter, QDate::currentDate()); });
    frame->addAction(actions.range);
    actions.clear =
        new VIconButton(VIcons::close, ResponsiveContext::localized(frame, u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::ghost);
    actions.clear->setObjectName(namePrefix + u"Clear"_qs);
    actions.clear->setOnPressed([&filter] { filter.set({}); });
    frame->addAction(actions.clear);
    const auto show = [frame, &filter, clear = actions.clear] {
        const DateRangeFilter range = filter.filter();
        frame->setBanner(bannerText(frame, range));
        clear->setVisible(!range.isEmpty());
    };
    QObject::connect(&filter, &KeptReportEntry::changed, frame, show);
    show();
    return actions;
}
