#pragma once

#include "features/reports/data/date_range_filter.h"
#include "features/reports/data/server_report_result.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class AppScope;
struct HttpResponse;

// A reply that is not a JSON object.
class UnexpectedReportShape : public std::runtime_error
{
public:
    explicit UnexpectedReportShape(const QString &path)
        : std::runtime_error(("Unexpected response shape from " + path).toStdString())
    {
    }
};

// The server's own figures of a report, one GET each. It keeps nothing: the tenant client is
// read from the scope at each request, so the figures always come from the sign-in of that
// moment. An HTTP failure reaches the caller as the client's HttpError, not retried here.
class ServerReportClient
{
public:
    // Each request's own limit to send it and to wait quietly for its reply.
    static constexpr std::chrono::milliseconds requestLimit{15000};

    explicit ServerReportClient(AppScope &scope);

    QCoro::Task<ServerReportResult> trialBalance(DateRangeFilter range);
    QCoro::Task<ServerReportResult> profitLoss(DateRangeFilter range);
    QCoro::Task<ServerReportResult> balanceSheet(std::optional<QDate> asOf);
    QCoro::Task<ServerReportResult> dailySales(DateRangeFilter range);
    QCoro::Task<ServerReportResult> agingReceivables();
    QCoro::Task<ServerReportResult> agingPayables();

    // Query parameters in the order given, each value as it stands.
    using Query = std::vector<std::pair<QString, QString>>;
    // Any report of the tenant API below "/report/": the path, then the query (none when empty).
    QCoro::Task<ServerReportResult> get(QString path, Query query = {});

    // "from" and "to" as the calendar days of the range's ends, each only when it is set.
    static Query dateRange(const DateRangeFilter &range);
    // A day as the server reads it: "yyyy-MM-dd" from the day's own calendar fields.
    static QString dayText(const QDate &day);
    // The result of a reply to `path` that came at `receivedAt`; a body that is not a JSON object
    // throws UnexpectedReportShape.
    static ServerReportResult readResult(const QString &path, const HttpResponse &reply, const DateTime &receivedAt);

    // Tests shorten the request's limits; the clock names the moment a reply came.
    void setRequestLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_limit = requestLimit;
    std::function<DateTime()> m_clock = &DateTime::now;
};
