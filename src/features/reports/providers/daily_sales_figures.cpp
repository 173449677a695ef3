/*
 * Computes the local daily sales for the period kept in ReportState, closing any open end before
 * asking the repository, and resets the figures whenever that period changes.
 */
#include "features/reports/providers/daily_sales_figures.h"

#include "core/app_scope.h"
#include "core/utils/local_days.h"
#include "features/reports/data/daily_sales_repository.h"
#include "features/reports/providers/report_state.h"

#include <QDate>

DailySalesFigures::DailySalesFigures(AppScope &scope)
    : LocalReportFigures<DailySalesData>([&scope](CachedValue<DailySalesData>::Run) -> QCoro::Task<DailySalesData> {
          ReportState &state = scope.service<ReportState>();
          const DateTime now = state.now();
          // The period of the moment the figures are computed: until one is picked, this month so far.
          const DateRangeFilter range = state.dailySalesDates().filter();
          // Only a picked period can lack a start, as the month to date sets both bounds. With now
          // on 14 March 2025, an open start becomes midnight of 1 January 2025.
          const DateTime from =
              range.from.value_or(LocalDays::midnight(QDate(LocalDays::calendarDay(now).year(), 1, 1)));
          auto computing = scope.service<DailySalesRepository>().getDailySales(from, range.to.value_or(now));
          co_return co_await computing;
      })
{
    connect(&scope.service<ReportState>().dailySalesDates(), &KeptReportEntry::changed, this, [this] { reset(); });
}
