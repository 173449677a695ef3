#pragma once

#include <QString>

#include <optional>

class Preferences;

// One choice the user makes in the settings (the language, the theme mode), kept under one
// preference key. The stored value is read once, and a choice made before that read wins over
// it. Reads and writes that fail are logged and otherwise treated as if the store were empty
// or the value kept for this run only, so a broken preferences file never stops the app.
class StoredChoice
{
public:
    // `owner` and `subject` only word the warnings ("LocaleNotifier", "language").
    StoredChoice(Preferences &preferences, const char *key, const char *owner, const char *subject);

    // True once the stored value has been read, whether or not there was one.
    bool isLoaded() const { return m_loaded; }

    // The user has chosen; a read still to come must not undo it.
    void markChosen();
    // Writes the chosen value; a failed write is logged.
    void write(const QString &value);

    // Reads the stored value and marks it read. Gives the value the holder should take: none
    // when nothing is stored, the read failed, or the user chose before the read.
    std::optional<QString> load();

private:
    Preferences &m_preferences;
    QString m_key;
    const char *m_owner;
    const char *m_subject;
    bool m_loaded = false;
    bool m_chosenBeforeLoad = false;
};
