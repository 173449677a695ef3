/*
 * Drives attendance through the whole sync path against the test server: the repository writes a
 * row and a queued change, a push sends the change, and the tests compare the server's store, the
 * recorded requests and the local table. One case pushes between the creation and the change, the
 * other makes both before the first push. In both, the server ends with one record, created by a
 * POST and changed by a PUT that names the id the server gave out. The fixture puts the same
 * employee on both sides first, because the payload's admin_id is taken from the local contact's
 * server id.
 */
#include "features/hr/data/attendance_repository.h"

#include "core/db/app_database.h"
#include "sync_shop.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

// A day's attendance taken on the device reaches the server once, as a creation and then
// changes of that record, whether the changes were made before or after the creation went out.

namespace {

using json = nlohmann::ordered_json;

const QString pushedEmployee = u"0a6f5c1e-2b3d-4e8f-9a7b-1c2d3e4f5a60"_qs;

struct AttendancePushTest : ::testing::Test
{
    AttendancePushTest()
    {
        // The server assigns the employee's number here, and the local contact then carries it as
        // text. That link is what lets the first test expect a numeric admin_id equal to this
        // value in the stored record.
        employee = shop.store().insert(u"contact"_qs, {{"name", "Ana"}, {"is_employee", 1}});
        ContactsCompanion row = ContactsCompanion::insert(pushedEmployee, u"Ana"_qs);
        row.isEmployee = true;
        row.serverId = std::optional<QString>(QString::number(employee));
        row.synced = true;
        await(shop.db.insert(row));
    }
    AttendanceRepository &repo() { return shop.scope.appScope().service<AttendanceRepository>(); }
    std::vector<json> onServer() { return shop.store().records(u"hr/attendance"_qs); }
    // The filter uses contains, not an exact match, so it catches both the creation's path and a
    // change's path, which has the record's id after it. Order of arrival is kept, so index 0 is
    // the first request sent.
    std::vector<RecordedRequest> sent()
    {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest &r : shop.server.server().requests())
            if (r.path.contains(u"/hr/attendance/store"))
                out.push_back(r);
        return out;
    }
    std::optional<QString> serverIdOf(const QString &id)
    {
        const auto rows = await(shop.db.select(AttendancesTable{}, u"id = ?"_qs, {id}));
        return rows.empty() ? std::nullopt : rows.front().serverId;
    }

    SyncShop shop;
    qint64 employee = 0;
    // An afternoon moment on purpose: the record is expected at 2025-03-09T00:00:00.000, so the
    // repository has to cut 15:40 back to local midnight.
    DateTime today = DateTime::fromMSecs(QDateTime(QDate(2025, 3, 9), QTime(15, 40)).toMSecsSinceEpoch());
};

} // namespace

TEST_F(AttendancePushTest, aCreationAndItsLaterChangeReachTheServersOneRecord)
{
    const QString id = await(repo().recordAttendance(pushedEmployee, today, u"present"_qs, u"08:05"_qs, std::nullopt));
    shop.push();
    ASSERT_EQ(onServer().size(), 1u);
    const json stored = onServer().front();
    EXPECT_EQ(stored.at("admin_id"), employee);
    EXPECT_EQ(stored.at("date"), "2025-03-09T00:00:00.000");
    const QString serverId = QString::number(stored.at("id").get<qint64>());
    // After the push, the local row must hold the id the server assigned. The next change builds
    // its path from it.
    EXPECT_EQ(serverIdOf(id), serverId);

    // The same employee and day again, so this changes the existing record. The hours are 08:05 to
    // 17:15, 9 hours and 10 minutes, given as 9.1666.
    await(repo().recordAttendance(pushedEmployee, today, u"present"_qs, u"08:05"_qs, u"17:15"_qs, 9.1666));
    shop.push();
    // Still one record: had the change gone out as another creation, there would be two here.
    ASSERT_EQ(onServer().size(), 1u);
    EXPECT_EQ(onServer().front().at("check_out"), "17:15");
    const std::vector<RecordedRequest> requests = sent();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_TRUE(requests[1].path.endsWith(u"/hr/attendance/store/"_qs + serverId)) << requests[1].path.toStdString();
    // The keys go in the order the server reads them.
    EXPECT_TRUE(requests[1].body.startsWith("{\"id\":\"" + serverId.toUtf8() + "\",\"admin_id\":"))
        << requests[1].body.toStdString();

    // A pull brings the same record back: nothing added, nothing changed.
    const std::vector<Attendance> before = await(shop.db.select(AttendancesTable{}, {}, {}, u"id"_qs));
    shop.pull(u"attendances"_qs);
    const std::vector<Attendance> after = await(shop.db.select(AttendancesTable{}, {}, {}, u"id"_qs));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, id);
    EXPECT_EQ(after[0].date, before[0].date);
    EXPECT_EQ(after[0].status, u"present"_qs);
    EXPECT_EQ(after[0].checkIn, u"08:05"_qs);
    EXPECT_EQ(after[0].checkOut, u"17:15"_qs);
    EXPECT_DOUBLE_EQ(after[0].hoursWorked, 9.1666);
    EXPECT_TRUE(after[0].synced);
}

TEST_F(AttendancePushTest, aChangeMadeBeforeTheCreationWentOutWaitsForTheServersId)
{
    await(repo().recordAttendance(pushedEmployee, today, u"present"_qs, u"08:05"_qs, std::nullopt));
    await(repo().recordAttendance(pushedEmployee, today, u"late"_qs, u"08:05"_qs, std::nullopt));
    // How many passes the second change needs is left open: the loop stops as soon as two requests
    // have gone out and gives up after three passes, so a change that never leaves fails the
    // checks below instead of hanging the test.
    for (int pass = 0; pass < 3 && sent().size() < 2; ++pass)
        shop.push();
    ASSERT_EQ(onServer().size(), 1u);
    // The later status on the server shows that the change was applied after the creation, not
    // lost or overtaken by it.
    EXPECT_EQ(onServer().front().at("status"), "late");
    const std::vector<RecordedRequest> requests = sent();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    const QString serverId = QString::number(onServer().front().at("id").get<qint64>());
    EXPECT_TRUE(requests[1].path.endsWith(u"/hr/attendance/store/"_qs + serverId)) << requests[1].path.toStdString();
    // The record's own id goes as the server's id, as text, as every change of a record does.
    EXPECT_EQ(requests[1].json().at("id"), serverId.toStdString());
}
