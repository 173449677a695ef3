/*
 * Shows the daily revenue of the selected month as bars, with month arrows above and the sum
 * below. The selected month lives in DashboardProviders, not in the card: an arrow calls step(),
 * which writes the new month there, and the change signal brings control back to refresh().
 * refresh() then sets the label, the forward arrow, the bars and the total from the provider's
 * state, so they change together.
 */
#include "features/dashboard/ui/widgets/monthly_revenue_chart.h"

#include "core/utils/local_days.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/bars_core.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_nav_row.h"
#include "features/dashboard/ui/widgets/chart_periods.h"
#include "features/dashboard/ui/widgets/total_pill.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MonthlyRevenueChart::MonthlyRevenueChart(AppScope &scope, Clock clock, QWidget *parent)
    : DashboardChartCard(scope, std::move(clock), parent),
      m_nav(new ChartNavRow(QStringLiteral("monthNav"), [this] { step(-1); }, [this] { step(1); })),
      m_chart(new BarsCore([this] { return symbol(); })), m_total(new TotalPill([this] { return symbol(); }))
{
    setObjectName(QStringLiteral("monthlyRevenueChart"));
    setTitle(QStringLiteral("Monthly Revenue"), QStringLiteral("الإيرادات الشهرية"));
    titleText()->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);

    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->addWidget(m_nav);
    header->addWidget(titleText(), 1);
    column->addLayout(header);
    column->addSpacing(20);
    m_chart->setFixedHeight(chartHeight);
    column->addWidget(m_chart);
    column->addSpacing(8);
    column->addWidget(m_total);
    setChild(body);

    connect(&providers(), &DashboardProviders::selectedChartMonthChanged, this, [this] { refresh(); });
    // The first fill has to wait until here, as refresh() writes to the navigator, the chart and
    // the total. Called from a constructor, it runs this class's own version.
    refresh();
}

std::vector<DashboardResultBase *> MonthlyRevenueChart::shownResults() const
{
    return {&providers().monthlyDailyRevenue()};
}

void MonthlyRevenueChart::step(int months)
{
    DashboardProviders &service = providers();
    const QDate month = LocalDays::calendarDay(service.selectedChartMonth().toLocal());
    // Going through the month's start keeps a late day from being cut to a shorter month's end, as
    // QDate turns 31 January plus one month into the last day of February. The forward limit is
    // not checked here; refresh() sets it on the arrow.
    service.setSelectedChartMonth(LocalDays::midnight(ChartPeriods::monthStart(month).addMonths(months)));
}

void MonthlyRevenueChart::refresh()
{
    DashboardProviders &service = providers();
    const QDate month = ChartPeriods::monthStart(LocalDays::calendarDay(service.selectedChartMonth().toLocal()));
    m_nav->setLabel(ChartPeriods::monthLabel(month, !english()));
    m_nav->setNextAllowed(ChartPeriods::canGoToNextMonth(month, today()));
    m_chart->states()->setMessage(
        localized(QStringLiteral("No sales data for this period"), QStringLiteral("لا توجد بيانات مبيعات لهذه الفترة")));

    const DashboardResult<std::vector<DailyRevenue>> &days = service.monthlyDailyRevenue();
    // The error is tested before the value, so a failed load shows as failed even if the result
    // still holds figures. Both early exits clear the total, or the sum of an earlier month would
    // stay under the chart.
    if (days.status() == DashboardResult<std::vector<DailyRevenue>>::Status::error) {
        m_chart->showFailed();
        m_total->clear();
        return;
    }
    if (!days.value()) {
        m_chart->showLoading();
        m_total->clear();
        return;
    }
    std::vector<double> revenues;
    double total = 0;
    for (const DailyRevenue &day : *days.value()) {
        revenues.push_back(day.revenue);
        total += day.revenue;
    }
    m_chart->setDays(std::move(revenues));
    m_total->showTotal(total);
}
