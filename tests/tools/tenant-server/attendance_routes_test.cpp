/*
 * Sends attendance requests through the application's own tenant client to a loopback server, then
 * reads the server's push store directly to see what was kept. The fixture signs in and puts one
 * employee contact straight into the store; its id is the admin_id that the server must recognise.
 * Tests take a valid body from day() and change only the member under test, so a refusal can be
 * traced to that member.
 */
#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The tenant server's attendance: a record is made for a contact it gave out and changed by the
// id in its path, a null member keeping the stored one; any other employee or id is refused.

namespace {

using json = nlohmann::ordered_json;

class AttendanceRoutesTest : public ::testing::Test
{
protected:
    AttendanceRoutesTest()
    {
        loopback.signInDemo(scope);
        employee = store().insert(u"contact"_qs, {{"name", "Ana"}, {"is_employee", 1}});
    }

    Answer call(const QByteArray &method, const QString &path, const json &body)
    {
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body));
    }
    PushStore &store() { return loopback.server().pushStore(); }
    // An id that is not stored gives a null json, whose at() throws, so a missing record fails the
    // test at the read.
    json record(qint64 id) { return store().record(u"hr/attendance"_qs, id).value_or(json()); }
    json day(const json &adminId)
    {
        return {{"local_id", "0a6f5c1e-2b3d-4e8f-9a7b-1c2d3e4f5a60"},
                {"admin_id", adminId},
                {"date", "2025-03-09T00:00:00.000"},
                {"status", "present"},
                {"check_in", "08:05"},
                {"check_out", nullptr},
                {"hours_worked", 0.0},
                {"notes", nullptr}};
    }

    TestScope scope;
    // Built from scope, so it must stay declared after it; it is then also destroyed first.
    LoopbackServer loopback{scope};
    qint64 employee = 0;
};

} // namespace

TEST_F(AttendanceRoutesTest, aRecordIsMadeForAStoredEmployeeAndChangedByItsPath)
{
    const Answer made = call("POST", u"/hr/attendance/store"_qs, day(employee));
    ASSERT_EQ(made.status, 201) << made.raw.toStdString();
    const qint64 id = made.body.at("id").get<qint64>();
    EXPECT_EQ(record(id).at("check_in"), "08:05");

    // Both ids go out as text this time, yet the stored id must still equal the number the
    // creation returned.
    json change = day(std::to_string(employee));
    change.erase("local_id");
    change["id"] = std::to_string(id);
    change["check_in"] = nullptr;
    change["check_out"] = "17:15";
    change["hours_worked"] = 9.1666;
    const Answer changed = call("PUT", u"/hr/attendance/store/"_qs + QString::number(id), change);
    ASSERT_EQ(changed.status, 200) << changed.raw.toStdString();
    EXPECT_EQ(record(id).at("check_in"), "08:05") << "a null keeps the stored member";
    EXPECT_EQ(record(id).at("check_out"), "17:15");
    EXPECT_EQ(record(id).at("id"), id);
    EXPECT_EQ(store().records(u"hr/attendance"_qs).size(), 1u);
}

TEST_F(AttendanceRoutesTest, anEmployeeTheServerNeverGaveOutIsRefused)
{
    const Answer made = call("POST", u"/hr/attendance/store"_qs, day(employee));
    const qint64 id = made.body.at("id").get<qint64>();
    struct Case
    {
        const char *name;
        json adminId;
    };
    const Case cases[] = {
        {"a local id", "1b7a6d2f-3c4e-4f90-8b8c-2d3e4f5a6b71"},
        {"an unknown id", employee + 100},
        {"none", nullptr},
        {"a word", "ana"},
    };
    for (const Case &c : cases) {
        const Answer created = call("POST", u"/hr/attendance/store"_qs, day(c.adminId));
        EXPECT_EQ(created.status, 422) << c.name;
        EXPECT_TRUE(created.body.contains("message")) << c.name;
        // In a change, a null admin_id keeps the stored employee, so only the creation can be
        // refused for it.
        if (c.adminId.is_null())
            continue;
        const Answer changed = call("PUT", u"/hr/attendance/store/"_qs + QString::number(id), day(c.adminId));
        EXPECT_EQ(changed.status, 422) << c.name;
    }
    EXPECT_EQ(store().records(u"hr/attendance"_qs).size(), 1u);
    EXPECT_EQ(record(id).at("admin_id"), employee);
}

TEST_F(AttendanceRoutesTest, aPathIdNeverGivenOutIsNotFound)
{
    // 77 is a well-formed id that no record has and abc is no number; both are 404, not the 422 of
    // a bad body.
    for (const char *path : {"/hr/attendance/store/77", "/hr/attendance/store/abc"})
        EXPECT_EQ(call("PUT", QString::fromLatin1(path), day(employee)).status, 404) << path;
    EXPECT_EQ(call("DELETE", u"/hr/attendance/store"_qs, day(employee)).status, 405);
}
