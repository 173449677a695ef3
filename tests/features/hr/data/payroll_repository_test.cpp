/*
 * Checks how a month's payroll is computed, generated, approved, paid and read back, and what each
 * step leaves for the server. Most tests seed employees, salary rows and attendance through
 * PayrollShop, await a call on its payroll repository, then compare the stored payroll, its items
 * and the sync queue. Queue entries are compared by position or counted, so adding a repository
 * call to a test shifts what later lines expect. The closing test takes the other end of that
 * queue: it feeds paths and bodies holding local ids to PayloadResolver and expects the server's
 * ids in their place.
 */
#include "features/hr/payroll_shop.h"

#include "local_zone.h"

#include "core/sync/payload_resolver.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The values fill the struct by position, so their order must stay that of its fields: present,
// absent, late, halfDay, leave.
AttendanceMonthSummary days(int present, int absent, int late = 0, int halfDay = 0, int leave = 0)
{
    return {present, absent, late, halfDay, leave};
}

} // namespace

// The net is base + allowances - deductions - absent * base / 30. For the first case that is 3000
// + 500 - 200 - 3 * 100 = 3000; without attendance nothing is taken off and 3300 remains.
TEST(PayrollRule, aMonthPaysTheBaseAndAllowancesLessDeductionsAndAThirtiethOfTheBasePerAbsentDay)
{
    const struct
    {
        const char *name;
        double base, allowances, deductions;
        AttendanceMonthSummary attendance;
        // Worked days are present, late and half days together: 20 + 2 + 1 = 23 in the first case.
        // The 2 days of leave enter neither count.
        int worked, absent;
        // The computed net keeps its sign, while the stored one stops at zero. In the third case
        // 3000 - 2900 - 10 * 100 gives -900, which is stored as 0.
        double net, stored;
    } cases[] = {
        // Half days count as whole days worked; leave costs nothing.
        {"a full month", 3000, 500, 200, days(20, 3, 2, 1, 2), 23, 3, 3000, 3000},
        {"no attendance", 3000, 500, 200, days(0, 0), 0, 0, 3300, 3300},
        {"absent more than paid", 3000, 0, 2900, days(0, 10), 0, 10, -900, 0},
        {"a net of exactly zero", 3000, 0, 3000, days(5, 0), 5, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PayrollLine line = PayrollRepository::computeLine(c.base, c.allowances, c.deductions, c.attendance);
        EXPECT_EQ(line.daysWorked, c.worked);
        EXPECT_EQ(line.daysAbsent, c.absent);
        EXPECT_DOUBLE_EQ(line.net, c.net);
        EXPECT_DOUBLE_EQ(line.netSalary, c.stored);
    }
}

// Months of one and of two digits are both tried: 3 is padded to 03, 12 stays as it is.
TEST(PayrollRule, referenceAndPeriodPadTheMonth)
{
    EXPECT_EQ(PayrollRepository::reference(3, 2025), u"PAY-2025-03");
    EXPECT_EQ(PayrollRepository::period(3, 2025), u"2025-03");
    EXPECT_EQ(PayrollRepository::reference(12, 2025), u"PAY-2025-12");
    EXPECT_EQ(PayrollRepository::period(12, 2025), u"2025-12");
}

TEST(PayrollRule, theMonthRunsFromItsFirstLocalMidnightToTheNextMonthsEvenAcrossAClockChange)
{
    // March 2025 in Berlin loses an hour on the 30th; December rolls over to January.
    const LocalZone zone("Europe/Berlin");
    PayrollShop shop;
    const QString huda = shop.employee(u"Huda"_qs);
    // QDateTime reads a bare date and time as local time, so these instants depend on the zone in
    // force when the lambda runs. That is why the zone is set up first.
    const auto at = [](int y, int m, int d, int h, int min) {
        return DateTime::fromMSecs(QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch());
    };
    // The rows sit on both sides of each bound of March. A minute before 1 March and midnight of 1
    // April must fall outside, midnight of 1 March and 23:59 on the 31st inside, so the start is
    // inclusive and the end exclusive.
    shop.attendance(huda, at(2025, 2, 28, 23, 59), u"present"_qs);
    shop.attendance(huda, at(2025, 3, 1, 0, 0), u"present"_qs);
    shop.attendance(huda, at(2025, 3, 31, 23, 59), u"absent"_qs);
    // This row catches an end reckoned as 31 times 24 hours. March starts at 23:00 UTC on 28
    // February; 744 hours later it is 23:00 UTC on the 31st, which is already 01:00 on 1 April in
    // Berlin, and this row would be counted as a second present day.
    shop.attendance(huda, at(2025, 4, 1, 0, 0), u"present"_qs);
    // The last minute of December and the first of January check that the end of month 12 lies in
    // the next year.
    shop.attendance(huda, at(2025, 12, 31, 23, 59), u"late"_qs);
    shop.attendance(huda, at(2026, 1, 1, 0, 0), u"present"_qs);
    // Status texts are compared exactly.
    shop.attendance(huda, at(2025, 3, 10, 0, 0), u"Present"_qs);
    // Both this row and the one before lie inside March but match no counted status, so March
    // keeps one present and one absent day.
    shop.attendance(huda, at(2025, 3, 11, 0, 0), u"holiday"_qs);

    const auto counts = [&](int month, int year) {
        return await(shop.db.run([&](SqlConnection &c) {
            return AttendanceRepository::monthSummaryIn(c, huda, month, year);
        }));
    };
    const AttendanceMonthSummary march = counts(3, 2025);
    EXPECT_EQ(march.present, 1);
    EXPECT_EQ(march.absent, 1);
    EXPECT_EQ(march.late + march.halfDay + march.leave, 0);
    const AttendanceMonthSummary december = counts(12, 2025);
    EXPECT_EQ(december.late, 1);
    EXPECT_EQ(december.present, 0);
    // A month without rows gives zeros in every count, not an error.
    const AttendanceMonthSummary none = counts(6, 2025);
    EXPECT_EQ(none.present + none.absent + none.late + none.halfDay + none.leave, 0);
}

TEST(PayrollRepository, generationMakesADraftWithOneItemPerActiveConfigurationAndATotalOfTheStoredNets)
{
    PayrollShop shop;
    const QString amal = shop.employee(u"Amal"_qs);
    const QString badr = shop.employee(u"Badr"_qs);
    const QString dana = shop.employee(u"Dana"_qs);
    const QString idle = shop.employee(u"Idle"_qs);
    // The amounts are base, allowances and deductions, in that order. The helper writes the row
    // without queueing anything: the queue further down holds the generation alone.
    shop.salary(amal, 3000, 500, 200);
    shop.salary(badr, 2000, 0, 0);
    shop.salary(dana, 3000, 0, 2900);
    shop.salary(idle, 9000, 0, 0, /*active=*/false);
    // The returned day is handed on as the start of the next call, so that the statuses fall on
    // different days. The five calls for Amal take 20 + 2 + 1 + 3 + 2 = 28 days, which fit into
    // March.
    int day = shop.attendanceDays(amal, 3, 2025, u"present"_qs, 20, 1);
    day = shop.attendanceDays(amal, 3, 2025, u"late"_qs, 2, day);
    day = shop.attendanceDays(amal, 3, 2025, u"half_day"_qs, 1, day);
    day = shop.attendanceDays(amal, 3, 2025, u"absent"_qs, 3, day);
    shop.attendanceDays(amal, 3, 2025, u"leave"_qs, 2, day);
    shop.attendanceDays(dana, 3, 2025, u"absent"_qs, 10, 1);
    // Another month's rows count for nothing here.
    shop.attendanceDays(badr, 2, 2025, u"absent"_qs, 5, 1);

    const QString id = await(shop.payrolls.generatePayroll(3, 2025));
    const Payroll payroll = shop.payroll(id);
    EXPECT_EQ(payroll.reference, u"PAY-2025-03");
    EXPECT_EQ(payroll.month, 3);
    EXPECT_EQ(payroll.year, 2025);
    EXPECT_EQ(payroll.status, u"draft");
    EXPECT_FALSE(payroll.synced);
    EXPECT_FALSE(payroll.serverId);
    // Dana's net of -1900 is stored as 0 and lowers nothing: the list's total and the
    // detail's sum of the items agree.
    EXPECT_DOUBLE_EQ(payroll.totalAmount, 3000 + 2000 + 0);

    const std::vector<PayrollItem> items = shop.items(id);
    ASSERT_EQ(items.size(), 3u);
    // The rows stand in the order the items come back: Amal, Badr, Dana. Idle has no row because
    // an inactive configuration gives no item, and Badr has no days because his absences lie in
    // February.
    const struct
    {
        QString contact;
        double base, allowances, deductions;
        int worked, absent;
        double net;
    } expected[] = {{amal, 3000, 500, 200, 23, 3, 3000}, {badr, 2000, 0, 0, 0, 0, 2000}, {dana, 3000, 0, 2900, 0, 10, 0}};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].contactId, expected[i].contact);
        EXPECT_DOUBLE_EQ(items[i].baseSalary, expected[i].base);
        EXPECT_DOUBLE_EQ(items[i].allowances, expected[i].allowances);
        EXPECT_DOUBLE_EQ(items[i].deductions, expected[i].deductions);
        EXPECT_EQ(items[i].daysWorked, expected[i].worked);
        EXPECT_EQ(items[i].daysAbsent, expected[i].absent);
        EXPECT_DOUBLE_EQ(items[i].netSalary, expected[i].net);
        EXPECT_EQ(items[i].status, u"pending");
        EXPECT_FALSE(items[i].serverId);
    }

    const auto queue = shop.queue();
    ASSERT_EQ(queue.size(), 1u) << "the items go to the server with the generation, not one by one";
    EXPECT_EQ(queue[0].endpoint, u"/hr/payroll/generate");
    EXPECT_EQ(queue[0].method, u"POST");
    EXPECT_EQ(queue[0].operation, u"create");
    EXPECT_EQ(queue[0].entityType, u"payroll");
    EXPECT_EQ(queue[0].entityId, id);
    // The payload is compared as text, so the order of its keys and the lack of spaces count too.
    // It names the month and carries no items or amounts.
    EXPECT_EQ(queue[0].payload, u"{\"local_id\":\""_qs + id +
                                    u"\",\"reference\":\"PAY-2025-03\",\"period\":\"2025-03\",\"month\":3,"
                                    u"\"year\":2025}"_qs);
}

TEST(PayrollRepository, aPayrollWhoseNetsSumBelowZeroStoresATotalOfZero)
{
    PayrollShop shop;
    // With no attendance the net is 100 - 500 = -400, and the item stores 0. The total therefore
    // starts from 0 as well.
    shop.salary(shop.employee(u"Dana"_qs), 100, 0, 500);
    const QString id = await(shop.payrolls.generatePayroll(4, 2025));
    EXPECT_DOUBLE_EQ(shop.payroll(id).totalAmount, 0);
}

TEST(PayrollRepository, twoActiveConfigurationsOfOneEmployeeGiveThemTwoItems)
{
    PayrollShop shop;
    const QString huda = shop.employee(u"Huda"_qs);
    // The helper puts in a second row for the same employee, which SalaryRepository::create would
    // refuse. Generation goes by configuration and does not merge them, hence 1000 + 500 in the
    // total.
    shop.salary(huda, 1000);
    shop.salary(huda, 500);
    const QString id = await(shop.payrolls.generatePayroll(5, 2025));
    const auto items = shop.items(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].contactId, huda);
    EXPECT_EQ(items[1].contactId, huda);
    EXPECT_DOUBLE_EQ(shop.payroll(id).totalAmount, 1500);
}

TEST(PayrollRepository, generationIsRefusedForAMonthThatHasOneAndWithoutActiveConfigurationsWritingNothing)
{
    PayrollShop shop;
    const QString huda = shop.employee(u"Huda"_qs);
    const QString inactive = shop.salary(huda, 1000, 0, 0, /*active=*/false);
    try {
        await(shop.payrolls.generatePayroll(5, 2025));
        // Reached only when nothing was thrown; FAIL then records the failure and leaves the test.
        FAIL();
    } catch (const PayrollValidationException &e) {
        EXPECT_EQ(e.message(), u"No active salary configurations found");
    }
    EXPECT_EQ(count(shop.db, u"payrolls"_qs), 0);

    // The same row is switched on, and generating the same month now succeeds. The refused attempt
    // has left nothing behind that would block it.
    execute(shop.db, u"UPDATE employee_salaries SET active = 1 WHERE id = ?"_qs, {inactive});
    await(shop.payrolls.generatePayroll(5, 2025));
    try {
        await(shop.payrolls.generatePayroll(5, 2025));
        FAIL();
    } catch (const PayrollValidationException &e) {
        // what() puts the exception's type name before the text, while message() gives the text
        // alone. Code that shows the reason to a user needs the latter.
        EXPECT_STREQ(e.what(), "PayrollValidationException: Payroll already exists for this period");
    }
    // One payroll, one item and one queue entry all stem from the successful call; the second
    // attempt added to none of them.
    EXPECT_EQ(count(shop.db, u"payrolls"_qs), 1);
    EXPECT_EQ(count(shop.db, u"payroll_items"_qs), 1);
    EXPECT_EQ(shop.queue().size(), 1u);
}

TEST(PayrollRepository, approvalPaymentsAndPayAllAreQueuedToTheServerIdsOrToPlaceholdersForThem)
{
    // Each round builds its own shop, so the queue starts empty and the positions below hold for
    // both.
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "with server ids" : "before the server ids came");
        PayrollShop shop;
        shop.salary(shop.employee(u"Amal"_qs), 1000);
        shop.salary(shop.employee(u"Badr"_qs), 2000);
        const QString id = await(shop.payrolls.generatePayroll(6, 2025));
        const std::vector<PayrollItem> items = shop.items(id);
        if (known) {
            // The ids are set after the generation and before the later steps, since a step's path
            // is built from what the row holds when the step is queued.
            shop.setServerId(u"payrolls"_qs, id, u"31"_qs);
            shop.setServerId(u"payroll_items"_qs, items[0].id, u"310"_qs);
        }
        await(shop.payrolls.approvePayroll(id));
        await(shop.payrolls.markItemPaid(items[0].id));
        await(shop.payrolls.markAllPaid(id));

        const auto queue = shop.queue();
        // One entry comes from the generation and three from the steps above.
        ASSERT_EQ(queue.size(), 4u);
        const QString payrollKey = known ? u"31"_qs : id;
        // Without a server id the path holds the local id between %LOCAL_ and %, to be replaced
        // before sending. The body holds the bare local id instead, so the two need separate
        // expectations.
        const QString payrollPath = known ? u"31"_qs : u"%LOCAL_"_qs + id + u'%';
        const QString itemKey = known ? u"310"_qs : items[0].id;
        const QString itemPath = known ? u"310"_qs : u"%LOCAL_"_qs + items[0].id + u'%';
        const struct
        {
            QString endpoint, entityId, entityType, payload;
        } expected[] = {
            {u"/hr/payroll/list/"_qs + payrollPath + u"/approve"_qs, id, u"payroll"_qs,
             u"{\"id\":\""_qs + payrollKey + u"\",\"status\":\"approved\"}"_qs},
            {u"/hr/payroll/pay/"_qs + itemPath, items[0].id, u"payroll_item"_qs,
             u"{\"id\":\""_qs + itemKey + u"\",\"status\":\"paid\"}"_qs},
            {u"/hr/payroll/pay/"_qs + payrollPath + u"/all"_qs, id, u"payroll"_qs,
             u"{\"id\":\""_qs + payrollKey + u"\",\"status\":\"paid\"}"_qs},
        };
        // Entry 0 is the generation, so the steps are found one place further on.
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(queue[i + 1].endpoint, expected[i].endpoint);
            EXPECT_EQ(queue[i + 1].entityId, expected[i].entityId);
            EXPECT_EQ(queue[i + 1].entityType, expected[i].entityType);
            EXPECT_EQ(queue[i + 1].method, u"PUT");
            EXPECT_EQ(queue[i + 1].operation, u"update");
            EXPECT_EQ(queue[i + 1].payload, expected[i].payload);
        }
    }
}

TEST(PayrollRepository, onlyADraftIsApprovedAndAnUnknownPayrollIsNotFound)
{
    PayrollShop shop;
    shop.salary(shop.employee(u"Amal"_qs), 1000);
    const QString id = await(shop.payrolls.generatePayroll(6, 2025));
    await(shop.payrolls.approvePayroll(id));
    EXPECT_EQ(shop.payroll(id).status, u"approved");
    for (const char *status : {"approved", "paid"}) {
        // The status is written straight to the table to try both later states. No WHERE is
        // needed, as this database holds a single payroll.
        execute(shop.db, u"UPDATE payrolls SET status = ?"_qs, {QString::fromLatin1(status)});
        try {
            await(shop.payrolls.approvePayroll(id));
            FAIL() << status;
        } catch (const PayrollValidationException &e) {
            EXPECT_EQ(e.message(), u"Only draft payrolls can be approved");
        }
        EXPECT_EQ(shop.payroll(id).status, QString::fromLatin1(status));
    }
    try {
        // An unknown id is reported with the same exception type as a wrong status; the message
        // tells the two apart.
        await(shop.payrolls.approvePayroll(PayrollShop::newId()));
        FAIL();
    } catch (const PayrollValidationException &e) {
        EXPECT_EQ(e.message(), u"Payroll not found");
    }
    // The generation and the one approval that went through; the refused ones queued nothing.
    EXPECT_EQ(shop.queue().size(), 2u);
}

TEST(PayrollRepository, payingTheLastPendingItemPaysThePayrollAndPayingAnotherLeavesItsStatus)
{
    PayrollShop shop;
    shop.salary(shop.employee(u"Amal"_qs), 1000);
    shop.salary(shop.employee(u"Badr"_qs), 2000);
    const QString id = await(shop.payrolls.generatePayroll(7, 2025));
    await(shop.payrolls.approvePayroll(id));
    const auto items = shop.items(id);
    // The second item is paid first. The payroll must stay approved while the first is pending,
    // and turn to paid with the payment that leaves none pending.
    await(shop.payrolls.markItemPaid(items[1].id));
    EXPECT_EQ(shop.payroll(id).status, u"approved");
    EXPECT_EQ(shop.items(id)[1].status, u"paid");
    await(shop.payrolls.markItemPaid(items[0].id));
    EXPECT_EQ(shop.payroll(id).status, u"paid");
    // No change of its own is queued for the payroll: the items' payments say it.
    EXPECT_EQ(shop.queue().size(), 4u);

    // Paying an unknown item or payroll returns quietly, whereas approving an unknown payroll
    // throws.
    await(shop.payrolls.markItemPaid(PayrollShop::newId()));
    await(shop.payrolls.markAllPaid(PayrollShop::newId()));
    EXPECT_EQ(shop.queue().size(), 4u) << "an unknown id queues nothing";
}

TEST(PayrollRepository, payingAllPaysEveryItemAndThePayroll)
{
    PayrollShop shop;
    shop.salary(shop.employee(u"Amal"_qs), 1000);
    shop.salary(shop.employee(u"Badr"_qs), 2000);
    const QString id = await(shop.payrolls.generatePayroll(7, 2025));
    // The payroll is still a draft at this point: markAllPaid takes it to paid without an approval
    // in between.
    await(shop.payrolls.markAllPaid(id));
    EXPECT_EQ(shop.payroll(id).status, u"paid");
    for (const PayrollItem &item : shop.items(id))
        EXPECT_EQ(item.status, u"paid");
}

TEST(PayrollRepository, aStepWhoseChangeCannotBeQueuedChangesNothing)
{
    PayrollShop shop;
    shop.salary(shop.employee(u"Amal"_qs), 1000);
    const QString id = await(shop.payrolls.generatePayroll(7, 2025));
    // Inserts are refused from here on, after the July payroll has been queued normally. What
    // fails below is the queue insert, so the checks that follow show that the local write is
    // undone along with it.
    refuseQueueInserts(shop.scope);
    EXPECT_ANY_THROW(await(shop.payrolls.generatePayroll(8, 2025)));
    EXPECT_ANY_THROW(await(shop.payrolls.approvePayroll(id)));
    EXPECT_ANY_THROW(await(shop.payrolls.markItemPaid(shop.items(id)[0].id)));
    // July's payroll and item are still the only ones; the August attempt left neither a header
    // nor an item.
    EXPECT_EQ(count(shop.db, u"payrolls"_qs), 1);
    EXPECT_EQ(count(shop.db, u"payroll_items"_qs), 1);
    EXPECT_EQ(shop.payroll(id).status, u"draft");
    EXPECT_EQ(shop.items(id)[0].status, u"pending");
}

TEST(PayrollRepository, thePayslipGathersThePayrollTheItemTheEmployeeAndTheMonthAsItIsNow)
{
    PayrollShop shop;
    const QString huda = shop.employee(u"Huda"_qs, std::nullopt, u"0555"_qs);
    const QString omar = shop.employee(u"Omar"_qs);
    shop.salary(huda, 3000, 500, 200);
    shop.attendanceDays(huda, 3, 2025, u"absent"_qs, 3, 1);
    const QString id = await(shop.payrolls.generatePayroll(3, 2025));
    // Recorded after the generation: the chips see it, the stored days do not.
    shop.attendanceDays(huda, 3, 2025, u"half_day"_qs, 2, 10);

    // The slip is found by payroll and employee, not by the item's id. Its item holds what was
    // stored at generation, while its summary is counted from the attendance at the time of the
    // call.
    const std::optional<PayslipData> slip = await(shop.payrolls.payslip(id, huda));
    ASSERT_TRUE(slip);
    EXPECT_EQ(slip->contact.name, u"Huda");
    EXPECT_EQ(slip->item.daysAbsent, 3);
    // The two later half days would count as worked if the item were computed again, so 0 here and
    // 2 in the summary prove that the two come from different sources.
    EXPECT_EQ(slip->item.daysWorked, 0);
    EXPECT_EQ(slip->summary.absent, 3);
    EXPECT_EQ(slip->summary.halfDay, 2);

    EXPECT_FALSE(await(shop.payrolls.payslip(id, omar))) << "no item of that employee";
    EXPECT_FALSE(await(shop.payrolls.payslip(PayrollShop::newId(), huda)));
    // Losing the contact alone is enough for an empty result, although the payroll itself is
    // untouched.
    execute(shop.db, u"DELETE FROM contacts WHERE id = ?"_qs, {huda});
    EXPECT_FALSE(await(shop.payrolls.payslip(id, huda)));
}

TEST(PayrollRepository, theListIsNewestFirstAndTheItemsAreByEmployeeNameWithoutMissingContacts)
{
    PayrollShop shop;
    const QString zaid = shop.employee(u"Zaid"_qs);
    shop.salary(zaid, 1000);
    shop.salary(shop.employee(u"Amal"_qs), 1000);
    // This salary points to an id for which no contact exists, so the joined item list must come
    // back with two rows.
    shop.salary(PayrollShop::newId(), 1000);
    const QString march = await(shop.payrolls.generatePayroll(3, 2025));
    // The months are generated out of order, so that neither insertion order nor its reverse could
    // pass for the expected one. The year decides before the month: November 2024 comes after
    // March 2025.
    await(shop.payrolls.generatePayroll(11, 2024));
    const QString april = await(shop.payrolls.generatePayroll(4, 2025));

    std::vector<Payroll> list;
    // Rows arrive through the callback, possibly after watchAll has returned, so the test waits
    // for them. The vector is declared before the watch and is thus destroyed after it.
    auto listWatch = shop.payrolls.watchAll([&](const std::vector<Payroll> &rows) { list = rows; });
    ASSERT_TRUE(waitUntil([&] { return list.size() == 3; }));
    EXPECT_EQ(list[0].id, april);
    EXPECT_EQ(list[1].id, march);
    EXPECT_EQ(list[2].month, 11);

    std::vector<PayrollItemWithEmployee> items;
    auto itemWatch = shop.payrolls.watchItems(march, [&](const auto &rows) { items = rows; });
    ASSERT_TRUE(waitUntil([&] { return !items.empty(); }));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].employeeName, u"Amal");
    EXPECT_EQ(items[1].employeeName, u"Zaid");
}

TEST(PayrollRepository, aChangeQueuedBeforeTheServerIdCameGoesOutToThatIdInItsPathAndAsTextInItsBody)
{
    PayrollShop shop;
    const QString payroll = PayrollShop::newId();
    const QString item = PayrollShop::newId();
    const QString salary = shop.salary(shop.employee(u"Huda"_qs), 1000, 0, 0, true, u"45"_qs);
    MinimalRows::insert(shop.db, u"payrolls"_qs, payroll, {{u"server_id"_qs, u"31"_qs}});
    MinimalRows::insert(shop.db, u"payroll_items"_qs, item,
                        {{u"server_id"_qs, u"310"_qs}, {u"payroll_id"_qs, payroll}, {u"contact_id"_qs, PayrollShop::newId()}});
    // For each entity type, path is the endpoint as queued and sent the one that must go out, once
    // the row has its server id.
    const struct
    {
        const char *type;
        QString id;
        QString path;
        QString sent;
        const char *serverId;
    } cases[] = {
        {"payroll", payroll, u"/hr/payroll/list/%LOCAL_"_qs + payroll + u"%/approve"_qs, u"/hr/payroll/list/31/approve"_qs,
         "31"},
        {"payroll_item", item, u"/hr/payroll/pay/%LOCAL_"_qs + item + u'%', u"/hr/payroll/pay/310"_qs, "310"},
        {"employee_salary", salary, u"/hr/salary/store/%LOCAL_"_qs + salary + u'%', u"/hr/salary/store/45"_qs, "45"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(await(PayloadResolver::resolveLocalPlaceholder(shop.db, c.path, type)), c.sent);
        // The body starts out with the local id, as it does when a change is queued before the
        // server has answered.
        nlohmann::ordered_json payload = {{"id", c.id.toStdString()}, {"status", "paid"}};
        EXPECT_TRUE(await(PayloadResolver::reResolvePayload(shop.db, type, u"update"_qs, c.id, payload)));
        // The expected value is a string, so an id turned into the number 31 would fail the
        // comparison.
        EXPECT_EQ(payload.at("id"), c.serverId) << "as text, digits and all";
    }
}
