/*
 * Converts between a microsecond count and milliseconds, seconds or text; toUnixSeconds and both
 * forms of toString go through toMSecs, so digits finer than a millisecond are dropped there.
 */
#include "core/db/date_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

namespace {
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // For -1 / 1000 the quotient is 0 with remainder -1 and unlike signs, so it steps down to -1;
    // -1000 divides evenly and stays -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

DateTime DateTime::now()
{
    using namespace std::chrono;
    return DateTime(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(), false);
}

DateTime DateTime::parseLocal(const QString &text)
{
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? fromMSecs(dt.toMSecsSinceEpoch()) : DateTime();
}

qint64 DateTime::toMSecs() const { return floorDiv(m_micros, 1000); }

qint64 DateTime::toUnixSeconds() const { return toMSecs() / 1000; }

QString DateTime::toString() const
{
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(toMSecs(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'Z';
    return QDateTime::fromMSecsSinceEpoch(toMSecs()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
