#pragma once

#include "core/api/http_request.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class AppDatabase;
struct SyncQueueData;

// The HTTP request of one queued change, as the push sends it.
class PushRequest
{
public:
    // The method compared in upper case: "POST", "PUT" and "DELETE" carry the payload as the
    // JSON body with "Idempotency-Key" (when the row has one) and "X-Sync-Push"; "GET" carries
    // an object payload as query parameters and no push headers; anything else goes as "POST"
    // with the body and no push headers.
    static HttpRequest make(const SyncQueueData &row, const QString &path, const nlohmann::ordered_json &payload);

    // The path to send to, given the stored endpoint and the endpoint as the placeholder
    // resolver filled it in: the server id in it checked and encoded as any path id is. Nothing
    // when that id may not stand in a path (a "/", a "?", a space…). An endpoint without a
    // placeholder comes back as resolved.
    static std::optional<QString> checkedPath(const QString &endpoint, const QString &resolved);

    // The version a change goes out with: the record's own version as it is now, not as it was
    // when the change was queued, so that a version learnt from a conflict (or a second edit
    // made offline) is what the server sees. An update whose payload carries "version" has that
    // member brought up to date. Nothing when neither the record nor the payload has one.
    static QCoro::Task<std::optional<qint64>> currentVersion(AppDatabase &db, const SyncQueueData &row,
                                                             nlohmann::ordered_json &payload);
};
