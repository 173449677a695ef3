/*
 * Guards one stored preference against a race between its first read and the user's own choice.
 * The holder calls markChosen() when the user picks a value, write() to save it, and load() to
 * fetch what was stored. Exceptions from the preferences end here as warnings.
 */
#include "core/storage/stored_choice.h"

#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>

// The key is copied, but the two wording pointers and the preferences reference are kept as given
// and must outlive this object.
StoredChoice::StoredChoice(Preferences &preferences, const char *key, const char *owner, const char *subject)
    : m_preferences(preferences), m_key(QString::fromLatin1(key)), m_owner(owner), m_subject(subject)
{
}

void StoredChoice::markChosen()
{
    if (!m_loaded)
        m_chosenBeforeLoad = true;
}

void StoredChoice::write(const QString &value)
{
    try {
        m_preferences.setString(m_key, value);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("%1: saving the %2 failed:").arg(QLatin1String(m_owner), QLatin1String(m_subject))
                             << e.what();
    }
}

std::optional<QString> StoredChoice::load()
{
    std::optional<QString> stored;
    try {
        stored = m_preferences.string(m_key);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("%1: reading the stored %2 failed:")
                                    .arg(QLatin1String(m_owner), QLatin1String(m_subject))
                             << e.what();
    }
    // Set even when the read threw, so a failed read also counts as loaded.
    m_loaded = true;
    // If "fr" is stored and the user picks "en" before this runs, the "fr" just read is dropped
    // and the holder keeps "en".
    if (m_chosenBeforeLoad)
        return std::nullopt;
    return stored;
}
