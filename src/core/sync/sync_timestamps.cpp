/*
 * Keeps one time string per entity in the preferences; reads, writes and removals build the same
 * prefixed key, so the entity's spelling must match.
 */
#include "core/sync/sync_timestamps.h"

#include "core/storage/preferences.h"

#include <QDateTime>

namespace {

QString keyOf(const QString &entity)
{
    return QString::fromLatin1(SyncTimestamps::keyPrefix) + entity;
}

} // namespace

std::optional<QString> SyncTimestamps::get(const Preferences &preferences, const QString &entity)
{
    return preferences.string(keyOf(entity));
}

void SyncTimestamps::touch(Preferences &preferences, const QString &entity, std::optional<QString> serverTime)
{
    // A given server time is stored verbatim, even if empty; only a missing one falls back to this
    // device's UTC clock.
    preferences.setString(keyOf(entity),
                          serverTime ? *serverTime : QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

void SyncTimestamps::clear(Preferences &preferences, const QString &entity)
{
    preferences.remove(keyOf(entity));
}
