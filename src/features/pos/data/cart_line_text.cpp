/*
 * Turns a cart line's numbers into text.
 */
#include "features/pos/data/cart_line_text.h"

#include "core/utils/number_text.h"

#include <cmath>

QString CartLineText::quantity(double quantity)
{
    // Infinity equals its own trunc, so the isfinite test is what keeps it out of this branch.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 2);
}

QString CartLineText::factor(double factor)
{
    return u"x"_qs + NumberText::write(factor);
}

QString CartLineText::amountField(double amount)
{
    return NumberText::writeFixed(amount, 2);
}
