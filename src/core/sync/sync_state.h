#pragma once

#include "core/db/date_time.h"

#include <QObject>
#include <QString>

#include <optional>

// The progress of the pull, as the status views show it. Replaced whole on every change.
struct SyncState
{
    bool isSyncing = false;
    // The phase or the plural entity name being pulled, shown unchanged.
    std::optional<QString> currentPhase;
    // Percent, 0 to 100.
    int progress = 0;
    std::optional<QString> error;
    std::optional<DateTime> lastSyncTime;

    bool operator==(const SyncState &) const = default;
};

// Holds the pull's progress for the process; writers replace the whole state.
class SyncStateNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const SyncState &state() const { return m_state; }
    void set(SyncState state);

signals:
    void changed();

private:
    SyncState m_state;
};
