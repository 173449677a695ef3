#pragma once

#include "features/reports/data/ledger_report_types.h"
#include "features/reports/providers/local_report_figures.h"

class AppScope;

// The local balance sheet, computed when its screen first asks and kept (in ReportState) until
// its as-of day changes, its screen refreshes or retries, or the sign-in ends.
class BalanceSheetFigures : public LocalReportFigures<BalanceSheetData>
{
public:
    explicit BalanceSheetFigures(AppScope &scope);
};
