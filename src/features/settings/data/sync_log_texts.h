#pragma once

#include "core/db/date_time.h"

#include <QString>

struct SyncLogEntry;

// The words of one sync log entry, in Arabic or in English: what failed in a shop keeper's words,
// how long ago, its status and its title.
class SyncLogTexts
{
public:
    // An error text longer than this is cut, with "..." after it, when it names no status.
    static constexpr qsizetype maxErrorLength = 150;

    // The classifier's message for the first three-digit run of the text when that is 400 or
    // more; the text itself (cut) otherwise.
    static QString friendlyError(const QString &errorText, bool arabic);
    // "Just now", "5m ago", "3h ago", "2d ago", then the day as 5/3/2026.
    static QString timeAgo(const DateTime &timestamp, const DateTime &now, bool arabic);
    // "Synced", "Failed", "Syncing", "Pending"; any other status as it is.
    static QString statusLabel(const QString &status, bool arabic);
    // "Sync" for a pull; the operation's own name otherwise.
    static QString operationLabel(const SyncLogEntry &entry, bool arabic);
    // The operation, a space and the entity's name ("Create Order").
    static QString title(const SyncLogEntry &entry, bool arabic);
};
