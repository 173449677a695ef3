/*
 * Supplies the loaders of four kept reports, each taking its filter from ReportState when it runs
 * and passing it to its repository. Nothing here listens to the filters, so changing one does not
 * by itself reload the figures: whoever changes it has to call reset(). The loaders hold the scope
 * by reference, so it must outlive them.
 */
#include "features/reports/providers/goods_report_figures.h"

#include "core/app_scope.h"
#include "core/utils/local_days.h"
#include "features/reports/providers/report_state.h"

InventoryReportFigures::InventoryReportFigures(AppScope &scope)
    : KeptReportFigures<InventoryReportData>([&scope](Value::Run) -> QCoro::Task<InventoryReportData> {
          const QString status = scope.service<ReportState>().kept<InventoryStatusFilter>().value();
          auto fetched = scope.service<InventoryReportRepository>().getInventoryReport(status);
          co_return co_await fetched;
      })
{
}

SoldGoodsFigures::SoldGoodsFigures(AppScope &scope)
    : KeptReportFigures<SoldGoodsData>([&scope](Value::Run) -> QCoro::Task<SoldGoodsData> {
          // Open bounds are passed on as they are, unlike the sales performance period, which is
          // closed first.
          const DateRangeFilter range = scope.service<ReportState>().soldGoodsDates().filter();
          auto fetched = scope.service<SoldGoodsRepository>().getSoldGoods(range.from, range.to);
          co_return co_await fetched;
      })
{
}

PurchasedGoodsFigures::PurchasedGoodsFigures(AppScope &scope)
    : KeptReportFigures<PurchasedGoodsData>([&scope](Value::Run) -> QCoro::Task<PurchasedGoodsData> {
          const DateRangeFilter range = scope.service<ReportState>().purchasedGoodsDates().filter();
          auto fetched = scope.service<PurchasedGoodsRepository>().getPurchasedGoods(range.from, range.to);
          co_return co_await fetched;
      })
{
}

SalesPerformanceFigures::SalesPerformanceFigures(AppScope &scope)
    : KeptReportFigures<SalesPerformanceData>([&scope](Value::Run) -> QCoro::Task<SalesPerformanceData> {
          ReportState &state = scope.service<ReportState>();
          // Both bounds are settled before the request, since this report asks with definite
          // moments.
          const auto [from, to] = period(state.salesPerformanceDates().filter(), state.now());
          const QString sort = state.kept<SalesPerformanceSort>().value();
          auto fetched = scope.service<SalesPerformanceRepository>().getSalesPerformance(from, to, sort);
          co_return co_await fetched;
      })
{
}

std::pair<DateTime, DateTime> SalesPerformanceFigures::period(const DateRangeFilter &filter, const DateTime &now)
{
    // The year comes from the calendar day of the given now, not from the filter's end: with now
    // in March 2025, an open start is 1 January 2025 even if the end picked lies in 2024.
    const QDate today = LocalDays::calendarDay(now);
    const DateTime from = filter.from.value_or(LocalDays::midnight(QDate(today.year(), 1, 1)));
    return {from, filter.to.value_or(now)};
}
