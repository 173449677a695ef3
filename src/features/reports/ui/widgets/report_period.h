#pragma once

#include "features/reports/data/date_range_filter.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class KeptDateFilter;
class QWidget;

// The period of a report as its screen shows and picks it.
namespace ReportPeriod {

// The first day a report's picker offers.
inline const QDate firstDay{2020, 1, 1};

// "From: yyyy-MM-dd  To: yyyy-MM-dd" in the widget's language, "..." for an open end; none for
// the empty period.
std::optional<QString> bannerText(const QWidget *widget, const DateRangeFilter &range);

// Opens the range picker on the filter's period (or the 1st of January of this year to today)
// offering 2020-01-01 to today; a confirmed pick becomes the filter, from the first day's local
// midnight to the last day's. Completes when the picker closes, false when nothing was picked.
QCoro::Task<bool> pickRange(QWidget *context, KeptDateFilter &filter, QDate today);

} // namespace ReportPeriod
