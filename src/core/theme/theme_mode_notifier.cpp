/*
 * Keeps the mode in memory and exchanges its name with the stored choice. The constructor queues
 * load(); both load() and setMode() emit changed() only when the mode really differs.
 */
#include "core/theme/theme_mode_notifier.h"

#include "core/app_scope.h"

ThemeModeNotifier::ThemeModeNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_choice(preferences, preferenceKey, "ThemeModeNotifier", "theme mode")
{
    // Queued, so the creator can connect to the signals before load() emits them.
    QMetaObject::invokeMethod(this, &ThemeModeNotifier::load, Qt::QueuedConnection);
}

ThemeModeNotifier::ThemeModeNotifier(AppScope &scope) : ThemeModeNotifier(scope.preferences()) {}

void ThemeModeNotifier::setMode(ThemeMode mode)
{
    m_choice.markChosen();
    if (m_mode != mode) {
        m_mode = mode;
        emit changed();
    }
    // Written even when the mode did not change: choosing System before the read must still
    // replace a stored "dark".
    m_choice.write(nameOf(mode));
}

void ThemeModeNotifier::load()
{
    if (m_choice.isLoaded())
        return;
    const std::optional<QString> stored = m_choice.load();
    if (stored) {
        const ThemeMode mode = fromName(*stored);
        if (mode != m_mode) {
            m_mode = mode;
            emit changed();
        }
    }
    emit loaded();
}

QString ThemeModeNotifier::nameOf(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode ThemeModeNotifier::fromName(const QString &name)
{
    // Compares through nameOf(), so both directions agree; a mode left out of this list would read
    // back as System.
    for (const ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (name == nameOf(mode))
            return mode;
    }
    return ThemeMode::System;
}
