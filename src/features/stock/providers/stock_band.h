#pragma once

#include <QtGlobal>

// How a stock quantity stands, as the stock list colours it.
enum class StockBand { red, orange, green };

class StockBands
{
public:
    // Against the global threshold T: at or below T red, up to twice T orange, above green
    // (with T at 0 there is no orange band).
    static StockBand ofProduct(double quantity, int threshold);
    // Against the variant's own reorder level: 0 or less red, at or below a reorder level above
    // 0 orange, else green.
    static StockBand ofVariant(double quantity, qint64 reorderLevel);
};
