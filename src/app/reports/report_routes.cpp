#include "app/reports/report_routes.h"

#include "features/reports/ui/screens/aging_report_screen.h"
#include "features/reports/ui/screens/daily_sales_screen.h"
#include "features/reports/ui/screens/reports_screen.h"

QWidget *ReportRoutes::reports(AppScope &, const RouteState &)
{
    return new ReportsScreen;
}

QWidget *ReportRoutes::agingReport(AppScope &scope, const RouteState &)
{
    return new AgingReportScreen(scope);
}

QWidget *ReportRoutes::dailySales(AppScope &scope, const RouteState &)
{
    return new DailySalesScreen(scope);
}
