#include "core/sync/debug/sync_activity_notifier.h"

#include <algorithm>
#include <utility>

SyncActivityNotifier::SyncActivityNotifier(QObject *parent) : QObject(parent) {}

void SyncActivityNotifier::add(SyncLogEntry entry)
{
    // A new list every time, so whoever holds the previous one keeps seeing it unchanged.
    QList<SyncLogEntry> next;
    next.reserve(std::min<qsizetype>(m_entries.size() + 1, maxEntries));
    next.append(std::move(entry));
    for (const SyncLogEntry &older : std::as_const(m_entries)) {
        if (next.size() >= maxEntries)
            break;
        next.append(older);
    }
    m_entries = std::move(next);
    emit changed();
}

void SyncActivityNotifier::logPull(const QString &entityType, qint64 count, std::optional<QString> error)
{
    SyncLogEntry entry;
    entry.entityType = entityType;
    entry.operation = QStringLiteral("pull");
    entry.direction = QStringLiteral("pull");
    entry.status = error ? QStringLiteral("failed") : QStringLiteral("completed");
    entry.timestamp = DateTime::now();
    entry.count = count;
    entry.errorMessage = std::move(error);
    add(std::move(entry));
}
