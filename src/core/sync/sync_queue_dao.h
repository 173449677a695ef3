#pragma once

#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/db/sql_connection.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QueryWatch;
class SqlConnection;
class SyncTrace;

// One change to enqueue: what to call, with which body, for which local record.
struct QueuedChange
{
    QueuedChange(QString endpoint, QString entityId, QString entityType, QString method, QString operation,
                 QString payload, int priority = 1, std::optional<QString> idempotencyKey = {})
        : endpoint(std::move(endpoint)), entityId(std::move(entityId)), entityType(std::move(entityType)),
          method(std::move(method)), operation(std::move(operation)), payload(std::move(payload)), priority(priority),
          idempotencyKey(std::move(idempotencyKey))
    {
    }

    QString endpoint;
    QString entityId;
    QString entityType;
    QString method;
    QString operation;
    QString payload;
    int priority = 1;
    // A fresh version 4 UUID when not given.
    std::optional<QString> idempotencyKey;
    // "pending", or "in_progress" for a change the caller posts itself right after the commit:
    // the push passes leave such a row alone, and after a crash the orphan reset frees it. The
    // caller then settles it: completed where the answer is stored, removed with an undone
    // refusal, else handed back (handBack).
    QString status = QStringLiteral("pending");
};

// The outgoing change queue (`sync_queue`) and its archive (`sync_archive`).
//
// The local file is shared by every tenant signed in on this device, so each row remembers the
// tenant it was queued for (`tenant_domain`). Rows are claimed only for the tenant signed in at
// the time; rows of another tenant wait until that tenant signs in again. Rows written before
// the column existed carry no tenant and go to the first tenant that claims them.
class SyncQueueDao
{
public:
    // A failed row is sent again while its retry count is below this; at or above, exhausted.
    static constexpr int maxRetries = 10;
    // An "in_progress" row older than this is taken back by resetOrphanedInProgress.
    static constexpr qint64 orphanAgeSeconds = 30;
    // A "completed" row older than this is removed by clearCompleted.
    static constexpr qint64 completedKeepSeconds = 3600;

    inline static const QString pending = QStringLiteral("pending");
    inline static const QString inProgress = QStringLiteral("in_progress");
    inline static const QString completed = QStringLiteral("completed");
    inline static const QString failed = QStringLiteral("failed");
    // The error text of a row that went out in a batch whose reply was never read, or read
    // without settling it: the server may have made its record under the row's local id, which
    // only a batch can reclaim, so such a row is sent again only in a batch. Every such text
    // starts with batchMark; claims and orphan resets keep it.
    inline static const QString batchMark = QStringLiteral("sent in a batch");
    inline static const QString sentInBatch = QStringLiteral("sent in a batch; its reply was not read");
    // "sent in a batch; " + why the reply did not settle the row.
    static QString sentInBatchBut(const QString &why) { return batchMark + u"; "_qs + why; }
    static bool wasSentInBatch(const std::optional<QString> &error) { return error && error->startsWith(batchMark); }

    // Thrown by enqueue while no tenant is signed in: a change must know which server it is for.
    class NoTenant : public std::runtime_error
    {
    public:
        NoTenant() : std::runtime_error("no tenant is signed in: the change cannot be queued") {}
    };

    // Writes queue rows inside a caller's transaction (see transaction()).
    class Writer
    {
    public:
        // Inserts the row and returns its id; it commits or rolls back with the caller's
        // transaction. Throws NoTenant while no tenant is signed in, which rolls that
        // transaction back.
        qint64 enqueue(QueuedChange change);
        // Runs fn() in a savepoint of the caller's transaction: when it throws, what it wrote
        // (queue rows included) is undone and the exception goes on; the transaction stays open.
        template <class F> auto savepoint(F &&fn) -> decltype(fn());

    private:
        friend class SyncQueueDao;
        Writer(SqlConnection &connection, QString tenant, std::vector<QueuedChange> &written)
            : m_connection(connection), m_tenant(std::move(tenant)), m_written(written)
        {
        }
        SqlConnection &m_connection;
        QString m_tenant;
        std::vector<QueuedChange> &m_written; // with their keys filled in
    };

    explicit SyncQueueDao(AppDatabase &db, std::function<DateTime()> clock = &DateTime::now);

    // Called once after each enqueue has committed; the sync engine sets it to ask for a push.
    std::function<void()> onEnqueued;
    // The tenant domain signed in now ("" when signed out); rows are stamped and claimed by it.
    void setTenantSource(std::function<QString()> source) { m_tenantSource = std::move(source); }
    QString currentTenant() const;
    // Where "push.enqueue" is traced; none by default.
    void setTrace(SyncTrace *trace) { m_trace = trace; }

    // Inserts one "pending" row, then traces it and calls onEnqueued. A failing insert throws
    // and neither happens.
    QCoro::Task<void> enqueue(QString endpoint, QString entityId, QString entityType, QString method, QString operation,
                              QString payload, int priority = 1, std::optional<QString> idempotencyKey = {});
    QCoro::Task<void> enqueue(QueuedChange change);

    // Runs fn(SqlConnection &, Writer &) in one transaction: the caller's local write and the
    // rows it enqueues through the writer commit together or not at all. After the commit each
    // row is traced and onEnqueued is called once.
    template <class F> auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlConnection &, Writer &>>;

    // Sendable rows of the current tenant: "pending", or "failed" with retries left; priority
    // ascending, then oldest first.
    QCoro::Task<std::vector<SyncQueueData>> getPending();
    // In one transaction: getPending, then each row set to "in_progress" (error cleared).
    // Returns the rows as read. Nothing is claimed while no tenant is signed in.
    QCoro::Task<std::vector<SyncQueueData>> claimPending();
    // The same for the given tenant (the one whose client the caller holds).
    QCoro::Task<std::vector<SyncQueueData>> claimPendingFor(QString tenant);
    // Sets status and error_message (NULL without an error); nothing else changes.
    QCoro::Task<void> markStatus(qint64 id, QString status, std::optional<QString> error = {});
    // Adds times to the row's retry count (one statement) and announces the table.
    QCoro::Task<void> incrementRetry(qint64 id, int times = 1);
    // The same for many rows, in one transaction.
    QCoro::Task<void> markStatus(std::vector<qint64> ids, QString status, std::optional<QString> error = {});
    // A row's outcome as one write: markStatus, then attempts added to the retry count.
    QCoro::Task<void> settle(qint64 id, QString status, std::optional<QString> error = {}, int attempts = 0);
    // The same inside the caller's transaction; announces the table.
    static void settleIn(SqlConnection &c, qint64 id, const QString &status, const std::optional<QString> &error = {},
                         int attempts = 0);
    // Runs fn(SqlConnection &) and marks the row "completed" in one transaction: what a pushed
    // change writes into its record and the end of its queue row commit together, or neither
    // does and the row is sent again.
    template <class F> QCoro::Task<std::invoke_result_t<F, SqlConnection &>> complete(qint64 id, F fn);
    // Every "failed" row, newest first.
    QCoro::Task<std::vector<SyncQueueData>> getFailed();
    // Every failed row with maxRetries or more failures.
    QCoro::Task<std::vector<SyncQueueData>> getExhaustedFailed();
    // Moves every failed row to the archive in one transaction; returns how many.
    QCoro::Task<int> archiveFailed();
    // Moves the exhausted rows to the archive in one transaction; returns how many.
    QCoro::Task<int> archiveExhausted();
    // Puts "in_progress" rows created more than minAgeSeconds ago back to "pending" (0: every
    // one, for the first pass of a process, when none can still be on its way).
    QCoro::Task<int> resetOrphanedInProgress(qint64 minAgeSeconds = orphanAgeSeconds);
    // Puts the given rows back to "pending" where they are still "in_progress", their error
    // text kept and no attempt counted: what a pass claimed and did not settle.
    QCoro::Task<int> releaseClaimed(std::vector<qint64> ids);
    // A change posted at once that did not get its answer: its "in_progress" row back to
    // "pending" (error kept, no attempt counted) for the next push, which is asked for.
    QCoro::Task<void> handBack(qint64 id);
    // Inside the caller's transaction: removes one row (a change undone before it was sent).
    static void removeIn(SqlConnection &c, qint64 id);
    // Inside the caller's transaction, for the rows of one record: whether one is on its way
    // ("in_progress"), removing those not yet sent ("pending" or "failed"), and replacing the
    // payload of the unsent ones of an operation (their keys kept). Announce the table.
    static bool inFlightIn(SqlConnection &c, const QString &entityType, const QString &entityId);
    // Inside the caller's transaction: whether the record's creation may have reached the server
    // although no server id came back yet (on its way, or failed after a batch sent it).
    static bool creationMayBeOutIn(SqlConnection &c, const QString &entityType, const QString &entityId);
    // Whether any change of the record is still to be sent or on its way.
    static bool waitingIn(SqlConnection &c, const QString &entityType, const QString &entityId);
    // Whether any change of the table's row id is still to be sent or on its way, under any of
    // the entity types that name the table's rows.
    static bool waitingForRowIn(SqlConnection &c, QStringView table, const QString &id);
    // The server ids that deletions of the table's rows name (in their payload's "id" or as the
    // last step of their path), whatever their status: sent, failed or still to be sent. A
    // completed one is known while the queue keeps it (completedKeepSeconds).
    static QSet<QString> deletedServerIdsIn(SqlConnection &c, QStringView table);
    static int removeUnsentIn(SqlConnection &c, const QString &entityType, const QString &entityId);
    static int replaceUnsentPayloadIn(SqlConnection &c, const QString &entityType, const QString &entityId,
                                      const QString &operation, const QString &payload);
    // Deletes "completed" rows created more than completedKeepSeconds ago.
    QCoro::Task<int> clearCompleted();
    // Every row, newest first.
    QCoro::Task<std::vector<SyncQueueData>> getAll();
    // Every row, newest first, now and after every change of the queue; a failed read goes to
    // onError (logged when there is none).
    std::unique_ptr<QueryWatch> watchAll(std::function<void(const std::vector<SyncQueueData> &)> onRows,
                                         std::function<void(const QString &)> onError = {});
    // Failed rows back to "pending" with no retries and no error; returns how many changed.
    QCoro::Task<int> retryAllFailed();
    QCoro::Task<int> retryOne(qint64 id);
    // Deletes the failed rows without archiving them.
    QCoro::Task<int> clearAllFailed();
    // Replaces the payload of a record's queued change of one operation that is still pending or
    // failed, and sends it afresh (no retries, no error).
    QCoro::Task<int> updatePendingPayload(QString entityType, QString entityId, QString payload, QString operation);
    // How many sendable rows wait for a tenant other than the current one.
    QCoro::Task<int> countWaitingForOtherTenants();

    // The rows still to send, of every tenant. onCount gets the count now and again after every
    // change of the queue; destroying the handle stops it. onError hears a count that could not
    // be read.
    std::unique_ptr<QueryWatch> watchPendingCount(std::function<void(int)> onCount,
                                                  std::function<void(const QString &)> onError = {});
    // The "failed" rows that have used up their retries.
    std::unique_ptr<QueryWatch> watchGivenUpCount(std::function<void(int)> onCount);

private:
    void announce(const std::vector<QueuedChange> &written);
    // transaction's coroutine, one for each result type rather than one for each caller's job.
    template <class R> QCoro::Task<R> transactionJob(std::function<R(SqlConnection &, Writer &)> fn);

    AppDatabase &m_db;
    std::function<DateTime()> m_clock;
    std::function<QString()> m_tenantSource;
    SyncTrace *m_trace = nullptr;
};

template <class F> auto SyncQueueDao::Writer::savepoint(F &&fn) -> decltype(fn())
{
    const std::size_t mark = m_written.size();
    try {
        return m_connection.transaction(std::forward<F>(fn));
    } catch (...) {
        m_written.erase(m_written.begin() + std::ptrdiff_t(mark), m_written.end());
        throw;
    }
}

template <class F>
auto SyncQueueDao::transaction(F fn) -> QCoro::Task<std::invoke_result_t<F, SqlConnection &, Writer &>>
{
    using R = std::invoke_result_t<F, SqlConnection &, Writer &>;
    return transactionJob<R>(std::function<R(SqlConnection &, Writer &)>(std::move(fn)));
}

template <class R> QCoro::Task<R> SyncQueueDao::transactionJob(std::function<R(SqlConnection &, Writer &)> fn)
{
    auto written = std::make_shared<std::vector<QueuedChange>>();
    const QString tenant = currentTenant();
    // Rows land in written as they are inserted; a failed transaction throws out of the await
    // below, so they are never announced.
    auto job = [fn = std::move(fn), written, tenant](SqlConnection &c) mutable -> R {
        Writer writer(c, tenant, *written);
        return fn(c, writer);
    };
    if constexpr (std::is_void_v<R>) {
        auto committed = m_db.transaction(std::move(job));
        co_await committed;
        announce(*written);
    } else {
        auto committedWithResult = m_db.transaction(std::move(job));
        R result = co_await committedWithResult;
        announce(*written);
        co_return result;
    }
}

template <class F> QCoro::Task<std::invoke_result_t<F, SqlConnection &>> SyncQueueDao::complete(qint64 id, F fn)
{
    using R = std::invoke_result_t<F, SqlConnection &>;
    auto job = [id, fn = std::move(fn)](SqlConnection &c) mutable -> R {
        if constexpr (std::is_void_v<R>) {
            fn(c);
            settleIn(c, id, completed);
        } else {
            R result = fn(c);
            settleIn(c, id, completed);
            return result;
        }
    };
    return m_db.transaction(std::move(job));
}
