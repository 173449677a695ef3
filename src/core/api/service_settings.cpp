/*
 * Chooses the service's base domain; configured values are trimmed first, so one of only blanks
 * counts as unset and the next is tried.
 */
#include "core/api/service_settings.h"

#include "core/storage/preferences.h"

#include <QtGlobal>

QString ServiceSettings::baseDomain(const Preferences &preferences)
{
    const QString fromEnv = qEnvironmentVariable(baseDomainEnv).trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString stored = preferences.string(QString::fromLatin1(baseDomainKey)).value_or(QString()).trimmed();
    return stored.isEmpty() ? QString::fromLatin1(defaultBaseDomain) : stored;
}
