#include "shared/extensions/context_helpers.h"

#include "core/l10n/app_localizations.h"

#include <QGuiApplication>
#include <QWidget>

#include <stdexcept>

const AppLocalizations &ResponsiveContext::l10n()
{
    if (const AppLocalizations *messages = AppLocalizations::of())
        return *messages;
    throw std::logic_error("ResponsiveContext: messages asked for before an interface language was set");
}

bool ResponsiveContext::isRtl(const QWidget *widget)
{
    if (!widget)
        return QGuiApplication::layoutDirection() == Qt::RightToLeft;
    return widget->layoutDirection() == Qt::RightToLeft;
}

QString ResponsiveContext::localized(const QWidget *widget, const QString &english, const QString &arabic)
{
    return isRtl(widget) ? arabic : english;
}

bool ResponsiveContext::isTablet(const QWidget *widget)
{
    return isTabletWidth(windowWidth(widget));
}

double ResponsiveContext::contentPadding(const QWidget *widget)
{
    return contentPaddingFor(windowWidth(widget));
}

double ResponsiveContext::windowWidth(const QWidget *widget)
{
    if (!widget)
        return 0.0;
    return widget->window()->width();
}
