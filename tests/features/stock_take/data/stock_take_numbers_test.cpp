#include "features/stock_take/data/stock_take_numbers.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(StockTakeNumbers, writesCountsQuantitiesAndSignedVariances)
{
    const struct
    {
        double value;
        const char *count;
        const char *quantity;
        const char *variance;
    } cases[] = {
        {0, "0", "0.0", "+0.0"},
        {-0.0, "0", "-0.0", "+0.0"},
        {5, "5", "5.0", "+5.0"},
        {2.5, "2.50", "2.5", "+2.5"},
        {2.7, "2.70", "2.7", "+2.7"},
        {-2, "-2", "-2.0", "-2.0"},
        {-2.5, "-2.50", "-2.5", "-2.5"},
        {0.1 + 0.2, "0.30", "0.30000000000000004", "+0.30000000000000004"},
        {12345678901234.0, "12345678901234", "12345678901234.0", "+12345678901234.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StockTakeNumbers::countField(c.value), QString::fromLatin1(c.count));
        EXPECT_EQ(StockTakeNumbers::quantity(c.value), QString::fromLatin1(c.quantity));
        EXPECT_EQ(StockTakeNumbers::variance(c.value), QString::fromLatin1(c.variance));
    }
}

TEST(StockTakeNumbers, gradesAVarianceAtTheBoundaryOfTwo)
{
    using G = StockTakeNumbers::Grade;
    const struct
    {
        double variance;
        G grade;
    } cases[] = {{0, G::matched}, {-0.0, G::matched}, {0.001, G::small}, {2, G::small}, {-2, G::small},
                 {2.0000001, G::large}, {-2.5, G::large}, {5, G::large}};
    for (const auto &c : cases)
        EXPECT_EQ(StockTakeNumbers::grade(c.variance), c.grade) << c.variance;
}

TEST(StockTakeNumbers, aCountFieldReadsDigitsOnly)
{
    const struct
    {
        QString text;
        std::optional<double> count;
    } cases[] = {
        {u"0"_qs, 0},
        {u"007"_qs, 7},
        {u"12"_qs, 12},
        {u"٣٥"_qs, 35},
        {u"۱۲"_qs, 12},
        {u""_qs, {}},
        {u" 5"_qs, {}},
        {u"+5"_qs, {}},
        {u"-5"_qs, {}},
        {u"2.5"_qs, {}},
        {u"5e3"_qs, {}},
        {u"123456789012345"_qs, 123456789012345.0},
        {u"12345678901234567890"_qs, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockTakeNumbers::readCount(c.text), c.count) << c.text.toStdString();
}
