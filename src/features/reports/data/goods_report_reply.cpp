/*
 * Holds the shared steps for talking to the report endpoints: checking the outer shape of a reply,
 * reading texts and whole numbers from its rows, and building and sending a line edit. A reply is
 * checked once in read, which hands out pointers into the body instead of copies, so callers can
 * take each row to be an object. Shape errors go through refuse, which puts the path into the
 * message.
 */
#include "features/reports/data/goods_report_reply.h"

#include "core/api/http_client.h"
#include "core/api/http_response.h"
#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/strict_members.h"


#include <cmath>
#include <limits>

namespace GoodsReportReply {

void refuse(const QString &path, const std::string &what)
{
    throw GoodsReportError("Unexpected response shape from " + path.toStdString() + ": " + what);
}

Rows read(const json &body, const QString &path)
{
    static const json emptyObject = json::object();
    if (!body.is_object())
        refuse(path, "the body is not an object");
    Rows rows;
    if (const json *data = StrictMembers::present(body, "data")) {
        if (!data->is_array())
            refuse(path, "data is not a list");
        rows.rows.reserve(data->size());
        for (const json &row : *data) {
            // One bad row refuses the whole reply, so a report is not shown with rows silently
            // left out.
            if (!row.is_object())
                refuse(path, "a row is not an object");
            rows.rows.push_back(&row);
        }
    }
    // Set before the lookup, so summary is not null in a returned result and callers may
    // dereference it.
    rows.summary = &emptyObject;
    if (const json *summary = StrictMembers::present(body, "summary")) {
        if (!summary->is_object())
            refuse(path, "summary is not an object");
        rows.summary = summary;
    }
    return rows;
}

QString text(const json &row, const char *key, const QString &otherwise)
{
    return PullReaders::str(row, key).value_or(otherwise);
}

std::optional<QString> optionalText(const json &row, const char *key)
{
    return PullReaders::str(row, key);
}

qint64 cutToInteger(double value)
{
    // This comes first because NaN would fail both limit checks below and reach the conversion.
    // 7.9 ends as 7 and -7.9 as -7.
    if (!std::isfinite(value))
        return 0;
    // 2^63 as a double; anything at or past it would not convert.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

std::optional<QString> linePath(const QString &report, const QString &id)
{
    try {
        // The id is checked while the path is built; the exception for a bad one becomes an empty
        // result, which callers can test without a try of their own.
        return report + u'/' + Endpoints::serverPathId(id) + u"/line"_qs;
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

std::shared_ptr<HttpClient> clientOf(AppScope &scope)
{
    return scope.tenantHttpClient();
}

QCoro::Task<void> change(AppScope &scope, HttpRequest request)
{
    // Held in a local so that the client lives until the reply has come, even if the scope moves
    // to another one meanwhile.
    std::shared_ptr<HttpClient> client = scope.tenantHttpClient();
    auto sent = client->send(std::move(request));
    co_await sent;
}

} // namespace GoodsReportReply
