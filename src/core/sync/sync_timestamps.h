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
};
