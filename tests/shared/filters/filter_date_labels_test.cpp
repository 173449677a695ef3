/*
 * Checks date periods against fixed local instants, and label texts against tables of ranges. The
 * current instant is passed in, so no result depends on the day the test runs. Periods are tested
 * both ways: from a period to its range, and through matchingKey from a range back to the key of
 * the offered period. The boolean arguments choose between the English and the Arabic wording.
 */
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QDateTime>

// The periods a sheet offers, from its own list and its own first day of the week, and the
// amount and date words every sheet and chip row shares.

namespace {

// Builds the instant in the machine's time zone, and day() formats in the same zone, so the
// expected texts hold anywhere.
DateTime localAt(int y, int m, int d, int h = 0, int mi = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, mi)).toMSecsSinceEpoch());
}

QString day(const std::optional<DateTime> &instant)
{
    return instant ? QDateTime::fromMSecsSinceEpoch(instant->toMSecs()).toString(u"yyyy-MM-dd HH:mm:ss"_qs)
                   : u"none"_qs;
}

using Period = FilterDatePresets::Period;

TEST(FilterDatePresets, TheWeekStartsOnTheDayTheSheetGives)
{
    // 23 December 2026 is a Wednesday.
    const DateTime wednesday = localAt(2026, 12, 23, 15, 30);
    struct Case
    {
        // A Qt::DayOfWeek number, from 1 for Monday to 7 for Sunday.
        int weekStart;
        const char *start;
        const char *end;
    };
    // A week starts on the last given weekday that is not after the instant, and ends six days
    // later at 23:59:59. From Wednesday the 23rd, Monday lies two days back on the 21st, Thursday
    // six days back on the 17th, and Wednesday is the day itself.
    const Case cases[] = {
        {Qt::Monday, "2026-12-21 00:00:00", "2026-12-27 23:59:59"},
        {Qt::Wednesday, "2026-12-23 00:00:00", "2026-12-29 23:59:59"},
        {Qt::Thursday, "2026-12-17 00:00:00", "2026-12-23 23:59:59"},
        {Qt::Saturday, "2026-12-19 00:00:00", "2026-12-25 23:59:59"},
        {Qt::Sunday, "2026-12-20 00:00:00", "2026-12-26 23:59:59"},
    };
    for (const Case &c : cases) {
        const DateRange week = FilterDatePresets::week(wednesday, c.weekStart);
        EXPECT_EQ(s(day(week.start())), c.start) << c.weekStart;
        EXPECT_EQ(s(day(week.end())), c.end) << c.weekStart;
        // The way back: a sheet with the same first day must recognise the range as its own week.
        const FilterDatePresets offered({{u"w"_qs, Period::week, u"Week"_qs, u"أسبوع"_qs}}, c.weekStart);
        EXPECT_EQ(offered.matchingKey(week, wednesday), u"w"_qs) << c.weekStart;
    }
}

TEST(FilterDatePresets, OnlyTheOfferedPeriodsAreMatchedInTheirOrder)
{
    const DateTime now = localAt(2026, 3, 9, 14, 20);
    const FilterDatePresets offered(
        {{u"month"_qs, Period::month, u"Month"_qs, u"الشهر"_qs}, {u"all"_qs, Period::all, u"All time"_qs, u"الكل"_qs}},
        Qt::Monday);
    // The presets come in the order they were offered, and true picks the Arabic labels.
    const std::vector<FilterDatePresets::Preset> presets = offered.presets(true, now);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].key, u"month"_qs);
    EXPECT_EQ(presets[0].label, u"الشهر"_qs);
    EXPECT_EQ(s(day(presets[0].range.end())), "2026-03-31 23:59:59");
    EXPECT_FALSE(presets[1].range.isActive());
    // A range without ends is matched by the period that covers all time, so it has a key like the
    // others.
    EXPECT_EQ(offered.matchingKey(DateRange(), now), u"all"_qs);
    // A week is no period of this sheet: it is a custom range.
    const DateRange week = FilterDatePresets::week(now, Qt::Monday);
    // An empty key means that no offered period fits; with both ends set, the range then counts as
    // custom.
    EXPECT_TRUE(offered.matchingKey(week, now).isEmpty());
    EXPECT_TRUE(offered.isCustomActive(week, now));
    EXPECT_FALSE(offered.isCustomActive(DateRange(week.start(), std::nullopt), now)) << "one end is no range";
}

TEST(FilterLabels, AmountsAndDatesAreWrittenAlikeEverywhere)
{
    const auto twoPlaces = [](double v) { return QString::number(v, 'f', 2); };
    struct Case
    {
        AmountRange range;
        const char *summary;
        const char *chip;
        const char *precise;
    };
    // The summary and the chip round to whole numbers and differ in their dash, while the last
    // column uses the formatter passed in. So 99.6 shows as 100 or 99.60, and -0.4 shows as 0
    // without a minus sign. A minimum above the maximum is written as it stands, not swapped.
    const Case cases[] = {
        {AmountRange(), "All", "", ""},
        {AmountRange(10, 90), "10 — 90", "10 – 90", "10.00 — 90.00"},
        {AmountRange(99.6, std::nullopt), "≥ 100", "≥ 100", "≥ 99.60"},
        {AmountRange(std::nullopt, -0.4), "≤ 0", "≤ 0", "≤ -0.40"},
        {AmountRange(500, 100), "500 — 100", "500 – 100", "500.00 — 100.00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(FilterLabels::amountSummary(c.range, false)), c.summary);
        EXPECT_EQ(s(FilterLabels::amountChip(c.range)), c.chip);
        EXPECT_EQ(s(FilterLabels::amount(c.range, u" — "_qs, twoPlaces)), c.precise);
    }
    EXPECT_EQ(s(FilterLabels::amountSummary(AmountRange(), true)), "الكل");

    const DateRange march = DateRange::forDays(QDate(2026, 3, 7), QDate(2026, 3, 13));
    EXPECT_EQ(s(FilterLabels::dateChip(march, false)), "03/07 → 03/13");
    // Laid out right to left, the start stands on the right and the arrow points to the end.
    EXPECT_EQ(s(FilterLabels::dateChip(march, true)), "03/07 ← 03/13");
    // With one end missing there is no span to write, so the chip falls back to a word.
    EXPECT_EQ(s(FilterLabels::dateChip(DateRange(march.start(), std::nullopt), false)), "Custom");
    EXPECT_EQ(s(FilterLabels::dateChip(DateRange(std::nullopt, march.end()), true)), "مخصّص");
}

} // namespace
