/*
 * Checks how a date range is stored, read back and applied. A single stored end goes through
 * boundFromJson, which accepts integers only, while a whole range goes through writeTo and
 * readFrom on an ordered JSON object. Ranges built from calendar days are then tested against
 * instants on either side of both ends.
 */
#include "shared/filters/date_range.h"
#include "shared/filters/filter_json.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

struct DateBoundCase
{
    const char *stored;
    // Empty when the stored value must be read as no end.
    std::optional<qint64> msecs;
};

TEST(DateRange, onlyAnIntegerIsAStoredEnd)
{
    const DateBoundCase cases[] = {
        {"1767225600123", 1767225600123},
        {"0", 0},
        {"-86400000", -86400000},
        {"1767225600123.0", std::nullopt},
        {"1.5e12", std::nullopt},
        {R"("2026-01-01")", std::nullopt},
        {R"("1767225600123")", std::nullopt},
        {"null", std::nullopt},
        {"false", std::nullopt},
        // Past any calendar: read as no end rather than overflowing.
        {"9000000000000000000", std::nullopt},
        {"-9000000000000000000", std::nullopt},
        {"18446744073709551615", std::nullopt},
    };
    for (const DateBoundCase &c : cases) {
        const std::optional<DateTime> end = DateRange::boundFromJson(ordered_json::parse(c.stored));
        // Stops at a mismatch, because the line below dereferences msecs as soon as an end was
        // read.
        ASSERT_EQ(end.has_value(), c.msecs.has_value()) << c.stored;
        if (end) {
            EXPECT_EQ(end->toMSecs(), *c.msecs) << c.stored;
            EXPECT_FALSE(end->isUtc()) << "stored ends are local";
        }
    }
}

TEST(DateRange, endsAreWrittenAsWholeMillisecondsOrNull)
{
    ordered_json map = ordered_json::object();
    // Stored ends are whole milliseconds, so 1767225600123999 microseconds lose their last 999 and
    // are written as 1767225600123.
    DateRange(DateTime::fromMicros(1767225600123999), std::nullopt).writeTo(map, "date_from", "date_to");
    EXPECT_EQ(FilterJson::dump(map), uR"({"date_from":1767225600123,"date_to":null})"_qs);
    const DateRange back = DateRange::readFrom(map, "date_from", "date_to");
    EXPECT_EQ(back.start()->toMSecs(), 1767225600123);
    EXPECT_FALSE(back.end());
    EXPECT_TRUE(back.isActive()) << "one end is enough";
}

TEST(DateRange, daysRunFromTheFirstMidnightToTheLastSecondAndApplyInclusively)
{
    const DateRange range = DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Goes through QDateTime in the machine's own time zone, so the expected instants hold
    // wherever the test runs.
    const auto local = [](int day, int h, int m, int s) {
        return DateTime::fromMSecs(QDateTime(QDate(2026, 3, day), QTime(h, m, s)).toMSecsSinceEpoch());
    };
    EXPECT_EQ(*range.start(), local(1, 0, 0, 0));
    EXPECT_EQ(*range.end(), local(31, 23, 59, 59));
    EXPECT_TRUE(range.contains(local(1, 0, 0, 0)));
    EXPECT_TRUE(range.contains(local(31, 23, 59, 59)));
    // Both ends belong to the range: 23:59:59 on the 31st is inside, and one second later it is
    // already April.
    EXPECT_FALSE(range.contains(local(31, 23, 59, 59).addSecs(1)));
    EXPECT_FALSE(range.contains(local(1, 0, 0, 0).addSecs(-1)));
    EXPECT_FALSE(DateRange().isActive());
    EXPECT_TRUE(DateRange().contains(local(15, 12, 0, 0))) << "the empty range is all time";
}
