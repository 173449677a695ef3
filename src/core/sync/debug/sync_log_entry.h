#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

// One entry of the activity log (and of the sync log screen's merged list).
struct SyncLogEntry
{
    QString entityType;
    QString operation;
    // "push" or "pull".
    QString direction;
    QString status;
    DateTime timestamp;
    qint64 count = 0;
    std::optional<QString> errorMessage;
    qint64 retryCount = 0;
    std::optional<QString> entityId;
};
