/*
 * Covers the row of quick date chips, from the pure preset calculation to clicks in a shown
 * window. The row does not read the system time but calls a function that returns the fixture's
 * fixed date. Choices leave the row through a signal, which the fixture records, and ranges come
 * back in through setRange(), which decides the selected chip. The tests close that loop
 * themselves, as the owner of the row would.
 */
#include "features/orders/ui/widgets/quick_date_filter_row.h"

#include "features/orders/ui/widgets/quick_date_chip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_range_picker.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <vector>

// The quick date row of the order list, from a clock the test sets: the presets' ranges, what a
// tap reports, which chip a range selects, and the picked range's chip.

namespace {
using Key = QuickDateFilterRow::PresetKey;

// Works in local time, so midnight and 23:59:59 here are the day limits the presets should give.
DateTime filterRowAt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, min, s)).toMSecsSinceEpoch());
}

// The recorded ranges grow by one per reported choice, so the last one is the newest and an empty
// list means nothing was reported.
struct QuickDateRowTest : ::testing::Test
{
    // A Wednesday afternoon, away from the start and end of the week and the month, so the today,
    // week and month ranges all differ.
    DateTime now = filterRowAt(2026, 3, 11, 15, 30);
    QWidget window;
    QuickDateFilterRow *row = nullptr;
    std::vector<DateRange> chosen;

    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        // The function reads the member each time it is called, so the row sees the fixture's
        // current value and not a copy taken here.
        row = new QuickDateFilterRow([this] { return now; }, &window);
        layout->addWidget(row);
        layout->addStretch(1);
        QObject::connect(row, &QuickDateFilterRow::rangeChosen, row,
                         [this](const DateRange &range) { chosen.push_back(range); });
        window.resize(900, 700);
        window.show();
    }
    // The row as the list shows it after applying each choice.
    void tap(Key key)
    {
        QTest::mouseClick(row->presetChip(key), Qt::LeftButton);
        ASSERT_FALSE(chosen.empty());
        // Feeding the range back marks the chip as selected, and a second tap on Today depends on
        // that to clear it.
        row->setRange(chosen.back());
    }
    // Gives no value when no preset is selected, which is valid for a picked or half-open range.
    // It also checks in passing that presets exclude each other.
    std::optional<Key> selectedPreset() const
    {
        std::optional<Key> selected;
        for (Key key : {Key::all, Key::today, Key::week, Key::month})
            if (row->presetChip(key)->isSelected()) {
                EXPECT_FALSE(selected) << "two presets selected";
                selected = key;
            }
        return selected;
    }
};

TEST(QuickDatePresets, WeeksStartOnMondayAndMonthsEndOnTheirLastSecond)
{
    struct Case
    {
        const char *name;
        DateTime now;
        DateTime today, weekStart, weekEnd, monthStart, monthEnd;
    };
    // Sunday belongs to the week that began six days before, so 8 March gives 2 to 8 March, while
    // Monday the 9th starts its own week. December checks the month's end where the following
    // month lies in another year.
    const Case cases[] = {
        {"a Sunday", filterRowAt(2026, 3, 8, 15, 30), filterRowAt(2026, 3, 8), filterRowAt(2026, 3, 2),
         filterRowAt(2026, 3, 8, 23, 59, 59), filterRowAt(2026, 3, 1), filterRowAt(2026, 3, 31, 23, 59, 59)},
        {"a Monday", filterRowAt(2026, 3, 9, 0, 0, 5), filterRowAt(2026, 3, 9), filterRowAt(2026, 3, 9),
         filterRowAt(2026, 3, 15, 23, 59, 59), filterRowAt(2026, 3, 1), filterRowAt(2026, 3, 31, 23, 59, 59)},
        {"December", filterRowAt(2026, 12, 17, 10), filterRowAt(2026, 12, 17), filterRowAt(2026, 12, 14),
         filterRowAt(2026, 12, 20, 23, 59, 59), filterRowAt(2026, 12, 1), filterRowAt(2026, 12, 31, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        const auto presets = QuickDateFilterRow::presets(c.now, false);
        // Must stop the test on a wrong size, since the lines below index the list without
        // checking.
        ASSERT_EQ(presets.size(), 4u) << c.name;
        EXPECT_FALSE(presets[0].range.isActive()) << c.name;
        // 86,399 seconds is one short of 24 hours, so the range ends at 23:59:59 and does not
        // touch the next day.
        EXPECT_EQ(presets[1].range, DateRange(c.today, c.today.addSecs(86'399))) << c.name;
        EXPECT_EQ(presets[2].range, DateRange(c.weekStart, c.weekEnd)) << c.name;
        EXPECT_EQ(presets[3].range, DateRange(c.monthStart, c.monthEnd)) << c.name;
    }
    const auto arabic = QuickDateFilterRow::presets(cases[0].now, true);
    EXPECT_EQ(arabic[0].label, QStringLiteral("الكل"));
    EXPECT_EQ(arabic[2].label, QStringLiteral("الأسبوع"));
}

TEST_F(QuickDateRowTest, TodayTappedTwiceAppliesItsDayThenClearsIt)
{
    EXPECT_EQ(selectedPreset(), Key::all);
    EXPECT_FALSE(row->customChip()->isSelected());
    EXPECT_EQ(row->customChip()->label(), QStringLiteral("Specific date"));

    tap(Key::today);
    EXPECT_EQ(chosen.back(), DateRange(filterRowAt(2026, 3, 11), filterRowAt(2026, 3, 11, 23, 59, 59)));
    EXPECT_EQ(selectedPreset(), Key::today);

    // Today works as a switch: tapped while selected, it reports a range without ends, and feeding
    // that back selects All.
    tap(Key::today);
    EXPECT_FALSE(chosen.back().isActive());
    EXPECT_EQ(selectedPreset(), Key::all);

    // Week then All: All always clears.
    tap(Key::week);
    EXPECT_EQ(selectedPreset(), Key::week);
    tap(Key::all);
    EXPECT_FALSE(chosen.back().isActive());
    EXPECT_EQ(selectedPreset(), Key::all);
}

TEST_F(QuickDateRowTest, ARangeSelectsThePresetOfItsDaysOrThePickedChip)
{
    struct Case
    {
        const char *name;
        DateRange range;
        std::optional<Key> preset;
        QString customLabel;
    };
    // The chip's resting text, which also marks the rows where the chip should stay unselected.
    const QString none = QStringLiteral("Specific date");
    // A range is matched to a preset by its days, not its hours: 10:00 to 14:00 on the 11th still
    // selects Today. Picked days are shown as day/month on this chip.
    const Case cases[] = {
        {"picked days", DateRange::forDays(QDate(2026, 3, 7), QDate(2026, 3, 9)), std::nullopt,
         QStringLiteral("07/03 → 09/03")},
        {"today at other hours", DateRange(filterRowAt(2026, 3, 11, 10), filterRowAt(2026, 3, 11, 14)), Key::today,
         none},
        {"today picked alone", DateRange::forDays(QDate(2026, 3, 11), QDate(2026, 3, 11)), Key::today, none},
        // A Today applied yesterday no longer matches: it shows as picked days.
        {"yesterday's today", DateRange::forDays(QDate(2026, 3, 10), QDate(2026, 3, 10)), std::nullopt,
         QStringLiteral("10/03 → 10/03")},
        // One end alone selects nothing.
        {"start only", DateRange(filterRowAt(2026, 3, 1), std::nullopt), std::nullopt, none},
    };
    for (const Case &c : cases) {
        row->setRange(c.range);
        EXPECT_EQ(selectedPreset(), c.preset) << c.name;
        // With no preset, the chip is selected only if it shows days. The row with a start alone
        // has neither, so nothing at all is selected, not even All.
        const bool custom = !c.preset && c.customLabel != none;
        EXPECT_EQ(row->customChip()->isSelected(), custom) << c.name;
        EXPECT_EQ(row->customChip()->label(), c.customLabel) << c.name;
    }
}

TEST_F(QuickDateRowTest, APickedRangeCoversWholeDaysAndCancelChangesNothing)
{
    QTest::mouseClick(row->customChip(), Qt::LeftButton);
    VDateRangePicker *picker = nullptr;
    // Searches anew on each try and keeps the pointer for the taps that follow.
    ASSERT_TRUE(waitUntil([&] { return (picker = window.findChild<VDateRangePicker *>()) != nullptr; }));
    // Offered from the 1st of January five years back to the 1st of January next year.
    picker->tapDay(QDate(2021, 1, 1));
    // The earliest day on offer must be accepted as a start, which shows that the lower limit is
    // itself included.
    EXPECT_EQ(picker->selection()->start, QDate(2021, 1, 1));
    // A second tap ends that range; the next two pick the range anew.
    picker->tapDay(QDate(2026, 3, 7));
    picker->tapDay(QDate(2026, 3, 7));
    picker->tapDay(QDate(2026, 3, 9));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !chosen.empty(); }));
    // The two last taps give 7 to 9 March, widened to run from midnight to the last second.
    EXPECT_EQ(chosen.back(), DateRange(filterRowAt(2026, 3, 7), filterRowAt(2026, 3, 9, 23, 59, 59)));
    // The picker has to be gone before the chip is clicked again, or the next search could return
    // the old one.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDateRangePicker *>() == nullptr; }));

    // Empties the record, so that any range reported after cancelling stands out.
    chosen.clear();
    QTest::mouseClick(row->customChip(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return (picker = window.findChild<VDateRangePicker *>()) != nullptr; }));
    // Starts a new range before cancelling, to show that a half-made pick is dropped as well.
    picker->tapDay(QDate(2026, 3, 1));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDateRangePicker *>() == nullptr; }));
    // Lets events still queued be handled first, so a late report would be seen by the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(QuickDateRowTest, RightToLeftLabelsTheChipsInArabic)
{
    window.setLayoutDirection(Qt::RightToLeft);
    // The chips got their English labels when the row was built left to right. Refreshing makes
    // the row read the direction again before the labels are checked.
    row->refresh();
    EXPECT_EQ(row->presetChip(Key::today)->label(), QStringLiteral("اليوم"));
    EXPECT_EQ(row->customChip()->label(), QStringLiteral("تاريخ محدد"));
}
} // namespace
