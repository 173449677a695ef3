/*
 * Checks how taps on days become a period, first on a bare picker and then through the sheet that
 * a window opens. The bare pickers are driven through tapDay, and their selection, OK button and
 * calendars are read directly. The sheet case runs a coroutine that awaits the pick, finds the
 * picker among the window's children, taps and clicks, then waits for the result to be stored. The
 * offered days are shared by both parts.
 */
#include "shared/widgets/v_date_range_picker.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCoroTask>
#include <QTest>

namespace {

using Range = VDateRangePicker::Range;

// The offered days run from first to last. The "outside" case taps 31 December 2019 and 1 July
// 2026, one day beyond either end.
const QDate first(2020, 1, 1);
const QDate last(2026, 6, 30);

TEST(VDateRangePickerTaps, TheFirstTapStartsThePeriodAndTheNextEndsIt)
{
    struct Case
    {
        const char *name;
        std::vector<QDate> taps;
        // No value means that nothing is selected, and then OK must be disabled too.
        std::optional<Range> period;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"one day", {QDate(2026, 3, 4)}, Range{QDate(2026, 3, 4), QDate(2026, 3, 4)}},
        {"start then end", {QDate(2026, 3, 4), QDate(2026, 3, 20)}, Range{QDate(2026, 3, 4), QDate(2026, 3, 20)}},
        // A day before the start begins a new period.
        {"earlier end", {QDate(2026, 3, 4), QDate(2026, 3, 1)}, Range{QDate(2026, 3, 1), QDate(2026, 3, 1)}},
        // A third tap starts over.
        {"third tap",
         {QDate(2026, 3, 4), QDate(2026, 3, 20), QDate(2026, 4, 2)},
         Range{QDate(2026, 4, 2), QDate(2026, 4, 2)}},
        // Days the picker does not offer are not taken.
        {"outside", {QDate(2019, 12, 31), QDate(2026, 7, 1)}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Taps build on the selection made so far, so each case needs a fresh picker.
        VDateRangePicker picker(std::nullopt, first, last, false);
        for (const QDate &day : c.taps)
            picker.tapDay(day);
        // For "third tap", 4 March starts, 20 March ends, and 2 April replaces both with a one-day
        // period.
        EXPECT_EQ(picker.selection(), c.period) << c.name;
        EXPECT_EQ(picker.okButton()->isEnabled(), c.period.has_value()) << c.name;
    }
}

TEST(VDateRangePickerTaps, OpensOnTheCurrentPeriodWithinTheOfferedDays)
{
    // The last argument asks for two months side by side; with false there is no second calendar.
    VDateRangePicker picker(Range{QDate(2025, 2, 1), QDate(2025, 2, 28)}, first, last, true);
    EXPECT_EQ(picker.selection(), (Range{QDate(2025, 2, 1), QDate(2025, 2, 28)}));
    EXPECT_EQ(picker.calendar()->minimumDate(), first);
    EXPECT_EQ(picker.calendar()->maximumDate(), last);
    ASSERT_TRUE(picker.secondCalendar());
    // The period lies in February, and it is the second calendar that shows it, with January
    // before it on the first.
    EXPECT_EQ(picker.secondCalendar()->monthShown(), 2);
    EXPECT_EQ(picker.calendar()->monthShown(), 1);
    VDateRangePicker narrow(std::nullopt, first, last, false);
    EXPECT_FALSE(narrow.secondCalendar());
}

// Stores the outcome of a pick through references, so out and done must outlive the coroutine. A
// QCoro task starts at once and runs on after its handle is dropped, which lets the caller ignore
// the returned task and poll done.
QCoro::Task<void> pickInto(QWidget *context, std::optional<Range> &out, bool &done)
{
    auto picking = VDateRangePicker::pick(context, std::nullopt, first, last);
    out = co_await picking;
    // Set after out, so whoever sees done as true can already read the result.
    done = true;
}

TEST(VDateRangePickerSheet, OkGivesThePeriodAndCancelGivesNothing)
{
    QWidget window;
    window.resize(900, 800);
    window.show();
    for (const bool ok : {true, false}) {
        std::optional<Range> picked;
        bool done = false;
        pickInto(&window, picked, done);
        // The coroutine has run up to its first suspension by the time pickInto returns, so the
        // picker can be looked up straight away.
        auto *picker = window.findChild<VDateRangePicker *>();
        ASSERT_TRUE(picker);
        // Wide window: two months.
        EXPECT_TRUE(picker->secondCalendar());
        picker->tapDay(QDate(2026, 5, 2));
        picker->tapDay(QDate(2026, 5, 9));
        // Both rounds tap the same two days, so the button alone decides between a period and
        // nothing.
        QTest::mouseClick(ok ? picker->okButton() : picker->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        if (ok) {
            EXPECT_EQ(picked, (Range{QDate(2026, 5, 2), QDate(2026, 5, 9)}));
        } else {
            EXPECT_EQ(picked, std::nullopt);
        }
        // The window is shared by both rounds. Without this wait the next findChild could return
        // the picker that is still closing.
        waitUntil([&] { return !window.findChild<VDateRangePicker *>(); });
    }
}

} // namespace
