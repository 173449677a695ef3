/*
 * Checks the functions that turn loosely typed server JSON into the optional values the pulls
 * store. Nearly all the tests are tables: a small JSON text goes through one reader, and the
 * result is compared with the expected value or with nothing. The shared rule is that unusable
 * input gives an empty optional, or false for a flag, and does not throw. The tests share no
 * state, so a row can be added or moved without touching the others.
 */
#include "core/sync/pull/pull_readers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

using json = nlohmann::ordered_json;
using namespace PullReaders;

json parse(const char *text)
{
    return json::parse(text);
}

// Quotes a present value and leaves "none" bare, so an empty text, shown as two quotes, can't pass
// for a missing one. It also gives gtest plain text to print when a comparison fails.
std::string shown(const std::optional<QString> &v)
{
    // Appended, not "\"" + text: GCC 12 at -O2 warns falsely on a literal plus a moved string.
    if (!v)
        return "none";
    std::string out = "\"";
    out += v->toStdString();
    out += '"';
    return out;
}

} // namespace

TEST(PullReaders, extractListFindsTheListWhereverTheEnvelopePutsIt)
{
    struct Case
    {
        const char *reply;
        const char *key;
        // Counts object entries only: the row with 5, "x", null and [1] between two objects
        // expects 2. An empty list expects 0, which differs from -1, where no list was found.
        int expected; // -1: none
    };
    const Case cases[] = {
        {R"({"orders": [{"id": 1}, {"id": 2}]})", "orders", 2},
        {R"({"data": {"orders": [{"id": 1}]}})", "orders", 1},
        {R"({"data": [{"id": 1}, {"id": 2}, {"id": 3}]})", "orders", 3},
        {R"({"data": {"data": [{"id": 1}]}})", "data", 1},
        {R"({"orders": [{"id": 1}, 5, "x", null, [1], {"id": 2}]})", "orders", 2},
        {R"({"orders": {"id": 1}, "data": [{"id": 1}]})", "orders", 1},
        {R"({"orders": []})", "orders", 0},
        {R"({"data": {"rows": []}})", "orders", -1},
        {R"({"orders": null})", "orders", -1},
        {R"({})", "orders", -1},
        {R"([{"id": 1}])", "orders", -1},
        {R"("text")", "orders", -1},
    };
    for (const Case &c : cases) {
        const auto list = extractList(parse(c.reply), c.key);
        EXPECT_EQ(list ? int(list->size()) : -1, c.expected) << c.reply;
        if (!list)
            continue;
        for (const json &entry : *list)
            EXPECT_TRUE(entry.is_object()) << c.reply;
    }
}

TEST(PullReaders, strGivesTextOfAnyKindAndTheEnglishOfANamePerLanguage)
{
    struct Case
    {
        const char *record;
        std::optional<QString> expected;
    };
    // For a name per language, English wins, and a missing or null "en" gives way to another
    // language that has text. An empty object has nothing to give, so it reads as absent, while an
    // empty string stays an empty string. A list comes back as its compact JSON text.
    const Case cases[] = {
        {R"({"v": "Tea"})", u"Tea"_qs},
        {R"({"v": ""})", u""_qs},
        {R"({"v": 12})", u"12"_qs},
        {R"({"v": 12.5})", u"12.5"_qs},
        {R"({"v": true})", u"true"_qs},
        {R"({"v": {"en": "Tea", "ar": "شاي"}})", u"Tea"_qs},
        {R"({"v": {"ar": "شاي"}})", u"شاي"_qs},
        {R"({"v": {"fr": "Thé"}})", u"Thé"_qs},
        {R"({"v": {"en": null, "ar": "شاي"}})", u"شاي"_qs},
        {R"({"v": {}})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"v": [1, 2]})", u"[1,2]"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(str(parse(c.record), "v")), shown(c.expected)) << c.record;
}

TEST(PullReaders, realReadsNumbersAndNumericTextAndNeverFails)
{
    struct Case
    {
        const char *record;
        std::optional<double> expected;
    };
    // Text is read as a number after trimming, so " 7 " gives 7.0. A decimal comma is refused, and
    // so are "inf" and "nan", which would otherwise put a value that is not finite into sums and
    // columns.
    const Case cases[] = {
        {R"({"v": 12.5})", 12.5},
        {R"({"v": 3})", 3.0},
        {R"({"v": "12.5"})", 12.5},
        {R"({"v": " 7 "})", 7.0},
        {R"({"v": "-0.25"})", -0.25},
        {R"({"v": "abc"})", std::nullopt},
        {R"({"v": ""})", std::nullopt},
        {R"({"v": "12,5"})", std::nullopt},
        {R"({"v": "inf"})", std::nullopt},
        {R"({"v": "nan"})", std::nullopt},
        {R"({"v": true})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({"v": {"en": 1}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(real(parse(c.record), "v"), c.expected) << c.record;
}

TEST(PullReaders, integersAndRealsStayApart)
{
    struct Case
    {
        const char *record;
        std::optional<qint64> integer;
        std::optional<qint64> total;
    };
    // Here integer takes whole numbers only, so even 5.0 gives nothing, while total cuts a JSON
    // real to its whole part: 7.9 becomes 7. Text must be whole for both, so "7.5" gives neither.
    // The last two rows lie outside the range of qint64; 18446744073709551615 is the largest
    // unsigned 64-bit value, about twice what fits.
    const Case cases[] = {
        {R"({"v": 7})", 7, 7},
        {R"({"v": "7"})", 7, 7},
        {R"({"v": 5.0})", std::nullopt, 5},
        {R"({"v": 7.9})", std::nullopt, 7},
        {R"({"v": "7.5"})", std::nullopt, std::nullopt},
        {R"({"v": "450"})", 450, 450},
        {R"({"v": "many"})", std::nullopt, std::nullopt},
        {R"({"v": true})", std::nullopt, std::nullopt},
        {R"({"v": null})", std::nullopt, std::nullopt},
        {R"({"v": 1e300})", std::nullopt, std::nullopt},
        {R"({"v": 18446744073709551615})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(integer(parse(c.record), "v"), c.integer) << c.record;
        EXPECT_EQ(total(parse(c.record), "v"), c.total) << c.record;
    }
}

TEST(PullReaders, idTextKeepsTheServersIdAsTheTablesKeepIt)
{
    struct Case
    {
        const char *record;
        std::optional<QString> expected;
    };
    // 17, "17" and 17.0 must give the same text, since rows are matched by it; a "17.0" would miss
    // the stored row. A fraction, an empty text or a boolean is no id.
    const Case cases[] = {
        {R"({"id": 17})", u"17"_qs},       {R"({"id": "17"})", u"17"_qs},     {R"({"id": 17.0})", u"17"_qs},
        {R"({"id": "a-7"})", u"a-7"_qs},   {R"({"id": 17.5})", std::nullopt}, {R"({"id": ""})", std::nullopt},
        {R"({"id": null})", std::nullopt}, {R"({"id": true})", std::nullopt}, {R"({"id": {"v": 1}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(idText(parse(c.record))), shown(c.expected)) << c.record;
}

TEST(PullReaders, flagIsTrueOnlyForTrueAndOne)
{
    struct Case
    {
        const char *record;
        bool expected;
    };
    // A number counts by its value, so 1.0 is true and 2 is false. Text is false whatever it says,
    // even "1" and "true".
    const Case cases[] = {
        {R"({"v": true})", true},  {R"({"v": 1})", true},  {R"({"v": 1.0})", true},  {R"({"v": false})", false},
        {R"({"v": 0})", false},    {R"({"v": 2})", false}, {R"({"v": "1"})", false}, {R"({"v": "true"})", false},
        {R"({"v": null})", false}, {R"({})", false}};
    for (const Case &c : cases)
        EXPECT_EQ(flag(parse(c.record), "v"), c.expected) << c.record;
}

TEST(PullReaders, parseDateReadsIsoFormsToTheMicrosecond)
{
    // Qt counts in milliseconds, hence the factor of 1000 to reach microseconds. The local values
    // are computed through the machine's own time zone, so the table holds wherever the test runs.
    const qint64 utcNoon = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    const qint64 localNoon = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
    const qint64 localMidnight = QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch() * 1000;
    struct Case
    {
        const char *text;
        std::optional<qint64> micros;
        bool utc;
    };
    // An offset is applied and the result marked as UTC: 15:00 at +03:00 is 12:00Z. A text without
    // zone or offset is local time. Fractions are scaled to six digits, so .5 is 500000
    // microseconds, and digits past the sixth are cut, not rounded: .123456789 gives 123456.
    // Impossible dates such as 30 February are refused, not rolled over into March.
    const Case cases[] = {
        {"2026-03-01T12:00:00Z", utcNoon, true},
        {"2026-03-01 12:00:00Z", utcNoon, true},
        {"2026-03-01T12:00Z", utcNoon, true},
        {"2026-03-01T12:00:00.123456Z", utcNoon + 123456, true},
        {"2026-03-01T12:00:00.5Z", utcNoon + 500000, true},
        {"2026-03-01T12:00:00.123456789Z", utcNoon + 123456, true},
        {"2026-03-01T15:00:00+03:00", utcNoon, true},
        {"2026-03-01T15:00:00+0300", utcNoon, true},
        {"2026-03-01T15:00:00+03", utcNoon, true},
        {"2026-03-01T12:00:00", localNoon, false},
        {"2026-03-01", localMidnight, false},
        {"2026-02-30", std::nullopt, false},
        {"2026-03-01T25:00:00", std::nullopt, false},
        {"01/03/2026", std::nullopt, false},
        {"", std::nullopt, false},
        {"   ", std::nullopt, false},
        {"soon", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const std::optional<DateTime> parsed = parseDate(QString::fromUtf8(c.text));
        // Must be an ASSERT: the checks below dereference c.micros, which is only sound once both
        // sides are known to agree on having a value.
        ASSERT_EQ(parsed.has_value(), c.micros.has_value()) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->micros(), *c.micros) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
    // The JSON overload reads text only. The number 20260301 is refused although its digits look
    // like a date.
    EXPECT_FALSE(parseDate(json(nullptr)));
    EXPECT_FALSE(parseDate(json(20260301)));
    EXPECT_EQ(parseDate(json("2026-03-01T12:00:00Z"))->micros(), utcNoon);
}

TEST(PullReaders, localizedNamesSplitsANamePerLanguage)
{
    struct Case
    {
        const char *record;
        std::optional<QString> en;
        std::optional<QString> ar;
    };
    // A plain text is taken as the English name. A text that itself holds a JSON object is split
    // like a real object, and one that merely starts with a brace is kept whole as English when it
    // doesn't parse.
    const Case cases[] = {
        {R"({"n": {"en": "Tea", "ar": "شاي"}})", u"Tea"_qs, u"شاي"_qs},
        {R"({"n": {"ar": "شاي"}})", std::nullopt, u"شاي"_qs},
        {R"({"n": "Chai"})", u"Chai"_qs, std::nullopt},
        {R"({"n": "{\"en\": \"Tea\", \"ar\": \"شاي\"}"})", u"Tea"_qs, u"شاي"_qs},
        {R"({"n": "{not json: really"})", u"{not json: really"_qs, std::nullopt},
        {R"({"n": "{braces}"})", u"{braces}"_qs, std::nullopt},
        {R"({"n": 42})", u"42"_qs, std::nullopt},
        {R"({"n": null})", std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto [en, ar] = localizedNames(parse(c.record), "n");
        EXPECT_EQ(shown(en), shown(c.en)) << c.record;
        EXPECT_EQ(shown(ar), shown(c.ar)) << c.record;
    }
}

TEST(PullReaders, tryParseJsonMapGivesOnlyObjects)
{
    EXPECT_EQ(tryParseJsonMap(u"{\"a\": 1}"_qs), json({{"a", 1}}));
    EXPECT_FALSE(tryParseJsonMap(u"[1, 2]"_qs));
    EXPECT_FALSE(tryParseJsonMap(u"7"_qs));
    EXPECT_FALSE(tryParseJsonMap(u"{broken"_qs));
    EXPECT_FALSE(tryParseJsonMap(u""_qs));
    // Nested past the parser's limit: refused, not a crash.
    EXPECT_FALSE(tryParseJsonMap(QString(u"{\"a\":"_qs).repeated(2000) + u"1"_qs + QString(u"}"_qs).repeated(2000)));
}
