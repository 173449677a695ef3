#pragma once

#include "stock_takes_table.h"

#include <algorithm>
#include <vector>

// One stock take and its lines, by product name. The figures are counted from the lines on
// every read; a line matches only when its variance is exactly 0, so a line never counted
// matches when the system held none of it.
struct StockTakeWithItems
{
    StockTake stockTake;
    std::vector<StockTakeItem> items;

    int totalItems() const { return int(items.size()); }
    int matchedItems() const
    {
        return int(std::count_if(items.begin(), items.end(), [](const StockTakeItem &i) { return i.variance == 0.0; }));
    }
    int varianceItems() const { return totalItems() - matchedItems(); }
};
