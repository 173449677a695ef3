#include "core/theme/theme_mode_notifier.h"

#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>

ThemeModeNotifier::ThemeModeNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    QMetaObject::invokeMethod(this, &ThemeModeNotifier::load, Qt::QueuedConnection);
}

void ThemeModeNotifier::setMode(ThemeMode mode)
{
    if (!m_loaded)
        m_chosenBeforeLoad = true;
    if (m_mode != mode) {
        m_mode = mode;
        emit changed();
    }
    try {
        m_preferences.setString(QString::fromLatin1(preferenceKey), nameOf(mode));
    } catch (const std::exception &e) {
        qWarning().noquote() << "ThemeModeNotifier: saving the theme mode failed:" << e.what();
    }
}

void ThemeModeNotifier::load()
{
    if (m_loaded)
        return;
    std::optional<QString> stored;
    try {
        stored = m_preferences.string(QString::fromLatin1(preferenceKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "ThemeModeNotifier: reading the stored theme mode failed:" << e.what();
    }
    m_loaded = true;
    if (stored && !m_chosenBeforeLoad) {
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
    for (const ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (name == nameOf(mode))
            return mode;
    }
    return ThemeMode::System;
}
