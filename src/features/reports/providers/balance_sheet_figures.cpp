/*
 * Computes the local balance sheet for the as-of day held in ReportState, read afresh on each run
 * of the loader.
 */
#include "features/reports/providers/balance_sheet_figures.h"

#include "core/app_scope.h"
#include "features/reports/data/balance_sheet_repository.h"
#include "features/reports/providers/report_state.h"

BalanceSheetFigures::BalanceSheetFigures(AppScope &scope)
    : LocalReportFigures<BalanceSheetData>([&scope](CachedValue<BalanceSheetData>::Run) -> QCoro::Task<BalanceSheetData> {
          const std::optional<QDate> asOf = scope.service<ReportState>().balanceSheetDate().value();
          auto computing = scope.service<BalanceSheetRepository>().getBalanceSheet(asOf);
          co_return co_await computing;
      })
{
    // A cleared day counts as a change as well, since the entry compares optionals, so the figures
    // are reset then too.
    connect(&scope.service<ReportState>().balanceSheetDate(), &KeptReportEntry::changed, this, [this] { reset(); });
}
