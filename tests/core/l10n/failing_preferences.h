#pragma once

#include "core/storage/preferences.h"

#include <QHash>

#include <stdexcept>

// Preferences in memory whose reads or writes can be made to fail, the way a broken or locked
// settings file fails; used to show what a holder keeps when the store lets it down.
class FailingPreferences : public Preferences
{
public:
    bool failReads = false;
    bool failWrites = false;
    QHash<QString, QString> values;

    std::optional<QString> string(const QString &key) const override
    {
        if (failReads)
            throw std::runtime_error("preferences unreadable");
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString &key, const QString &value) override
    {
        if (failWrites)
            throw std::runtime_error("preferences not writable");
        values.insert(key, value);
    }
    void remove(const QString &key) override { values.remove(key); }
    bool contains(const QString &key) const override { return values.contains(key); }
};
