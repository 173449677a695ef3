/*
 * Checks NumberText in both directions, from text to double and from double to text. The rule that
 * joins them is that written text reads back as exactly the same value, so some results of writing
 * are fed to read again. Text that is not a finite number gives no value rather than zero.
 */
#include "core/utils/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ReadCase
{
    const char16_t *text;
    std::optional<double> expected;
};

TEST(NumberTextTest, readsWhatAUserOrAFileTypes)
{
    // Arabic-Indic and Persian digits count as digits, and ٫ as the decimal sign. A comma is
    // refused, not taken as grouping, and 1e999 is refused because it overflows a double.
    const ReadCase cases[] = {
        {u"2.9", 2.9},
        {u" 12 ", 12.0},
        {u"-1.5", -1.5},
        {u"+3", 3.0},
        {u"1e3", 1000.0},
        {u"٣٫٥", 3.5},
        {u"۱۲", 12.0},
        {u"00123", 123.0},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"abc", std::nullopt},
        {u"1,000", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"12abc", std::nullopt},
        {u"nan", std::nullopt},
        {u"inf", std::nullopt},
        {u"1e", std::nullopt},
        {u"-", std::nullopt},
        {u"1e999", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberText::read(text), c.expected) << text.toStdString();
    }
}

TEST(NumberTextTest, aCellIsEmptyANumberOrRefused)
{
    // A blank cell is readable too, so a caller has to look at empty before it relies on value.
    EXPECT_TRUE(NumberText::readCell(u"  ").empty);
    EXPECT_TRUE(NumberText::readCell(u"  ").readable());
    EXPECT_EQ(NumberText::readCell(u"4.25").value, 4.25);
    const auto refused = NumberText::readCell(u"abc");
    EXPECT_FALSE(refused.empty);
    EXPECT_FALSE(refused.readable());
}

TEST(NumberTextTest, writesTheShortestTextThatReadsBack)
{
    const std::pair<double, const char *> cases[] = {
        {10.0, "10.0"}, {0.1, "0.1"}, {2.5, "2.5"}, {-0.0, "-0.0"}, {1234567.891, "1234567.891"}, {1e21, "1e+21"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(NumberText::write(value), QString::fromLatin1(text));
    EXPECT_EQ(NumberText::writeShort(10.0), u"10"_qs);
    EXPECT_EQ(NumberText::writeShort(2.5), u"2.5"_qs);
    // The sum is not the double 0.3: it needs 17 digits, and a shorter text would read back as
    // another value.
    EXPECT_EQ(NumberText::read(NumberText::write(0.1 + 0.2)), 0.1 + 0.2);
}

// What a price or amount field opens with: its places, never a rounding of the stored value.
TEST(NumberTextTest, writesFixedPlacesUnlessTheyWouldRound)
{
    struct Case
    {
        double value;
        int decimals;
        const char *text;
    };
    // 12.5 gains a zero to fill two places, but 12.3456 keeps its four, since 12.35 would read
    // back as another number.
    const Case cases[] = {
        {12.5, 2, "12.50"}, {1500, 2, "1500.00"},    {150, 0, "150"},
        {-3, 2, "-3.00"},   {12.3456, 2, "12.3456"}, {0.1 + 0.2, 2, "0.30000000000000004"},
        {2.5, 0, "2.5"},
    };
    for (const Case &c : cases) {
        const QString text = NumberText::writeFixed(c.value, c.decimals);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(NumberText::read(text), c.value) << c.text;
    }
}

} // namespace
