#pragma once

#include "core/sync/debug/sync_log_entry.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The short in-memory record of what synchronisation recently did, newest first.
class SyncActivityNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxEntries = 500;

    explicit SyncActivityNotifier(QObject *parent = nullptr);

    const QList<SyncLogEntry> &entries() const { return m_entries; }
    // Puts the entry first; the oldest entries beyond maxEntries drop out.
    void add(SyncLogEntry entry);
    // One entity step of a pull: "completed" without an error, "failed" with one.
    void logPull(const QString &entityType, qint64 count, std::optional<QString> error = std::nullopt);

signals:
    void changed();

private:
    QList<SyncLogEntry> m_entries;
};
