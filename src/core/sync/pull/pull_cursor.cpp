/*
 * Keeps two cursor texts for a run: the stored one, read once at construction, and the device time
 * noted then, which moveToNotedTime writes under the same key.
 */
#include "core/sync/pull/pull_cursor.h"

#include "core/sync/sync_timestamps.h"

PullCursor::PullCursor(Preferences &preferences, QString key, const Clock &clock)
    : m_preferences(preferences), m_key(std::move(key)), m_stored(SyncTimestamps::get(preferences, m_key)),
      m_noted(deviceTimeText(clock ? clock() : QDateTime::currentDateTimeUtc()))
{
}

void PullCursor::moveToNotedTime()
{
    SyncTimestamps::touch(m_preferences, m_key, m_noted);
}

QString PullCursor::deviceTimeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}
