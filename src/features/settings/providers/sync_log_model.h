#pragma once

#include "core/db/list_status.h"
#include "core/db/watched_rows.h"
#include "core/sync/debug/sync_log_entry.h"

#include <QAbstractListModel>
#include <QList>

#include <vector>

class SyncActivityNotifier;
struct SyncQueueData;

// One of the sync log's two lists, computed again whenever the queue or the activity log
// changes: Recent (the activity log and the queue's rows that did not fail, newest first) or
// Failed (the queue's failed rows in the queue's order). Loading until the queue first answers;
// when the queue cannot be read, its error and no rows.
class SyncLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { recent, failed };
    enum Role { entryRole = Qt::UserRole + 1 };

    // Recent holds no more than this many entries.
    static constexpr int maxRecent = 200;

    using QueueRows = WatchedRows<SyncQueueData>;

    // The activity log is read only by Recent; both outlive the model.
    SyncLogModel(Kind kind, QueueRows &queue, SyncActivityNotifier &activity, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    ListStatus status() const;
    QString error() const;
    const SyncLogEntry &entry(int row) const { return m_entries.at(row); }
    const QList<SyncLogEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // A queue row as the log shows it.
    static SyncLogEntry entryOf(const SyncQueueData &row);
    static QList<SyncLogEntry> recent(const QList<SyncLogEntry> &activity, const std::vector<SyncQueueData> &rows);
    static QList<SyncLogEntry> failed(const std::vector<SyncQueueData> &rows);

signals:
    void statusChanged();

private:
    void recompute();

    Kind m_kind;
    QueueRows &m_queue;
    SyncActivityNotifier &m_activity;
    QList<SyncLogEntry> m_entries;
};
