#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The preferences store: small named values that outlive the process (theme, language, list
// view modes, the device id, sync flags). Keys are lower snake case or dotted.
class Preferences
{
public:
    virtual ~Preferences() = default;

    virtual std::optional<QString> string(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;

    std::optional<bool> boolean(const QString &key) const;
    void setBoolean(const QString &key, bool value) { setString(key, value ? QStringLiteral("true") : QStringLiteral("false")); }
    std::optional<qint64> integer(const QString &key) const;
    void setInteger(const QString &key, qint64 value) { setString(key, QString::number(value)); }
};

// Preferences kept in an INI file (QSettings), written through at once.
class SettingsPreferences : public Preferences
{
public:
    explicit SettingsPreferences(const QString &iniPath);
    ~SettingsPreferences() override;

    std::optional<QString> string(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;

private:
    std::unique_ptr<QSettings> m_settings;
};
