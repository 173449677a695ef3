/*
 * Formats file sizes, times and purge results as short texts, and keeps one identifier in the
 * preferences. The functions share no state, and only deviceIdentifier() stores anything.
 */
#include "features/settings/data/sync_debug_files.h"

#include "core/storage/preferences.h"

QString SyncDebugFiles::sizeLabel(qint64 bytes)
{
    // The units step at 1024: 1023 gives "1023B" and 1536 gives "1.5KB". Megabytes are the largest
    // unit, so 2048 of them still read "2048.0MB".
    if (bytes < 1024)
        return QString::number(bytes) + u"B"_qs;
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + u"KB"_qs;
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + u"MB"_qs;
}

QString SyncDebugFiles::fileLabel(const QFileInfo &file)
{
    QFileInfo fresh(file.absoluteFilePath());
    // Read from the file itself: the listing may be older than its last lines.
    fresh.setCaching(false);
    const qint64 size = fresh.exists() ? fresh.size() : 0;
    return fresh.fileName() + u" · "_qs + sizeLabel(size);
}

QString SyncDebugFiles::hms(const QDateTime &time)
{
    return time.toLocalTime().toString(u"HH:mm:ss"_qs);
}

QString SyncDebugFiles::deviceIdentifier(Preferences &preferences, qint64 nowMs)
{
    const QString key = QString::fromLatin1(deviceIdKey);
    // An empty stored value counts as none. Once one is made, nowMs no longer matters and later
    // calls return the same text.
    const std::optional<QString> stored = preferences.string(key);
    if (stored && !stored->isEmpty())
        return *stored;
    const QString made = u"windows-"_qs + QString::number(nowMs);
    preferences.setString(key, made);
    return made;
}

QString SyncDebugFiles::purgeStatus(const QString &done, qsizetype remaining)
{
    if (remaining == 0)
        return done;
    return u"Purge incomplete: %1 file(s) remain"_qs.arg(remaining);
}
