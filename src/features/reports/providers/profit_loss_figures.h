#pragma once

#include "features/reports/data/ledger_report_types.h"
#include "features/reports/providers/local_report_figures.h"

class AppScope;

// The local figures of the report, computed when its screen first asks and kept (in
// ReportState) until its period changes, its screen refreshes or retries, or the sign-in ends.
class ProfitLossFigures : public LocalReportFigures<ProfitLossData>
{
public:
    explicit ProfitLossFigures(AppScope &scope);
};
