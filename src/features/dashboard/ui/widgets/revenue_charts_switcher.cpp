/*
 * Ties the two revenue charts to the stored chart kind. A tap only stores the kind in the
 * providers; their change signal then makes the view show it, so a change made elsewhere takes the
 * same path.
 */
#include "features/dashboard/ui/widgets/revenue_charts_switcher.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/monthly_revenue_chart.h"
#include "features/dashboard/ui/widgets/revenue_charts_switcher_view.h"
#include "features/dashboard/ui/widgets/sales_trend_chart.h"

#include <QVBoxLayout>

// Members are initialised in the order they are declared, so both charts exist before the view
// takes them.
RevenueChartsSwitcher::RevenueChartsSwitcher(AppScope &scope, Clock clock, QWidget *parent)
    : QWidget(parent), m_providers(scope.service<DashboardProviders>()), m_trend(new SalesTrendChart(scope, clock)),
      m_monthly(new MonthlyRevenueChart(scope, clock)),
      m_view(new RevenueChartsSwitcherView(m_trend, m_monthly,
                                           [this](int type) { m_providers->setDashboardChartType(type); }, this))
{
    setObjectName(QStringLiteral("revenueCharts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    // Shows the kept kind at once, as the signal below reports later changes only.
    m_view->showType(m_providers->dashboardChartType());
    connect(m_providers.get(), &DashboardProviders::dashboardChartTypeChanged, this,
            [this] { m_view->showType(m_providers->dashboardChartType()); });
}
