/*
 * Fetches report figures from the tenant's server and unwraps each reply into its data and the
 * moment it was computed. The named reports only choose a path and a query; they all go through
 * get(), which sends the request and hands the reply to readResult().
 */
#include "features/reports/data/server_report_client.h"

#include "core/api/http_client.h"
#include "core/api/http_response.h"
#include "core/app_scope.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/local_days.h"

#include <QUrlQuery>

using json = nlohmann::ordered_json;

ServerReportClient::ServerReportClient(AppScope &scope) : m_scope(scope) {}

QCoro::Task<ServerReportResult> ServerReportClient::trialBalance(DateRangeFilter range)
{
    return get(u"/report/trial-balance"_qs, dateRange(range));
}

QCoro::Task<ServerReportResult> ServerReportClient::profitLoss(DateRangeFilter range)
{
    return get(u"/report/profit-loss-v2"_qs, dateRange(range));
}

QCoro::Task<ServerReportResult> ServerReportClient::balanceSheet(std::optional<QDate> asOf)
{
    Query query;
    // Without a day the parameter is left out, and the choice of day is the server's.
    if (asOf)
        query.emplace_back(u"as_of"_qs, dayText(*asOf));
    return get(u"/report/balance-sheet"_qs, std::move(query));
}

QCoro::Task<ServerReportResult> ServerReportClient::dailySales(DateRangeFilter range)
{
    return get(u"/report/daily-sales"_qs, dateRange(range));
}

QCoro::Task<ServerReportResult> ServerReportClient::agingReceivables()
{
    return get(u"/report/aging-receivables"_qs);
}

QCoro::Task<ServerReportResult> ServerReportClient::agingPayables()
{
    return get(u"/report/aging-payables"_qs);
}

QCoro::Task<ServerReportResult> ServerReportClient::get(QString path, Query query)
{
    QString target = path;
    if (!query.empty()) {
        QUrlQuery items;
        for (const auto &[key, value] : query)
            items.addQueryItem(key, value);
        // The query goes into target only, so path stays bare for the message of
        // UnexpectedReportShape.
        target += u'?' + items.toString(QUrl::FullyEncoded);
    }
    HttpRequest request = HttpRequest::get(target);
    // Sending and receiving each get the full limit, so with 15000 ms one request may take longer
    // than 15 seconds in all.
    request.sendTimeout = m_limit;
    request.receiveTimeout = m_limit;
    // The client of this moment's sign-in; the request keeps it alive while it runs.
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    auto asked = client->send(std::move(request));
    const HttpResponse reply = co_await asked;
    // The clock is read after the reply has come, so the fallback time is that of arrival and not
    // of asking.
    co_return readResult(path, reply, m_clock());
}

ServerReportClient::Query ServerReportClient::dateRange(const DateRangeFilter &range)
{
    Query query;
    if (range.from)
        query.emplace_back(u"from"_qs, dayText(LocalDays::calendarDay(*range.from)));
    if (range.to)
        query.emplace_back(u"to"_qs, dayText(LocalDays::calendarDay(*range.to)));
    return query;
}

QString ServerReportClient::dayText(const QDate &day)
{
    // Zero padding keeps the fixed width: 5 March 2024 gives "2024-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

ServerReportResult ServerReportClient::readResult(const QString &path, const HttpResponse &reply,
                                                  const DateTime &receivedAt)
{
    std::optional<json> body = reply.json();
    if (!body || !body->is_object())
        throw UnexpectedReportShape(path);
    ServerReportResult result;
    // Read from the outer body, never from "data".
    const auto stamp = body->find("computed_at");
    const std::optional<DateTime> computed = stamp == body->end() ? std::nullopt : PullReaders::parseDate(*stamp);
    // A missing or unreadable stamp gives the time of arrival instead.
    result.computedAt = computed ? computed->toLocal() : receivedAt;
    // Either branch moves out of the body, so the stamp has to be read before this. A reply
    // {"computed_at": ..., "data": {...}} yields the inner object; when "data" is absent or not an
    // object, such as a list, the whole body is the result, "computed_at" included.
    const auto data = body->find("data");
    if (data != body->end() && data->is_object())
        result.data = std::move(*data);
    else
        result.data = std::move(*body);
    return result;
}
