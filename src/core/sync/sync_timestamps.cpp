#include "core/sync/sync_timestamps.h"

#include "core/storage/preferences.h"

std::optional<QString> SyncTimestamps::get(const Preferences &preferences, const QString &entity)
{
    return preferences.string(QString::fromLatin1(keyPrefix) + entity);
}
