#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

class AppScope;

// One product's sales in a period, as the server ranks it.
struct SalesPerformanceItem
{
    QString name;
    qint64 totalQty = 0;
    qint64 transactionCount = 0;
    double totalRevenue = 0;
};

// The ranked rows in the server's order and the period's grand totals.
struct SalesPerformanceData
{
    std::vector<SalesPerformanceItem> items;
    double grandTotalRevenue = 0;
    qint64 grandTotalQty = 0;
    qint64 grandTransactionCount = 0;
};

// The sales performance report of the tenant's server. Its number readers never fail: what
// does not read as a number is 0. The tenant client is read at each request.
class SalesPerformanceRepository
{
public:
    explicit SalesPerformanceRepository(AppScope &scope) : m_scope(scope) {}

    // sort: "desc" best selling first, "asc" least selling first.
    QCoro::Task<SalesPerformanceData> getSalesPerformance(DateTime from, DateTime to, QString sort);

    static QString pathFor(const DateTime &from, const DateTime &to, const QString &sort);
    static SalesPerformanceData parse(const nlohmann::ordered_json &body);

    static inline const QString reportPath = u"/report/sales-performance"_qs;

private:
    AppScope &m_scope;
};
