#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class Preferences;

// An entity's pull cursor for one run. The device time is noted when the run starts, before its
// first request, and stored only when the run's listing was complete: a change made on the server
// while the pages were read is asked for again next time, and a listing cut short is read again
// from the old cursor.
class PullCursor
{
public:
    using Clock = std::function<QDateTime()>;

    // Reads the stored cursor of key and notes the time now (UTC, from clock when given).
    PullCursor(Preferences &preferences, QString key, const Clock &clock = {});

    // The stored cursor text, none for a full pull.
    const std::optional<QString> &stored() const { return m_stored; }
    bool delta() const { return m_stored.has_value(); }
    // The noted time as the cursor keeps it: ISO-8601 in UTC with milliseconds and "Z".
    const QString &notedText() const { return m_noted; }
    // Stores the noted time as the cursor.
    void moveToNotedTime();

    static QString deviceTimeText(const QDateTime &time);

private:
    Preferences &m_preferences;
    QString m_key;
    std::optional<QString> m_stored;
    QString m_noted;
};
