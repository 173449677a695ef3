#include "core/l10n/locale_notifier.h"

#include "core/l10n/app_localizations.h"
#include <QLocale>

LocaleNotifier::LocaleNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_choice(preferences, preferenceKey, "LocaleNotifier", "language")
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
    m_choice.markChosen();
    if (m_locale != code) {
        m_locale = code;
        emit changed();
    }
    m_choice.write(code);
}

void LocaleNotifier::toggleLanguage()
{
    setLocale(m_locale == u"ar" ? QStringLiteral("en") : QStringLiteral("ar"));
}

void LocaleNotifier::load()
{
    if (m_choice.isLoaded())
        return;
    // The read marks the choice loaded before anyone is told, so a listener of either signal
    // finds both facts in place.
    const std::optional<QString> stored = m_choice.load();
    const QString code = stored ? AppLocalizations::languageCodeOf(*stored) : QString();
    const bool adopt = !code.isEmpty() && m_locale != code;
    if (adopt) {
        m_locale = code;
        emit changed();
    }
    emit loaded();
}
