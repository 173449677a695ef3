/*
 * Checks that a value gets one canonical text, so that a local database value and its JSON form
 * from a server compare equal. A table gives the text for each kind of JSON value, and pairs of
 * local and server values must then agree. Further tests cover the recognition of locale bundles
 * and timestamp columns, and the last two hold time and number formatting against Qt's own output
 * over many values.
 */
#include "core/utils/canonical_text.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// A text holding a JSON object is treated like the object: a locale bundle gives its "ar" text, or
// the "en" one when that is null, and other objects get their keys sorted at every depth while
// arrays keep their order. Text that does not parse stays as it came.
TEST(CanonicalText, EachKindOfValueHasOneText)
{
    struct Case
    {
        json value;
        const char *column;
        // Held as UTF-8, since some rows expect Arabic or accented text; the column names are
        // plain ASCII.
        const char *expected;
    };
    // The time range leaves out its two outer limits: 946684800000 is 2000-01-01T00:00 in UTC and
    // stays a number, but one millisecond more is a time, and 4102444800000, the start of 2100,
    // stays a number while one less is a time. For seconds the column decides as well, so
    // 1735689600 under "quantity" is just a number.
    const std::vector<Case> cases{
        {nullptr, "name", ""},
        {true, "active", "1"},
        {false, "active", "0"},
        {3, "quantity", "3"},
        {3.0, "quantity", "3"},
        {2.5, "price", "2.5"},
        {2.125, "price", "2.125"},
        {1.0 / 3.0, "price", "0.333333"},
        {"2.50", "price", "2.5"},
        {" 12 ", "code", "12"},
        {"", "name", ""},
        // Milliseconds in any column, both ends of the range included.
        {946684800001LL, "quantity", "2000-01-01T00:00:00.001Z"},
        {4102444799999LL, "quantity", "2099-12-31T23:59:59.999Z"},
        {946684800000LL, "quantity", "946684800000"},
        {4102444800000LL, "quantity", "4102444800000"},
        // Seconds only in a timestamp column, both ends included.
        {946684801LL, "voucher_date", "2000-01-01T00:00:01.000Z"},
        {4102444799LL, "updated_at", "2099-12-31T23:59:59.000Z"},
        {946684800LL, "voucher_date", "946684800"},
        {4102444800LL, "date", "4102444800"},
        {1735689600LL, "quantity", "1735689600"},
        // A thirteen-digit text is a time in any column.
        {"1735689600000", "code", "2025-01-01T00:00:00.000Z"},
        {"2025-01-01 03:00:00", "voucher_date", "2025-01-01T03:00:00.000Z"},
        {"2025-01-01T06:00:00+03:00", "name", "2025-01-01T03:00:00.000Z"},
        {"2025-01-01T03:00:00.123456Z", "name", "2025-01-01T03:00:00.123456Z"},
        // A date alone does not parse once a zone is added, so it stays as it came.
        {"2025-01-01", "voucher_date", "2025-01-01"},
        {"2025-01-01 10:00 UTC", "name", "2025-01-01 10:00 UTC"},
        {"  plain  ", "name", "  plain  "},
        {R"({"en":"Tea","ar":"شاي"})", "name", "شاي"},
        {R"({"ar":null,"en":"Tea"})", "name", "Tea"},
        {R"({"ar":null})", "name", ""},
        {R"({"b":1,"a":[{"d":2,"c":"ü"}]})", "meta", R"({"a":[{"c":"ü","d":2}],"b":1})"},
        {"{not json}", "name", "{not json}"},
        {json{{"fr", "Thé"}}, "name", ""},
        {json{{"z", 1}, {"a", 2}}, "meta", R"({"a":2,"z":1})"},
        {json::array({3, 1}), "meta", "[3,1]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanonicalText::of(c.value, QString::fromLatin1(c.column)), QString::fromUtf8(c.expected))
            << c.value.dump() << " in " << c.column;
}

TEST(CanonicalText, ALocalValueGivesTheTextItsJsonFormGives)
{
    struct Case
    {
        SqlValue local;
        json server;
        const char *column;
    };
    // 1735700400 is 1735689600, the start of 2025 in UTC, plus 10800 seconds, so it is 03:00 and
    // matches the server's text, which has no zone and is read as UTC. A default SqlValue matches
    // a JSON null.
    const std::vector<Case> cases{
        {qint64(1), true, "active"},
        {2.5, "2.50", "selling_price"},
        {qint64(3), 3.0, "quantity"},
        {qint64(1735700400), "2025-01-01 03:00:00", "voucher_date"},
        {u"{\"ar\":\"شاي\",\"en\":\"Tea\"}"_qs, "شاي", "name"},
        {SqlValue{}, nullptr, "phone"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanonicalText::of(c.local, QString::fromLatin1(c.column)),
                  CanonicalText::of(c.server, QString::fromLatin1(c.column)))
            << c.server.dump();
}

TEST(CanonicalText, LocaleBundlesHaveOneToFourLanguageKeys)
{
    // Keys match in upper case too, and a single other key, such as "de", is enough to refuse the
    // object.
    EXPECT_TRUE(CanonicalText::isLocaleBundle(json{{"AR", "x"}}));
    EXPECT_TRUE(CanonicalText::isLocaleBundle(json{{"ar", "x"}, {"en", "y"}, {"fr", "z"}, {"tr", "w"}}));
    EXPECT_FALSE(CanonicalText::isLocaleBundle(json::object()));
    EXPECT_FALSE(CanonicalText::isLocaleBundle(json{{"ar", "x"}, {"de", "y"}}));
    EXPECT_FALSE(CanonicalText::isLocaleBundle(json::array({"ar"})));
}

TEST(CanonicalText, TimestampColumnsAreNamedSo)
{
    for (const char *name : {"created_at", "VOUCHER_DATE", "start_time", "date", "time", "timestamp"})
        EXPECT_TRUE(CanonicalText::isTimestampColumn(QString::fromLatin1(name))) << name;
    // Containing a time word is not enough: "dated" and "update" both hold "date", and "at" lacks
    // the underscore of "created_at".
    for (const char *name : {"dated", "quantity", "at", "update"})
        EXPECT_FALSE(CanonicalText::isTimestampColumn(QString::fromLatin1(name))) << name;
}

} // namespace

TEST(CanonicalText, TimesAreWrittenAsQDateTimeWritesThemInUtc)
{
    // Leap days, the turns of years and centuries, before 1970, and a microsecond part.
    const qint64 millis[] = {0,
                             -1,
                             -86400000,
                             951782400000,  // 2000-02-29
                             951868799999,  // 2000-02-29T23:59:59.999
                             978307199999,  // 2000-12-31T23:59:59.999
                             4102444799999, // 2099-12-31T23:59:59.999
                             1714550400000,
                             -2208988800000, // 1900-01-01
                             253402300799999};
    for (const qint64 ms : millis) {
        const QString expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
        // isoUtc() takes microseconds, and writes three decimals when nothing is left below the
        // millisecond.
        EXPECT_EQ(CanonicalText::isoUtc(ms * 1000), expected + u'Z') << ms;
        // With a rest it writes six decimals. For -1 ms the input is -993 microseconds, which must
        // give .999007, so the split has to round down below zero and not towards it.
        EXPECT_EQ(CanonicalText::isoUtc(ms * 1000 + 7), expected + u"007Z"_qs) << ms;
    }
    // Covers about 2190 years before 1970 to 8213 years after it; the step of 997 days keeps
    // shifting the month and day.
    for (qint64 day = -800000; day < 3000000; day += 997) {
        // The remainder keeps the sign of day and moves the time of day as well: for -800000 it is
        // -22400 seconds, which falls on the day before.
        const qint64 ms = day * 86400000 + (day % 86400) * 1000;
        EXPECT_EQ(CanonicalText::isoUtc(ms * 1000),
                  QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs) + u'Z')
            << ms;
    }
}

TEST(CanonicalText, RealsKeepSixRoundedDecimalsWithoutTrailingZeros)
{
    EXPECT_EQ(CanonicalText::of(json(0.1), QString()), u"0.1"_qs);
    EXPECT_EQ(CanonicalText::of(json(1.23456789), QString()), u"1.234568"_qs);
    EXPECT_EQ(CanonicalText::of(json(-2.5), QString()), u"-2.5"_qs);
    // The same digits as Qt's own fixed notation, over prices, tiny and huge values.
    std::vector<double> values{1e-7, 0.0000005, 2.675, 1.0000005, 123456.0000004, 1e15 + 0.3, -1e-9, 4.35, 0.145};
    // These run from about -31.69 to 36.79, so both signs are covered.
    for (int n = 1; n < 5000; ++n)
        values.push_back(double(n) * 0.0137 - 31.7);
    for (const double value : values) {
        // Whole numbers are left to the table above, which has 3.0.
        if (value == std::floor(value))
            continue;
        // For 1e-7 this is "0.000000", which is cut to "0." and then to "0". The point is always
        // there with six decimals, so the loop cannot eat zeros of the whole part.
        QString reference = QString::number(value, 'f', 6);
        while (reference.endsWith(u'0'))
            reference.chop(1);
        if (reference.endsWith(u'.'))
            reference.chop(1);
        EXPECT_EQ(CanonicalText::of(json(value), QString()), reference) << value;
    }
}
