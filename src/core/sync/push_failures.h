#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;
class DataSyncService;
class HttpError;
class SyncQueueDao;
struct HttpResponse;
struct SyncQueueData;

// What the answer to one pushed change means for its queue row. Every road that sends a change
// (inline, single pushes beside a batch, the batch itself) reads its answer through
// PushFailures::classify, so one answer has one outcome wherever it was sent.
enum class PushVerdict {
    // 2xx: the server has the change.
    done,
    // A deletion answered 404 or 410: the record is already gone, so the deletion is done.
    deletionGone,
    // A 403 saying only drafts can be changed: the server already processed the document.
    alreadyProcessed,
    // 409: settled by the version the reply brings (see PushFailures::conflictIsNew).
    conflict,
    // 429: kept, no attempt counted; the engine slows down.
    rateLimited,
    // 401 (its renewal failed, or it would not be here): kept for the next sign-in, no attempt
    // counted; nothing more is sent in this pass.
    signedOut,
    // No reply (refused, dropped, timed out): kept, no attempt counted; nothing more is sent in
    // this pass.
    connectionLost,
    // A server fault or a reply we cannot use: one attempt counted, sent again under the same key.
    retry,
    // Refused for good (400, 403, 422 and the other 4xx): the row is exhausted at once.
    refused,
};

// What a push pass does with changes that keep failing or that the server refused, so that
// the queue never blocks and local data stays consistent. None of these lets an error escape.
class PushFailures
{
public:
    // The verdict on one push. reply is the reply that came back, or the one the client's error
    // carries; error is the client's error when it threw. Neither: an error of our own, which
    // counts an attempt.
    static PushVerdict classify(const QString &operation, const HttpResponse *reply, const HttpError *error);
    // Whether a 409 brings something the change did not know: a version newer than the one it was
    // sent with. Only then is sending it again free; a 409 that repeats with nothing new counts an
    // attempt, so a change the server will never take ends in the archive.
    static bool conflictIsNew(std::optional<qint64> sentVersion, std::optional<qint64> replyVersion);
    // The version a 409 reply names ("server_version", else "version"), when it is an integer.
    static std::optional<qint64> conflictVersion(const HttpResponse *reply);
    // Undoes the local soft deletion of every exhausted "delete" whose record is in a
    // safe-delete table: the record comes back while its change is archived.
    static QCoro::Task<void> rollbackDeletionsBeforeArchive(AppDatabase &db, SyncQueueDao &queue);
    // Gives exhausted rows whose references now resolve a fresh start; returns how many.
    static QCoro::Task<int> reviveResolvableFailedItems(AppDatabase &db, SyncQueueDao &queue);
    // Removes the local row once the server confirmed its deletion (safe-delete tables only).
    static QCoro::Task<void> finalizeSafeDelete(AppDatabase &db, QString entityType, QString localId);
    // Marks the document rejected after a permanent refusal. A refused creation also takes back
    // what followed it (DocumentEffects::undoAfterRefusedCreation): an approval or completion
    // queued behind it would wait for good for a server id that will never come.
    static QCoro::Task<void> rejectEntityWithRollback(AppDatabase &db, DataSyncService &dataSync, SyncQueueData row,
                                                      int httpStatus, QString message);
};
