#pragma once

#include "core/storage/stored_choice.h"

#include <QObject>
#include <QString>

class AppScope;
class Preferences;

enum class ThemeMode { System, Light, Dark };

// Holds the theme mode the user chose and keeps its name under "theme_mode" in the preferences.
// The stored mode is read once, on the first pass of the event loop after construction (or when
// load() is called first); a mode set before that read wins over it. The application's one holder
// is a scope service (scope.service<ThemeModeNotifier>()), which the root window and the
// settings page share.
class ThemeModeNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "theme_mode";

    explicit ThemeModeNotifier(Preferences &preferences, QObject *parent = nullptr);
    explicit ThemeModeNotifier(AppScope &scope);

    ThemeMode mode() const { return m_mode; }
    bool isLoaded() const { return m_choice.isLoaded(); }

    // Takes the mode at once and writes its name; a failed write keeps the mode for this run only.
    void setMode(ThemeMode mode);
    // Reads the stored mode now unless it has been read already. A read that fails counts as
    // nothing stored.
    void load();

    // "system", "light" or "dark".
    static QString nameOf(ThemeMode mode);
    // The mode with exactly this name; any other text (another case included) is System.
    static ThemeMode fromName(const QString &name);

signals:
    void changed();
    // The stored mode has been read; isLoaded() is true from here on.
    void loaded();

private:
    StoredChoice m_choice;
    ThemeMode m_mode = ThemeMode::System;
};
