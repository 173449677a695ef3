/*
 * Checks the four ways a stock quantity is turned into text, one table row per value, with the
 * signs, halves and very large numbers where the forms part.
 */
#include "features/stock/data/stock_quantity_text.h"

#include <gtest/gtest.h>

TEST(StockQuantityText, eachFormWritesAQuantityAsTheCardsAndFieldsShowIt)
{
    // whole cuts the fraction off and rounded goes to the nearest whole number: 2.5 gives "2" and
    // "3", -2.7 gives "-2" and "-3". No form shows a negative zero, so -0.4 becomes "0" once its
    // fraction is gone.
    const struct
    {
        double value;
        const char *plain;
        const char *field;
        const char *whole;
        const char *rounded;
    } cases[] = {
        {2.7, "2.7", "2.70", "2", "3"},
        {3, "3.0", "3", "3", "3"},
        {-2, "-2.0", "-2", "-2", "-2"},
        {-0.0, "0.0", "0", "0", "0"},
        {2.5, "2.5", "2.50", "2", "3"},
        {-2.7, "-2.7", "-2.70", "-2", "-3"},
        {-0.4, "-0.4", "-0.40", "0", "0"},
        {0.1 + 0.2, "0.30000000000000004", "0.30", "0", "0"},
        {1e21, "1e+21", "1e+21", "1e+21", "1e+21"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StockQuantityText::plain(c.value), QString::fromLatin1(c.plain));
        EXPECT_EQ(StockQuantityText::field(c.value), QString::fromLatin1(c.field));
        EXPECT_EQ(StockQuantityText::whole(c.value), QString::fromLatin1(c.whole));
        EXPECT_EQ(StockQuantityText::rounded(c.value), QString::fromLatin1(c.rounded));
    }
}
