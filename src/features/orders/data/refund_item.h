#pragma once

#include <QString>

// One line to refund, as the refund screen builds it.
struct RefundItem
{
    QString productId;
    QString productName;
    int quantity = 1;        // whole units, at least 1
    double unitPrice = 0.0;
    double unitTax = 0.0;    // the tax of one unit
    // The sold line's unit factor (1 when it had none): the stock goes back by quantity × factor.
    double conversionFactor = 1.0;
};
