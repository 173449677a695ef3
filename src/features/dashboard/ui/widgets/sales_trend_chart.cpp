/*
 * Draws revenue by hour or by weekday with the previous period behind it, and keeps the toggle,
 * arrows, subtitle and total in step. The providers hold the period and the chosen day or week;
 * the controls only write there, and the change signals lead back to this card. refresh() then
 * rewrites each part from that state, so no copy of the selection is kept here. shownResults()
 * names the pair of results that belongs to the current period.
 */
#include "features/dashboard/ui/widgets/sales_trend_chart.h"

#include "core/utils/local_days.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/area_chart_core.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "features/dashboard/ui/widgets/chart_nav_row.h"
#include "features/dashboard/ui/widgets/chart_periods.h"
#include "features/dashboard/ui/widgets/total_pill.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <type_traits>

namespace {
const QString dayPeriod = QStringLiteral("day");
const QString weekPeriod = QStringLiteral("week");
constexpr int periodToggleWidth = 180;

// Works for hourly and daily entries alike, as both have a revenue; an empty list gives 0.
template <class Entry> double revenueOf(const std::vector<Entry> &entries)
{
    double total = 0;
    for (const Entry &entry : entries)
        total += entry.revenue;
    return total;
}

// The previous period while it loads or failed is no period: no dashed line, no change.
template <class Entry> const std::vector<Entry> *shownList(const DashboardResult<std::vector<Entry>> &result)
{
    // The pointer leads into the result itself, so it is for use at once and not for keeping.
    return result.value() ? &*result.value() : nullptr;
}
} // namespace

// The callbacks given to the parts run later, on a tap or a redraw, and ask the card for the
// period or the currency symbol at that moment.
SalesTrendChart::SalesTrendChart(AppScope &scope, Clock clock, QWidget *parent)
    : DashboardChartCard(scope, std::move(clock), parent),
      m_subtitle(new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}))),
      m_toggle(new VSegmentedControl({{dayPeriod, QString()}, {weekPeriod, QString()}},
                                     [this](const QString &value) { providers().setChartPeriod(value == dayPeriod ? 0 : 1); })),
      m_nav(new ChartNavRow(QStringLiteral("trendNav"), [this] { step(-1); }, [this] { step(1); })),
      m_chart(new AreaChartCore([this] { return symbol(); })), m_total(new TotalPill([this] { return symbol(); }))
{
    setObjectName(QStringLiteral("salesTrendChart"));
    m_toggle->setObjectName(QStringLiteral("trendPeriodToggle"));
    m_toggle->setFixedWidth(periodToggleWidth);
    m_subtitle->setObjectName(QStringLiteral("trendSubtitle"));
    m_subtitle->setThemedColor(AppColors::muted, AppColors::darkInk2);
    setTitle(QStringLiteral("Sales Trend"), QStringLiteral("اتجاه المبيعات"));

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(titleText());
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    header->addWidget(m_toggle, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(m_nav, 0, Qt::AlignHCenter);
    m_chart->setFixedHeight(chartHeight);
    column->addWidget(m_chart);
    column->addWidget(m_total);
    setChild(body);

    DashboardProviders &service = providers();
    // A new period changes the pair that shownResults() gives, so it goes through rewatch(); a
    // step to another day or week keeps the pair and needs only a refresh().
    connect(&service, &DashboardProviders::chartPeriodChanged, this, [this] { rewatch(); });
    connect(&service, &DashboardProviders::selectedChartDayChanged, this, [this] { refresh(); });
    connect(&service, &DashboardProviders::selectedChartWeekChanged, this, [this] { refresh(); });
    m_chart->states()->setMessage(
        localized(QStringLiteral("No sales data for this period"), QStringLiteral("لا توجد بيانات مبيعات لهذه الفترة")));
    // The first fill: until here the toggle has empty labels and the subtitle no text.
    refresh();
}

bool SalesTrendChart::dayMode() const
{
    // Only 0 means the day; any other stored period is taken as the week.
    return providers().chartPeriod() == 0;
}

QString SalesTrendChart::subtitle() const
{
    return m_subtitle->text();
}

// The current period comes first and the one before it second, the same pairs that refresh()
// draws.
std::vector<DashboardResultBase *> SalesTrendChart::shownResults() const
{
    DashboardProviders &service = providers();
    if (dayMode())
        return {&service.hourlyRevenue(), &service.prevDayHourlyRevenue()};
    return {&service.weeklyRevenue(), &service.prevWeekRevenue()};
}

// Takes -1 for back and 1 for forward. In week mode one step back moves the date by 7 * -1 = -7
// days. It only stores the new date, and the change signal brings the redraw. There is no limit on
// the future here; refresh() sets that on the arrow.
void SalesTrendChart::step(int direction)
{
    DashboardProviders &service = providers();
    if (dayMode())
        service.setSelectedChartDay(LocalDays::stepDays(service.selectedChartDay(), direction));
    else
        service.setSelectedChartWeek(LocalDays::stepDays(service.selectedChartWeek(), 7 * direction));
}

void SalesTrendChart::refresh()
{
    DashboardProviders &service = providers();
    const bool day = dayMode();
    // Read once, so the label and the limit on the next arrow use the same day even when midnight
    // passes during the call.
    const QDate now = today();
    m_toggle->setLabels({localized(QStringLiteral("Day"), QStringLiteral("يوم")),
                         localized(QStringLiteral("Week"), QStringLiteral("أسبوع"))});
    m_toggle->setValue(day ? dayPeriod : weekPeriod);
    m_subtitle->setText(day ? localized(QStringLiteral("vs yesterday"), QStringLiteral("مقارنة بالأمس"))
                            : localized(QStringLiteral("vs last period"), QStringLiteral("مقارنة بالفترة السابقة")));
    m_chart->states()->setMessage(
        localized(QStringLiteral("No sales data for this period"), QStringLiteral("لا توجد بيانات مبيعات لهذه الفترة")));
    if (day) {
        // Turned to local time before the date is taken, as the same moment can fall on another
        // date elsewhere.
        const QDate selected = LocalDays::calendarDay(service.selectedChartDay().toLocal());
        m_nav->setLabel(ChartPeriods::dayLabel(selected, now, english()));
        m_nav->setNextAllowed(ChartPeriods::canGoToNextDay(selected, now));
    } else {
        const QDate start = LocalDays::calendarDay(service.selectedChartWeek().toLocal());
        m_nav->setLabel(ChartPeriods::weekLabel(start));
        m_nav->setNextAllowed(ChartPeriods::canGoToNextWeek(start, now));
    }

    // Generic because hourly and daily results are different types. The caller supplies what
    // differs: how an entry becomes a point, how an x is labelled and the last x of the axis.
    const auto show = [this](const auto &current, const auto &previous, auto pointOf, AreaChartCore::LabelOf label,
                             double maxX) {
        using Status = typename std::decay_t<decltype(current)>::Status;
        // Tested before the value, so a failed result shows as failed whether or not it still
        // holds a list.
        if (current.status() == Status::error) {
            m_chart->showFailed();
            // Cleared together with the chart, so the total of an earlier period does not stay
            // under a failed or loading one.
            m_total->clear();
            return;
        }
        // No error and no value means the list is still on its way; past this point the value can
        // be read.
        if (!current.value()) {
            m_chart->showLoading();
            m_total->clear();
            return;
        }
        std::vector<QPointF> points;
        std::vector<QPointF> before;
        for (std::size_t i = 0; i < current.value()->size(); ++i)
            points.push_back(pointOf(i, (*current.value())[i]));
        const auto *previousList = shownList(previous);
        // The same pointOf places both periods, so the previous one lies over the current one hour
        // for hour or day for day.
        if (previousList)
            for (std::size_t i = 0; i < previousList->size(); ++i)
                before.push_back(pointOf(i, (*previousList)[i]));
        m_chart->setPoints(std::move(points), std::move(before), label, maxX);
        // Entries of 100 and 50 against a previous 120 give showTrend(150, 120); without a
        // previous list the second figure is 0.
        m_total->showTrend(revenueOf(*current.value()), previousList ? revenueOf(*previousList) : 0.0);
    };
    if (day) {
        // The x is the entry's own hour, not its place in the list: entries for 9 and 14 only
        // stand at 9 and 14, on an axis from 0 to 23.
        show(service.hourlyRevenue(), service.prevDayHourlyRevenue(),
             [](std::size_t, const HourlyRevenue &entry) { return QPointF(entry.hour, entry.revenue); },
             &ChartAxes::hourLabel, 23);
    } else {
        // Copied into the label function as a plain value, so the weekday names keep the direction
        // of this refresh.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Here the x is the place in the list, 0 for the first day to 6 for the seventh, so the
        // order of the entries decides the weekday they stand under.
        show(service.weeklyRevenue(), service.prevWeekRevenue(),
             [](std::size_t i, const DailyRevenue &entry) { return QPointF(double(i), entry.revenue); },
             [rtl](int x) { return ChartAxes::weekdayLabel(x, rtl); }, 6);
    }
}
