#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

class Preferences;

// The debug page's words for its files, and the one identifier that names its snapshots.
class SyncDebugFiles
{
public:
    static constexpr const char *deviceIdKey = "debug.sync_trace_device_id";

    // "512B", "1.5KB", "5.0MB": no space before the unit.
    static QString sizeLabel(qint64 bytes);
    // The file's name, " · " and its size (0 when it cannot be read).
    static QString fileLabel(const QFileInfo &file);
    // "09:05:03".
    static QString hms(const QDateTime &time);
    // The stored identifier; when there is none yet, "windows-" and the milliseconds of now,
    // stored at once so every later snapshot of the installation carries the same one.
    static QString deviceIdentifier(Preferences &preferences, qint64 nowMs);
    // After a purge: done when nothing is left, else how many files remain.
    static QString purgeStatus(const QString &done, qsizetype remaining);
};
