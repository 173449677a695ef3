/*
 * Turns a raw response into its record list in two steps, each giving none when the shape is
 * wrong.
 */
#include "core/sync/pull/pull_reply.h"

#include "core/api/http_response.h"
#include "core/sync/pull/pull_readers.h"

std::optional<PullReply::json> PullReply::object(const HttpResponse &response)
{
    std::optional<json> body = response.json();
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

std::optional<std::vector<PullReply::json>> PullReply::records(const json &reply, const char *key)
{
    // An empty list counts as found and ends the search.
    if (std::optional<std::vector<json>> list = PullReaders::extractList(reply, key))
        return list;
    return PullReaders::extractList(reply, "data");
}
