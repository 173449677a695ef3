/*
 * Writes quantities as text in four forms, three of which turn to the short number form from 1e15
 * up in size.
 */
#include "features/stock/data/stock_quantity_text.h"

#include "core/utils/number_text.h"

#include <cmath>

namespace {

// Past this a double holds no fraction any more, and 'f' would write every digit of it.
constexpr double kWholeLimit = 1e15;

QString noMinusZero(double value, int decimals)
{
    // Adding 0.0 turns -0.0 into 0.0, so -0.4 rounded or cut to a whole number reads "0", not
    // "-0".
    return QString::number(value + 0.0, 'f', decimals);
}

} // namespace

QString StockQuantityText::plain(double value)
{
    return NumberText::write(value + 0.0);
}

QString StockQuantityText::field(double value)
{
    // Infinity and NaN leave the field empty, whereas whole and rounded write them out.
    if (!std::isfinite(value))
        return QString();
    if (std::abs(value) < kWholeLimit && value == std::trunc(value))
        return noMinusZero(value, 0);
    if (std::abs(value) >= kWholeLimit)
        return NumberText::writeShort(value);
    // Only fractional values below the limit get here, such as 2.5.
    return noMinusZero(value, 2);
}

QString StockQuantityText::whole(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return std::abs(value) < kWholeLimit ? noMinusZero(std::trunc(value), 0) : NumberText::writeShort(value);
}

QString StockQuantityText::rounded(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return std::abs(value) < kWholeLimit ? noMinusZero(std::round(value), 0) : NumberText::writeShort(value);
}
