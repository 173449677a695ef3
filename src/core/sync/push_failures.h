#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;
class DataSyncService;
class SyncQueueDao;
struct SyncQueueData;

// What a push pass does with changes that keep failing or that the server refused, so that
// the queue never blocks and local data stays consistent. None of these lets an error escape.
class PushFailures
{
public:
    // Undoes the local soft deletion of every exhausted "delete" whose record is in a
    // safe-delete table: the record comes back while its change is archived.
    static QCoro::Task<void> rollbackDeletionsBeforeArchive(AppDatabase &db, SyncQueueDao &queue);
    // Gives exhausted rows whose references now resolve a fresh start; returns how many.
    static QCoro::Task<int> reviveResolvableFailedItems(AppDatabase &db, SyncQueueDao &queue);
    // Removes the local row once the server confirmed its deletion (safe-delete tables only).
    static QCoro::Task<void> finalizeSafeDelete(AppDatabase &db, QString entityType, QString localId);
    // Marks the document rejected after a permanent refusal; rolls nothing back.
    static QCoro::Task<void> rejectEntityWithRollback(DataSyncService &dataSync, SyncQueueData row, int httpStatus,
                                                      QString message);
};
