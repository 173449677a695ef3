/*
 * Builds the reports hub and the report screens, a new one per call. None of the builders reads
 * the route state, so a period or filter attached to the navigation would not reach the screen. To
 * open a report with a preset, its builder must read the state and its screen must accept the
 * value.
 */
#include "app/reports/report_routes.h"

#include "features/reports/ui/screens/aging_report_screen.h"
#include "features/reports/ui/screens/balance_sheet_screen.h"
#include "features/reports/ui/screens/daily_sales_screen.h"
#include "features/reports/ui/screens/inventory_report_screen.h"
#include "features/reports/ui/screens/profit_loss_screen.h"
#include "features/reports/ui/screens/purchased_goods_screen.h"
#include "features/reports/ui/screens/reports_screen.h"
#include "features/reports/ui/screens/sales_performance_screen.h"
#include "features/reports/ui/screens/sold_goods_screen.h"
#include "features/reports/ui/screens/trial_balance_screen.h"

// The hub alone is built without the scope; the reports it stands before each receive it.
QWidget *ReportRoutes::reports(AppScope &, const RouteState &)
{
    return new ReportsScreen;
}

QWidget *ReportRoutes::trialBalance(AppScope &scope, const RouteState &)
{
    return new TrialBalanceScreen(scope);
}

QWidget *ReportRoutes::profitLoss(AppScope &scope, const RouteState &)
{
    return new ProfitLossScreen(scope);
}

QWidget *ReportRoutes::balanceSheet(AppScope &scope, const RouteState &)
{
    return new BalanceSheetScreen(scope);
}

// Customers and suppliers share this one screen, and the route does not say which side to show
// first.
QWidget *ReportRoutes::agingReport(AppScope &scope, const RouteState &)
{
    return new AgingReportScreen(scope);
}

QWidget *ReportRoutes::dailySales(AppScope &scope, const RouteState &)
{
    return new DailySalesScreen(scope);
}

QWidget *ReportRoutes::inventory(AppScope &scope, const RouteState &)
{
    return new InventoryReportScreen(scope);
}

QWidget *ReportRoutes::soldGoods(AppScope &scope, const RouteState &)
{
    return new SoldGoodsScreen(scope);
}

QWidget *ReportRoutes::purchasedGoods(AppScope &scope, const RouteState &)
{
    return new PurchasedGoodsScreen(scope);
}

QWidget *ReportRoutes::salesPerformance(AppScope &scope, const RouteState &)
{
    return new SalesPerformanceScreen(scope);
}
