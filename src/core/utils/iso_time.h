#pragma once

#include "core/db/date_time.h"

#include <QDateTime>
#include <QString>

// A moment as the server's payloads take it: UTC with milliseconds, "2026-12-17T06:30:00.125Z".
inline QString isoUtc(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs(), Qt::UTC).toString(Qt::ISODateWithMs);
}
