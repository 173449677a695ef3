#pragma once

#include <QString>

#include <optional>

// What a card shows of an order's lines, read for the rows in view in one grouped query.
struct OrderFigures
{
    double itemCount = 0.0;                 // the sum of the lines' quantities
    std::optional<QString> firstProductName; // of the order's first stored line
    double profit = 0.0;                    // sum of (price - purchase_price) * quantity - discount
};
