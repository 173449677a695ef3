/*
 * Runs the salary, payroll and attendance pulls against queued server replies and checks the
 * stored rows, the outcome, the log and the cursors. The pulls tie records to employees by finding
 * the server's id among the contacts, through a map in the shared context that is filled from the
 * contacts table. A new record or payroll line whose employee is not found is left out. Salaries
 * and payroll then hold their cursor back so that it is sent again, while attendance has no cursor
 * and is walked whole. A failed request ends in the log and not in an exception.
 */
#include "core/auth/log_capture.h"
#include "core/db/date_time.h"
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kSalaries = u"/hr/salary/list"_qs;
const QString kPayroll = u"/hr/payroll/list"_qs;
const QString kAttendance = u"/hr/attendance/list"_qs;

class PayrollPullTest : public ::testing::Test, public PullFixture
{
protected:
    // The employees must be in the contacts table before a pull, or their records would be
    // skipped. Their local ids, emp7 and emp8, differ from the server ids 7 and 8, so a pull that
    // stored the server's id as contact_id would fail the checks.
    void SetUp() override
    {
        ctx.emplace(context());
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"emp7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"emp8"_qs}, {u"server_id"_qs, u"8"_qs}});
        }));
    }
    EntityPull::Outcome salaries() { return await(PeoplePulls::salaries(*ctx, clock())); }
    EntityPull::Outcome payroll() { return await(PeoplePulls::payroll(*ctx, clock())); }
    EntityPull::Outcome attendance() { return await(PeoplePulls::attendance(*ctx, clock())); }
    std::optional<QString> cursor(const QString &key) { return SyncTimestamps::get(scope.preferences(), key); }
    std::optional<PullContext> ctx;
};

} // namespace

TEST_F(PayrollPullTest, aSalaryRecordFillsItsColumnsAndNamesItsEmployee)
{
    struct Case
    {
        json record;
        QString row; // contact|base|allowances|deductions|frequency|active
    };
    // basic_salary beats base_salary, so the first case stores 5000 and not 1; base_salary counts
    // when the other is absent. The employee may come as a number, as text or as an object with an
    // id. "inactive" gives active 0, whereas "suspended" leaves it at 1, and the unreadable
    // "plenty" counts as 0.0.
    const std::vector<Case> cases{
        {{{"id", 1},
          {"admin_id", 7},
          {"basic_salary", "5000"},
          {"base_salary", 1},
          {"allowances", 250.5},
          {"deductions", "75"},
          {"payment_frequency", "weekly"},
          {"status", "inactive"}},
         u"emp7|5000.0|250.5|75.0|weekly|0"_qs},
        {{{"id", 2}, {"admin_id", "8"}, {"base_salary", 3000}, {"status", "suspended"}},
         u"emp8|3000.0|0.0|0.0|monthly|1"_qs},
        {{{"id", 3}, {"admin_id", {{"id", 7}}}, {"allowances", "plenty"}}, u"emp7|0.0|0.0|0.0|monthly|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    reply(kSalaries, {{"salaries", list}});
    salaries();
    // Case i is the row with server_id i + 1, and the last part of the text is synced, which must
    // be 1.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(
            one(u"SELECT contact_id || '|' || base_salary || '|' || allowances || '|' || deductions || '|' || "
                "payment_frequency || '|' || active || '|' || synced FROM employee_salaries WHERE server_id = ?"_qs,
                {QString::number(i + 1)}),
            cases[i].row + u"|1"_qs)
            << i;
}

TEST_F(PayrollPullTest, aSalaryWhoseEmployeeIsNotHereIsSkippedUnlessStoredAndKeepsTheCursor)
{
    // This salary is already stored for emp8, while the listing below names the unknown employee
    // 99 for the same server id 5.
    exec(u"INSERT INTO employee_salaries (id, server_id, contact_id, base_salary) VALUES ('kept', '5', 'emp8', 1)"_qs);
    reply(kSalaries,
          {{"salaries", json::array({{{"id", 4}, {"admin_id", 99}, {"updated_at", "2026-04-01T00:00:00Z"}},
                                     {{"id", 5}, {"admin_id", 99}, {"base_salary", 2500}},
                                     {{"id", 6}, {"admin_id", 7}, {"updated_at", "2026-03-01T00:00:00Z"}}})}});
    LogCapture log;
    const EntityPull::Outcome outcome = salaries();
    EXPECT_TRUE(log.contains(u"DataSync.syncSalaries: skip 4 — admin/contact 99 not yet synced"_qs));
    // Salary 5 takes the new amount, 1 becoming 2500, and stays with emp8. Salary 4 has no stored
    // row to take an employee from, so it is missing here and is the one counted in blocked.
    EXPECT_EQ(column(u"SELECT server_id || ':' || contact_id || ':' || base_salary FROM employee_salaries "
                     "ORDER BY server_id"_qs),
              (QStringList{u"5:emp8:2500.0"_qs, u"6:emp7:0.0"_qs}))
        << "a stored salary keeps its employee";
    EXPECT_EQ(outcome.blocked, 1);
    // Moving on to the time of salary 6 or 4 would let the next request pass over salary 4, which
    // was never written.
    EXPECT_FALSE(cursor(u"salaries"_qs)) << "the skipped salary is asked for again";

    // Once the employee has come, the same listing moves the cursor past every change.
    exec(u"INSERT INTO contacts (id, server_id, name) VALUES ('emp99', '99', 'Late')"_qs);
    // The map dates from before employee 99 was there. Emptying it makes the next pull look in the
    // contacts table, where emp99 now is.
    ctx->maps.contacts.clear();
    reply(kSalaries,
          {{"salaries", json::array({{{"id", 4}, {"admin_id", 99}, {"updated_at", "2026-04-01T00:00:00Z"}},
                                     {{"id", 6}, {"admin_id", 7}, {"updated_at", "2026-03-01T00:00:00Z"}}})}});
    salaries();
    EXPECT_EQ(one(u"SELECT contact_id FROM employee_salaries WHERE server_id = '4'"_qs), u"emp99"_qs);
    // The newest time belongs to salary 4, the first in the list, and with nothing skipped it may
    // now become the cursor.
    EXPECT_EQ(cursor(u"salaries"_qs), u"2026-04-01T00:00:00Z"_qs);
}

TEST_F(PayrollPullTest, theSalaryAndPayrollCursorsFollowTheirRules)
{
    struct Case
    {
        const char *name;
        QString path;
        QString key;
        const char *listKey;
        json list;
        std::optional<QString> cursor;
    };
    // Serves both lists: the first record has only created_at, the second a later updated_at, so
    // the second one's text is the cursor expected. No record here is skipped, since employee 7 is
    // known.
    const json timed = json::array({{{"id", 1}, {"admin_id", 7}, {"created_at", "2026-01-09 08:00:00"}},
                                    {{"id", 2}, {"admin_id", 7}, {"updated_at", "2026-01-10T08:00:00Z"}}});
    // The two pulls part ways on an empty listing: salaries store no cursor, while payroll stores
    // the device time. They agree on skipped records: one unknown employee, be it on a salary or
    // on a payroll line, keeps the cursor unset.
    const std::vector<Case> cases{
        {"salaries: newest change", kSalaries, u"salaries"_qs, "salaries", timed, u"2026-01-10T08:00:00Z"_qs},
        {"salaries: no times", kSalaries, u"salaries"_qs, "salaries", json::array({{{"id", 1}, {"admin_id", 7}}}),
         PullFixture::notedText()},
        {"salaries: empty", kSalaries, u"salaries"_qs, "salaries", json::array(), std::nullopt},
        {"salaries: all skipped", kSalaries, u"salaries"_qs, "salaries",
         json::array({{{"id", 9}, {"admin_id", 404}, {"updated_at", "2026-01-10T08:00:00Z"}}}), std::nullopt},
        {"payroll: newest change", kPayroll, u"payroll"_qs, "payrolls", timed, u"2026-01-10T08:00:00Z"_qs},
        {"payroll: empty", kPayroll, u"payroll"_qs, "payrolls", json::array(), PullFixture::notedText()},
        {"payroll: a line skipped", kPayroll, u"payroll"_qs, "payrolls",
         json::array({{{"id", 1}, {"items", json::array({{{"id", 1}, {"admin_id", 404}}})}}}), std::nullopt},
    };
    for (const Case &c : cases) {
        // Each case starts without a cursor, so the value found afterwards can only come from its
        // own pull.
        SyncTimestamps::clear(scope.preferences(), c.key);
        reply(c.path, {{c.listKey, c.list}});
        if (c.key == u"salaries"_qs)
            salaries();
        else
            payroll();
        EXPECT_EQ(cursor(c.key), c.cursor) << c.name;
    }
    // A time with a +03:00 offset would change its text if it were parsed and written again as
    // UTC, so this value shows that the stored text itself is sent as updated_since.
    SyncTimestamps::touch(scope.preferences(), u"payroll"_qs, u"2026-01-10 08:00:00+03:00"_qs);
    reply(kPayroll, {{"payrolls", json::array()}});
    payroll();
    EXPECT_EQ(sent(kPayroll, u"updated_since"_qs).last(), u"2026-01-10 08:00:00+03:00"_qs) << "sent back as stored";
}

TEST_F(PayrollPullTest, aPayrollRecordFillsItsColumnsWithTheirDefaults)
{
    // Whole numbers are read from text and from fractions, which are cut: "3" gives 3, 2025.0
    // gives 2025 and 4.6 gives 4. "March" cannot be read and gives month 1. Without a reference
    // the server id stands in, so the second payroll is called 2.
    reply(kPayroll, {{"payrolls", json::array({{{"id", 1},
                                                {"reference_number", "PR-1"},
                                                {"month", "3"},
                                                {"year", 2025},
                                                {"status", "paid"},
                                                {"total", "9000.5"}},
                                               {{"id", 2}, {"month", "March"}, {"year", 2025.0}},
                                               {{"id", 3}, {"month", 4.6}}})}});
    payroll();
    // The third payroll has no year and takes the current one, so the expected text has to be
    // built when the test runs.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(column(u"SELECT reference || '|' || month || '|' || year || '|' || status || '|' || total_amount || "
                     "'|' || synced FROM payrolls ORDER BY server_id"_qs),
              (QStringList{u"PR-1|3|2025|paid|9000.5|1"_qs, u"2|1|2025|draft|0.0|1"_qs,
                           u"3|4|"_qs + year + u"|draft|0.0|1"_qs}));
}

TEST_F(PayrollPullTest, aPayrollLineFindsItsEmployeeAndUpdatesTheEmployeesStoredLine)
{
    // Puts the lines into payroll 1 each time, so the second call describes a payroll that is
    // already stored and must not add another.
    const auto run = [](json items) {
        return json{{"payrolls", json::array({{{"id", 1}, {"reference", "PR-1"}, {"items", std::move(items)}}})}};
    };
    // Employee 404 is not known, so the second line is placed through its contact_id, 8, which
    // finds emp8. The last entry is no object and is dropped without stopping the others.
    reply(kPayroll, run(json::array({{{"id", 11},
                                      {"admin_id", 7},
                                      {"basic_salary", 4000},
                                      {"allowances", "100"},
                                      {"days_worked", "21"},
                                      {"days_absent", 1.0},
                                      {"net_salary", 4100}},
                                     {{"id", 12}, {"admin_id", 404}, {"contact_id", 8}, {"base_salary", "3000"}},
                                     "not a line"})));
    payroll();
    // Kept in a variable so that both pulls are compared on the same columns. Ordering by contact
    // keeps emp7 first even when its line changes its server id from 11 to 21.
    const QString lines = u"SELECT server_id || '|' || contact_id || '|' || base_salary || '|' || allowances || '|' || "
                          "days_worked || '|' || days_absent || '|' || net_salary || '|' || status || '|' || synced "
                          "FROM payroll_items WHERE payroll_id = (SELECT id FROM payrolls) ORDER BY contact_id"_qs;
    EXPECT_EQ(column(lines), (QStringList{u"11|emp7|4000.0|100.0|21|1|4100.0|pending|1"_qs,
                                          u"12|emp8|3000.0|0.0|0|0|0.0|pending|1"_qs}));

    // The server renumbers the first employee's line and leaves the other out; what the line
    // leaves out stays as stored.
    reply(kPayroll, run(json::array({{{"id", 21}, {"admin_id", 7}, {"net_salary", 3900}, {"status", "paid"}}})));
    payroll();
    EXPECT_EQ(column(lines),
              (QStringList{u"21|emp7|4000.0|100.0|21|1|3900.0|paid|1"_qs, u"12|emp8|3000.0|0.0|0|0|0.0|pending|1"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM payrolls"_qs), u"1"_qs);
}

TEST_F(PayrollPullTest, aLineWithoutItsEmployeeIsLeftOutWhileThePayrollIsWritten)
{
    // The lines come under payroll_items here and under items in the test above, and the amount
    // under total_amount instead of total; the pull accepts either name.
    reply(kPayroll,
          {{"payrolls",
            json::array({{{"id", 1},
                          {"total_amount", 500},
                          {"updated_at", "2026-02-01T00:00:00Z"},
                          {"payroll_items", json::array({{{"id", 1}, {"admin_id", 404}, {"net_salary", 500}}})}}})}});
    LogCapture log;
    const EntityPull::Outcome outcome = payroll();
    EXPECT_EQ(one(u"SELECT total_amount FROM payrolls WHERE server_id = '1'"_qs), u"500.0"_qs);
    EXPECT_EQ(one(u"SELECT count(*) FROM payroll_items"_qs), u"0"_qs);
    // The payroll row itself is written, yet its one skipped line counts as blocked. That also
    // keeps the payroll's updated_at from becoming the cursor, since the next request could then
    // leave this payroll out, and its line with it.
    EXPECT_EQ(outcome.blocked, 1);
    EXPECT_TRUE(log.contains(u"DataSync: payroll — 1 child items were skipped (contact FK not yet synced); keeping "
                             "cursor at null so next sync retries them"_qs));
    EXPECT_FALSE(cursor(u"payroll"_qs));
}

TEST_F(PayrollPullTest, attendanceIsWalkedWholeWithoutACursorAndKeepsWhatItCannotPlace)
{
    // Date 0 and status x are marks: the checks below show that the first is replaced and the
    // second is kept.
    exec(u"INSERT INTO attendances (id, server_id, contact_id, date, status) VALUES ('kept', '2', 'emp8', 0, 'x')"_qs);
    json first = json::array();
    first.push_back({{"id", 1},
                     {"admin_id", 7},
                     {"date", "2026-03-04"},
                     {"status", "late"},
                     {"check_in", "09:15"},
                     {"check_out", "17:00"},
                     {"hours_worked", "7.75"},
                     {"notes", "train"}});
    first.push_back({{"id", 2}, {"admin_id", 404}, {"date", "yesterday"}});
    first.push_back({{"id", 3}, {"admin_id", 404}}); // new here and no employee: comes again next time
    // Brings the first page to 500 records, with no total given. The pull asks for a second page
    // after it, and the single record there ends the walk.
    for (int i = 4; i <= 500; ++i)
        first.push_back({{"id", i}, {"admin_id", 7}, {"date", "2026-03-01"}});
    reply(kAttendance, {{"attendance", first}});
    // The second page has its list under "data" instead of "attendance", and record 501 still has
    // to be found there.
    reply(kAttendance, {{"data", json::array({{{"id", 501}, {"admin_id", 8}}})}});
    const qint64 before = DateTime::now().toUnixSeconds();
    const EntityPull::Outcome outcome = attendance();
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(sent(kAttendance, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    // Neither request carries an updated_since, which sent() shows as "-": the whole list is asked
    // for each time.
    EXPECT_EQ(sent(kAttendance, u"updated_since"_qs), (QStringList{u"-"_qs, u"-"_qs}));
    EXPECT_EQ(one(u"SELECT contact_id || '|' || date || '|' || status || '|' || check_in || '|' || check_out || '|' "
                  "|| hours_worked || '|' || notes || '|' || synced FROM attendances WHERE server_id = '1'"_qs),
              u"emp7|"_qs + QString::number(PullReaders::parseDate(u"2026-03-04"_qs)->toUnixSeconds()) +
                  u"|late|09:15|17:00|7.75|train|1"_qs);
    // The comparison with before gives 1 only if the stored 0 has been replaced; "yesterday"
    // cannot be read as a date, so the time of the pull is used.
    EXPECT_EQ(one(u"SELECT contact_id || '|' || status || '|' || (date >= ?) FROM attendances WHERE server_id = '2'"_qs,
                  {before}),
              u"emp8|x|1"_qs)
        << "a stored record keeps its employee and the status it is not given; no readable date: the time of the "
           "pull";
    EXPECT_EQ(one(u"SELECT count(*) FROM attendances WHERE server_id = '3'"_qs), u"0"_qs);
    // Ids 1 to 501 without the skipped 3 make 500. Record 2 was there beforehand and is updated in
    // place, so it adds no row.
    EXPECT_EQ(one(u"SELECT count(*) FROM attendances"_qs), u"500"_qs);
    EXPECT_FALSE(cursor(u"attendance"_qs));
}

TEST_F(PayrollPullTest, aFailedRequestIsLoggedAndThePullCompletes)
{
    struct Case
    {
        QString path;
        const char *words;
        std::function<void()> pull;
    };
    // The words are the fixed start of each log line; what follows them is not checked.
    const std::vector<Case> cases{
        {kSalaries, "DataSync: salary sync failed: ", [this] { salaries(); }},
        {kPayroll, "DataSync: payroll sync failed: ", [this] { payroll(); }},
        {kAttendance, "DataSync: attendance sync failed: ", [this] { attendance(); }},
    };
    for (const Case &c : cases) {
        reply(c.path, {{"message", "down"}}, 500);
        // A new capture for each case, made before the pull, so that a line logged by an earlier
        // case cannot satisfy this one.
        LogCapture log;
        EXPECT_NO_THROW(c.pull()) << c.words;
        EXPECT_FALSE(log.lines().filter(QString::fromUtf8(c.words)).isEmpty()) << c.words;
    }
    // Although the pulls return normally, a failed request must not move a cursor, or the changes
    // it did not deliver would not be asked for again.
    EXPECT_FALSE(cursor(u"salaries"_qs));
    EXPECT_FALSE(cursor(u"payroll"_qs));
}

TEST_F(PayrollPullTest, aPullAfterAFullPullEmptiedTheMapsFindsTheEmployeesInTheirTable)
{
    // Only employee 7 is put into the map, and the next line empties it. The salary below names
    // employee 8, who was never in the map, so the pull has to read the contacts table to place
    // it.
    ctx->maps.contacts.insert(u"7"_qs, u"emp7"_qs);
    ctx->maps.clearForFullPull();
    reply(kSalaries, {{"salaries", json::array({{{"id", 1}, {"admin_id", 8}}})}});
    salaries();
    EXPECT_EQ(one(u"SELECT contact_id FROM employee_salaries"_qs), u"emp8"_qs);
    EXPECT_EQ(ctx->maps.contacts.value(u"8"_qs), u"emp8"_qs) << "the map is filled for the pulls after it";
}
