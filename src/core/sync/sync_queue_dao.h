#pragma once

#include <functional>
#include <memory>

class AppDatabase;
class QueryWatch;

// The outgoing change queue (`sync_queue`). For now it only counts: the shell shows how much
// is waiting and how much has been given up.
class SyncQueueDao
{
public:
    // A failed row is retried until it has failed this many times; then it is given up.
    static constexpr int maxRetries = 10;

    explicit SyncQueueDao(AppDatabase &db);

    // The rows still to send: "pending", or "failed" with retries left. onCount gets the count
    // now and again after every change of the queue; destroying the handle stops it.
    std::unique_ptr<QueryWatch> watchPendingCount(std::function<void(int)> onCount);
    // The "failed" rows that have used up their retries.
    std::unique_ptr<QueryWatch> watchGivenUpCount(std::function<void(int)> onCount);

private:
    AppDatabase &m_db;
};
