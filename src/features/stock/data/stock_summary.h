#pragma once

#include <QtGlobal>

// The three figures above the stock list, over the active products.
struct StockSummary
{
    qint64 totalProducts = 0;
    // Purchase price times quantity, summed; a negative stock lowers it.
    double totalValue = 0;
    // Products at or below the low-stock threshold, zero and negative stock included.
    qint64 lowStockCount = 0;

    bool operator==(const StockSummary &) const = default;
};
