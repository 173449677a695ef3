#include "core/sync/push_request.h"
#include "core/utils/json_text.h"

#include "sync_queue_table.h"

#include <QUrlQuery>

namespace {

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
            if (!query.isEmpty())
                request.path += (path.contains(u'?') ? u'&' : u'?') + query.toString(QUrl::FullyEncoded);
        }
        return request;
    }
    const bool known = method == "POST" || method == "PUT" || method == "DELETE";
    request.method = known ? method : QByteArray("POST");
    request.body = QByteArray::fromStdString(payload.dump());
    request.setHeader("Content-Type", "application/json");
    if (known) {
        if (!row.idempotencyKey.isEmpty())
            request.setHeader("Idempotency-Key", row.idempotencyKey.toUtf8());
        request.setHeader("X-Sync-Push", "true");
    }
    return request;
}
