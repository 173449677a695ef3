#pragma once

#include <QString>

// How the till and its receipt write the figures of one cart line where they are read at a glance.
class CartLineText
{
public:
    // A whole quantity as a whole number (3), any other with two decimals (2.50, 0.33).
    static QString quantity(double quantity);
    // A unit's tag in the unit sheet: "x" and the factor in the shortest form that reads back as
    // the same number, with at least one digit after the point (x12.0, x0.5, x0.08333333333333333).
    static QString factor(double factor);
    // What an amount field of the editors is filled with: two decimals (more when two would
    // round it) and no grouping, so that it reads back as the amount.
    static QString amountField(double amount);
};
