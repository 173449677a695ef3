/*
 * Checks the text condition in its three forms: as an SQL LIKE pattern, as a match against a label
 * in memory, and as a JSON map that is stored and read back. Mode and query go through all of
 * them, and a query that is blank after trimming makes the condition inactive. Trimming and
 * lower-casing happen when the condition is applied, so the map keeps the query as it was typed.
 * Each test walks a table of cases and prints the failing one.
 */
#include "shared/filters/filter_json.h"
#include "shared/filters/filter_json_error.h"
#include "shared/filters/text_filter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

struct LikeCase
{
    TextMatchMode mode;
    QString query;
    // No value means that the condition is inactive and there is no pattern to apply.
    std::optional<QString> pattern;
};

TEST(TextFilter, likePatternIsTheTrimmedLowerCasedQueryWrappedByMode)
{
    // The mode decides where the wildcard goes: " AbC " with startsWith becomes "abc%", and equals
    // adds none. A % or _ in the query passes through as typed, so "50%" turns into "%50%%".
    const LikeCase cases[] = {
        {TextMatchMode::contains, u"   "_qs, std::nullopt},   {TextMatchMode::equals, u""_qs, std::nullopt},
        {TextMatchMode::startsWith, u" AbC "_qs, u"abc%"_qs}, {TextMatchMode::endsWith, u"Xy"_qs, u"%xy"_qs},
        {TextMatchMode::equals, u"Foo"_qs, u"foo"_qs},        {TextMatchMode::contains, u"a_b"_qs, u"%a_b%"_qs},
        {TextMatchMode::notContains, u"50%"_qs, u"%50%%"_qs},
    };
    for (const LikeCase &c : cases) {
        const TextFilter filter(c.mode, c.query);
        EXPECT_EQ(filter.likePattern(), c.pattern) << c.query.toStdString();
        // Being active and having a pattern must agree, so a caller can test either one.
        EXPECT_EQ(filter.isActive(), c.pattern.has_value()) << c.query.toStdString();
    }
    EXPECT_EQ(TextFilter(TextMatchMode::notContains, u"x"_qs).likeOperator(), u"NOT LIKE"_qs);
    EXPECT_EQ(TextFilter(TextMatchMode::contains, u"x"_qs).likeOperator(), u"LIKE"_qs);
}

TEST(TextFilter, mapKeepsTheQueryAsTyped)
{
    const TextFilter filter(TextMatchMode::startsWith, u" AbC "_qs);
    // Compared as text, so the order of the keys counts too: mode comes before query.
    EXPECT_EQ(FilterJson::dump(filter.toMap()), uR"({"mode":"startsWith","query":" AbC "})"_qs);
    EXPECT_EQ(FilterJson::dump(TextFilter().toMap()), uR"({"mode":"contains","query":""})"_qs);
}

struct MatchCase
{
    TextMatchMode mode;
    QString query;
    QString label;
    bool matches;
};

TEST(TextFilter, matchesLabelsInMemory)
{
    // The in-memory match follows the rules of the pattern: trimmed and regardless of case. A
    // blank query accepts any label even with notContains, and a query longer than the label
    // simply does not match its end.
    const MatchCase cases[] = {
        {TextMatchMode::contains, u"  "_qs, u"anything"_qs, true},
        {TextMatchMode::notContains, u" "_qs, u"anything"_qs, true},
        {TextMatchMode::contains, u" LAP "_qs, u"Laptop stand"_qs, true},
        {TextMatchMode::startsWith, u"stand"_qs, u"Laptop stand"_qs, false},
        {TextMatchMode::endsWith, u"STAND"_qs, u"Laptop stand"_qs, true},
        {TextMatchMode::endsWith, u"long query"_qs, u"query"_qs, false},
        {TextMatchMode::equals, u"laptop"_qs, u"Laptop stand"_qs, false},
        {TextMatchMode::equals, u" laptop "_qs, u"LAPTOP"_qs, true},
        {TextMatchMode::notContains, u"top"_qs, u"Laptop"_qs, false},
        {TextMatchMode::notContains, u"desk"_qs, u"Laptop"_qs, true},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(TextFilter(c.mode, c.query).matches(c.label), c.matches)
            << FilterEnum::name(c.mode) << " '" << c.query.toStdString() << "' on " << c.label.toStdString();
}

struct ReadCase
{
    // Kept as JSON text and parsed in the test, so values of the wrong type can be written down
    // too.
    const char *stored;
    TextMatchMode mode;
    QString query;
};

TEST(TextFilter, readsStoredConditionsFallingBackToContainsAndEmpty)
{
    // Anything but an object gives the default condition. Inside an object each field falls back
    // by itself: a mode that is unknown, not text or spelt in another case becomes contains while
    // the query is kept, and a missing or null query becomes empty.
    const ReadCase cases[] = {
        {"null", TextMatchMode::contains, u""_qs},
        {R"("endsWith")", TextMatchMode::contains, u""_qs},
        {R"(["endsWith","x"])", TextMatchMode::contains, u""_qs},
        {"{}", TextMatchMode::contains, u""_qs},
        {R"({"mode":"EndsWith","query":"x"})", TextMatchMode::contains, u"x"_qs},
        {R"({"mode":"endsWith"})", TextMatchMode::endsWith, u""_qs},
        {R"({"mode":3,"query":"x"})", TextMatchMode::contains, u"x"_qs},
        {R"({"mode":"equals","query":null})", TextMatchMode::equals, u""_qs},
        {R"({"mode":"notContains","query":" Q "})", TextMatchMode::notContains, u" Q "_qs},
    };
    for (const ReadCase &c : cases) {
        const TextFilter filter = TextFilter::fromMap(ordered_json::parse(c.stored));
        EXPECT_EQ(filter, TextFilter(c.mode, c.query)) << c.stored;
    }
}

// The query is stricter than the mode: a number, list or boolean there throws instead of falling
// back, with null as the exception seen above.
TEST(TextFilter, aQueryThatIsNotTextFailsTheRead)
{
    for (const char *stored : {R"({"query":12})", R"({"mode":"contains","query":["a"]})", R"({"query":false})"})
        EXPECT_THROW(TextFilter::fromMap(ordered_json::parse(stored)), FilterJsonError) << stored;
}

TEST(TextFilter, everyModeSurvivesItsMap)
{
    // The loop counts on the modes being numbered without gaps and on notContains being the last;
    // a mode added after it is not covered until the bound moves.
    for (int i = 0; i <= int(TextMatchMode::notContains); ++i) {
        const TextFilter filter(TextMatchMode(i), u" Mixed Case "_qs);
        EXPECT_EQ(TextFilter::fromMap(filter.toMap()), filter) << i;
    }
}
