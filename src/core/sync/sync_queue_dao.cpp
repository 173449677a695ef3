/*
 * Stores outgoing changes in the sync_queue table and moves each row through its life: pending,
 * claimed as in_progress, then completed or failed, and at last retried, archived or deleted.
 * Writer::enqueue inserts rows and collects them for announce, which traces them and asks for a
 * push. Claiming picks the sendable rows of one tenant and marks them in one transaction, after
 * which settle, markStatus or releaseClaimed decides what becomes of them. Methods ending in "In"
 * work on a connection the caller already holds; the coroutines hand a job to the database. Raw
 * statements must report the changed table themselves, or the watches would miss them.
 */
#include "core/sync/sync_queue_dao.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/sync/debug/sync_trace.h"
#include "core/utils/bounded_json.h"
#include "sync_archive_table.h"
#include "sync_queue_table.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>

namespace {

const QString tableName = QStringLiteral("sync_queue");

// Sendable: pending, or failed with retries left.
const QString sendableWhere = QStringLiteral("(status = 'pending' OR (status = 'failed' AND retry_count < 10))");
// Splits the failed rows with sendableWhere and no overlap: a row with retry_count 9 is still
// sent, one with 10 is given up.
const QString exhaustedWhere = QStringLiteral("(status = 'failed' AND retry_count >= 10)");
// Covers both halves, so whatever uses it also reaches failed rows that still have retries left.
const QString failedWhere = QStringLiteral("status = 'failed'");
// The id settles the order among rows with the same created_at, which would otherwise be
// undefined.
const QString newestFirst = QStringLiteral("created_at DESC, id DESC");
// Taking a row (a claim, an orphan reset) clears its error text, except the mark of a batch that
// did not settle it: that decides how the row is sent next. Binds the mark's length and text.
const QString keepBatchMark =
    QStringLiteral("error_message = CASE WHEN substr(error_message, 1, ?) = ? THEN error_message ELSE NULL END");

// Arguments are bound by position, so this pair must go exactly where keepBatchMark stands: first
// in the orphan reset, before the age, and third and fourth in the claim, after the status and the
// tenant.
SqlArgs batchMarkArgs()
{
    return {qint64(SyncQueueDao::batchMark.size()), SyncQueueDao::batchMark};
}
// The rows a tenant may send: its own, and those queued before tenants were kept.
const QString tenantWhere = QStringLiteral("(tenant_domain = ? OR tenant_domain IS NULL)");

static_assert(SyncQueueDao::maxRetries == 10, "the statements above spell the limit out");

// The where text is pasted into the statement and nothing is bound, so it must hold no ? marks.
// For that reason these counts take in the rows of all tenants.
std::unique_ptr<QueryWatch> watchCount(AppDatabase &db, const QString &where, std::function<void(int)> onCount,
                                       std::function<void(const QString &)> onError = {})
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue WHERE ") + where;
    return db.watch<int>(
        {tableName},
        [sql](SqlConnection &c) {
            const auto row = c.selectFirst(sql);
            return row ? int(row->integer(u"n")) : 0;
        },
        [onCount = std::move(onCount)](const int &n) { onCount(n); },
        [onError = std::move(onError)](const QString &error) {
            qWarning().noquote() << "SyncQueueDao: counting the queue failed:" << error;
            if (onError)
                onError(error);
        });
}

std::vector<SyncQueueData> selectPending(SqlConnection &c, const QString &tenant)
{
    // A lower priority number goes first: priority 1 queued at second 200 precedes priority 5
    // queued at second 100. Within one priority the oldest goes first, so changes to a record keep
    // the order they were queued in.
    return c.select<SyncQueueTable>(sendableWhere + u" AND "_qs + tenantWhere, {tenant},
                                    QStringLiteral("priority ASC, created_at ASC, id ASC"));
}

void setStatus(SqlConnection &c, qint64 id, const QString &status, std::optional<QString> error)
{
    // Leaves retry_count alone; settleIn adds the attempts as a separate step.
    SyncQueueCompanion change;
    change.status = status;
    change.errorMessage = std::move(error);
    c.update(change, QStringLiteral("id = ?"), {id});
}

// One statement, and the table announced: the typed layer announces its own writes, this one is raw.
void addRetries(SqlConnection &c, qint64 id, int times)
{
    // The addition happens inside the statement, so it builds on the stored count and not on one
    // read earlier: 3 stored and 2 given make 5.
    c.execute(QStringLiteral("UPDATE sync_queue SET retry_count = retry_count + ? WHERE id = ?"), {qint64(times), id});
    c.markTablesChanged({tableName});
}

// A row sent again as if new: pending, no failures counted, no error.
SyncQueueCompanion freshStart()
{
    // Fields not set here keep their stored values. The row therefore goes out again under its old
    // idempotency key, and updatePendingPayload can add a payload to the same reset.
    SyncQueueCompanion change;
    change.status = SyncQueueDao::pending;
    change.retryCount = 0;
    change.errorMessage = std::nullopt;
    return change;
}

// Copies rows into the archive and deletes them from the queue; the caller holds the transaction.
// error_code and archived_at keep their column defaults.
void archiveRows(SqlConnection &c, const std::vector<SyncQueueData> &rows)
{
    for (const SyncQueueData &row : rows) {
        // The copy comes before the deletion, and the caller's transaction joins the two, so a
        // failure in between leaves the row in the queue. Priority, idempotency key and tenant are
        // not copied and go with the queue row.
        c.insert(SyncArchiveCompanion{.entityType = row.entityType,
                                      .entityId = row.entityId,
                                      .operation = row.operation,
                                      .payload = row.payload,
                                      .endpoint = row.endpoint,
                                      .method = row.method,
                                      .errorMessage = row.errorMessage,
                                      .retryCount = row.retryCount,
                                      .originalCreatedAt = row.createdAt});
        c.deleteWhere<SyncQueueTable>(QStringLiteral("id = ?"), {row.id});
    }
}

// Moves the rows matching where to the archive in one transaction, in the given order; returns how many.
QCoro::Task<int> archiveWhere(AppDatabase &db, QString where, QString orderBy)
{
    // This function is no coroutine: its parameters die when it returns the task, so the job must
    // hold copies. The order given also becomes the order of the archive's inserts.
    return db.run([where, orderBy](SqlConnection &c) {
        const auto rows = c.select<SyncQueueTable>(where, {}, orderBy);
        if (rows.empty())
            return 0;
        c.transaction([&] { archiveRows(c, rows); });
        return int(rows.size());
    });
}

} // namespace

qint64 SyncQueueDao::Writer::enqueue(QueuedChange change)
{
    // Checked before anything is inserted or collected, so a refused change leaves no trace in the
    // writer.
    if (m_tenant.isEmpty())
        throw NoTenant();
    // A missing and an empty key are treated alike. The new key is put into the change itself, not
    // just the row, so that announce later traces the key that was stored.
    if (!change.idempotencyKey || change.idempotencyKey->isEmpty())
        change.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SyncQueueCompanion row;
    row.endpoint = change.endpoint;
    row.entityId = change.entityId;
    row.entityType = change.entityType;
    row.method = change.method;
    row.operation = change.operation;
    row.payload = change.payload;
    row.priority = change.priority;
    row.idempotencyKey = *change.idempotencyKey;
    row.tenantDomain = m_tenant;
    row.status = change.status;
    const qint64 id = m_connection.insert(row);
    // Collected after the insert, so a change whose insert throws is not announced. The move comes
    // last because the row above is filled from the change.
    m_written.push_back(std::move(change));
    return id;
}

SyncQueueDao::SyncQueueDao(AppDatabase &db, std::function<DateTime()> clock) : m_db(db), m_clock(std::move(clock)) {}

QString SyncQueueDao::currentTenant() const
{
    // SQLite compares text with regard to case by default, so the name is lowered before it meets
    // tenant_domain in a query. Without a source the result is empty, which claimPendingFor treats
    // as nothing to claim.
    return m_tenantSource ? m_tenantSource().toLower() : QString();
}

QCoro::Task<void> SyncQueueDao::enqueue(QString endpoint, QString entityId, QString entityType, QString method,
                                        QString operation, QString payload, int priority,
                                        std::optional<QString> idempotencyKey)
{
    // The fields are filled by position and the first six are all strings, so a swapped pair would
    // still compile.
    auto enqueueing =
        enqueue(QueuedChange{std::move(endpoint), std::move(entityId), std::move(entityType), std::move(method),
                             std::move(operation), std::move(payload), priority, std::move(idempotencyKey)});
    co_await enqueueing;
}

QCoro::Task<void> SyncQueueDao::enqueue(QueuedChange change)
{
    // The lambda is mutable because it moves its change into the writer; it is good for a single
    // run.
    auto committedChange =
        transaction([change = std::move(change)](SqlConnection &, Writer &w) mutable { w.enqueue(std::move(change)); });
    co_await committedChange;
}

void SyncQueueDao::announce(const std::vector<QueuedChange> &written)
{
    if (written.empty())
        return;
    for (const QueuedChange &change : written) {
        if (m_trace) {
            SyncTraceEvent event;
            event.event = QStringLiteral("push.enqueue");
            event.entity = change.entityType;
            event.localId = change.entityId;
            event.idempotencyKey = change.idempotencyKey;
            event.extra["operation"] = change.operation.toStdString();
            m_trace->log(std::move(event));
        }
    }
    // A row its writer posts itself asks for no push.
    const bool sendable = std::any_of(written.begin(), written.end(),
                                      [](const QueuedChange &change) { return change.status != inProgress; });
    // Called once for the whole list, not per change: ten changes written together ask for one
    // push. One sendable change among them is enough.
    if (onEnqueued && sendable)
        onEnqueued();
}

QCoro::Task<void> SyncQueueDao::handBack(qint64 id)
{
    // The release is awaited before the callback, so that the push it asks for finds the row
    // pending again. The callback runs even when the row was no longer in progress.
    auto released = releaseClaimed({id});
    co_await released;
    if (onEnqueued)
        onEnqueued();
}

void SyncQueueDao::removeIn(SqlConnection &c, qint64 id)
{
    // Deletes the row whatever its status, unlike removeUnsentIn, which spares a row being sent.
    c.execute(QStringLiteral("DELETE FROM sync_queue WHERE id = ?"), {id});
    c.markTablesChanged({tableName});
}

namespace {

// Whether the record has a row in one of the statuses (SQL text written here, not given).
bool hasRowIn(SqlConnection &c, const QString &entityType, const QString &entityId, QLatin1StringView statuses)
{
    // The statuses arrive as a finished SQL list with their quotes, while the type and id are
    // bound. One hit answers the question, so the search stops there.
    return c
        .selectFirst(u"SELECT 1 AS hit FROM sync_queue WHERE entity_type = ? AND entity_id = ? AND status IN ("_qs +
                         statuses + u") LIMIT 1"_qs,
                     {entityType, entityId})
        .has_value();
}

} // namespace

bool SyncQueueDao::inFlightIn(SqlConnection &c, const QString &entityType, const QString &entityId)
{
    return hasRowIn(c, entityType, entityId, QLatin1StringView("'in_progress'"));
}

bool SyncQueueDao::creationMayBeOutIn(SqlConnection &c, const QString &entityType, const QString &entityId)
{
    const std::vector<SyncQueueData> rows = c.select<SyncQueueTable>(
        QStringLiteral("entity_type = ? AND entity_id = ? AND operation = 'create' AND status IN ('in_progress', "
                       "'failed')"),
        {entityType, entityId});
    // A row in progress may be at the server at this moment. A failed one counts just when its
    // error text carries the batch mark, since that batch did not settle it; any other error text
    // does not count.
    for (const SyncQueueData &row : rows)
        if (row.status == inProgress || wasSentInBatch(row.errorMessage))
            return true;
    return false;
}

bool SyncQueueDao::waitingIn(SqlConnection &c, const QString &entityType, const QString &entityId)
{
    // Completed rows are left out: they stay in the table until clearCompleted removes them but
    // have nothing more to send.
    return hasRowIn(c, entityType, entityId, QLatin1StringView("'pending', 'failed', 'in_progress'"));
}

bool SyncQueueDao::waitingForRowIn(SqlConnection &c, QStringView table, const QString &id)
{
    // Several entity types can name one table, so each is tried until one has a waiting row. A
    // table without types gives false.
    const QStringList types = EntityTables::typesNaming(table);
    return std::any_of(types.begin(), types.end(), [&](const QString &type) { return waitingIn(c, type, id); });
}

namespace {

// The server ids a queued deletion names: its payload's "id", and the last step of its path.
void addDeletedIds(const SqlRow &row, int payloadAt, int endpointAt, QSet<QString> &ids)
{
    // The column positions are parameters because the two callers select different columns: 0 and
    // 1 in deletedServerIdsIn, 1 and 2 in clearCompleted. A payload that does not parse, or is no
    // object, leaves the path as the one source.
    const QByteArray payload = sqlValueText(row.at(payloadAt)).toUtf8();
    if (const std::optional<nlohmann::ordered_json> body =
            parseBoundedJson(std::string_view(payload.constData(), size_t(payload.size())));
        body && body->is_object()) {
        // Number and text end up in the same form: 42 and "42" both give "42", which the set keeps
        // once.
        const auto id = body->find("id");
        if (id != body->end() && id->is_string())
            ids.insert(QString::fromStdString(id->get<std::string>()));
        else if (id != body->end() && id->is_number_integer())
            ids.insert(QString::number(id->get<qint64>()));
    }
    const QString endpoint = sqlValueText(row.at(endpointAt));
    // "/products/42" gives "42". Without a slash lastIndexOf returns -1, so the whole endpoint is
    // taken; a trailing slash leaves nothing and adds no id.
    const QString last = endpoint.mid(endpoint.lastIndexOf(u'/') + 1);
    if (!last.isEmpty())
        ids.insert(last);
}

} // namespace

QSet<QString> SyncQueueDao::deletedServerIdsIn(SqlConnection &c, QStringView table)
{
    QSet<QString> ids;
    // No entity type for the table ends the method here, before either source is read.
    const QStringList types = EntityTables::typesNaming(table);
    if (types.isEmpty())
        return ids;
    QStringList marks;
    SqlArgs args;
    // Builds one mark per type, so three types give "?, ?, ?" with three arguments in the same
    // order.
    for (const QString &type : types) {
        marks << QStringLiteral("?");
        args.push_back(type);
    }
    // There is no status condition: a deletion counts whether it waits, is being sent, has failed
    // or is completed.
    c.forEachRow(u"SELECT payload, endpoint FROM sync_queue WHERE operation = 'delete' AND entity_type IN ("_qs +
                     marks.join(u", ") + u')',
                 args, [&](const SqlRow &row) { addDeletedIds(row, 0, 1, ids); });
    // Adds the deletions whose queue rows clearCompleted has already removed. An id found in both
    // places appears once in the set.
    c.forEachRow(u"SELECT server_id FROM deleted_server_records WHERE table_name = ?"_qs, {table.toString()},
                 [&](const SqlRow &row) { ids.insert(sqlValueText(row.at(0))); });
    return ids;
}

int SyncQueueDao::removeUnsentIn(SqlConnection &c, const QString &entityType, const QString &entityId)
{
    // Rows in progress stay, because their request may already be on its way and its result still
    // has to be settled.
    const int removed = c.execute(QStringLiteral("DELETE FROM sync_queue WHERE entity_type = ? AND entity_id = ? "
                                                 "AND status IN ('pending', 'failed')"),
                                  {entityType, entityId});
    c.markTablesChanged({tableName});
    return removed;
}

int SyncQueueDao::replaceUnsentPayloadIn(SqlConnection &c, const QString &entityType, const QString &entityId,
                                         const QString &operation, const QString &payload)
{
    // Changes the payload alone: a failed row stays failed with its count and error.
    // updatePendingPayload is the variant that also makes the row fresh.
    const int replaced =
        c.execute(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE entity_type = ? AND entity_id = ? "
                                 "AND operation = ? AND status IN ('pending', 'failed')"),
                  {payload, entityType, entityId, operation});
    c.markTablesChanged({tableName});
    return replaced;
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::getPending()
{
    const QString tenant = currentTenant();
    // Reads without claiming, so a second call can return the same rows; a sender needs
    // claimPending.
    auto job = m_db.run([tenant](SqlConnection &c) { return selectPending(c, tenant); });
    co_return co_await job;
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::claimPending()
{
    auto claimingForTenant = claimPendingFor(currentTenant());
    co_return co_await claimingForTenant;
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::claimPendingFor(QString tenant)
{
    tenant = tenant.toLower();
    // Without this return, the tenant condition would still match rows that have no tenant and
    // stamp them with an empty name.
    if (tenant.isEmpty())
        co_return {};
    auto job = m_db.transaction([tenant](SqlConnection &c) {
        // The rows are returned as read before the update, so the caller still sees the earlier
        // status, error text and retry count, although the table already says in_progress.
        std::vector<SyncQueueData> rows = selectPending(c, tenant);
        if (rows.empty())
            return rows;
        // The select has no limit, so inside this transaction its where matches exactly these rows.
        // A row without a tenant now belongs to this one.
        c.execute(u"UPDATE sync_queue SET status = ?, tenant_domain = ?, "_qs + keepBatchMark + u" WHERE "_qs +
                      sendableWhere + u" AND "_qs + tenantWhere,
                  {SyncQueueDao::inProgress, tenant, batchMarkArgs()[0], batchMarkArgs()[1], tenant});
        c.markTablesChanged({tableName});
        return rows;
    });
    co_return co_await job;
}

QCoro::Task<void> SyncQueueDao::markStatus(qint64 id, QString status, std::optional<QString> error)
{
    auto job = m_db.run([id, status, error](SqlConnection &c) { setStatus(c, id, status, error); });
    co_await job;
}

QCoro::Task<void> SyncQueueDao::incrementRetry(qint64 id, int times)
{
    auto job = m_db.run([id, times](SqlConnection &c) { addRetries(c, id, times); });
    co_await job;
}

QCoro::Task<void> SyncQueueDao::markStatus(std::vector<qint64> ids, QString status, std::optional<QString> error)
{
    // One transaction for the whole list: either all the ids get the new status or none does.
    auto job = m_db.transaction([ids = std::move(ids), status, error](SqlConnection &c) {
        for (const qint64 id : ids)
            setStatus(c, id, status, error);
    });
    co_await job;
}

QCoro::Task<void> SyncQueueDao::settle(qint64 id, QString status, std::optional<QString> error, int attempts)
{
    auto job = m_db.run([id, status, error, attempts](SqlConnection &c) { settleIn(c, id, status, error, attempts); });
    co_await job;
}

void SyncQueueDao::settleIn(SqlConnection &c, qint64 id, const QString &status, const std::optional<QString> &error,
                            int attempts)
{
    // Status and count change together, so no reader meets a failed row with its old count. A row
    // at 9 that fails with one attempt goes to 10 and at once leaves the sendable rows for the
    // exhausted ones.
    c.transaction([&] {
        setStatus(c, id, status, error);
        // With zero attempts the status changes but the row loses none of its retries.
        if (attempts > 0)
            addRetries(c, id, attempts);
    });
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::getFailed()
{
    return m_db.select(SyncQueueTable(), failedWhere, {}, newestFirst);
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::getExhaustedFailed()
{
    return m_db.select(SyncQueueTable(), exhaustedWhere);
}

QCoro::Task<int> SyncQueueDao::archiveFailed()
{
    // Without getFailed's id tie-break: rows of one second keep the order they were archived in so far.
    return archiveWhere(m_db, failedWhere, QStringLiteral("created_at DESC"));
}

QCoro::Task<int> SyncQueueDao::archiveExhausted()
{
    return archiveWhere(m_db, exhaustedWhere, {});
}

QCoro::Task<int> SyncQueueDao::resetOrphanedInProgress(qint64 minAgeSeconds)
{
    // With no age asked for, every row counts, also one stamped in this very second.
    const std::optional<qint64> before =
        minAgeSeconds > 0 ? std::optional(m_clock().toUnixSeconds() - minAgeSeconds) : std::nullopt;
    auto job = m_db.run([before](SqlConnection &c) {
        QString sql =
            u"UPDATE sync_queue SET status = 'pending', "_qs + keepBatchMark + u" WHERE status = 'in_progress'"_qs;
        SqlArgs args = batchMarkArgs();
        if (before) {
            sql += u" AND created_at < ?"_qs;
            args.push_back(*before);
        }
        const int changed = c.execute(sql, args);
        // Nothing changed means nothing to announce, which spares the watches a needless query.
        if (changed > 0)
            c.markTablesChanged({tableName});
        return changed;
    });
    co_return co_await job;
}

QCoro::Task<int> SyncQueueDao::releaseClaimed(std::vector<qint64> ids)
{
    if (ids.empty())
        co_return 0;
    auto job = m_db.run([ids = std::move(ids)](SqlConnection &c) {
        int changed = 0;
        c.transaction([&] {
            // The status condition skips a row that was settled in the meantime, so a finished
            // change is not sent again. The returned count can thus be smaller than the number of
            // ids. Error text and retry count stay as they are.
            for (const qint64 id : ids)
                changed += c.execute(
                    u"UPDATE sync_queue SET status = 'pending' WHERE id = ? AND status = 'in_progress'"_qs, {id});
        });
        if (changed > 0)
            c.markTablesChanged({tableName});
        return changed;
    });
    co_return co_await job;
}

QCoro::Task<int> SyncQueueDao::clearCompleted()
{
    // Both queries below use this one limit, so each deletion about to be removed is read first. A
    // row created exactly at the limit is kept.
    const qint64 before = m_clock().toUnixSeconds() - completedKeepSeconds;
    auto job = m_db.transaction([before](SqlConnection &c) {
        // A deletion the server took outlives its queue row: remembered by table and server id.
        std::vector<SqlArgs> remembered;
        // The rows are gathered first and inserted after the loop, so nothing is written while the
        // query is still being read.
        c.forEachRow(u"SELECT entity_type, payload, endpoint, created_at FROM sync_queue "
                     u"WHERE status = 'completed' AND operation = 'delete' AND created_at < ?"_qs,
                     {before}, [&](const SqlRow &row) {
                         const TableInfo *table = EntityTables::tableFor(sqlValueText(row.at(0)));
                         // A type that belongs to no table cannot be remembered; its queue row is
                         // still deleted below.
                         if (!table)
                             return;
                         QSet<QString> ids;
                         addDeletedIds(row, 1, 2, ids);
                         for (const QString &id : std::as_const(ids))
                             remembered.push_back({table->sqlName(), id, row.at(3)});
                     });
        // OR IGNORE lets a record that is already remembered pass without failing the whole
        // cleanup. The deleted_at stored is the queue row's created_at.
        for (const SqlArgs &args : remembered)
            c.execute(u"INSERT OR IGNORE INTO deleted_server_records (table_name, server_id, deleted_at) "
                      u"VALUES (?, ?, ?)"_qs,
                      args);
        // Being in the same transaction as the inserts, this cannot remove a deletion whose memory
        // was not saved.
        return c.deleteWhere<SyncQueueTable>(QStringLiteral("status = 'completed' AND created_at < ?"), {before});
    });
    co_return co_await job;
}

QCoro::Task<std::vector<SyncQueueData>> SyncQueueDao::getAll()
{
    return m_db.select(SyncQueueTable(), {}, {}, newestFirst);
}

std::unique_ptr<QueryWatch> SyncQueueDao::watchAll(std::function<void(const std::vector<SyncQueueData> &)> onRows,
                                                   std::function<void(const QString &)> onError)
{
    return m_db.watch<std::vector<SyncQueueData>>(
        {tableName}, [](SqlConnection &c) { return c.select<SyncQueueTable>({}, {}, newestFirst); }, std::move(onRows),
        [onError = std::move(onError)](const QString &error) {
            // Logged in any case, since the caller may pass no error handler.
            qWarning().noquote() << "SyncQueueDao: reading the queue failed:" << error;
            if (onError)
                onError(error);
        });
}

QCoro::Task<int> SyncQueueDao::retryAllFailed()
{
    // Exhausted rows are included, and with the count back at 0 they have all their retries again.
    const SyncQueueCompanion change = freshStart();
    auto job = m_db.update(change, failedWhere);
    co_return co_await job;
}

QCoro::Task<int> SyncQueueDao::retryOne(qint64 id)
{
    const SyncQueueCompanion change = freshStart();
    // Matches by id alone, whatever the status; the result is 0 when the row is gone.
    auto job = m_db.run([change, id](SqlConnection &c) { return c.update(change, QStringLiteral("id = ?"), {id}); });
    co_return co_await job;
}

QCoro::Task<int> SyncQueueDao::clearAllFailed()
{
    // Deletes without a copy; archiveFailed takes the same rows but keeps them in the archive.
    auto job = m_db.deleteWhere(SyncQueueTable(), failedWhere);
    co_return co_await job;
}

// The payload comes before the operation here, the reverse of replaceUnsentPayloadIn, and both are
// strings, so the compiler would not notice a swap.
QCoro::Task<int> SyncQueueDao::updatePendingPayload(QString entityType, QString entityId, QString payload,
                                                    QString operation)
{
    // Starting fresh gives the new payload a full set of retries, and even an exhausted row
    // becomes sendable again.
    SyncQueueCompanion change = freshStart();
    change.payload = payload;
    auto job = m_db.run([change, entityType, entityId, operation](SqlConnection &c) {
        return c.update(change,
                        QStringLiteral("entity_type = ? AND entity_id = ? AND operation = ? "
                                       "AND status IN ('pending', 'failed')"),
                        {entityType, entityId, operation});
    });
    co_return co_await job;
}

QCoro::Task<int> SyncQueueDao::countWaitingForOtherTenants()
{
    const QString tenant = currentTenant();
    // Rows without a tenant are left out because the current tenant may send them. With sendable
    // rows for a, b and none, and a signed in, the count is 1.
    const QString sql = u"SELECT COUNT(*) AS n FROM sync_queue WHERE "_qs + sendableWhere +
                        u" AND tenant_domain IS NOT NULL AND tenant_domain <> ?"_qs;
    SqlArgs args{tenant};
    auto job = m_db.rawSelect(sql, std::move(args));
    const SqlRows rows = co_await job;
    co_return rows.empty() ? 0 : int(rows.front().integer(u"n"));
}

std::unique_ptr<QueryWatch> SyncQueueDao::watchPendingCount(std::function<void(int)> onCount,
                                                            std::function<void(const QString &)> onError)
{
    // Claimed rows are in progress and drop out of this count until they are released or fail with
    // retries left.
    return watchCount(m_db, sendableWhere, std::move(onCount), std::move(onError));
}

std::unique_ptr<QueryWatch> SyncQueueDao::watchGivenUpCount(std::function<void(int)> onCount)
{
    // No row is in both this count and the pending one, since the two conditions exclude each
    // other.
    return watchCount(m_db, exhaustedWhere, std::move(onCount));
}
