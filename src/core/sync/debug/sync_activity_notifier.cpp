/*
 * Turns the outcome of a pull step into a log entry and passes it through the one insertion path,
 * which trims the list and then signals.
 */
#include "core/sync/debug/sync_activity_notifier.h"

#include <utility>

SyncActivityNotifier::SyncActivityNotifier(QObject *parent) : QObject(parent) {}

void SyncActivityNotifier::add(SyncLogEntry entry)
{
    // QList shares its data until written, so a copy taken earlier keeps showing what it held.
    m_entries.prepend(std::move(entry));
    // The newest entry sits at index 0, so cutting the tail drops the oldest: at 501 entries,
    // index 500 goes.
    if (m_entries.size() > maxEntries)
        m_entries.resize(maxEntries);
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
