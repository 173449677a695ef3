/*
 * Maps a stored order status to a chart colour and a translated label through two separate tables,
 * both matched without regard to case.
 */
#include "features/dashboard/ui/widgets/order_status_look.h"

#include "core/l10n/app_localizations.h"
#include "features/dashboard/ui/widgets/dashboard_chart_colors.h"

QColor OrderStatusLook::color(const QString &status, const QColor &primary)
{
    const QString key = status.toLower();
    if (key == u"completed" || key == u"delivered")
        return DashboardChartColors::green;
    if (key == u"pending")
        return DashboardChartColors::amber;
    if (key == u"cancelled" || key == u"refunded")
        return DashboardChartColors::red;
    // The colour table covers more statuses than the label table: "Refunded" is red here, while
    // label() hands its stored text back.
    if (key == u"processing")
        return DashboardChartColors::blue;
    if (key == u"draft")
        return DashboardChartColors::slate;
    return primary;
}

QString OrderStatusLook::label(const QString &status, const AppLocalizations &messages)
{
    const QString key = status.toLower();
    if (key == u"completed")
        return messages.completed();
    if (key == u"delivered")
        return messages.delivered();
    if (key == u"pending")
        return messages.pending();
    if (key == u"cancelled")
        return messages.cancelled();
    if (key == u"processing")
        return messages.processing();
    // Returns the status as stored, not the lower-cased key, so "On Hold" keeps its capitals.
    return status;
}
