/*
 * Computes the local aging report for the type chosen in ReportState, reading type and clock when
 * the loader runs, not when the figures are built.
 */
#include "features/reports/providers/aging_report_figures.h"

#include "core/app_scope.h"
#include "features/reports/data/aging_repository.h"
#include "features/reports/providers/report_state.h"

AgingReportFigures::AgingReportFigures(AppScope &scope)
    : LocalReportFigures<AgingReportData>([&scope](CachedValue<AgingReportData>::Run) -> QCoro::Task<AgingReportData> {
          ReportState &state = scope.service<ReportState>();
          auto computing =
              scope.service<AgingRepository>().getAgingReport(state.kept<AgingTypeChoice>().value(), state.now());
          co_return co_await computing;
      })
{
    // Looking the choice up creates it if need be; its drop also emits changed(), so that resets
    // the figures too.
    connect(&scope.service<ReportState>().kept<AgingTypeChoice>(), &KeptReportEntry::changed, this,
            [this] { reset(); });
}
