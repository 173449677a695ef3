/*
 * Builds the rows of one sync log list from the watched queue and, for Recent, the activity log.
 * Each change signal leads to recompute(), which rebuilds the whole list inside a model reset and
 * then announces the status. The static builders work on their arguments alone; status and error
 * come straight from the queue.
 */
#include "features/settings/providers/sync_log_model.h"

#include "sync_queue_table.h"
#include "core/sync/debug/sync_activity_notifier.h"

#include <algorithm>

SyncLogModel::SyncLogModel(Kind kind, QueueRows &queue, SyncActivityNotifier &activity, QObject *parent)
    : QAbstractListModel(parent), m_kind(kind), m_queue(queue), m_activity(activity)
{
    connect(&m_queue, &WatchedRowsBase::changed, this, &SyncLogModel::recompute);
    if (m_kind == Kind::recent)
        connect(&m_activity, &SyncActivityNotifier::changed, this, &SyncLogModel::recompute);
    // Fills the list from what the queue already holds, without waiting for its next change.
    recompute();
}

ListStatus SyncLogModel::status() const
{
    return m_queue.status();
}

QString SyncLogModel::error() const
{
    return m_queue.error();
}

int SyncLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an entry has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SyncLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    // Only entryRole carries data, so a view needs a delegate that asks for it.
    if (role == entryRole)
        return QVariant::fromValue(m_entries.at(index.row()));
    return {};
}

void SyncLogModel::recompute()
{
    // Every change of m_entries stays between begin and end, so views drop their old indexes.
    // While the queue has no rows to give, Recent is cleared too, even if the activity log has
    // entries.
    beginResetModel();
    if (m_queue.status() != ListStatus::rows)
        m_entries.clear();
    else if (m_kind == Kind::recent)
        m_entries = recent(m_activity.entries(), m_queue.rows());
    else
        m_entries = failed(m_queue.rows());
    endResetModel();
    emit statusChanged();
}

SyncLogEntry SyncLogModel::entryOf(const SyncQueueData &row)
{
    SyncLogEntry entry;
    entry.entityType = row.entityType;
    entry.operation = row.operation;
    entry.direction = QStringLiteral("push");
    entry.status = row.status;
    entry.timestamp = row.createdAt;
    entry.errorMessage = row.errorMessage;
    entry.retryCount = row.retryCount;
    // An empty id leaves entityId as the entry's default.
    if (!row.entityId.isEmpty())
        entry.entityId = row.entityId;
    return entry;
}

// Failed queue rows are left out because failed() lists them. Order matters: sorting and filtering
// come before the cut, so with 230 entries of which 50 are dropped, 180 remain and none is cut;
// with 260, the newest 200 of 210 stay.
QList<SyncLogEntry> SyncLogModel::recent(const QList<SyncLogEntry> &activity, const std::vector<SyncQueueData> &rows)
{
    QList<SyncLogEntry> merged = activity;
    for (const SyncQueueData &row : rows)
        if (row.status != u"failed")
            merged.append(entryOf(row));
    // Stable, so entries of one instant keep the activity log's order ahead of the queue's.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const SyncLogEntry &a, const SyncLogEntry &b) { return b.timestamp < a.timestamp; });
    // A pull reports each entity with a count of 0: only its failures are worth showing.
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [](const SyncLogEntry &e) {
                                    // Pushes pass whatever their count, which covers queue rows,
                                    // as entryOf sets no count. Any other entry needs a count of 1
                                    // or more, or an error.
                                    return e.direction != u"push" && e.count < 1 && !e.errorMessage;
                                }),
                 merged.end());
    if (merged.size() > maxRecent)
        merged.resize(maxRecent);
    return merged;
}

// No sorting and no limit here.
QList<SyncLogEntry> SyncLogModel::failed(const std::vector<SyncQueueData> &rows)
{
    QList<SyncLogEntry> entries;
    for (const SyncQueueData &row : rows)
        if (row.status == u"failed")
            entries.append(entryOf(row));
    return entries;
}
