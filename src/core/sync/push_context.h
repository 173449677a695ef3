#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DataSyncService;
class HttpClient;
class SyncQueueDao;
class SyncTrace;

// What one push pass works with: read once at the pass's start.
struct PushContext
{
    AppDatabase &db;
    SyncQueueDao &queue;
    std::shared_ptr<HttpClient> client;
    DataSyncService &dataSync;
    SyncTrace &trace;
    std::optional<QString> cycleId;
    // The engine's batch-push flag: cleared for the life of the engine when "/sync/batch" is
    // not available.
    bool &batchPushEnabled;
    // Told when the server asks us to slow down; may be empty.
    std::function<void()> rateLimited = {};
    // Set by either road when the network dropped a request: the server may be back in
    // seconds, so the engine comes again soon rather than at its next periodic trigger.
    bool connectionLost = false;
};
