#pragma once

#include <QString>

// How stock quantities are written on the stock screens, one function per form so every card
// and field writes a quantity alike.
class StockQuantityText
{
public:
    // The shortest text that reads back as the same number, always with a fraction part: 2.7 as
    // "2.7", 3 as "3.0", -2 as "-2.0"; a negative zero is "0.0".
    static QString plain(double value);
    // What a count or entry field is filled with: a whole number without decimals ("5"), any
    // other with two ("2.50").
    static QString field(double value);
    // Cut towards zero to a whole number: 2.7 as "2", -2.7 as "-2".
    static QString whole(double value);
    // Rounded to a whole number, no separators: a stock value or a price on a card.
    static QString rounded(double value);
};
