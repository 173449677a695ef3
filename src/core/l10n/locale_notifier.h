#pragma once

#include "core/storage/stored_choice.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Preferences;

// Holds the interface language the user chose and keeps it under "locale" in the preferences.
// The stored choice is read once, on the first pass of the event loop after construction (or
// when load() is called first), so that nothing waits on the store while the first frame is
// built. A choice made before that read wins over it.
class LocaleNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "locale";

    explicit LocaleNotifier(Preferences &preferences, QObject *parent = nullptr);

    // The chosen language code ("ar" or "en"), or none while the user has not chosen yet.
    const std::optional<QString> &locale() const { return m_locale; }
    // True once the stored choice has been read, whether or not there was one.
    bool isLoaded() const { return m_choice.isLoaded(); }

    // The language the interface speaks: the chosen one when we carry it; with no choice, the
    // first of the system's languages that we carry; Arabic otherwise.
    QString effectiveLanguage() const;
    QString effectiveLanguage(const QStringList &systemLocales) const;
    // The interface is laid out right to left (Arabic).
    bool isRtl() const;

    // Takes the locale's language code at once and writes it; a failed write keeps the choice
    // for this run only.
    void setLocale(const QString &locale);
    // English when the current choice is Arabic, Arabic otherwise (also with no choice).
    void toggleLanguage();

    // Reads the stored choice now unless it has been read already. A read that fails counts as
    // nothing stored.
    void load();

signals:
    // The chosen language changed.
    void changed();
    // The stored choice has been read; isLoaded() is true from here on.
    void loaded();

private:
    StoredChoice m_choice;
    std::optional<QString> m_locale;
};
