/*
 * Checks a JSON parser with a nesting limit against the nlohmann library's own: what it accepts
 * must have the same value and the same written form, and what it refuses comes back as an empty
 * optional. Long and deep texts are built in code.
 */
#include "core/utils/bounded_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

std::string nested(int depth)
{
    // A depth of 2 gives "[[]]", the innermost array being empty.
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BoundedJson, readsWhatTheLibraryReadsAndKeepsKeyOrder)
{
    const std::string text =
        R"({"z":1,"a":[true,null,-7,18446744073709551615,12.75,"t\u00e9"],"m":{"y":{},"b":[]},"e":""})";
    const std::optional<Json> read = parseBoundedJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Json::parse(text));
    // Equality takes 1 and 1.0 for the same number; the written text also tells the kinds of
    // number apart.
    EXPECT_EQ(read->dump(), Json::parse(text).dump());
    EXPECT_EQ(read->begin().key(), "z");
}

TEST(BoundedJson, aRepeatedKeyKeepsItsLastValueInThePlaceOfItsFirst)
{
    // Below and above the size where an object's keys are indexed.
    for (const int others : {1, 40}) {
        // With one other key the text is {"k":1,"o0":0,"k":2}, which must give two entries, k
        // first with the value 2.
        std::string text = R"({"k":1)";
        for (int i = 0; i < others; ++i)
            text += ",\"o" + std::to_string(i) + "\":" + std::to_string(i);
        text += R"(,"k":2})";
        const std::optional<Json> read = parseBoundedJson(text);
        ASSERT_TRUE(read) << others;
        EXPECT_EQ(*read, Json::parse(text)) << others;
        EXPECT_EQ(read->begin().key(), "k");
        EXPECT_EQ(read->at("k"), 2);
        EXPECT_EQ(read->size(), static_cast<std::size_t>(others + 1));
    }
}

TEST(BoundedJson, refusesWhatIsNotOneWholeValue)
{
    for (const char *text : {"", "  ", "{", R"({"a":})", "[1,]", "1 2", R"({"a":1}x)", "nul", "\"open"})
        EXPECT_FALSE(parseBoundedJson(text)) << text;
    // Blanks around a single value are allowed, and a bare number is a whole value.
    EXPECT_EQ(parseBoundedJson(" 7 \n"), Json(7));
}

TEST(BoundedJson, refusesNestingPastTheLimitWithoutRecursing)
{
    EXPECT_TRUE(parseBoundedJson(nested(kMaxJsonDepth)));
    EXPECT_FALSE(parseBoundedJson(nested(kMaxJsonDepth + 1)));
    // Deep enough to overflow the stack of anything that recursed over it.
    EXPECT_FALSE(parseBoundedJson(nested(100000)));
    EXPECT_FALSE(parseBoundedJson(R"({"a":)" + nested(300) + "}"));
    EXPECT_EQ(jsonDepth(*parseBoundedJson(nested(kMaxJsonDepth))), kMaxJsonDepth);
    EXPECT_EQ(jsonDepth(Json(3)), 0);
    // The outer object, the array and the inner object make 3; plain values add nothing.
    EXPECT_EQ(jsonDepth(*parseBoundedJson(R"({"a":[{"b":1}],"c":2})")), 3);
}

TEST(BoundedJson, aWideObjectIsReadInTimeThatGrowsWithItsSize)
{
    // 200,000 keys: looking each one up in a list would cost minutes under the sanitizers.
    std::string text = "{";
    for (int i = 0; i < 200000; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    // The clock covers the parsing alone, not the building of the text. Comparing 200,000 keys
    // pair by pair would take about 20 billion comparisons, which the limit of 20 seconds is there
    // to catch.
    const auto started = std::chrono::steady_clock::now();
    const std::optional<Json> read = parseBoundedJson(text);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 200000u);
    EXPECT_EQ(read->at("199999"), 199999);
    EXPECT_LT(took, std::chrono::seconds(20));
}

} // namespace
