#pragma once

#include "core/api/http_request.h"

#include <nlohmann/json.hpp>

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
};
