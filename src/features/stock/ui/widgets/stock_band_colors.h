#pragma once

#include "core/theme/app_colors.h"
#include "features/stock/providers/stock_band.h"

#include <QColor>

// The colours of the stock bands in the theme's palette: red the danger colour, orange the
// warning colour, green the accent. The same roles colour the summary's figures.
class StockBandColors
{
public:
    static QColor of(StockBand band, Brightness brightness);
    // The summary's value figure and a zero low-stock count.
    static QColor good(Brightness brightness) { return of(StockBand::green, brightness); }
    static QColor bad(Brightness brightness) { return of(StockBand::red, brightness); }
    // The border of an opening-inventory card with a pending value.
    static QColor pending(Brightness brightness);
};
