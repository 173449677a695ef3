/*
 * Turns a stock band, or the pending state, into a pair of palette colours, from which
 * AppColors::pick takes one according to the brightness.
 */
#include "features/stock/ui/widgets/stock_band_colors.h"

QColor StockBandColors::of(StockBand band, Brightness brightness)
{
    switch (band) {
    case StockBand::red:
        return AppColors::pick(brightness, AppColors::danger, AppColors::dangerBright);
    case StockBand::orange:
        return AppColors::pick(brightness, AppColors::warn, AppColors::warnBright);
    case StockBand::green:
        return AppColors::pick(brightness, AppColors::accent, AppColors::accentBright);
    }
    // Reached only by a value outside the three bands, which gets the green band's colour.
    return AppColors::pick(brightness, AppColors::accent, AppColors::accentBright);
}

QColor StockBandColors::pending(Brightness brightness)
{
    return AppColors::pick(brightness, AppColors::info, AppColors::infoBright);
}
