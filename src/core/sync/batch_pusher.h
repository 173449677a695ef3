#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct PushContext;
struct SyncQueueData;

// Sends the batchable creations of a pass in one "/sync/batch" request and the other rows one
// by one. Each returns the pass's push result entries; neither throws for anything the server
// or the network does.
class BatchPusher
{
public:
    static QCoro::Task<std::vector<nlohmann::ordered_json>> pushBatch(PushContext &ctx,
                                                                      std::vector<SyncQueueData> rows);
    static QCoro::Task<std::vector<nlohmann::ordered_json>> pushIndividual(PushContext &ctx,
                                                                           std::vector<SyncQueueData> rows);

    static bool isConflictWithExistingId(const nlohmann::ordered_json &result);
    // The existing record's server id a conflict names, checked as every server id is.
    static std::optional<QString> extractExistingId(const nlohmann::ordered_json &result);
    // A readable message from a reply body; body is JSON, or a JSON string holding a text body.
    static std::optional<QString> extractErrorMessage(const nlohmann::ordered_json &body);
};
