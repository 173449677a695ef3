/*
 * Checks how a quantity is sorted into red, orange and green. A product is red up to the
 * threshold, orange up to twice that and green above; a variant is red at 0 or less, orange up to
 * its reorder level and green above.
 */
#include "features/stock/providers/stock_band.h"

#include <gtest/gtest.h>

TEST(StockBands, aProductStandsAgainstTheThresholdAndItsDouble)
{
    // At a threshold of 10, 20 is still orange and 20.5 already green, so the fraction counts. At
    // 0 the double is 0 too, which leaves no room for orange.
    const struct
    {
        double quantity;
        int threshold;
        StockBand expected;
    } cases[] = {
        {10, 10, StockBand::red},    {11, 10, StockBand::orange}, {20, 10, StockBand::orange},
        {20.5, 10, StockBand::green}, {21, 10, StockBand::green},  {-4, 10, StockBand::red},
        {0, 0, StockBand::red},      {-1, 0, StockBand::red},     {0.5, 0, StockBand::green},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockBands::ofProduct(c.quantity, c.threshold), c.expected) << c.quantity << " at " << c.threshold;
}

TEST(StockBands, aVariantStandsAgainstItsOwnReorderLevel)
{
    const struct
    {
        double quantity;
        qint64 reorderLevel;
        StockBand expected;
    } cases[] = {
        {3, 0, StockBand::green}, {5, 5, StockBand::orange}, {6, 5, StockBand::green},
        {0, 0, StockBand::red},   {0, 5, StockBand::red},    {-2, 0, StockBand::red},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockBands::ofVariant(c.quantity, c.reorderLevel), c.expected)
            << c.quantity << " at " << c.reorderLevel;
}
