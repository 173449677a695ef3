/*
 * Grades a quantity by testing the lowest band first, so each later test can rely on the earlier
 * ones having failed.
 */
#include "features/stock/providers/stock_band.h"

StockBand StockBands::ofProduct(double quantity, int threshold)
{
    if (quantity <= threshold)
        return StockBand::red;
    // Doubling as a double cannot overflow, even for the largest int threshold; with 10, a
    // quantity of 20 is still orange.
    if (quantity <= 2.0 * threshold)
        return StockBand::orange;
    return StockBand::green;
}

StockBand StockBands::ofVariant(double quantity, qint64 reorderLevel)
{
    if (quantity <= 0)
        return StockBand::red;
    if (reorderLevel > 0 && quantity <= double(reorderLevel))
        return StockBand::orange;
    return StockBand::green;
}
