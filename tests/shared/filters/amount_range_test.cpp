/*
 * Checks an amount range with two optional bounds: reading them from stored JSON or typed text,
 * writing them back and testing values against them. Input that gives no finite number becomes a
 * missing bound, not an error, so a damaged stored filter still loads.
 */
#include "shared/filters/amount_range.h"
#include "shared/filters/filter_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

using nlohmann::ordered_json;

struct BoundCase
{
    // JSON source text: 12.5 is a number, while "12.5" with its quotes is a string that has to be
    // parsed.
    const char *stored;
    std::optional<double> bound;
};

TEST(AmountRange, storedBoundsReadAsNumbersOrParsedText)
{
    // Spaces around a text are ignored, so "  7 " gives 7. The words nan and inf are refused, and
    // so are booleans, arrays and objects.
    const BoundCase cases[] = {
        {"12", 12.0},
        {"12.5", 12.5},
        {"-3.25", -3.25},
        {R"("12.5")", 12.5},
        {R"("  7 ")", 7.0},
        {R"("abc")", std::nullopt},
        {R"("1.2.3")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("nan")", std::nullopt},
        {R"("inf")", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"min":1})", std::nullopt},
    };
    for (const BoundCase &c : cases)
        EXPECT_EQ(AmountRange::boundFromJson(ordered_json::parse(c.stored)), c.bound) << c.stored;
}

TEST(AmountRange, rangeFieldTextParsesLikeAStoredText)
{
    EXPECT_EQ(AmountRange::parseBound(u" 250 "_qs), 250.0);
    // A trailing dot, as left by someone still typing, counts as 12.
    EXPECT_EQ(AmountRange::parseBound(u"12."_qs), 12.0);
    EXPECT_EQ(AmountRange::parseBound(u"1..2"_qs), std::nullopt);
    EXPECT_EQ(AmountRange::parseBound(u""_qs), std::nullopt);
}

TEST(AmountRange, boundsAreWrittenAsRealsOrNullAndReadBack)
{
    ordered_json map = ordered_json::object();
    AmountRange(12.0, std::nullopt).writeTo(map, "amount_min", "amount_max");
    // ordered_json keeps the order of insertion, so the exact text can be compared. The bound is
    // written as 12.0, a real, and the missing one as null.
    EXPECT_EQ(FilterJson::dump(map), uR"({"amount_min":12.0,"amount_max":null})"_qs);
    EXPECT_EQ(AmountRange::readFrom(map, "amount_min", "amount_max"), AmountRange(12.0, std::nullopt));
    // One bound is stored as text and the other as an integer; both read as numbers.
    EXPECT_EQ(AmountRange::readFrom(ordered_json::parse(R"({"qty_min":"5","qty_max":9})"), "qty_min", "qty_max"),
              AmountRange(5.0, 9.0));
    // A stored value that is not an object gives the empty range.
    EXPECT_EQ(AmountRange::readFrom(ordered_json::parse("[]"), "qty_min", "qty_max"), AmountRange());
}

TEST(AmountRange, appliesBoundsInclusivelyAndCountsEitherAsActive)
{
    const AmountRange both(10.0, 20.0);
    EXPECT_TRUE(both.contains(10.0));
    EXPECT_TRUE(both.contains(20.0));
    EXPECT_FALSE(both.contains(20.01));
    EXPECT_FALSE(both.contains(9.99));
    // One bound is enough to make the range active, and the open side sets no limit.
    const AmountRange onlyMin(10.0, std::nullopt);
    EXPECT_TRUE(onlyMin.isActive());
    EXPECT_TRUE(onlyMin.contains(1e12));
    EXPECT_FALSE(AmountRange().isActive());
    EXPECT_TRUE(AmountRange().contains(-5));
}

TEST(AmountRange, aBoundThatIsNotFiniteIsNoBound)
{
    // NaN compares false with every number, so keeping it as a bound would make contains()
    // meaningless.
    const AmountRange range(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(range.isActive());
    ordered_json map = ordered_json::object();
    range.writeTo(map, "a", "b");
    EXPECT_EQ(FilterJson::dump(map), uR"({"a":null,"b":null})"_qs);
}
