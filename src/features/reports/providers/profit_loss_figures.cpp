/*
 * Computes the local profit and loss for the period in ReportState. The bounds go to the
 * repository as they stand, so an open end stays open.
 */
#include "features/reports/providers/profit_loss_figures.h"

#include "core/app_scope.h"
#include "features/reports/data/profit_loss_repository.h"
#include "features/reports/providers/report_state.h"

ProfitLossFigures::ProfitLossFigures(AppScope &scope)
    : LocalReportFigures<ProfitLossData>([&scope](CachedValue<ProfitLossData>::Run) -> QCoro::Task<ProfitLossData> {
          // The period of the moment the figures are computed.
          const DateRangeFilter range = scope.service<ReportState>().profitLossDates().filter();
          auto computing = scope.service<ProfitLossRepository>().getProfitLoss(range.from, range.to);
          co_return co_await computing;
      })
{
    // Dropping the period emits changed() too, so the figures are reset when the sign-in ends as
    // well as when the user picks.
    connect(&scope.service<ReportState>().profitLossDates(), &KeptReportEntry::changed, this, [this] { reset(); });
}
