/*
 * Holds the id in one static string that init() fills; deviceId() returns a reference to it, so a
 * later init() changes what holders of that reference see.
 */
#include "core/utils/device_info.h"

#include "core/storage/preferences.h"

#include <QUuid>

QString DeviceInfo::s_deviceId;

void DeviceInfo::init(Preferences &preferences)
{
    const QString key = QString::fromLatin1(preferenceKey);
    QString id = preferences.string(key).value_or(QString());
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preferences.setString(key, id);
    }
    s_deviceId = id;
}

const QString &DeviceInfo::deviceId()
{
    return s_deviceId;
}
