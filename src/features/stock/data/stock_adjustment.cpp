/*
 * Maps each adjustment reason to the fixed text that goes into the queued payload.
 */
#include "features/stock/data/stock_adjustment.h"

QString StockAdjustment::reasonName(StockAdjustmentReason reason)
{
    switch (reason) {
    case StockAdjustmentReason::purchase:
        return QStringLiteral("purchase");
    case StockAdjustmentReason::returnReason:
        return QStringLiteral("returnReason");
    case StockAdjustmentReason::damage:
        return QStringLiteral("damage");
    case StockAdjustmentReason::correction:
        return QStringLiteral("correction");
    case StockAdjustmentReason::opening:
        return QStringLiteral("opening");
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return QStringLiteral("correction");
}
