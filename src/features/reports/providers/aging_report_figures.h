#pragma once

#include "features/reports/data/aging_report.h"
#include "features/reports/providers/local_report_figures.h"
#include "features/reports/providers/kept_report_value.h"

class AppScope;

// The aging type the report shows, kept between visits (in ReportState).
class AgingTypeChoice : public KeptReportValue<AgingType>
{
public:
    explicit AgingTypeChoice(AppScope &) : KeptReportValue<AgingType>(AgingType::receivables) {}
};

// The local aging figures of the chosen type, as of the moment they are computed, kept until the
// type changes, the screen refreshes or retries, or the sign-in ends.
class AgingReportFigures : public LocalReportFigures<AgingReportData>
{
public:
    explicit AgingReportFigures(AppScope &scope);
};
