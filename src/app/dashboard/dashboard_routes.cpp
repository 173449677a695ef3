/*
 * Builds a new dashboard screen per call, ignoring the route state.
 */
#include "app/dashboard/dashboard_routes.h"

#include "features/dashboard/ui/screens/dashboard_screen.h"

QWidget *DashboardRoutes::dashboard(AppScope &scope, const RouteState &)
{
    return new DashboardScreen(scope);
}
