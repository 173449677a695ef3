/*
 * Reads typed values out of stored strings and keeps those strings in an INI file through
 * QSettings. The typed getters depend only on the virtual string(), so they work the same over
 * another store. A missing key and an unreadable value both come back as nullopt, which leaves the
 * default to the caller.
 */
#include "core/storage/preferences.h"

#include <QSettings>

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    // Matching is exact: "True" or "yes" gives nullopt, not true or false.
    if (*s == u"true" || *s == u"1")
        return true;
    if (*s == u"false" || *s == u"0")
        return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::integer(const QString &key) const
{
    const auto s = string(key);
    if (!s)
        return std::nullopt;
    bool ok = false;
    // Text such as "12a", an empty string or a number beyond 64 bits clears ok and gives nullopt.
    const qint64 v = s->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

SettingsPreferences::SettingsPreferences(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

// Defined here because unique_ptr needs the complete QSettings type to delete it.
SettingsPreferences::~SettingsPreferences() = default;

std::optional<QString> SettingsPreferences::string(const QString &key) const
{
    // Without a default argument, a missing key yields an invalid QVariant, which tells it apart
    // from a stored empty string.
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void SettingsPreferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

bool SettingsPreferences::contains(const QString &key) const { return m_settings->contains(key); }
