#pragma once

#include "core/db/date_time.h"
#include "core/db/sql_value.h"
#include "features/reports/data/daily_sales_report.h"

#include <QCoroTask>
#include <QString>

class AppScope;

// The shop's sales per local calendar day, net of approved sales returns (a scope service:
// scope.service<DailySalesRepository>()). Reads only.
class DailySalesRepository
{
public:
    explicit DailySalesRepository(AppScope &scope) : m_scope(scope) {}

    // From the local midnight of from's day to the end of to's day (its last second, 23:59:59).
    // A day with returns and no counted order still has its entry, with 0 orders, so the range's
    // total is net of every return in it. A failing read throws, returns included.
    QCoro::Task<DailySalesData> getDailySales(DateTime from, DateTime to);

    // The one select, and the values it binds for a range, in order: per local day and payment
    // method the counted orders (kind 0), and per local day the approved returns (kind 1), newest
    // day first. The benchmark runs it bare.
    static QString dailySalesSelect();
    static SqlArgs dailySalesArgs(const DateTime &from, const DateTime &to);

private:
    AppScope &m_scope;
};
