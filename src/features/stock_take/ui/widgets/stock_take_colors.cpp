/*
 * Maps a stored status to its colour, and a line's variance to a text colour and a pill
 * background. Both variance functions take their grade from StockTakeNumbers::grade(), so text and
 * pill agree on what counts as matched, small or large.
 */
#include "features/stock_take/ui/widgets/stock_take_colors.h"

#include "features/stock_take/data/stock_take_numbers.h"

QColor StockTakeColors::ofStatus(const QString &status)
{
    if (status == u"draft")
        return draft;
    if (status == u"in_progress")
        return inProgress;
    if (status == u"completed")
        return completed;
    if (status == u"cancelled")
        return cancelled;
    return otherStatus;
}

QColor StockTakeColors::ofVariance(double variance)
{
    switch (StockTakeNumbers::grade(variance)) {
    case StockTakeNumbers::Grade::matched:
        return matched;
    case StockTakeNumbers::Grade::small:
        return smallVariance;
    case StockTakeNumbers::Grade::large:
        // Leaves the switch for the return below it, so the function ends in a value on every
        // path.
        break;
    }
    return largeVariance;
}

QColor StockTakeColors::varianceBackground(double variance)
{
    QColor pill = matchedPill;
    if (StockTakeNumbers::grade(variance) == StockTakeNumbers::Grade::small)
        pill = smallPill;
    else if (StockTakeNumbers::grade(variance) == StockTakeNumbers::Grade::large)
        pill = largePill;
    pill.setAlphaF(0.10f);
    return pill;
}
