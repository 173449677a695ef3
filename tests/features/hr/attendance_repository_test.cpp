/*
 * Checks the attendance repository at four levels: the pure date and time rules, the rows it
 * writes, the changes it queues for the server, and the day and month reads. Tests seed contacts
 * and records straight into the database, call the repository, then read the table and the queue
 * back. The rule behind most cases is one record per employee and local day: the first call
 * creates it, later calls update it, and each call queues one change along with its row. Days and
 * months are half-open windows between local midnights, so the cases sit on midnights, year ends
 * and clock changes.
 */
#include "features/hr/data/attendance_repository.h"

#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "local_zone.h"
#include "std_text.h"
#include "sync_shop.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

// What recording attendance leaves in the table and the queue, what the server is sent, and
// which records a day and a month take in.

namespace {

using json = nlohmann::ordered_json;

// Fixed contact ids. A test has to call addEmployee before either of them exists as a contact;
// some tests leave one out to get an unknown employee.
const QString ana = u"0a6f5c1e-2b3d-4e8f-9a7b-1c2d3e4f5a60"_qs;
const QString badr = u"1b7a6d2f-3c4e-4f90-8b8c-2d3e4f5a6b71"_qs;

// Converts with the time zone in force at the moment of the call, so a test that depends on a
// certain zone has to create its LocalZone before it builds any of its dates.
DateTime localAt(int y, int m, int d, int h = 0, int min = 0)
{
    return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toMSecsSinceEpoch());
}

// Without a serverId the contact stands for an employee the server has not numbered yet, and
// changes for it then carry the local id instead.
void addEmployee(AppDatabase &db, const QString &id, const QString &name, std::optional<QString> serverId = {})
{
    ContactsCompanion row = ContactsCompanion::insert(id, name);
    row.isEmployee = true;
    row.serverId = serverId;
    await(db.insert(row));
}

// A record as a pull writes it: no queued change.
void addRecord(AppDatabase &db, const QString &id, const QString &contactId, DateTime date, const QString &status,
               double hours = 0, std::optional<QString> serverId = {}, DateTime createdAt = DateTime::now())
{
    AttendancesCompanion row = AttendancesCompanion::insert(id, contactId, date, status);
    row.hoursWorked = hours;
    row.serverId = serverId;
    row.synced = true;
    row.createdAt = createdAt;
    await(db.insert(row));
}

// Ordered by date, then by creation time, so indexes into the result do not depend on the order of
// insertion.
std::vector<Attendance> records(AppDatabase &db)
{
    return await(db.select(AttendancesTable{}, {}, {}, u"date, created_at"_qs));
}

// Turns the live query into a single read: it subscribes, waits for the first result and drops the
// subscription on return. The callback writes into rows by reference, so rows is declared before
// watch and outlives it. If nothing arrives in time, the test is marked failed and the caller gets
// an empty list, so callers that index the result should check its size first.
std::vector<AttendanceWithEmployee> dayOf(AttendanceRepository &repo, DateTime day)
{
    std::optional<std::vector<AttendanceWithEmployee>> rows;
    auto watch = repo.watchByDate(day, [&](const std::vector<AttendanceWithEmployee> &r) { rows = r; });
    EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
    return rows.value_or(std::vector<AttendanceWithEmployee>{});
}

// Members are built before the constructor's body runs, so the scope exists when signInOffline
// uses it. GoogleTest makes a new fixture for each test, which gives each one its own scope.
struct AttendanceRepositoryTest : ::testing::Test
{
    AttendanceRepositoryTest() { signInOffline(scope); }
    AttendanceRepository &repo() { return scope.appScope().service<AttendanceRepository>(); }
    TestScope scope;
};

} // namespace

TEST(AttendanceWindows, aDayRunsFromItsLocalMidnightToTheNextOne)
{
    // Berlin changes its clocks on the two dates in the table. The zone has to be set before the
    // cases, because localAt converts while the table is being built.
    const LocalZone zone("Europe/Berlin");
    struct Case
    {
        const char *name;
        DateTime moment;
        DateTime start;
        DateTime end;
    };
    // The midnight case pins down which day owns the boundary: 10 March 00:00 starts the window of
    // the 10th and is not the last moment of the 9th. The 25-hour day catches the opposite error
    // to the 23-hour one: start plus 24 hours would end at 23:00 on 26 October and lose the last
    // hour.
    const Case cases[] = {
        {"afternoon", localAt(2025, 3, 9, 15, 40), localAt(2025, 3, 9), localAt(2025, 3, 10)},
        {"a minute before midnight", localAt(2025, 3, 9, 23, 59), localAt(2025, 3, 9), localAt(2025, 3, 10)},
        {"the next midnight", localAt(2025, 3, 10), localAt(2025, 3, 10), localAt(2025, 3, 11)},
        {"new year's eve", localAt(2025, 12, 31, 12), localAt(2025, 12, 31), localAt(2026, 1, 1)},
        // The clocks skip from 02:00 to 03:00: the day lasts 23 hours.
        {"the 23-hour day", localAt(2025, 3, 30, 12), localAt(2025, 3, 30), localAt(2025, 3, 31)},
        {"the 25-hour day", localAt(2025, 10, 26, 12), localAt(2025, 10, 26), localAt(2025, 10, 27)},
    };
    for (const Case &c : cases) {
        const AttendanceWindow w = AttendanceRepository::dayWindow(c.moment);
        EXPECT_EQ(w.start, c.start) << c.name;
        EXPECT_EQ(w.end, c.end) << c.name;
    }
    // Measured in elapsed seconds as well, since the table compares only moments: the window must
    // span 82800 seconds, not 86400.
    EXPECT_EQ(AttendanceRepository::dayWindow(localAt(2025, 3, 30, 12)).end.toUnixSeconds() -
                  AttendanceRepository::dayWindow(localAt(2025, 3, 30, 12)).start.toUnixSeconds(),
              23 * 3600);
}

TEST(AttendanceWindows, aMonthRunsFromItsFirstMidnightToTheNextMonthsFirst)
{
    const LocalZone zone("Europe/Berlin");
    struct Case
    {
        int month;
        int year;
        DateTime start;
        DateTime end;
    };
    // February 2024 has 29 days, March 2025 contains the clock change and so is an hour short of
    // 31 full days, and December has to carry into the next year. Adding a fixed number of days or
    // hours would miss at least one of these ends.
    const Case cases[] = {
        {2, 2024, localAt(2024, 2, 1), localAt(2024, 3, 1)},
        {3, 2025, localAt(2025, 3, 1), localAt(2025, 4, 1)},
        {12, 2025, localAt(2025, 12, 1), localAt(2026, 1, 1)},
    };
    for (const Case &c : cases) {
        const AttendanceWindow w = AttendanceRepository::monthWindow(c.month, c.year);
        EXPECT_EQ(w.start, c.start) << c.month << "/" << c.year;
        EXPECT_EQ(w.end, c.end) << c.month << "/" << c.year;
    }
}

TEST(AttendanceHours, fromTheStoredCheckInToTheCheckOut)
{
    struct Case
    {
        std::optional<QString> checkIn;
        int hour;
        int minute;
        double hours;
    };
    const Case cases[] = {
        {u"08:45"_qs, 17, 15, 8.5},
        {u"09:00"_qs, 9, 0, 0.0},
        {u"22:00"_qs, 6, 0, 0.0},  // overnight
        {u"09:30"_qs, 9, 10, 0.0}, // check-out before check-in
        {u"8:5"_qs, 17, 15, 9.0 + 10.0 / 60.0},
        {u"ab:cd"_qs, 17, 15, 17.25},  // each unreadable part counts as 0
        {u"0845"_qs, 17, 15, 0.0},     // no ":"
        {u"08:45:00"_qs, 17, 15, 0.0}, // three parts
        {std::nullopt, 17, 15, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AttendanceRepository::hoursWorked(c.checkIn, c.hour, c.minute), c.hours)
            << c.checkIn.value_or(u"(none)"_qs).toStdString() << " to " << c.hour << ":" << c.minute;
    // Both parts are padded to two digits, the form in which check-in and check-out times are
    // stored.
    EXPECT_EQ(AttendanceRepository::timeOfDay(7, 5), u"07:05"_qs);
}

// Follows one day through both calls, from row to exact payload. The calls come at 15:40 and
// 18:00, yet both resolve to the record dated midnight of 9 March, so the id returned is the same.
TEST_F(AttendanceRepositoryTest, theFirstCallCreatesTheDaysRecordAndTheSecondUpdatesIt)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs, u"42"_qs);
    const QString first =
        await(repo().recordAttendance(ana, localAt(2025, 3, 9, 15, 40), u"present"_qs, u"08:05"_qs, std::nullopt));
    const QString second =
        await(repo().recordAttendance(ana, localAt(2025, 3, 9, 18, 0), u"present"_qs, u"08:05"_qs, u"17:35"_qs, 9.5));
    EXPECT_EQ(first, second);
    const std::vector<Attendance> rows = records(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, localAt(2025, 3, 9));
    EXPECT_EQ(rows[0].checkOut, u"17:35"_qs);
    EXPECT_DOUBLE_EQ(rows[0].hoursWorked, 9.5);
    // A local write leaves the row unsynced, unlike the rows addRecord writes as a pull would.
    EXPECT_FALSE(rows[0].synced);

    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    // The two changes are queued one after the other and not merged, so the creation goes first
    // and the update keeps its own entry.
    ASSERT_EQ(queued.size(), 2u);
    // Local midnight to the millisecond with no zone offset. It is computed here in the same zone
    // the repository runs in, so the test holds in any zone.
    const QString date =
        QDateTime(QDate(2025, 3, 9), QTime(0, 0), Qt::LocalTime).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
    EXPECT_EQ(queued[0].endpoint, u"/hr/attendance/store"_qs);
    EXPECT_EQ(queued[0].method, u"POST"_qs);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].entityType, u"attendance"_qs);
    EXPECT_EQ(queued[0].entityId, first);
    // Compared as whole text, so the order of the keys, the explicit nulls and 0.0 for hours that
    // were not given are all part of what is checked. A creation names the record local_id,
    // whereas an update names it id.
    EXPECT_EQ(queued[0].payload, u"{\"local_id\":\""_qs + first + u"\",\"admin_id\":42,\"date\":\""_qs + date +
                                     u"\",\"status\":\"present\",\"check_in\":\"08:05\",\"check_out\":null,"
                                     u"\"hours_worked\":0.0,\"notes\":null}"_qs);
    // Not on the server yet: the path holds a placeholder the push fills in.
    EXPECT_EQ(queued[1].endpoint, u"/hr/attendance/store/%LOCAL_"_qs + first + u"%"_qs);
    EXPECT_EQ(queued[1].method, u"PUT"_qs);
    EXPECT_EQ(queued[1].operation, u"update"_qs);
    // The server has not numbered the record yet, so id holds the local id for now. The two times
    // and the hours come from the second call.
    EXPECT_EQ(queued[1].payload, u"{\"id\":\""_qs + first + u"\",\"admin_id\":42,\"date\":\""_qs + date +
                                     u"\",\"status\":\"present\",\"check_in\":\"08:05\",\"check_out\":\"17:35\","
                                     u"\"hours_worked\":9.5,\"notes\":null}"_qs);
}

// Covers the steps by which admin_id is chosen. A server id that reads as a whole number goes as a
// JSON number, "42" becoming 42; any other server id goes as text. Without a server id, or without
// a contact at all, the contact id passed in is sent as it is.
TEST_F(AttendanceRepositoryTest, theEmployeeGoesAsTheServerKnowsIt)
{
    AppDatabase &db = scope.database();
    struct Case
    {
        const char *name;
        QString contactId;
        std::optional<QString> serverId;
        bool stored;
        json adminId;
    };
    const QString missing = u"2c8b7e3a-4d5f-4a01-9c9d-3e4f5a6b7c82"_qs;
    const Case cases[] = {
        {"a whole server id", ana, u"42"_qs, true, 42},
        {"a server id that is no number", badr, u"emp-7"_qs, true, "emp-7"},
        {"no server id yet", u"3d9c8f4b-5e6a-4b12-8dae-4f5a6b7c8d93"_qs, std::nullopt, true,
         "3d9c8f4b-5e6a-4b12-8dae-4f5a6b7c8d93"},
        {"no such contact", missing, std::nullopt, false, missing.toStdString()},
    };
    // Every case has a contact of its own, so all four calls create records although they share a
    // date, and the last queued change is the one just made.
    for (const Case &c : cases) {
        if (c.stored)
            addEmployee(db, c.contactId, QString::fromLatin1(c.name), c.serverId);
        await(repo().recordAttendance(c.contactId, localAt(2025, 3, 9), u"absent"_qs, std::nullopt, std::nullopt));
        const json payload = json::parse(queuedChanges(scope).back().payload.toStdString());
        EXPECT_EQ(payload.at("admin_id"), c.adminId) << c.name;
    }
    // The record of an unknown contact is written all the same.
    EXPECT_EQ(records(db).size(), 4u);
}

// Counterpart of the placeholder path: the row already has server id 900, so the path and the
// payload's id use it at once. The queue entry still points to the row by its local id, rec-1.
TEST_F(AttendanceRepositoryTest, anUpdateAddressesTheServersRecordOnceItHasOne)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs, u"42"_qs);
    addRecord(db, u"rec-1"_qs, ana, localAt(2025, 3, 9), u"present"_qs, 7.5, u"900"_qs);
    await(repo().recordAttendance(ana, localAt(2025, 3, 9, 11), u"late"_qs, u"09:10"_qs, std::nullopt));
    const SyncQueueData change = queuedChanges(scope).back();
    EXPECT_EQ(change.endpoint, u"/hr/attendance/store/900"_qs);
    EXPECT_EQ(json::parse(change.payload.toStdString()).at("id"), "900");
    EXPECT_EQ(change.entityId, u"rec-1"_qs);
}

// Hours left out of an update mean no change, not zero: the stored 7.5 stays in the row and is
// sent again in the payload. Only a creation falls back to 0.0.
TEST_F(AttendanceRepositoryTest, aStatusWithoutHoursKeepsTheStoredHours)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    addRecord(db, u"rec-1"_qs, ana, localAt(2025, 3, 9), u"present"_qs, 7.5);
    await(repo().recordAttendance(ana, localAt(2025, 3, 9), u"half_day"_qs, u"08:00"_qs, u"15:30"_qs));
    const std::vector<Attendance> rows = records(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"half_day"_qs);
    EXPECT_DOUBLE_EQ(rows[0].hoursWorked, 7.5);
    EXPECT_EQ(json::parse(queuedChanges(scope).back().payload.toStdString()).at("hours_worked"), 7.5);
}

// Two records can share a day when both come from the server, so the repository needs a fixed
// choice: it takes the one created first, here at 08:00 against 10:00. The older row is inserted
// second, so picking by insertion order would fail.
TEST_F(AttendanceRepositoryTest, twoPulledRecordsOfOneDayLeaveTheOldestToUpdate)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    addRecord(db, u"newer"_qs, ana, localAt(2025, 3, 9, 9), u"present"_qs, 0, u"11"_qs, localAt(2025, 3, 9, 10));
    addRecord(db, u"older"_qs, ana, localAt(2025, 3, 9), u"present"_qs, 0, u"10"_qs, localAt(2025, 3, 9, 8));
    // Two rounds, because the first update changes the chosen row; the choice must not move to the
    // other record afterwards.
    for (const char *status : {"absent", "leave"})
        EXPECT_EQ(await(repo().recordAttendance(ana, localAt(2025, 3, 9, 12), QString::fromLatin1(status), std::nullopt,
                                                std::nullopt)),
                  u"older"_qs);
    // The record that was not chosen is left as it was pulled.
    const auto rows = await(db.select(AttendancesTable{}, u"id = ?"_qs, {u"newer"_qs}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"present"_qs);
}

// Guards the lookup for the day's record, not just the window. If the day were taken as 24 hours,
// a call for 30 March would find the record of midnight on the 31st and overwrite it instead of
// creating its own.
TEST_F(AttendanceRepositoryTest, theNextDaysMidnightRecordIsNotTheShortDays)
{
    const LocalZone zone("Europe/Berlin");
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    // 24 hours after the start of the 23-hour day is 01:00 of the next day.
    addRecord(db, u"next-day"_qs, ana, localAt(2025, 3, 31), u"present"_qs);
    const QString written =
        await(repo().recordAttendance(ana, localAt(2025, 3, 30, 16), u"absent"_qs, std::nullopt, std::nullopt));
    EXPECT_NE(written, u"next-day"_qs);
    EXPECT_EQ(records(db).size(), 2u);
    // Asked for at 23:59 and at 00:00, the short day gives the same single record. The 31st keeps
    // the record that starts exactly on the boundary.
    ASSERT_EQ(dayOf(repo(), localAt(2025, 3, 30, 23, 59)).size(), 1u);
    EXPECT_EQ(dayOf(repo(), localAt(2025, 3, 30)).front().attendance.id, written);
    EXPECT_EQ(dayOf(repo(), localAt(2025, 3, 31)).front().attendance.id, u"next-day"_qs);
}

// Both calls are started before either is awaited, as with a quick double tap. The second has to
// find the record the first one creates, otherwise the day would get two rows and two POSTs.
TEST_F(AttendanceRepositoryTest, twoOverlappingTapsWriteOneRecord)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    auto firstTap = repo().recordAttendance(ana, localAt(2025, 3, 9, 8), u"present"_qs, u"08:00"_qs, std::nullopt);
    auto secondTap = repo().recordAttendance(ana, localAt(2025, 3, 9, 8), u"late"_qs, u"08:00"_qs, std::nullopt);
    // The futures are moved into await, so neither can be used again after this.
    const QString first = await(std::move(firstTap));
    const QString second = await(std::move(secondTap));
    EXPECT_EQ(first, second);
    ASSERT_EQ(records(db).size(), 1u);
    // The calls take effect in the order they were made, so the later status, late, is the one
    // that stays.
    EXPECT_EQ(records(db)[0].status, u"late"_qs);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].method, u"POST"_qs);
    EXPECT_EQ(queued[1].method, u"PUT"_qs);
}

// The row and its queued change are stored together or not at all. A row written without its
// change would show on the device while the server never heard of it.
TEST_F(AttendanceRepositoryTest, aChangeThatCannotBeQueuedIsNotWritten)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    addRecord(db, u"rec-1"_qs, ana, localAt(2025, 3, 9), u"present"_qs, 7.5);
    refuseQueueInserts(scope);
    // The creation path: badr has no record on this day. That badr is not a contact here is not
    // what makes it throw, since records of unknown contacts are accepted elsewhere.
    EXPECT_ANY_THROW(
        await(repo().recordAttendance(badr, localAt(2025, 3, 9), u"present"_qs, std::nullopt, std::nullopt)));
    // The update path on an existing row. New status and new hours are both passed, so a partial
    // write of either would show in the checks below.
    EXPECT_ANY_THROW(
        await(repo().recordAttendance(ana, localAt(2025, 3, 9), u"absent"_qs, std::nullopt, std::nullopt, 0.0)));
    const std::vector<Attendance> rows = records(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"present"_qs);
    EXPECT_DOUBLE_EQ(rows[0].hoursWorked, 7.5);
}

// Covers order and bounds together. Amal's record is inserted later and lies later in the day, yet
// comes first by name. The record at 23:59 belongs to the day, the one at the next midnight does
// not, and the record whose contact is not in the table is dropped.
TEST_F(AttendanceRepositoryTest, theDayListsItsRecordsByEmployeeNameWithoutDeletedEmployees)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Zaid"_qs);
    addEmployee(db, badr, u"Amal"_qs);
    addRecord(db, u"z"_qs, ana, localAt(2025, 3, 9), u"present"_qs);
    addRecord(db, u"a"_qs, badr, localAt(2025, 3, 9, 23, 59), u"late"_qs);
    addRecord(db, u"gone"_qs, u"4eadf05c-6f7b-4c23-9ebf-5a6b7c8d9ea4"_qs, localAt(2025, 3, 9), u"present"_qs);
    addRecord(db, u"tomorrow"_qs, badr, localAt(2025, 3, 10), u"present"_qs);
    const std::vector<AttendanceWithEmployee> rows = dayOf(repo(), localAt(2025, 3, 9, 12));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].attendance.id, u"a"_qs);
    EXPECT_EQ(rows[0].employee.name, u"Amal"_qs);
    EXPECT_EQ(rows[1].attendance.id, u"z"_qs);
}

// The summary's values run present, absent, late, half day, leave. For ana in December that is 2,
// 1, 2, 1, 1: the second late is the record of 31 December at 23:59. Statuses are compared
// exactly, so "Present" with a capital and "remote" count nowhere.
TEST_F(AttendanceRepositoryTest, aMonthCountsItsOwnRecordsOfTheFiveStatuses)
{
    AppDatabase &db = scope.database();
    addEmployee(db, ana, u"Ana"_qs);
    addEmployee(db, badr, u"Badr"_qs);
    // Numbers the records r1, r2 and so on, to give each row an id of its own.
    int n = 0;
    const auto add = [&](const QString &contact, DateTime date, const char *status) {
        addRecord(db, u"r"_qs + QString::number(++n), contact, date, QString::fromLatin1(status));
    };
    add(ana, localAt(2025, 11, 30, 23, 59), "present"); // November
    add(ana, localAt(2025, 12, 1), "present");
    add(ana, localAt(2025, 12, 2), "present");
    add(ana, localAt(2025, 12, 3), "absent");
    add(ana, localAt(2025, 12, 4), "late");
    add(ana, localAt(2025, 12, 5), "half_day");
    add(ana, localAt(2025, 12, 6), "leave");
    add(ana, localAt(2025, 12, 7), "Present");
    add(ana, localAt(2025, 12, 8), "remote");
    add(ana, localAt(2025, 12, 31, 23, 59), "late");
    add(ana, localAt(2026, 1, 1), "absent"); // January
    add(badr, localAt(2025, 12, 10), "absent");
    EXPECT_EQ(await(repo().getMonthSummary(ana, 12, 2025)), (AttendanceMonthSummary{2, 1, 2, 1, 1}));
    // The other employee's single absence is counted only here, which shows that the summary
    // filters by contact.
    EXPECT_EQ(await(repo().getMonthSummary(badr, 12, 2025)), (AttendanceMonthSummary{0, 1, 0, 0, 0}));
    // A month without records gives a summary of zeros, not an error.
    EXPECT_EQ(await(repo().getMonthSummary(ana, 6, 2025)), AttendanceMonthSummary{});
}
