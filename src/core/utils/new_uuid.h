#pragma once

#include <QString>
#include <QUuid>

// A new random id for a local record, without braces.
inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
