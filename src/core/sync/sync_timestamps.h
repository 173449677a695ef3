#pragma once

#include <QString>

#include <optional>

class Preferences;

// The pull cursor of each entity: a time text kept in the preferences under "sync_ts_" +
// the entity's cursor key.
class SyncTimestamps
{
public:
    static constexpr const char *keyPrefix = "sync_ts_";

    static std::optional<QString> get(const Preferences &preferences, const QString &entity);
    // Stores the server's time text when one is given, else the device's time now in UTC as
    // ISO-8601 text.
    static void touch(Preferences &preferences, const QString &entity, std::optional<QString> serverTime = {});
    // Forgets the cursor, so the next pull of the entity asks for everything.
    static void clear(Preferences &preferences, const QString &entity);
};
