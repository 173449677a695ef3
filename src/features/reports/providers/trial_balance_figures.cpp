/*
 * Computes the local trial balance for the period in ReportState, read when the loader runs, so a
 * refresh takes the period then in force.
 */
#include "features/reports/providers/trial_balance_figures.h"

#include "core/app_scope.h"
#include "features/reports/data/trial_balance_repository.h"
#include "features/reports/providers/report_state.h"

TrialBalanceFigures::TrialBalanceFigures(AppScope &scope)
    : LocalReportFigures<TrialBalanceData>([&scope](CachedValue<TrialBalanceData>::Run) -> QCoro::Task<TrialBalanceData> {
          // The period of the moment the figures are computed.
          const DateRangeFilter range = scope.service<ReportState>().trialBalanceDates().filter();
          auto computing = scope.service<TrialBalanceRepository>().getTrialBalance(range.from, range.to);
          co_return co_await computing;
      })
{
    // Figures already held answer the old period, so a change resets them instead of invalidating,
    // which would keep showing them meanwhile.
    connect(&scope.service<ReportState>().trialBalanceDates(), &KeptReportEntry::changed, this, [this] { reset(); });
}
