#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The report screens as the route table opens them.
namespace ReportRoutes {
// "/reports": the hub of the nine reports
QWidget *reports(AppScope &scope, const RouteState &state);
} // namespace ReportRoutes
