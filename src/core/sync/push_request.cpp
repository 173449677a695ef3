/*
 * Builds the HTTP request for a queued change from its row, a path and a payload. The path check
 * and the version lookup are separate steps that do not call the builder. Since the version lookup
 * may rewrite the payload, it has to run before the request is made, or the body would carry the
 * old version.
 */
#include "core/sync/push_request.h"

#include "core/api/endpoints.h"
#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"
#include "core/sync/payload_resolver.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"

#include "sync_queue_table.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrlQuery>

#include <stdexcept>

namespace {

// A JSON null keeps its key in the query but gives it no value.
QString queryValue(const nlohmann::ordered_json &v)
{
    return v.is_null() ? QString() : jsonText(v);
}

} // namespace

HttpRequest PushRequest::make(const SyncQueueData &row, const QString &path, const nlohmann::ordered_json &payload)
{
    const QByteArray method = row.method.toUpper().toLatin1();
    HttpRequest request;
    request.path = path;
    if (method == "GET") {
        request.method = "GET";
        if (payload.is_object()) {
            QUrlQuery query;
            for (const auto &[key, value] : payload.items())
                query.addQueryItem(QString::fromStdString(key), queryValue(value));
            // A stored path may already have a query: "/items?x=1" with {"page": 2} becomes
            // "/items?x=1&page=2". An empty payload adds nothing, so no stray "?" is left at the
            // end.
            if (!query.isEmpty())
                request.path += (path.contains(u'?') ? u'&' : u'?') + query.toString(QUrl::FullyEncoded);
        }
        return request;
    }
    const bool known = method == "POST" || method == "PUT" || method == "DELETE";
    request.method = known ? method : QByteArray("POST");
    // The JSON library throws here when a string in the payload is not valid UTF-8, so callers
    // must expect an exception.
    request.body = QByteArray::fromStdString(payload.dump());
    request.setHeader("Content-Type", "application/json");
    if (known) {
        if (!row.idempotencyKey.isEmpty())
            request.setHeader("Idempotency-Key", row.idempotencyKey.toUtf8());
        request.setHeader("X-Sync-Push", "true");
    }
    return request;
}

std::optional<QString> PushRequest::checkedPath(const QString &endpoint, const QString &resolved)
{
    const QRegularExpressionMatch match = PayloadResolver::localPlaceholder().match(endpoint);
    if (!match.hasMatch())
        return resolved;
    // The resolver put the same id in place of every copy of the placeholder; its length follows
    // from the two lengths.
    const QString local = match.captured(0);
    const qsizetype copies = endpoint.count(local);
    const qsizetype grown = resolved.size() - endpoint.size();
    // Equal replacements change the length by a multiple of the number of copies. An 8-character
    // placeholder used twice and replaced by a 3-character id gives -10, or -5 for each copy, and
    // so an id length of 8 - 5 = 3.
    if (grown % copies != 0)
        return std::nullopt;
    const qsizetype idLength = local.size() + grown / copies;
    if (idLength <= 0)
        return std::nullopt;
    const QString serverId = resolved.mid(match.capturedStart(0), idLength);
    // Putting the id back must rebuild the resolved path exactly. This catches a path with a
    // second, different placeholder, where the computed length would cut out the wrong text.
    if (QString(endpoint).replace(local, serverId) != resolved)
        return std::nullopt;
    try {
        // The checked id goes into the stored endpoint, not the resolved path, so the rest of the
        // path stays as written.
        return QString(endpoint).replace(local, Endpoints::serverPathId(serverId));
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<qint64>> PushRequest::currentVersion(AppDatabase &db, const SyncQueueData &row,
                                                               nlohmann::ordered_json &payload)
{
    std::optional<qint64> sent;
    const bool carried = payload.is_object() && payload.contains("version");
    if (carried && payload["version"].is_number_integer())
        sent = payload["version"].get<qint64>();
    const TableInfo *table = EntityTables::tableFor(row.entityType);
    if (!table || !table->column(u"version"))
        co_return sent;
    const QString sql = u"SELECT version FROM "_qs + table->sqlName() + u" WHERE id = ?"_qs;
    SqlRows rows;
    try {
        auto read = db.rawSelect(sql, SqlArgs{PayloadResolver::coerceLocalId(row.entityId)});
        rows = co_await read;
    } catch (const std::exception &) {
        // The change goes with what it was queued with.
        qWarning().noquote() << u"SyncEngine: version of "_qs + row.entityType + u"/"_qs + row.entityId +
                                    u" not read: "_qs + currentError();
        co_return sent;
    }
    // A missing record, or one whose version is null or not an integer, falls back to the
    // payload's version.
    if (rows.empty() || !std::holds_alternative<qint64>(rows.front().value(u"version")))
        co_return sent;
    const qint64 version = std::get<qint64>(rows.front().value(u"version"));
    // With 3 in the payload and 5 in the record, an update goes out with 5. Other operations keep
    // 3 in the payload, yet 5 is still returned.
    if (carried && row.operation == u"update")
        payload["version"] = version;
    co_return version;
}
