/*
 * Writes the total texts, returning nothing when there is no positive amount to show.
 */
#include "features/dashboard/ui/widgets/chart_totals.h"

#include "core/utils/formatters.h"

#include <cmath>

std::optional<ChartTotals::Pill> ChartTotals::trendPill(double current, double previous, const QString &symbol,
                                                        bool english)
{
    if (current <= 0 && previous <= 0)
        return std::nullopt;
    Pill pill{totalText(current, symbol, english), std::nullopt};
    // The comparison needs a positive earlier total to divide by; without one the pill carries the
    // total alone. From 120 to 150 gives "25.0%" and true. The text has no sign, so the flag alone
    // tells a fall from a rise, and no change counts as a rise.
    if (previous > 0) {
        const double change = (current - previous) / previous * 100;
        pill.change = Change{change >= 0, QString::number(std::fabs(change), 'f', 1) + u'%'};
    }
    return pill;
}

std::optional<QString> ChartTotals::monthTotal(double total, const QString &symbol, bool english)
{
    if (total <= 0)
        return std::nullopt;
    return totalText(total, symbol, english);
}

QString ChartTotals::totalText(double total, const QString &symbol, bool english)
{
    return (english ? QStringLiteral("Total") : QStringLiteral("الإجمالي")) + QStringLiteral(": ") +
           Formatters::amount(total, 2, symbol);
}
