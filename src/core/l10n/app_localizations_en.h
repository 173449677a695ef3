/*
 * Expands the shared key list into one override per message, so a key added there needs an English
 * definition before the program links.
 */
#pragma once

#include "core/l10n/app_localizations.h"

class AppLocalizationsEn final : public AppLocalizations
{
public:
#define VELTANO_L10N_OVERRIDE(key) QString key() const override;
    VELTANO_L10N_MESSAGES(VELTANO_L10N_OVERRIDE)
#undef VELTANO_L10N_OVERRIDE
    QString items(int count) const override;
    std::optional<UpcomingPage> upcomingPage(const QString &screen) const override;

    QString languageCode() const override
    {
        return QStringLiteral("en");
    }
};
