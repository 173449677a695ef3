#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The dashboard as the route table opens it.
namespace DashboardRoutes {
// "/dashboard": the home screen, the shell's first route
QWidget *dashboard(AppScope &scope, const RouteState &state);
} // namespace DashboardRoutes
