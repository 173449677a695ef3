#pragma once

class AppScope;
class QWidget;
struct RouteState;

// The report screens as the route table opens them.
namespace ReportRoutes {
// "/reports": the hub of the nine reports
QWidget *reports(AppScope &scope, const RouteState &state);
// "/reports/trial-balance", "/reports/profit-loss", "/reports/balance-sheet"
QWidget *trialBalance(AppScope &scope, const RouteState &state);
QWidget *profitLoss(AppScope &scope, const RouteState &state);
QWidget *balanceSheet(AppScope &scope, const RouteState &state);
// "/reports/aging": what customers owe and the shop owes, by age
QWidget *agingReport(AppScope &scope, const RouteState &state);
// "/reports/daily-sales": the sales per day over a period
QWidget *dailySales(AppScope &scope, const RouteState &state);
// "/reports/inventory", "/reports/sold-goods", "/reports/purchased-goods",
// "/reports/sales-performance": the reports the server alone computes
QWidget *inventory(AppScope &scope, const RouteState &state);
QWidget *soldGoods(AppScope &scope, const RouteState &state);
QWidget *purchasedGoods(AppScope &scope, const RouteState &state);
QWidget *salesPerformance(AppScope &scope, const RouteState &state);
} // namespace ReportRoutes
