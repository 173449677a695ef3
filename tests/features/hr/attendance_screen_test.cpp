/*
 * Runs the attendance screen inside the full app shell with a real database, taps its controls and
 * compares the widgets with the rows stored. Each test seeds employees and records, opens the
 * screen on a chosen day with a fixed clock, and waits for the live data before looking at a card.
 * A tap writes through the repository and the card changes when the new row comes back, so the
 * tests wait for both. The chosen date and view mode live in a shared selection service, which the
 * tests set before opening and read after stepping.
 */
#include "features/orders/ui/order_screen_fixture.h"

#include "core/utils/local_days.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/providers/attendance_selection.h"
#include "features/hr/ui/screens/attendance_screen.h"
#include "features/hr/ui/screens/hr_screen.h"
#include "features/hr/ui/widgets/attendance_card.h"
#include "features/hr/ui/widgets/attendance_month_card.h"
#include "features/hr/ui/widgets/attendance_status_chip.h"
#include "hr_tables.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_list_states.h"
#include "shared/widgets/v_text.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QLocale>
#include <QPushButton>

// The attendance screen as a manager drives it: a card per employee for the day, the chips and
// the quick buttons writing through the register, the date bar stepping by day or month.

namespace {

// Adds attendance seeding and screen helpers to the order screens' shop. The seeding writes rows
// straight to the database, so it queues no changes and still works as plain set-up for tests that
// look at writes.
struct AttendanceShop : OrderScreenShop
{
    using OrderScreenShop::OrderScreenShop;

    QString employee(const QString &name)
    {
        const QString id = newId();
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.isEmployee = true;
        await(scope.database().insert(row));
        return id;
    }
    // Stored at local midnight of the day, the same form the repository writes, so the screen
    // finds the row when it looks up that day.
    void record(const QString &contactId, QDate day, const QString &status, std::optional<QString> checkIn = {},
                std::optional<QString> checkOut = {}, double hours = 0)
    {
        AttendancesCompanion row = AttendancesCompanion::insert(newId(), contactId, LocalDays::midnight(day), status);
        row.checkIn = checkIn;
        row.checkOut = checkOut;
        row.hoursWorked = hours;
        row.createdAt = DateTime::now();
        await(scope.database().insert(row));
    }
    AttendanceSelection &selection() { return scope.appScope().service<AttendanceSelection>(); }
    // Looks up by employee alone and returns the first row found, so it suits tests in which an
    // employee has at most one record. An empty result means nothing is stored.
    std::optional<Attendance> stored(const QString &contactId)
    {
        const auto rows = await(scope.database().select(AttendancesTable{}, u"contact_id = ?"_qs, {contactId}));
        return rows.empty() ? std::nullopt : std::optional<Attendance>(rows.front());
    }

    // The day is selected before the route opens, so the screen starts on it. The clock can only
    // be replaced once the screen exists, and the lambda copies its values because it is called
    // long after this function has returned. Failures here do not stop the test, since fatal
    // assertions need a void function, so each caller has to check the pointer for null.
    AttendanceScreen *openScreen(QDate day, QTime now = QTime(9, 5))
    {
        selection().setDate(LocalDays::midnight(day));
        open(u"/hr/attendance"_qs);
        AttendanceScreen *screen = visible<AttendanceScreen>();
        EXPECT_TRUE(screen);
        if (screen) {
            screen->setClock([day, now] { return QDateTime(day, now); });
            EXPECT_TRUE(waitUntil([&] { return screen->dailyStates()->view() != VListStates::View::loading; }));
        }
        return screen;
    }
    // Taps a control of the employee's card and waits until the write is in and the card shows
    // what is stored.
    void tapAndSettle(AttendanceScreen *screen, const QString &contactId, QWidget *w)
    {
        tap(w);
        // Two waits are needed: the write finishes first, and the card is refreshed from the
        // database only afterwards. Checking right after the first could still read the old card.
        EXPECT_TRUE(waitUntil([&] { return screen->writesInFlight() == 0; }));
        // The card is looked up again on every poll instead of being held in a pointer. When the
        // write failed and nothing was stored, both sides are empty and the wait ends as well.
        EXPECT_TRUE(waitUntil([&] { return screen->card(contactId)->record() == stored(contactId); }));
    }
};

// A fixed day keeps the tests independent of the date they run on. Being at namespace scope, it
// can be used in a clock lambda without a capture.
const QDate recordedDay(2025, 3, 9);

// Asks whether the widget is visible relative to its window, so the answer depends on the widget
// and its parents being hidden or not, and not on the window itself being shown. A null widget
// counts as not on screen.
bool onScreen(QWidget *w)
{
    return w && w->isVisibleTo(w->window());
}

} // namespace

// Checks that the hub has an entry for all three routes, then follows the attendance one to its
// path.
TEST(HrScreen, eachDoorOpensItsRoute)
{
    AttendanceShop shop;
    shop.open(u"/hr"_qs);
    HrScreen *hub = shop.visible<HrScreen>();
    ASSERT_TRUE(hub);
    for (const char *route : {"hr-salaries", "hr-attendance", "hr-payroll"})
        EXPECT_TRUE(hub->entry(QString::fromLatin1(route))) << route;
    AttendanceShop::tap(hub->entry(u"hr-attendance"_qs));
    AttendanceShop::settle();
    EXPECT_EQ(shop.router->currentPath(), u"/hr/attendance"_qs);
}

// The mode is stored under the attendance key before the screen is created, so the grid can only
// have picked it up on opening. The employee has no record, yet the view is rows: the list is
// built from employees, not from records.
TEST(AttendanceScreen, opensOnTheDayChosenLastInTheModeChosenLast)
{
    AttendanceShop shop;
    shop.employee(u"Ana"_qs);
    shop.scope.appScope().service<ListViewModeStore>().setMode(u"attendance"_qs, ListViewMode::grid2);
    AttendanceScreen *screen = shop.openScreen(QDate::currentDate());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dailyGrid()->mode(), ListViewMode::grid2);
    EXPECT_EQ(screen->dailyStates()->view(), VListStates::View::rows);
    EXPECT_EQ(shop.selection().date(), LocalDays::startOfDay(DateTime::now()));
}

// The empty state depends on employees only; an employee without a record still gets a card.
TEST(AttendanceScreen, withoutEmployeesItSaysSo)
{
    AttendanceShop shop;
    AttendanceScreen *screen = shop.openScreen(recordedDay);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dailyStates()->view(), VListStates::View::empty);
}

// The rule behind the two buttons: only present and late offer a time. Check-in shows while there
// is no check-in, check-out once there is a check-in but no check-out, so the two never show
// together. Absent, half day and leave offer neither, even when a time is missing. The time line
// shows whichever times are stored, whatever the status, and joins two of them with a dash.
TEST(AttendanceScreen, aCardShowsTheDaysRecordAndOffersTheTimeStillMissing)
{
    AttendanceShop shop;
    struct Case
    {
        const char *name;
        std::optional<QString> status; // none: no record
        std::optional<QString> checkIn;
        std::optional<QString> checkOut;
        QString times;
        bool checkInButton;
        bool checkOutButton;
    };
    const Case cases[] = {
        {"no record", std::nullopt, std::nullopt, std::nullopt, QString(), false, false},
        {"present, no times", u"present"_qs, std::nullopt, std::nullopt, QString(), true, false},
        {"late, checked in", u"late"_qs, u"09:20"_qs, std::nullopt, u"Check In: 09:20"_qs, false, true},
        {"present, both", u"present"_qs, u"08:00"_qs, u"17:00"_qs, u"Check In: 08:00 - Check Out: 17:00"_qs, false,
         false},
        {"absent with times", u"absent"_qs, u"08:00"_qs, std::nullopt, u"Check In: 08:00"_qs, false, false},
        {"half day", u"half_day"_qs, std::nullopt, std::nullopt, QString(), false, false},
        {"leave, only out", u"leave"_qs, std::nullopt, u"12:00"_qs, u"Check Out: 12:00"_qs, false, false},
    };
    // Runs parallel to the cases: the id at an index belongs to the case at that index. All rows
    // are in place before the screen opens, so the first load already has them.
    std::vector<QString> ids;
    for (const Case &c : cases) {
        ids.push_back(shop.employee(QString::fromLatin1(c.name)));
        if (c.status)
            shop.record(ids.back(), recordedDay, *c.status, c.checkIn, c.checkOut);
    }
    AttendanceScreen *screen = shop.openScreen(recordedDay);
    ASSERT_TRUE(screen);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        AttendanceCard *card = screen->card(ids[i]);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->timeLine()->text(), c.times);
        EXPECT_EQ(onScreen(card->checkInButton()), c.checkInButton);
        EXPECT_EQ(onScreen(card->checkOutButton()), c.checkOutButton);
        // At most one chip is selected, the one of the stored status. An empty optional equals no
        // status, so without a record all chips must be off.
        for (const QString &status : AttendanceRepository::statuses())
            EXPECT_EQ(card->chip(status)->isSelected(), c.status == status) << status.toStdString();
    }
}

// Follows two employees through a day, with the clock moved by hand. Each step builds on the rows
// the previous taps left, so the order of the blocks matters.
TEST(AttendanceScreen, tapsStoreTheStatusAndTheTimesOfTheDay)
{
    AttendanceShop shop;
    const QString ana = shop.employee(u"Ana"_qs);
    const QString badr = shop.employee(u"Badr"_qs);
    AttendanceScreen *screen = shop.openScreen(recordedDay, QTime(8, 45));
    ASSERT_TRUE(screen);

    // "Present" on an empty day starts it now.
    shop.tapAndSettle(screen, ana, screen->card(ana)->chip(u"present"_qs));
    ASSERT_TRUE(shop.stored(ana));
    EXPECT_EQ(shop.stored(ana)->checkIn, u"08:45"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->card(ana)->record().has_value(); }));
    EXPECT_EQ(screen->card(ana)->timeLine()->text(), u"Check In: 08:45"_qs);
    EXPECT_TRUE(onScreen(screen->card(ana)->checkOutButton()));

    // Checking out at 17:15 stores the hours since the check-in.
    screen->setClock([] { return QDateTime(recordedDay, QTime(17, 15)); });
    shop.tapAndSettle(screen, ana, screen->card(ana)->checkOutButton());
    EXPECT_EQ(shop.stored(ana)->checkOut, u"17:15"_qs);
    EXPECT_DOUBLE_EQ(shop.stored(ana)->hoursWorked, 8.5);

    // Another status afterwards keeps both times and the hours.
    shop.tapAndSettle(screen, ana, screen->card(ana)->chip(u"late"_qs));
    EXPECT_EQ(shop.stored(ana)->status, u"late"_qs);
    EXPECT_EQ(shop.stored(ana)->checkIn, u"08:45"_qs);
    EXPECT_EQ(shop.stored(ana)->checkOut, u"17:15"_qs);
    EXPECT_DOUBLE_EQ(shop.stored(ana)->hoursWorked, 8.5);

    // "Late" on an empty day stores no time and offers the check-in.
    shop.tapAndSettle(screen, badr, screen->card(badr)->chip(u"late"_qs));
    EXPECT_EQ(shop.stored(badr)->checkIn, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return screen->card(badr)->record().has_value(); }));
    EXPECT_TRUE(onScreen(screen->card(badr)->checkInButton()));
    EXPECT_EQ(screen->card(badr)->timeLine()->text(), QString());
    // The check-in takes the clock's 17:15 and must leave the status as it was, not turn late into
    // present.
    shop.tapAndSettle(screen, badr, screen->card(badr)->checkInButton());
    EXPECT_EQ(shop.stored(badr)->checkIn, u"17:15"_qs);
    EXPECT_EQ(shop.stored(badr)->status, u"late"_qs);
}

// With the queue refusing inserts, the repository stores nothing and the tap has to surface as a
// message. The chip stays unselected because the card shows what is stored and not what was
// tapped.
TEST(AttendanceScreen, aTapThatCannotBeStoredSaysWhy)
{
    AttendanceShop shop;
    const QString ana = shop.employee(u"Ana"_qs);
    AttendanceScreen *screen = shop.openScreen(recordedDay);
    ASSERT_TRUE(screen);
    // Set after the screen is open, so only the tap's own write meets the refusal.
    refuseQueueInserts(shop.scope);
    shop.tapAndSettle(screen, ana, screen->card(ana)->chip(u"absent"_qs));
    EXPECT_TRUE(waitUntil([&] { return !shop.snackText().isEmpty(); }));
    EXPECT_FALSE(shop.stored(ana));
    EXPECT_FALSE(screen->card(ana)->chip(u"absent"_qs)->isSelected());
}

// Steps follow the calendar across month and year ends: back from 1 March 2025 is 28 February, and
// two steps forward from there reach 2 March.
TEST(AttendanceScreen, theChevronsStepByCalendarDayOrMonth)
{
    AttendanceShop shop;
    shop.employee(u"Ana"_qs);
    AttendanceScreen *screen = shop.openScreen(QDate(2025, 3, 1));
    ASSERT_TRUE(screen);
    // The buttons are found by object name. The same two serve both views, stepping by a day or by
    // a month according to the selection's view mode.
    auto *back = screen->findChild<VIconButton *>(u"attendanceDateBack"_qs);
    auto *forward = screen->findChild<VIconButton *>(u"attendanceDateForward"_qs);
    AttendanceShop::tap(back);
    EXPECT_EQ(shop.selection().date(), LocalDays::midnight(QDate(2025, 2, 28)));
    AttendanceShop::tap(forward);
    AttendanceShop::tap(forward);
    EXPECT_EQ(shop.selection().date(), LocalDays::midnight(QDate(2025, 3, 2)));

    // Into the monthly view: the month the bar showed, then a month back.
    AttendanceShop::tap(screen->findChild<VIconButton *>(u"attendanceViewSwitch"_qs));
    EXPECT_EQ(shop.selection().viewMode(), AttendanceViewMode::monthly);
    // The month is carried over from the selected day, 2 March, when the view changes.
    EXPECT_EQ(shop.selection().month(), 3);
    AttendanceShop::tap(back);
    EXPECT_EQ(shop.selection().month(), 2);
    EXPECT_EQ(shop.selection().year(), 2025);
    // The label is written in Arabic, so the expected text is built with the same locale and
    // pattern. Any day of the month would do, since the pattern shows only month and year.
    EXPECT_EQ(screen->dateLabel()->text(), QLocale(QLocale::Arabic).toString(QDate(2025, 2, 1), u"MMMM yyyy"_qs));
    // January steps back into December of the year before.
    AttendanceShop::tap(back);
    // The first tap goes from February to January, the second over the year's end to December
    // 2024.
    AttendanceShop::tap(back);
    EXPECT_EQ(shop.selection().month(), 12);
    EXPECT_EQ(shop.selection().year(), 2024);
}

// The selection starts on 1 March, and one step back lands on 28 February, so the monthly view has
// to open on February. The late record of 1 March must then stay out of the counts, which would
// otherwise show a late day.
TEST(AttendanceScreen, theMonthlyViewCountsTheMonthTheDayBarReached)
{
    AttendanceShop shop;
    const QString ana = shop.employee(u"Ana"_qs);
    for (int d = 1; d <= 3; ++d)
        shop.record(ana, QDate(2025, 2, d), u"present"_qs);
    shop.record(ana, QDate(2025, 2, 4), u"absent"_qs);
    shop.record(ana, QDate(2025, 2, 5), u"leave"_qs);
    shop.record(ana, QDate(2025, 3, 1), u"late"_qs);
    AttendanceScreen *screen = shop.openScreen(QDate(2025, 3, 1));
    ASSERT_TRUE(screen);
    AttendanceShop::tap(screen->findChild<VIconButton *>(u"attendanceDateBack"_qs));
    AttendanceShop::tap(screen->findChild<VIconButton *>(u"attendanceViewSwitch"_qs));
    AttendanceShop::settle();
    // Each employee's month card carries the contact id in its object name, so it can be found
    // without relying on its position.
    auto *card = screen->findChild<AttendanceMonthCard *>(u"attendanceMonthCard:"_qs + ana);
    ASSERT_TRUE(card);
    // The summary stays empty until its query has answered, so it is waited for before it is read.
    ASSERT_TRUE(waitUntil([&] { return card->summary().has_value(); }));
    // Three present, one absent, no late, no half day, one leave: the five February records and
    // nothing else.
    EXPECT_EQ(*card->summary(), (AttendanceMonthSummary{3, 1, 0, 0, 1}));
    EXPECT_EQ(screen->dateLabel()->text(), QLocale(QLocale::Arabic).toString(QDate(2025, 2, 28), u"MMMM yyyy"_qs));
}
