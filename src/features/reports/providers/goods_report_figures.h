#pragma once

#include "features/reports/data/date_range_filter.h"
#include "features/reports/data/inventory_report_repository.h"
#include "features/reports/data/purchased_goods_repository.h"
#include "features/reports/data/sales_performance_repository.h"
#include "features/reports/data/sold_goods_repository.h"
#include "features/reports/providers/kept_report_figures.h"
#include "features/reports/providers/kept_report_value.h"

#include <QString>

class AppScope;

// What the four reports the server alone computes keep between visits of their screens, held by
// ReportState (kept<T>()) and dropped with the rest of the reports' state when the sign-in ends.
// Each report is fetched for the filter in force when its read runs; a screen resets it when the
// filter changes and invalidates it on refresh, retry or a saved edit.

// The inventory report's status filter: "" every product, "ok", "low" or "out".
class InventoryStatusFilter : public KeptReportValue<QString>
{
public:
    explicit InventoryStatusFilter(AppScope &) {}
};

// The sales performance order: "desc" best selling first, "asc" least selling first.
class SalesPerformanceSort : public KeptReportValue<QString>
{
public:
    explicit SalesPerformanceSort(AppScope &) : KeptReportValue<QString>(u"desc"_qs) {}
};

class InventoryReportFigures : public KeptReportFigures<InventoryReportData>
{
public:
    explicit InventoryReportFigures(AppScope &scope);
};

class SoldGoodsFigures : public KeptReportFigures<SoldGoodsData>
{
public:
    explicit SoldGoodsFigures(AppScope &scope);
};

class PurchasedGoodsFigures : public KeptReportFigures<PurchasedGoodsData>
{
public:
    explicit PurchasedGoodsFigures(AppScope &scope);
};

class SalesPerformanceFigures : public KeptReportFigures<SalesPerformanceData>
{
public:
    explicit SalesPerformanceFigures(AppScope &scope);

    // The period asked for: the filter's bounds, an unset start being 1 January of this year and
    // an unset end now.
    static std::pair<DateTime, DateTime> period(const DateRangeFilter &filter, const DateTime &now);
};
