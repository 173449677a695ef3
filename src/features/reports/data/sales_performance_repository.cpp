/*
 * Asks the server for the sales ranking of a period and turns the reply into typed rows and grand
 * totals. The path is built first, then fetchParsed gets the request together with parse as the
 * function that reads its reply.
 */
#include "features/reports/data/sales_performance_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_request.h"
#include "core/sync/pull/pull_readers.h"
#include "features/reports/data/goods_report_reply.h"

#include <QUrl>

namespace {

using json = nlohmann::ordered_json;

// A whole number, a real cut toward zero, or a text holding either; 0 for anything else.
qint64 anyInteger(const json &object, const char *key)
{
    // Whole numbers are tried first because a double holds them exactly only up to 2^53; a value
    // such as 12.9 goes on to the cut below and gives 12.
    if (const std::optional<qint64> whole = PullReaders::integer(object, key))
        return *whole;
    return GoodsReportReply::cutToInteger(PullReaders::real(object, key).value_or(0.0));
}

double anyReal(const json &object, const char *key)
{
    return PullReaders::real(object, key).value_or(0.0);
}

} // namespace

QString SalesPerformanceRepository::pathFor(const DateTime &from, const DateTime &to, const QString &sort)
{
    // The sort is joined with "&", so withDays must already have begun the query. Percent encoding
    // leaves only ASCII, so fromLatin1 loses nothing.
    return Endpoints::withDays(reportPath, from, to) + u"&sort="_qs + QString::fromLatin1(QUrl::toPercentEncoding(sort));
}

SalesPerformanceData SalesPerformanceRepository::parse(const json &body)
{
    const GoodsReportReply::Rows rows = GoodsReportReply::read(body, reportPath);
    SalesPerformanceData data;
    data.items.reserve(rows.rows.size());
    // The values follow the member order of SalesPerformanceItem; swapping the two integers would
    // still compile.
    for (const json *row : rows.rows)
        data.items.push_back({GoodsReportReply::text(*row, "name"), anyInteger(*row, "total_qty"),
                              anyInteger(*row, "transaction_count"), anyReal(*row, "total_revenue")});
    const json &summary = *rows.summary;
    // The grand totals come from the summary and are not checked against the rows.
    data.grandTotalRevenue = anyReal(summary, "grand_total_revenue");
    data.grandTotalQty = anyInteger(summary, "grand_total_qty");
    data.grandTransactionCount = anyInteger(summary, "grand_transaction_count");
    return data;
}

QCoro::Task<SalesPerformanceData> SalesPerformanceRepository::getSalesPerformance(DateTime from, DateTime to,
                                                                                 QString sort)
{
    auto fetched = GoodsReportReply::fetchParsed<SalesPerformanceData>(m_scope, HttpRequest::get(pathFor(from, to, sort)), &SalesPerformanceRepository::parse);
    co_return co_await fetched;
}
