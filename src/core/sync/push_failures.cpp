/*
 * Decides what the answer to a pushed change means, and cleans up after changes that keep failing
 * or were refused. Classification touches no data: a status or error kind goes in and a verdict
 * comes out, with the two conflict helpers reading and comparing the versions behind a 409. The
 * coroutines change the local database and log its failures instead of passing them on, so the
 * caller's pass continues. Rolling back deletions and reviving rows both start from the queue's
 * exhausted rows, so they must run while those rows are still in the queue.
 */
#include "core/sync/push_failures.h"

#include "core/api/http_error.h"
#include "core/api/http_response.h"
#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/schema_migrator.h"
#include "core/db/table_info.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/document_effects.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/current_error.h"

#include <QDebug>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// An error text that names a refused field: sending the same change again will not help.
const char16_t *const kValidationLike[] = {u"مطلوب",   u"required", u"validation", u"must be",
                                           u"invalid", u"403",      u"422",        u"400"};
// An error text that names a missing referenced record: it may go through once that arrived.
const char16_t *const kReferenceLike[] = {u"foreign key", u"exists:", u"fk", u"parent"};

const QString deleteOperation = QStringLiteral("delete");

// The match is case-sensitive and finds a word anywhere in the text, even inside a longer word, so
// the lists hold lower-case words and the caller lowers the text first.
template <std::size_t N> bool containsAny(const QString &text, const char16_t *const (&words)[N])
{
    for (const char16_t *word : words)
        if (text.contains(QStringView(word)))
            return true;
    return false;
}

// Whether a failure looks final (a validation refusal) rather than a reference not yet synced.
bool refusedForGood(const std::optional<QString> &error)
{
    // A row without an error text gives an empty string, which matches neither list, so it does
    // not count as refused for good.
    const QString text = error.value_or(QString()).toLower();
    // A reference word outweighs a validation word: "HTTP 422: foreign key missing" holds both
    // "422" and "foreign key" and gives false, while "HTTP 422 (permanent)" gives true.
    return containsAny(text, kValidationLike) && !containsAny(text, kReferenceLike);
}

void logWarning(const QString &text)
{
    qWarning().noquote() << text;
}

// The local table of an entity type whose deletions are soft until the server confirms them;
// nothing for other types. Always a declared table, so its name is the one to announce.
std::optional<QString> safeDeleteTable(const QString &entityType)
{
    const TableInfo *table = EntityTables::tableFor(entityType);
    // Callers join this name into their SQL, because a table name cannot be a bound parameter.
    // Taking it from the declared table rather than from the queue row keeps stored text out of
    // the statement.
    if (table && SchemaMigrator::safeDeleteTables().contains(table->sqlName()))
        return table->sqlName();
    return std::nullopt;
}

} // namespace

PushVerdict PushFailures::classify(const QString &operation, const HttpResponse *reply, const HttpError *error)
{
    // The client's error is looked at only when there is no reply. An error that carries a reply
    // is therefore judged by its status, provided the caller passes that reply in.
    if (!reply) {
        if (!error)
            return PushVerdict::retry;
        switch (error->kind()) {
        case HttpError::Kind::connectionError:
        case HttpError::Kind::connectionTimeout:
        case HttpError::Kind::receiveTimeout:
        case HttpError::Kind::cancelled:
            return PushVerdict::connectionLost;
        default:
            return PushVerdict::retry;
        }
    }
    const int status = reply->status;
    if (status >= 200 && status <= 299)
        return PushVerdict::done;
    // This has to come before the switch, where 404 and 410 mean retry. A delete answered 404 ends
    // as deletionGone, but an update answered 404 counts an attempt and is sent again.
    if ((status == 404 || status == 410) && operation == deleteOperation)
        return PushVerdict::deletionGone;
    switch (status) {
    case 401:
        return PushVerdict::signedOut;
    case 403:
        // Only the body tells the two kinds of 403 apart. The search is case-sensitive, so any
        // other wording from the server falls through to refused.
        if (reply->body.contains("Only draft"))
            return PushVerdict::alreadyProcessed;
        return PushVerdict::refused;
    case 409:
        return PushVerdict::conflict;
    case 429:
        return PushVerdict::rateLimited;
    // These three are named here because the general 4xx test below would otherwise exhaust the
    // row at once.
    case 404:
    case 408:
    case 410:
        return PushVerdict::retry;
    default:
        break;
    }
    if (status >= 400 && status <= 499)
        return PushVerdict::refused;
    // 5xx, a redirect we did not follow, or no status at all: the server may recover.
    return PushVerdict::retry;
}

bool PushFailures::conflictIsNew(std::optional<qint64> sentVersion, std::optional<qint64> replyVersion)
{
    // Sent with 3 and answered with 5 is new; answered with 3 it is not. If either version is
    // missing the result is false, so the conflict is not treated as news.
    return sentVersion && replyVersion && *replyVersion > *sentVersion;
}

std::optional<qint64> PushFailures::conflictVersion(const HttpResponse *reply)
{
    if (!reply)
        return std::nullopt;
    const json body = reply->jsonOrText();
    if (!body.is_object())
        return std::nullopt;
    // Only top-level members are read, in this order, and a value that is not an integer is passed
    // over: {"server_version": "7", "version": 6} gives 6.
    for (const char *key : {"server_version", "version"}) {
        const auto it = body.find(key);
        if (it != body.end() && it->is_number_integer())
            return it->get<qint64>();
    }
    return std::nullopt;
}

QCoro::Task<void> PushFailures::rollbackDeletionsBeforeArchive(AppDatabase &db, SyncQueueDao &queue)
{
    try {
        QCoro::Task<std::vector<SyncQueueData>> read = queue.getExhaustedFailed();
        const std::vector<SyncQueueData> rows = co_await std::move(read);
        QStringList changed;
        for (const SyncQueueData &row : rows) {
            if (row.operation != deleteOperation)
                continue;
            const std::optional<QString> table = safeDeleteTable(row.entityType);
            if (!table)
                continue;
            // Each row has its own guard, so one failed update is logged and the remaining
            // deletions are still rolled back.
            try {
                const QString sql =
                    u"UPDATE "_qs + *table + u" SET pending_deletion = 0, deletion_enqueued_at = NULL WHERE id = ?"_qs;
                // No table is named to the database here, unlike in finalizeSafeDelete. The names
                // are gathered without repeats and announced together after the loop.
                QCoro::Task<int> update = db.rawExecute(sql, SqlArgs{PayloadResolver::coerceLocalId(row.entityId)});
                co_await std::move(update);
                if (!changed.contains(*table))
                    changed.append(*table);
                qInfo().noquote() << u"SyncEngine: ROLLBACK pending_deletion on "_qs + *table + u"/"_qs + row.entityId +
                                         u" (push exhausted — server wins)"_qs;
            } catch (...) {
                logWarning(u"SyncEngine._rollbackDeletions["_qs + *table + u"/"_qs + row.entityId + u"]: "_qs +
                           currentError());
            }
        }
        db.markTablesChanged(changed);
    } catch (...) {
        logWarning(u"SyncEngine._rollbackDeletionsBeforeArchive: "_qs + currentError());
    }
}

QCoro::Task<int> PushFailures::reviveResolvableFailedItems(AppDatabase &db, SyncQueueDao &queue)
{
    std::vector<SyncQueueData> rows;
    try {
        QCoro::Task<std::vector<SyncQueueData>> read = queue.getExhaustedFailed();
        rows = co_await std::move(read);
    } catch (...) {
        // Without the list nothing can be revived, so the caller sees 0, the same as when no row
        // qualified.
        logWarning(u"SyncEngine._reviveResolvableFailedItems: "_qs + currentError());
        co_return 0;
    }

    int revived = 0;
    for (const SyncQueueData &row : rows) {
        // Exhausted deletions are left to rollbackDeletionsBeforeArchive, and a validation refusal
        // would only be repeated.
        if (row.operation == deleteOperation || refusedForGood(row.errorMessage))
            continue;
        // With exceptions turned off, unreadable text gives a discarded value that is not an
        // object, so such a row is skipped and stays exhausted.
        const json stored = json::parse(row.payload.toStdString(), nullptr, false);
        if (!stored.is_object())
            continue;
        try {
            // The resolver changes its argument in place, so it works on a copy and the stored
            // payload remains for the comparison below.
            json payload = stored;
            QCoro::Task<bool> resolved =
                PayloadResolver::reResolvePayload(db, row.entityType, row.operation, row.entityId, payload);
            if (!co_await std::move(resolved))
                continue;
            // Compared as values, not texts, so a payload stored with other spacing whose
            // references are all as they were is not revived just to fail again.
            if (payload == stored)
                continue;
            // Raw on purpose: the archive that follows in the same pass refreshes the queue's
            // streams.
            const QString sql = QStringLiteral(
                "UPDATE sync_queue SET payload = ?, status = ?, retry_count = 0, error_message = NULL WHERE id = ?");
            // The row returns to pending with no attempts counted and no old error. The statement
            // leaves its other columns alone, so the row keeps the idempotency key it had.
            QCoro::Task<int> update =
                db.rawExecute(sql, SqlArgs{QString::fromStdString(payload.dump()), SyncQueueDao::pending, row.id});
            co_await std::move(update);
            ++revived;
            qInfo().noquote() << u"SyncEngine: revived "_qs + row.entityType + u"/"_qs + row.entityId +
                                     u" — FKs now resolvable"_qs;
        } catch (...) {
            logWarning(u"SyncEngine._reviveResolvable["_qs + QString::number(row.id) + u"]: "_qs + currentError() +
                       u" — will be archived"_qs);
        }
    }
    co_return revived;
}

// The two strings are taken by value because the coroutine uses them after it suspends, when a
// caller's temporaries may be gone. The database is held by reference and must outlive the task.
QCoro::Task<void> PushFailures::finalizeSafeDelete(AppDatabase &db, QString entityType, QString localId)
{
    const std::optional<QString> table = safeDeleteTable(entityType);
    if (!table)
        co_return;
    try {
        const QString sql = u"DELETE FROM "_qs + *table + u" WHERE id = ?"_qs;
        // If the removal fails, the local row stays as it was and only the log tells of it.
        QCoro::Task<int> removal =
            db.rawExecute(sql, SqlArgs{PayloadResolver::coerceLocalId(localId)}, QStringList{*table});
        co_await std::move(removal);
    } catch (...) {
        logWarning(u"SyncEngine._finalizeSafeDelete: "_qs + entityType + u"/"_qs + localId + u": "_qs + currentError());
    }
}

// The row and the message are copies, so they stay valid across both awaits whatever the caller
// does with its own.
QCoro::Task<void> PushFailures::rejectEntityWithRollback(AppDatabase &db, DataSyncService &dataSync, SyncQueueData row,
                                                         int httpStatus, QString message)
{
    if (row.operation == u"create") {
        try {
            // The undo runs in one transaction, so a failure part way leaves none of its changes
            // behind. The lambda copies the row rather than pointing into this coroutine.
            QCoro::Task<int> undoing = db.transaction([row](SqlConnection &c) {
                return DocumentEffects::undoAfterRefusedCreation(c, row.entityType, row.entityId, row.id);
            });
            const int dropped = co_await std::move(undoing);
            if (dropped > 0)
                qInfo().noquote() << u"SyncEngine: creation of %1/%2 refused — %3 queued change(s) after it dropped"_qs
                                         .arg(row.entityType, row.entityId)
                                         .arg(dropped);
        } catch (...) {
            logWarning(u"SyncEngine: undoing what followed the refused creation of "_qs + row.entityType + u"/"_qs +
                       row.entityId + u" failed: "_qs + currentError());
        }
    }
    // This step runs even when the undo above failed, since that error was caught there. The
    // document is still marked rejected with the server's status and message.
    try {
        QCoro::Task<void> mark = dataSync.markEntityRejected(row.entityType, row.entityId, message, httpStatus);
        co_await std::move(mark);
    } catch (...) {
        logWarning(u"SyncEngine: _rejectEntityWithRollback "_qs + row.entityType + u"/"_qs + row.entityId +
                   u" failed: "_qs + currentError());
    }
}
