#pragma once

#include "features/reports/data/daily_sales_report.h"
#include "features/reports/providers/local_report_figures.h"

class AppScope;

// The local daily sales of the kept period (its open start the 1st of January, its open end
// now), kept until the period changes, the screen refreshes or retries, or the sign-in ends.
class DailySalesFigures : public LocalReportFigures<DailySalesData>
{
public:
    explicit DailySalesFigures(AppScope &scope);
};
