#pragma once

#include <QString>

// One line being entered on a return form.
struct ReturnItemInput
{
    QString productId;
    QString productName;
    double quantity = 0.0;
    double unitPrice = 0.0;
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
};
