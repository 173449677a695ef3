/*
 * Checks the ready-made date ranges of the order filter and how a given range is recognised as one
 * of them. Every case passes its own moment as now, so the results do not depend on the day the
 * tests run. Ranges are compared as local times to the second, from midnight on the first day to
 * 23:59:59 on the last.
 */
#include "features/orders/ui/widgets/orders_date_presets.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {
// Taken as local time, like the output of written(), so expected texts hold in whatever time zone
// the tests run.
DateTime datePresetsAt(int y, int m, int d, int h = 0, int mi = 0, int sec = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, mi, sec)).toMSecsSinceEpoch());
}

// Milliseconds are dropped from the text, and an open end of a range reads "none".
std::string written(const std::optional<DateTime> &instant)
{
    return instant ? s(QDateTime::fromMSecsSinceEpoch(instant->toMSecs()).toString(u"yyyy-MM-dd HH:mm:ss"_qs))
                   : std::string("none");
}

struct PresetCase
{
    const char *day;
    DateTime now;
    const char *weekStart;
    const char *weekEnd;
    const char *monthStart;
    const char *monthEnd;
};
} // namespace

// 19 December 2026 is a Saturday.
TEST(OrdersDatePresets, weekStartsOnSaturdayAndMonthFollowsTheCalendar)
{
    // The week start is found by going back to the nearest Saturday: none for the 19th, one day
    // for Sunday the 20th, six for Friday the 18th, which gives the 12th. The end is six days
    // after the start. On 1 January 2027, a Friday, the week therefore begins in the old year
    // while the month is already January.
    const PresetCase cases[] = {
        {"Saturday", datePresetsAt(2026, 12, 19, 9, 15), "2026-12-19 00:00:00", "2026-12-25 23:59:59",
         "2026-12-01 00:00:00", "2026-12-31 23:59:59"},
        {"Sunday", datePresetsAt(2026, 12, 20, 23, 59, 59), "2026-12-19 00:00:00", "2026-12-25 23:59:59",
         "2026-12-01 00:00:00", "2026-12-31 23:59:59"},
        {"Monday", datePresetsAt(2026, 12, 21), "2026-12-19 00:00:00", "2026-12-25 23:59:59", "2026-12-01 00:00:00",
         "2026-12-31 23:59:59"},
        {"Friday", datePresetsAt(2026, 12, 18, 18, 0), "2026-12-12 00:00:00", "2026-12-18 23:59:59",
         "2026-12-01 00:00:00", "2026-12-31 23:59:59"},
        {"leap February", datePresetsAt(2028, 2, 10, 12, 0), "2028-02-05 00:00:00", "2028-02-11 23:59:59",
         "2028-02-01 00:00:00", "2028-02-29 23:59:59"},
        {"week over the new year", datePresetsAt(2027, 1, 1, 8, 0), "2026-12-26 00:00:00", "2027-01-01 23:59:59",
         "2027-01-01 00:00:00", "2027-01-31 23:59:59"},
    };
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(c.day);
        const DateRange week = OrdersDatePresets::week(c.now);
        EXPECT_EQ(written(week.start()), c.weekStart);
        EXPECT_EQ(written(week.end()), c.weekEnd);
        const DateRange month = OrdersDatePresets::month(c.now);
        EXPECT_EQ(written(month.start()), c.monthStart);
        EXPECT_EQ(written(month.end()), c.monthEnd);
    }
}

TEST(OrdersDatePresets, todayAndLast30EndAtTheLastSecondOfToday)
{
    const DateTime now = datePresetsAt(2026, 3, 9, 14, 20);
    const std::vector<OrdersDatePresets::Preset> presets = OrdersDatePresets::presets(false, now);
    ASSERT_EQ(presets.size(), 5u);
    std::vector<std::string> labels;
    for (const auto &p : presets)
        labels.push_back(s(p.label));
    EXPECT_EQ(labels, (std::vector<std::string>{"All time", "Today", "Week", "Month", "Last 30"}));
    // The first preset stands for no date filter at all, so its range has neither start nor end.
    EXPECT_FALSE(presets[0].range.isActive());
    EXPECT_EQ(written(presets[1].range.start()), "2026-03-09 00:00:00");
    EXPECT_EQ(written(presets[1].range.end()), "2026-03-09 23:59:59");
    // Thirty days back from 9 March: nine lead to 28 February, and 21 more to the 7th. Today is
    // included on top of these.
    EXPECT_EQ(written(presets[4].range.start()), "2026-02-07 00:00:00");
    EXPECT_EQ(written(presets[4].range.end()), "2026-03-09 23:59:59");

    std::vector<std::string> arabic;
    for (const auto &p : OrdersDatePresets::presets(true, now))
        arabic.push_back(s(p.label));
    EXPECT_EQ(arabic, (std::vector<std::string>{"الكل", "اليوم", "الأسبوع", "الشهر", "30 يوم"}));
}

TEST(OrdersDatePresets, aRangeMatchesAPresetByItsDaysOnly)
{
    const DateTime now = datePresetsAt(2026, 3, 9, 14, 20);
    struct Case
    {
        const char *what;
        DateRange range;
        const char *preset; // "" for none
        bool custom;
    };
    // Times of day are ignored, so 08:00 to 09:00 today still matches "today". A range with one
    // open end is neither a preset nor custom, while two picked days that fit no preset are
    // custom. 9 March 2026 is a Monday, so its week runs from the 7th to the 13th.
    const Case cases[] = {
        {"empty range", DateRange(), "all", false},
        {"today at other times", DateRange(datePresetsAt(2026, 3, 9, 8, 0), datePresetsAt(2026, 3, 9, 9, 0)), "today",
         false},
        {"start alone", DateRange(datePresetsAt(2026, 3, 9), std::nullopt), "", false},
        {"end alone", DateRange(std::nullopt, datePresetsAt(2026, 3, 9)), "", false},
        {"picked days", DateRange::forDays(QDate(2026, 3, 3), QDate(2026, 3, 9)), "", true},
        {"the whole month", DateRange::forDays(QDate(2026, 3, 1), QDate(2026, 3, 31)), "month", false},
        {"week from Saturday", DateRange::forDays(QDate(2026, 3, 7), QDate(2026, 3, 13)), "week", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both answers are needed: an empty key alone does not tell a half-open range from a
        // custom one.
        EXPECT_EQ(s(OrdersDatePresets::matchingKey(c.range, now)), c.preset);
        EXPECT_EQ(OrdersDatePresets::isCustomActive(c.range, now), c.custom);
    }
}
