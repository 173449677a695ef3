#pragma once

#include <QString>

#include <cstdint>

// A point in time to the microsecond that remembers whether it is meant as local time or UTC.
// Stored columns hold whole unix seconds; reading them gives a local date-time.
class DateTime
{
public:
    DateTime() = default;

    static DateTime fromMicros(qint64 microsSinceEpoch, bool utc = false) { return DateTime(microsSinceEpoch, utc); }
    static DateTime fromMSecs(qint64 msecsSinceEpoch, bool utc = false) { return DateTime(msecsSinceEpoch * 1000, utc); }
    static DateTime fromUnixSeconds(qint64 seconds) { return DateTime(seconds * 1000000, false); }
    static DateTime now();
    // "yyyy-MM-dd HH:mm:ss" read as local time (or UTC); an invalid text gives the epoch.
    static DateTime parseLocal(const QString &text);

    qint64 micros() const { return m_micros; }
    bool isUtc() const { return m_utc; }
    // Milliseconds since the epoch, rounded down to a whole millisecond.
    qint64 toMSecs() const;
    // Whole seconds as they are stored: the milliseconds divided by 1000, truncated toward zero.
    qint64 toUnixSeconds() const;
    DateTime toLocal() const { return DateTime(m_micros, false); }
    DateTime toUtc() const { return DateTime(m_micros, true); }
    DateTime addSecs(qint64 s) const { return DateTime(m_micros + s * 1000000, m_utc); }

    // yyyy-MM-dd HH:mm:ss.SSS in local time; a UTC value in UTC followed by "Z".
    QString toString() const;

    bool operator==(const DateTime &o) const { return m_micros == o.m_micros && m_utc == o.m_utc; }
    bool operator<(const DateTime &o) const { return m_micros < o.m_micros; }

private:
    DateTime(qint64 micros, bool utc) : m_micros(micros), m_utc(utc) {}
    qint64 m_micros = 0;
    bool m_utc = false;
};
