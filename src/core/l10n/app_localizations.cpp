/*
 * Chooses between two process-wide message catalogues by the language of a locale name. Locale
 * names are first reduced to a language code, and catalogueFor alone decides which codes have a
 * catalogue. setActive stores the choice in one shared pointer, which of() hands back.
 */
#include "core/l10n/app_localizations.h"

#include "core/l10n/app_localizations_ar.h"
#include "core/l10n/app_localizations_en.h"

#include <QLocale>

#include <stdexcept>

namespace {

const AppLocalizations *active = nullptr;

const AppLocalizations *catalogueFor(const QString &languageCode)
{
    // Both catalogues live for the process, so a pointer handed out stays valid.
    static const AppLocalizationsAr arabic;
    static const AppLocalizationsEn english;
    if (languageCode == u"ar")
        return &arabic;
    if (languageCode == u"en")
        return &english;
    return nullptr;
}

} // namespace

bool AppLocalizations::isEnglish() const
{
    return dynamic_cast<const AppLocalizationsEn *>(this) != nullptr;
}

const AppLocalizations *AppLocalizations::of()
{
    return active;
}

void AppLocalizations::setActive(const QString &locale)
{
    // lookup throws before the assignment, so an unsupported locale leaves the earlier catalogue
    // active.
    active = &lookup(locale);
}

void AppLocalizations::clearActive()
{
    active = nullptr;
}

QStringList AppLocalizations::supportedLanguages()
{
    return {QStringLiteral("ar"), QStringLiteral("en")};
}

bool AppLocalizations::isSupported(const QString &locale)
{
    return catalogueFor(languageCodeOf(locale)) != nullptr;
}

const AppLocalizations &AppLocalizations::lookup(const QString &locale)
{
    if (const AppLocalizations *found = catalogueFor(languageCodeOf(locale)))
        return *found;
    throw std::invalid_argument("AppLocalizations: unsupported locale \"" + locale.toStdString() +
                                "\"; the supported languages are ar and en");
}

QString AppLocalizations::resolveLanguage(const QStringList &preferredLocales)
{
    for (const QString &locale : preferredLocales) {
        const QString code = languageCodeOf(locale);
        // The bare code is returned, not the locale: {fr_FR, en_GB} gives en.
        if (catalogueFor(code))
            return code;
    }
    return supportedLanguages().constFirst();
}

QString AppLocalizations::languageCodeOf(const QString &locale)
{
    const QString trimmed = locale.trimmed();
    // An empty code matches no catalogue, so a blank locale counts as unsupported.
    if (trimmed.isEmpty())
        return {};
    const QLocale::Language language = QLocale(trimmed).language();
    // QLocale falls back to C for a name it does not know, so C here means unknown and the text is
    // cut by hand below.
    if (language != QLocale::C && language != QLocale::AnyLanguage)
        return QLocale::languageToCode(language);
    qsizetype cut = 0;
    while (cut < trimmed.size() && trimmed[cut] != u'_' && trimmed[cut] != u'-')
        ++cut;
    return trimmed.left(cut).toLower();
}
