/*
 * Takes the language from the active catalogue, and from the widget's layout direction only when
 * there is none; pick() follows the same answer.
 */
#include "features/dashboard/ui/widgets/dashboard_language.h"

#include "core/l10n/app_localizations.h"
#include "shared/extensions/context_helpers.h"

bool DashboardLanguage::english(const QWidget *widget)
{
    const AppLocalizations *messages = AppLocalizations::of();
    return messages ? messages->isEnglish() : !ResponsiveContext::isRtl(widget);
}

QString DashboardLanguage::pick(const QWidget *widget, const QString &english, const QString &arabic)
{
    return DashboardLanguage::english(widget) ? english : arabic;
}
