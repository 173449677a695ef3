/*
 * Carries out the fix a scan suggested for a divergence and reports an outcome, for one divergence
 * or for a batch. Pulls clear the entity's cursor, run the sync service under a time limit and
 * then look the server ids up in the table; merges fold duplicate rows in a transaction; pushes
 * only re-arm queued changes and leave the sending to the engine. The shared steps write into a
 * Marks object the caller owns. The engine must be idle before work begins and is held paused
 * during it. A batch runs rollbacks before pushes, because a rollback removes queued changes a
 * push would re-arm.
 */
#include "features/reconcile/data/divergence_reconciler.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_pause_guard.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/current_error.h"
#include "core/utils/within_limit.h"

#include <QCoroTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

// Says the row cannot be pulled now because a foreign key is unresolved, and to scan again once
// the linked contacts or accounts have come. It is used when a pull ended in time but the server
// id is still not in the table.
const QString pullMissingText =
    u"صف غير قابل للسحب حالياً (مفتاح خارجي لم يُحل). أعد المسح بعد اكتمال سحب الجهات/الحسابات المرتبطة."_qs;
// The overwrite counterpart of the text above: the row was not updated locally after the pull.
const QString overwriteMissingText = u"فشل التحديث — الصف لم يُحدَّث محلياً بعد السحب."_qs;
// The seconds in this text and the next are fixed words that match the default limits of 90000 ms
// and 60000 ms; setTiming does not change them.
const QString pullTimeoutText = u"تجاوز مهلة السحب (90s)"_qs;
const QString pushTimeoutText = u"تجاوز مهلة الرفع (60s)"_qs;
const QString nothingQueuedText = u"no queued change to re-send — manual recovery required"_qs;
const QString archivedText = u"original push was archived — manual recovery required"_qs;

// The entities a merge knows, and whether the newest edit picks the survivor (else the row
// written last does). What points at a row is read from the table declarations.
std::optional<bool> mergeOrdersByUpdatedAt(const QString &entity)
{
    // The keys are the entity names a divergence carries and serve as table names in the merge.
    // For contacts the value true orders by updated_at, while for orders the value false leaves
    // the choice to the row id alone.
    static const QHash<QString, bool> plans = {
        {"contacts", true},          {"products", true},          {"orders", false},
        {"vouchers", false},         {"accounts", false},         {"categories", false},
        {"brands", false},           {"units", false},            {"product_variants", true},
        {"purchase_orders", true},   {"purchase_invoices", false}, {"supplier_payments", false},
        {"sales_returns", false},    {"purchase_returns", false}, {"stock_takes", false},
    };
    const auto found = plans.find(entity);
    // No plan is a different answer from a plan of false: callers test the optional itself and
    // report skippedUnknownEntity only when it is empty.
    if (found == plans.end())
        return std::nullopt;
    return *found;
}

// The documents the pull service knows how to take back; for any other type it would only
// drop the queued changes and leave the row.
bool hasRollback(const QString &entityType)
{
    // Singular names, matched after entityPluralToSingular has run; a plural such as "orders"
    // would find nothing here.
    static const QSet<QString> types = {"order",          "voucher",         "purchase_invoice",
                                        "sales_return",   "purchase_return", "supplier_payment"};
    return types.contains(entityType);
}

// Folds every other row carrying the divergence's server id into the newest one, inside the
// caller's transaction.
void mergeOne(SqlConnection &conn, const QString &table, bool byUpdatedAt, const QString &serverId)
{
    // The row id settles rows with equal updated_at, so the survivor does not depend on reading
    // order. SQLite sorts nulls last under DESC, so a dated row wins over one without a date.
    const QString order = byUpdatedAt ? u"\"updated_at\" DESC, ROWID DESC"_qs : u"ROWID DESC"_qs;
    // A table name cannot be bound as a parameter, so it is checked before it joins the text; the
    // server id is bound.
    const SqlRows rows = conn.select(u"SELECT \"id\" FROM "_qs + checkedIdentifier(table) +
                                         u" WHERE \"server_id\" = ? ORDER BY "_qs + order,
                                     {serverId});
    // With fewer than two rows there is nothing left to fold, and the quiet return counts as a
    // success in applyOne. A newest row without an id cannot be named as the survivor, so nothing
    // is merged then either.
    if (rows.size() < 2 || isNull(rows.front().value(u"id")))
        return;
    const SqlValue survivor = rows.front().value(u"id");
    // Each older row goes into the same survivor: ids 9, 7, 4 in that order fold 7 into 9 and then
    // 4 into 9. Rows with a null id stay as they are.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (!isNull(rows[i].value(u"id")))
            DuplicateMerge::fold(conn, table, survivor, rows[i].value(u"id"), true);
}

// Every group of the server ids folded at once: one pass per reference for the whole group, so
// hundreds of copies merge in one short transaction. The ids reach the statement bound, through
// a table of this connection.
void mergeGroup(SqlConnection &conn, const QString &table, bool byUpdatedAt, const std::vector<QString> &serverIds)
{
    conn.execute(u"CREATE TEMP TABLE IF NOT EXISTS reconcile_merge_ids (server_id TEXT PRIMARY KEY)"_qs);
    // The table outlives this call on its connection, so it is emptied first; an id left from an
    // earlier call would draw its rows into this merge.
    conn.execute(u"DELETE FROM temp.reconcile_merge_ids"_qs);
    // The same server id can come several times, since a scan makes one divergence for each extra
    // copy: three local copies give two divergences with one id. OR IGNORE keeps the second insert
    // from breaking the primary key.
    for (const QString &serverId : serverIds)
        conn.execute(u"INSERT OR IGNORE INTO temp.reconcile_merge_ids (server_id) VALUES (?)"_qs, {serverId});
    DuplicateMerge::Options options;
    // The same ordering as in mergeOne, so a batch and a single fix name the same newest row.
    options.order = byUpdatedAt ? u"\"updated_at\" DESC, rowid DESC"_qs : u"rowid DESC"_qs;
    options.where = u"server_id IN (SELECT server_id FROM temp.reconcile_merge_ids)"_qs;
    options.announce = true;
    // Called only for the exception it throws on a bad name; its returned text is not needed, as
    // mergeAll takes the table name itself.
    checkedIdentifier(table);
    DuplicateMerge::mergeAll(conn, table, options);
    conn.execute(u"DELETE FROM temp.reconcile_merge_ids"_qs);
}

// Puts all the queue rows of this local id back to pending with a fresh retry count, whatever
// their status was. The count returned is what callers go by: 0 means nothing is queued for the
// row.
int rearm(SqlConnection &conn, const QString &localId)
{
    return conn.execute(u"UPDATE sync_queue SET status = ?, retry_count = 0, error_message = NULL WHERE entity_id = ?"_qs,
                        {u"pending"_qs, localId});
}

// Empty text counts as no id, because the scanner stores an empty string when the local row's id
// is null or its table has no id column.
bool hasLocalId(const Divergence &divergence)
{
    return divergence.localUuid && !divergence.localUuid->isEmpty();
}

ReconcileResult resultOf(const DivergencePtr &divergence, ReconcileOutcome outcome, std::optional<QString> error = {})
{
    return ReconcileResult{divergence, outcome, std::move(error)};
}

} // namespace

// Marks one group of fixes, one result per divergence, counting as it goes.
struct DivergenceReconciler::Marks
{
    // In the order the steps ran, which in a batch need not be the order the divergences came in.
    std::vector<ReconcileResult> results;
    int succeeded = 0;
    int failed = 0;
    // Not handed on as a number: the batch result takes results, succeeded and failed, so a skip
    // shows there only as its entry in results.
    int skipped = 0;
    // Ids whose rollback ran: the row and its queued changes went, or the rollback failed.
    QSet<QString> rolledBack;

    void success(const DivergencePtr &d)
    {
        results.push_back(resultOf(d, ReconcileOutcome::success));
        ++succeeded;
    }
    void failure(const DivergencePtr &d, const QString &text)
    {
        results.push_back(resultOf(d, ReconcileOutcome::failed, text));
        ++failed;
    }
    void skip(const DivergencePtr &d, ReconcileOutcome outcome, std::optional<QString> text = {})
    {
        results.push_back(resultOf(d, outcome, std::move(text)));
        ++skipped;
    }
};

DivergenceReconciler::DivergenceReconciler(AppScope &scope) : m_scope(scope) {}

// Looks up each server id in the entity's table and turns presence into success and absence into a
// failure with missingText. Only presence is tested; no field values are compared.
QCoro::Task<void> DivergenceReconciler::markByLocalPresence(QString entity, std::vector<DivergencePtr> group,
                                                            QString missingText, Marks &marks)
{
    QString table;
    // The name is checked here rather than inside the database job, so a bad one fails the whole
    // group with its own message instead of as a presence check that failed.
    try {
        table = checkedIdentifier(entity);
    } catch (const std::exception &) {
        for (const DivergencePtr &d : group)
            marks.failure(d, currentError());
        co_return;
    }
    // The job gets its own copy of the ids and keeps their order, so present[i] answers for
    // group[i]. With A missing and B stored, the answer is false, true: A fails and B succeeds.
    std::vector<QString> ids;
    for (const DivergencePtr &d : group)
        ids.push_back(d->id);
    auto checked = m_scope.appDatabase().run([table, ids](SqlConnection &conn) {
        std::vector<bool> present;
        for (const QString &id : ids)
            present.push_back(conn.selectFirst(u"SELECT 1 FROM "_qs + table + u" WHERE \"server_id\" = ? LIMIT 1"_qs, {id})
                                  .has_value());
        return present;
    });
    std::vector<bool> present;
    try {
        present = co_await checked;
    } catch (...) {
        // One failed query leaves no partial answer, so the whole group fails with the same text.
        const QString error = u"presence check failed: "_qs + currentError();
        for (const DivergencePtr &d : group)
            marks.failure(d, error);
        co_return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (present[i])
            marks.success(group[i]);
        else
            marks.failure(group[i], missingText);
    }
}

// Callers pass an empty errorPrefix for a single fix and a step name for a batch. Each divergence
// of the group gets exactly one mark, whether the pull throws, runs out of time or ends.
QCoro::Task<void> DivergenceReconciler::pullGroup(QString entity, std::vector<DivergencePtr> group,
                                                  QString missingText, QString errorPrefix, Marks &marks)
{
    // A pull from its cursor asks only for what changed since: an older row it missed would
    // never come.
    SyncTimestamps::clear(m_scope.preferences(), entity);
    // This shared pointer keeps the service alive while the coroutine is suspended.
    std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
    bool inTime = false;
    try {
        // The service and the key are parameters, not captures: captures live in the lambda
        // object, which is gone after this statement, while parameters are kept in the coroutine's
        // frame. The task returns true only to have a value, so an empty optional can stand for
        // the limit having passed.
        auto pulled = WithinLimit::of(
            [](std::shared_ptr<DataSyncService> service, QString key) -> QCoro::Task<bool> {
                auto entityPulled = service->syncEntityByName(key);
                co_await entityPulled;
                co_return true;
            }(pull, entity),
            m_timing.pullLimit);
        inTime = (co_await pulled).has_value();
    } catch (...) {
        const QString error = errorPrefix + currentError();
        for (const DivergencePtr &d : group)
            marks.failure(d, error);
        co_return;
    }
    // After a timeout the table is not looked at, so the group fails even if some of its rows had
    // already arrived.
    if (!inTime) {
        for (const DivergencePtr &d : group)
            marks.failure(d, pullTimeoutText);
        co_return;
    }
    auto marked = markByLocalPresence(entity, std::move(group), missingText, marks);
    co_await marked;
}

// Tries the service's rollback for one document and marks the divergence. The two early exits, no
// local id and no rollback for the type, leave rolledBack untouched, so a push for the same id may
// still run in the batch.
QCoro::Task<void> DivergenceReconciler::rollbackOne(DivergencePtr divergence, QString missingText, Marks &marks)
{
    if (!hasLocalId(*divergence)) {
        marks.failure(divergence, missingText);
        co_return;
    }
    const QString type = entityPluralToSingular(divergence->entity);
    if (!hasRollback(type)) {
        marks.skip(divergence, ReconcileOutcome::skippedManualOnly, u"no rollback defined for "_qs + type);
        co_return;
    }
    std::shared_ptr<DataSyncService> pull = m_scope.dataSyncService();
    try {
        auto rolledBack = pull->rollbackRejectedEntity(type, *divergence->localUuid);
        co_await rolledBack;
        marks.success(divergence);
    } catch (...) {
        marks.failure(divergence, u"rollback failed: "_qs + currentError());
    }
    // Placed after the try so that a failed rollback is recorded too: runBatch then leaves out a
    // push of that id. A rejected row without a server id carries its local id here, the same id
    // its unsynced divergence has, which is how the two meet.
    marks.rolledBack.insert(divergence->id);
}

QCoro::Task<ReconcileResult> DivergenceReconciler::applyOne(DivergencePtr divergence, bool confirmed)
{
    SyncEngine &engine = m_scope.syncEngine();
    // A single fix does not wait for the engine as a batch does; it is refused at once.
    if (engine.isBusy())
        co_return resultOf(divergence, ReconcileOutcome::skippedEngineBusy);
    // This test comes before the one for manual, so an unconfirmed manual divergence is answered
    // with skippedNeedsConfirm, and a confirmed one with skippedManualOnly.
    if (divergence->severity != DivergenceSeverity::safe && !confirmed)
        co_return resultOf(divergence, ReconcileOutcome::skippedNeedsConfirm);
    if (divergence->severity == DivergenceSeverity::manual)
        co_return resultOf(divergence, ReconcileOutcome::skippedManualOnly);

    // Taken only after the refusals above, and held until the coroutine's locals go, so each
    // co_return and exception below ends the pause.
    SyncPauseGuard paused(engine);
    Marks marks;
    try {
        switch (divergence->suggestedFix) {
        case DivergenceFixAction::pullFromServer:
        case DivergenceFixAction::overwriteFromServer: {
            const bool overwrite = divergence->suggestedFix == DivergenceFixAction::overwriteFromServer;
            // The attached server row only has to exist: its contents are not written to the
            // table, since the pull fetches the entity again. An overwrite also needs a local row
            // to replace.
            if (!divergence->serverRow || (overwrite && !hasLocalId(*divergence)))
                co_return resultOf(divergence, ReconcileOutcome::failed,
                                   overwrite ? u"missing server row or local UUID"_qs
                                             : u"no server row attached to divergence"_qs);
            auto pulled = pullGroup(divergence->entity, {divergence}, overwrite ? overwriteMissingText : pullMissingText,
                                    QString(), marks);
            co_await pulled;
            break;
        }
        case DivergenceFixAction::pushToServer: {
            if (!hasLocalId(*divergence))
                co_return resultOf(divergence, ReconcileOutcome::failed, u"divergence has no localUuid — cannot push"_qs);
            const QString localId = *divergence->localUuid;
            // The archive look-up and the re-arming run in one database job. Its answer has three
            // forms: empty when the change was archived, 0 when nothing is queued, and above 0
            // when that many queue rows are pending again.
            auto rearmed = m_scope.appDatabase().run([localId](SqlConnection &conn) -> std::optional<int> {
                if (conn.selectFirst(u"SELECT id FROM sync_archive WHERE entity_id = ? LIMIT 1"_qs, {localId}))
                    return std::nullopt;
                return rearm(conn, localId);
            });
            const std::optional<int> count = co_await rearmed;
            if (!count)
                co_return resultOf(divergence, ReconcileOutcome::skippedManualOnly, archivedText);
            if (*count == 0)
                co_return resultOf(divergence, ReconcileOutcome::skippedManualOnly, nothingQueuedText);
            // Paused, the pass ends at once: the re-armed changes leave with the first pass
            // after the engine resumes.
            engine.requestPush();
            // Success here means the change is queued again, not that the server has taken it.
            co_return resultOf(divergence, ReconcileOutcome::success);
        }
        case DivergenceFixAction::mergeDuplicates: {
            const std::optional<bool> byUpdatedAt = mergeOrdersByUpdatedAt(divergence->entity);
            if (!byUpdatedAt)
                co_return resultOf(divergence, ReconcileOutcome::skippedUnknownEntity);
            const QString table = divergence->entity, serverId = divergence->id;
            auto merged = m_scope.appDatabase().transaction([table, serverId, by = *byUpdatedAt](SqlConnection &conn) {
                mergeOne(conn, table, by, serverId);
                return true;
            });
            // Caught here rather than below, so a failed merge is returned with its error but
            // without the warning the outer handler logs.
            try {
                co_await merged;
            } catch (...) {
                co_return resultOf(divergence, ReconcileOutcome::failed, currentError());
            }
            co_return resultOf(divergence, ReconcileOutcome::success);
        }
        // Refused even when the user confirmed; confirmation only lifts the severity check above.
        case DivergenceFixAction::deleteLocalOrphan:
            co_return resultOf(divergence, ReconcileOutcome::skippedManualOnly,
                               u"auto-delete disabled — verify on web admin then delete manually"_qs);
        case DivergenceFixAction::rollbackRejected: {
            auto rolledBack = rollbackOne(divergence, u"missing localUuid for rollback"_qs, marks);
            co_await rolledBack;
            break;
        }
        case DivergenceFixAction::manual:
            co_return resultOf(divergence, ReconcileOutcome::skippedManualOnly);
        }
    } catch (...) {
        // Reached by errors the cases do not handle themselves, such as a failed re-arming job, so
        // the caller gets a failed result instead of an exception.
        const QString error = currentError();
        qWarning().noquote() << "Reconciler.applyOne[" + divergence->text() + "]: " + error;
        co_return resultOf(divergence, ReconcileOutcome::failed, error);
    }
    if (marks.results.empty())
        co_return resultOf(divergence, ReconcileOutcome::failed, u"no result"_qs);
    // Only the pull and rollback cases arrive here, each having marked the one divergence it was
    // given, so the front entry is its result.
    co_return marks.results.front();
}

// Looks at the engine at intervals until it is idle or the wait is over; an engine already idle
// costs no sleep. By default that is 10000 ms at 250 ms a look, about 40 looks.
QCoro::Task<bool> DivergenceReconciler::waitForIdleEngine()
{
    SyncEngine &engine = m_scope.syncEngine();
    QElapsedTimer waited;
    waited.start();
    while (engine.isBusy() && waited.elapsed() < m_timing.engineWait.count()) {
        auto looked = QCoro::sleepFor(m_timing.engineLook);
        co_await looked;
    }
    // Asked afresh after the loop, so an engine that became idle during the last sleep still
    // counts as idle.
    co_return !engine.isBusy();
}

QCoro::Task<ReconcileBatchResult> DivergenceReconciler::runBatch(std::vector<DivergencePtr> divergences,
                                                                 ProgressCallback onProgress, bool confirmed)
{
    Marks marks;
    // Moves the results out of marks, so it may be called only once, as the last act before
    // returning.
    const auto finish = [&marks] {
        return ReconcileBatchResult{std::move(marks.results), marks.succeeded, marks.failed};
    };
    if (divergences.empty())
        co_return finish();
    auto idle = waitForIdleEngine();
    if (!co_await idle) {
        for (const DivergencePtr &d : divergences)
            marks.skip(d, ReconcileOutcome::skippedEngineBusy);
        co_return finish();
    }

    using Groups = std::vector<std::pair<QString, std::vector<DivergencePtr>>>;
    // A list of pairs keeps entities in the order they were first met: orders, contacts, orders
    // gives orders with two divergences, then contacts with one.
    const auto addTo = [](Groups &groups, const DivergencePtr &d) {
        for (auto &[entity, group] : groups)
            if (entity == d->entity) {
                group.push_back(d);
                return;
            }
        groups.push_back({d->entity, {d}});
    };
    Groups pulls, overwrites, merges, deletes;
    std::vector<DivergencePtr> rollbacks, pushes;
    bool anyPassed = false;
    for (const DivergencePtr &d : divergences) {
        // Manual divergences are skipped whether confirmed or not; confirmation only opens those
        // marked needsConfirm.
        if (d->severity == DivergenceSeverity::manual) {
            marks.skip(d, ReconcileOutcome::skippedManualOnly);
            continue;
        }
        if (d->severity == DivergenceSeverity::needsConfirm && !confirmed) {
            marks.skip(d, ReconcileOutcome::skippedNeedsConfirm);
            continue;
        }
        // Set before the fix is looked at. If the only divergences to pass carry a manual fix, the
        // batch goes on with a total of 0 and reports no progress.
        anyPassed = true;
        switch (d->suggestedFix) {
        case DivergenceFixAction::pullFromServer:
            addTo(pulls, d);
            break;
        case DivergenceFixAction::pushToServer:
            pushes.push_back(d);
            break;
        case DivergenceFixAction::mergeDuplicates:
            addTo(merges, d);
            break;
        case DivergenceFixAction::overwriteFromServer:
            addTo(overwrites, d);
            break;
        case DivergenceFixAction::deleteLocalOrphan:
            addTo(deletes, d);
            break;
        case DivergenceFixAction::rollbackRejected:
            rollbacks.push_back(d);
            break;
        case DivergenceFixAction::manual:
            marks.skip(d, ReconcileOutcome::skippedManualOnly);
            break;
        }
    }
    if (!anyPassed)
        co_return finish();

    // Groups count one step per entity, rollbacks one each, and all pushes one together. Pulls for
    // two entities, one rollback and five pushes make 2 + 1 + 1 = 4 steps.
    const int total = int(pulls.size() + overwrites.size() + merges.size() + deletes.size() + rollbacks.size()) +
                      (pushes.empty() ? 0 : 1);
    int done = 0;
    const auto tick = [&](const QString &label) {
        ++done;
        if (onProgress)
            onProgress(ReconcileProgress{done, total, label});
    };

    // Held to the end of the batch, so the engine is not resumed between steps.
    SyncPauseGuard paused(m_scope.syncEngine());
    for (auto &[entity, group] : pulls) {
        auto pulled = pullGroup(entity, group, pullMissingText, u"sync failed: "_qs, marks);
        co_await pulled;
        // The labels are shown as progress: pull, update, merge, skipped delete (manual only),
        // rollback and upload of local items, with the entity's name where there is one.
        tick(u"سحب "_qs + entity);
    }
    for (auto &[entity, group] : overwrites) {
        auto pulled = pullGroup(entity, group, overwriteMissingText, u"overwrite failed: "_qs, marks);
        co_await pulled;
        tick(u"تحديث "_qs + entity);
    }
    for (auto &[entity, group] : merges) {
        const std::optional<bool> byUpdatedAt = mergeOrdersByUpdatedAt(entity);
        if (!byUpdatedAt) {
            for (const DivergencePtr &d : group)
                marks.skip(d, ReconcileOutcome::skippedUnknownEntity);
        } else {
            std::vector<QString> serverIds;
            for (const DivergencePtr &d : group)
                serverIds.push_back(d->id);
            // One transaction serves the whole entity, so its divergences succeed or fail
            // together. The captures are copies, leaving the job independent of the group.
            auto merged = m_scope.appDatabase().transaction(
                [table = entity, serverIds, by = *byUpdatedAt](SqlConnection &conn) {
                    mergeGroup(conn, table, by, serverIds);
                    return true;
                });
            try {
                co_await merged;
                for (const DivergencePtr &d : group)
                    marks.success(d);
            } catch (...) {
                const QString error = u"merge failed: "_qs + currentError();
                for (const DivergencePtr &d : group)
                    marks.failure(d, error);
            }
        }
        tick(u"دمج "_qs + entity);
    }
    for (auto &[entity, group] : deletes) {
        for (const DivergencePtr &d : group)
            marks.skip(d, ReconcileOutcome::skippedManualOnly);
        // A refused delete still counts as a step, because total includes it; without this tick
        // done would end short of total.
        tick(u"تخطي حذف "_qs + entity + u" (يدوي فقط)"_qs);
    }
    for (const DivergencePtr &d : rollbacks) {
        auto rolledBack = rollbackOne(d, u"missing localUuid"_qs, marks);
        co_await rolledBack;
        tick(u"تراجع "_qs + d->entity);
    }
    if (!pushes.empty()) {
        // Only divergences with a re-armed queue row wait here for the push; the others already
        // have their mark.
        std::vector<DivergencePtr> waiting;
        for (const DivergencePtr &d : pushes) {
            if (marks.rolledBack.contains(d->id))
                continue; // its row was rolled back, with its queued changes
            if (!hasLocalId(*d)) {
                marks.failure(d, u"missing localUuid"_qs);
                continue;
            }
            const QString localId = *d->localUuid;
            auto rearmed = m_scope.appDatabase().run([localId](SqlConnection &conn) { return rearm(conn, localId); });
            if (co_await rearmed == 0)
                marks.skip(d, ReconcileOutcome::skippedManualOnly, nothingQueuedText);
            else
                waiting.push_back(d);
        }
        try {
            // The engine is passed as a parameter for the same reason as the service in pullGroup,
            // and true again stands for a pass that ended within the limit. The mark rests on that
            // alone, not on the answer to each change.
            auto pushed = WithinLimit::of(
                [](SyncEngine &engine) -> QCoro::Task<bool> {
                    auto passed = engine.pushPending();
                    co_await passed;
                    co_return true;
                }(m_scope.syncEngine()),
                m_timing.pushLimit);
            const bool inTime = (co_await pushed).has_value();
            for (const DivergencePtr &d : waiting) {
                if (inTime)
                    marks.success(d);
                else
                    marks.failure(d, pushTimeoutText);
            }
        } catch (...) {
            const QString error = u"push failed: "_qs + currentError();
            for (const DivergencePtr &d : waiting)
                marks.failure(d, error);
        }
        tick(u"رفع العناصر المحلية"_qs);
    }
    co_return finish();
}
