/*
 * Checks one reading rule across four filter enumerations. Each case gives a type name, a stored
 * JSON value and the expected debug text; readAs turns the type name into the matching template
 * call, so a single table and a single string comparison serve all four.
 */
#include "shared/filters/amount_sort.h"
#include "shared/filters/stock_flag.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_match_mode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {
// Reads a stored value as the named enumeration and gives its debug text.
QString readAs(const QString &type, const ordered_json &stored)
{
    // A template argument has to be known at compile time, so the name is matched here by hand.
    if (type == u"TernaryFlag")
        return FilterEnum::debugText(FilterEnum::fromJson<TernaryFlag>(stored));
    if (type == u"StockFlag")
        return FilterEnum::debugText(FilterEnum::fromJson<StockFlag>(stored));
    if (type == u"AmountSort")
        return FilterEnum::debugText(FilterEnum::fromJson<AmountSort>(stored));
    // Any other name ends up here, so a new enumeration needs its own branch above.
    return FilterEnum::debugText(FilterEnum::fromJson<TextMatchMode>(stored));
}
} // namespace

struct EnumCase
{
    QString type;
    // JSON source, so a stored string carries its own quotes: "true" is a boolean, R"("yes")" a
    // string.
    const char *stored;
    QString expected;
};

TEST(FilterEnum, storedNamesReadBackExactlyElseAsTheOffState)
{
    // Names must match exactly, in case and in spacing, so "HIGH" and " low" are not recognised.
    // The value to fall back on depends on the type: any, none or contains.
    const EnumCase cases[] = {
        {u"TernaryFlag"_qs, R"("yes")", u"TernaryFlag.yes"_qs},
        {u"TernaryFlag"_qs, R"("no")", u"TernaryFlag.no"_qs},
        {u"TernaryFlag"_qs, R"("Yes")", u"TernaryFlag.any"_qs},
        {u"TernaryFlag"_qs, "true", u"TernaryFlag.any"_qs},
        {u"TernaryFlag"_qs, "1", u"TernaryFlag.any"_qs},
        {u"TernaryFlag"_qs, "null", u"TernaryFlag.any"_qs},
        {u"StockFlag"_qs, R"("low")", u"StockFlag.low"_qs},
        {u"StockFlag"_qs, R"("high")", u"StockFlag.high"_qs},
        {u"StockFlag"_qs, R"("HIGH")", u"StockFlag.any"_qs},
        {u"StockFlag"_qs, R"(" low")", u"StockFlag.any"_qs},
        {u"AmountSort"_qs, R"("asc")", u"AmountSort.asc"_qs},
        {u"AmountSort"_qs, R"("desc")", u"AmountSort.desc"_qs},
        {u"AmountSort"_qs, R"("DESC")", u"AmountSort.none"_qs},
        {u"AmountSort"_qs, R"(["desc"])", u"AmountSort.none"_qs},
        {u"AmountSort"_qs, R"({"sort":"asc"})", u"AmountSort.none"_qs},
        {u"TextMatchMode"_qs, R"("notContains")", u"TextMatchMode.notContains"_qs},
        {u"TextMatchMode"_qs, R"("notcontains")", u"TextMatchMode.contains"_qs},
    };
    for (const EnumCase &c : cases)
        EXPECT_EQ(readAs(c.type, ordered_json::parse(c.stored)), c.expected) << c.stored;
}
