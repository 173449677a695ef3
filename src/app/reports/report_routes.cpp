#include "app/reports/report_routes.h"

#include "features/reports/ui/screens/reports_screen.h"

QWidget *ReportRoutes::reports(AppScope &, const RouteState &)
{
    return new ReportsScreen;
}
