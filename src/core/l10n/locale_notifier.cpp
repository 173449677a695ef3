#include "core/l10n/locale_notifier.h"

#include "core/l10n/app_localizations.h"
#include "core/storage/preferences.h"

#include <QDebug>
#include <QLocale>

#include <exception>

LocaleNotifier::LocaleNotifier(Preferences &preferences, QObject *parent) : QObject(parent), m_preferences(preferences)
{
    QMetaObject::invokeMethod(this, &LocaleNotifier::load, Qt::QueuedConnection);
}

QString LocaleNotifier::effectiveLanguage() const
{
    return effectiveLanguage(QLocale::system().uiLanguages());
}

QString LocaleNotifier::effectiveLanguage(const QStringList &systemLocales) const
{
    // A stored language we do not carry falls back to the first supported one, not to the
    // system's: the choice replaces the system's list.
    return AppLocalizations::resolveLanguage(m_locale ? QStringList{*m_locale} : systemLocales);
}

bool LocaleNotifier::isRtl() const
{
    return effectiveLanguage() == u"ar";
}

void LocaleNotifier::setLocale(const QString &locale)
{
    const QString code = AppLocalizations::languageCodeOf(locale);
    if (code.isEmpty())
        return;
    if (!m_loaded)
        m_chosenBeforeLoad = true;
    if (m_locale != code) {
        m_locale = code;
        emit changed();
    }
    try {
        m_preferences.setString(QString::fromLatin1(preferenceKey), code);
    } catch (const std::exception &e) {
        qWarning().noquote() << "LocaleNotifier: saving the language failed:" << e.what();
    }
}

void LocaleNotifier::toggleLanguage()
{
    setLocale(m_locale == u"ar" ? QStringLiteral("en") : QStringLiteral("ar"));
}

void LocaleNotifier::load()
{
    if (m_loaded)
        return;
    std::optional<QString> stored;
    try {
        stored = m_preferences.string(QString::fromLatin1(preferenceKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "LocaleNotifier: reading the stored language failed:" << e.what();
    }
    const QString code = stored ? AppLocalizations::languageCodeOf(*stored) : QString();
    // Both facts are in place before anyone is told, so a listener of either finds the other.
    m_loaded = true;
    const bool adopt = !m_chosenBeforeLoad && !code.isEmpty() && m_locale != code;
    if (adopt) {
        m_locale = code;
        emit changed();
    }
    emit loaded();
}
