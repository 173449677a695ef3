/*
 * Answers views' questions about language, direction and width from live state and keeps none of
 * its own. The paired and failure texts follow the layout direction through isRtl, while l10n
 * follows the active messages, so the two rest on different sources.
 */
#include "shared/extensions/context_helpers.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/domain_messages.h"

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

QString ResponsiveContext::failureText(const QWidget *widget, const QString &message)
{
    return DomainMessages::text(message, isRtl(widget));
}

QString ResponsiveContext::failureText(const QWidget *widget, const std::exception &failure)
{
    return DomainMessages::text(failure, isRtl(widget));
}

QString ResponsiveContext::currentFailure(const QWidget *widget)
{
    return DomainMessages::current(isRtl(widget));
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
    // Without a widget the width counts as 0, which gives the phone layout and a padding of 16.
    if (!widget)
        return 0.0;
    // Measures the whole window, not the widget: a 300-pixel panel in a 900-pixel window still
    // counts as tablet.
    return widget->window()->width();
}
