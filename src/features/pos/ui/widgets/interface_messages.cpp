/*
 * Resolves the catalogue anew on each call, so a text fetched earlier keeps its language until
 * it's asked for again; pick() follows the same fallback as of().
 */
#include "features/pos/ui/widgets/interface_messages.h"

#include "core/l10n/app_localizations.h"
#include "shared/extensions/context_helpers.h"

const AppLocalizations &InterfaceMessages::of(const QWidget *widget)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(ResponsiveContext::isRtl(widget) ? QStringLiteral("ar") : QStringLiteral("en"));
}

QString InterfaceMessages::pick(const QWidget *widget, const QString &english, const QString &arabic)
{
    return of(widget).isEnglish() ? english : arabic;
}
