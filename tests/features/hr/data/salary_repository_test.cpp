/*
 * Checks how salary configurations are created, changed, deleted and listed, and which request
 * each write leaves in the sync queue. The tests call the repository and compare the local row
 * with the queued entry, as the two must be written together or not at all. Whether a row has a
 * server id decides much of the behaviour: it sets the path and key of an update, and whether a
 * deletion is queued or just drops what was waiting. Rows that need a given state are put in
 * through PayrollShop, which queues nothing.
 */
#include "features/hr/payroll_shop.h"

#include "core/sync/sync_queue_dao.h"

#include <gtest/gtest.h>

TEST(SalaryRepository, aCreationStoresAnActiveRowAndQueuesItsPostNamingTheEmployeeAsTheServerKnowsThem)
{
    // The three forms admin_id can take: a server id of digits goes out as a number, another one
    // as text, and a contact without a server id is named by its local id.
    struct Case
    {
        std::optional<QString> contactServerId;
        const char *adminId; // as JSON; "local" for the contact's own id
    } cases[] = {{u"42"_qs, "42"}, {u"E-7"_qs, "\"E-7\""}, {std::nullopt, "local"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.adminId);
        PayrollShop shop;
        const QString contact = shop.employee(u"Huda"_qs, c.contactServerId);
        const QString id = await(shop.salaries.create(contact, u"weekly"_qs, 0, 3000, 0));

        const std::optional<EmployeeSalary> row = shop.salaryRow(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->contactId, contact);
        EXPECT_DOUBLE_EQ(row->baseSalary, 3000);
        EXPECT_EQ(row->paymentFrequency, u"weekly");
        EXPECT_TRUE(row->active);
        EXPECT_FALSE(row->synced);
        EXPECT_FALSE(row->serverId);

        const auto queue = shop.queue();
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].endpoint, u"/hr/salary/store");
        EXPECT_EQ(queue[0].method, u"POST");
        EXPECT_EQ(queue[0].operation, u"create");
        EXPECT_EQ(queue[0].entityType, u"employee_salary");
        EXPECT_EQ(queue[0].entityId, id);
        const QString adminId =
            QLatin1String(c.adminId) == "local" ? u'"' + contact + u'"' : QString::fromLatin1(c.adminId);
        // Whole amounts are written with a decimal, so 3000 appears as 3000.0. The comparison is
        // on the text and would notice a change of key order or number format.
        EXPECT_EQ(queue[0].payload, u"{\"local_id\":\""_qs + id + u"\",\"admin_id\":"_qs + adminId +
                                        u",\"basic_salary\":3000.0,\"allowances\":0.0,\"deductions\":0.0,"
                                        u"\"payment_frequency\":\"weekly\"}"_qs);
    }
}

TEST(SalaryRepository, aSecondConfigurationForAnEmployeeIsRefusedAndLeavesTheFirstAsItWas)
{
    PayrollShop shop;
    const QString contact = shop.employee(u"Huda"_qs);
    const QString first = await(shop.salaries.create(contact, u"monthly"_qs, 100, 3000, 50));
    try {
        await(shop.salaries.create(contact, u"weekly"_qs, 0, 9000, 0));
        FAIL() << "a second configuration was taken";
    } catch (const SalaryValidationException &e) {
        // The message is the bare reason, while what() carries the type name in front of it.
        EXPECT_EQ(e.message(), u"Salary configuration already exists for this employee");
        EXPECT_STREQ(e.what(), "SalaryValidationException: Salary configuration already exists for this employee");
    }
    EXPECT_EQ(count(shop.db, u"employee_salaries"_qs), 1);
    // The first configuration keeps its base of 3000, so the refused call did not overwrite it
    // with 9000.
    EXPECT_DOUBLE_EQ(shop.salaryRow(first)->baseSalary, 3000);
    EXPECT_EQ(shop.queue().size(), 1u);
}

TEST(SalaryRepository, twoOverlappingCreationsForOneEmployeeWriteOneRow)
{
    PayrollShop shop;
    const QString contact = shop.employee(u"Huda"_qs);
    // Both started before either is awaited, as two taps on Save would.
    QCoro::Task<QString> first = shop.salaries.create(contact, u"monthly"_qs, 0, 3000, 0);
    // A QCoro task starts running when it is called, not when it is awaited, so the second
    // creation begins before the first is known to have finished. A check made apart from its
    // insert could let both through.
    QCoro::Task<QString> second = shop.salaries.create(contact, u"monthly"_qs, 0, 3100, 0);
    int refused = 0;
    // Which of the two is refused is left open, so refusals are counted and not tied to a task.
    // The tasks are moved because they cannot be copied.
    for (QCoro::Task<QString> *task : {&first, &second}) {
        try {
            await(std::move(*task));
        } catch (const SalaryValidationException &) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(count(shop.db, u"employee_salaries"_qs), 1);
    EXPECT_EQ(shop.queue().size(), 1u);
}

TEST(SalaryRepository, anUpdateWritesTheFourValuesAndQueuesAPutToTheServerIdOrToAPlaceholderForIt)
{
    for (const std::optional<QString> &serverId : {std::optional<QString>(u"17"_qs), std::optional<QString>()}) {
        SCOPED_TRACE(serverId.value_or(u"no server id"_qs).toStdString());
        PayrollShop shop;
        const QString contact = shop.employee(u"Huda"_qs, u"5"_qs);
        // The row starts inactive, so that an update that switched it on would show.
        const QString id = shop.salary(contact, 3000, 0, 0, /*active=*/false, serverId);
        await(shop.salaries.update(id, u"biweekly"_qs, 250, 3200, 75.5));

        const EmployeeSalary row = *shop.salaryRow(id);
        EXPECT_DOUBLE_EQ(row.baseSalary, 3200);
        EXPECT_DOUBLE_EQ(row.allowances, 250);
        EXPECT_DOUBLE_EQ(row.deductions, 75.5);
        EXPECT_EQ(row.paymentFrequency, u"biweekly");
        EXPECT_FALSE(row.active) << "no screen changes the active flag";
        EXPECT_FALSE(row.synced);

        const auto queue = shop.queue();
        ASSERT_EQ(queue.size(), 1u);
        // The body holds the server id or, without one, the bare local id. The %LOCAL_ form
        // belongs to the path alone.
        const QString key = serverId.value_or(id);
        EXPECT_EQ(queue[0].endpoint, serverId ? u"/hr/salary/store/17"_qs : u"/hr/salary/store/%LOCAL_"_qs + id + u'%');
        EXPECT_EQ(queue[0].method, u"PUT");
        EXPECT_EQ(queue[0].operation, u"update");
        EXPECT_EQ(queue[0].entityId, id);
        // The active flag goes out as null, as the update takes no value for it.
        EXPECT_EQ(queue[0].payload, u"{\"id\":\""_qs + key +
                                        u"\",\"basic_salary\":3200.0,\"allowances\":250.0,\"deductions\":75.5,"
                                        u"\"payment_frequency\":\"biweekly\",\"active\":null}"_qs);
    }
}

TEST(SalaryRepository, deletingAConfigurationTheServerKnowsQueuesItsDelete)
{
    PayrollShop shop;
    const QString id = shop.salary(shop.employee(u"Huda"_qs), 3000, 0, 0, true, u"17"_qs);
    await(shop.salaries.remove(id));
    // The local row is gone at once, without waiting for the server to confirm.
    EXPECT_FALSE(shop.salaryRow(id));
    const auto queue = shop.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].endpoint, u"/hr/salary/store/17");
    EXPECT_EQ(queue[0].method, u"DELETE");
    EXPECT_EQ(queue[0].operation, u"delete");
    EXPECT_EQ(queue[0].payload, u"{\"id\":\"17\"}");
}

TEST(SalaryRepository, deletingAConfigurationNeverSentTakesItsUnsentChangesWithItAndQueuesNothing)
{
    PayrollShop shop;
    const QString contact = shop.employee(u"Huda"_qs);
    const QString id = await(shop.salaries.create(contact, u"monthly"_qs, 0, 3000, 0));
    await(shop.salaries.update(id, u"monthly"_qs, 0, 3300, 0));
    // The creation and the update are both still waiting. As the server has heard of neither,
    // removing the salary drops both entries and there is nothing to tell it.
    ASSERT_EQ(shop.queue().size(), 2u);
    await(shop.salaries.remove(id));
    EXPECT_FALSE(shop.salaryRow(id));
    EXPECT_TRUE(shop.queue().empty());
}

TEST(SalaryRepository, aConfigurationWhoseCreationIsOnItsWayIsNotDeleted)
{
    PayrollShop shop;
    const QString id = await(shop.salaries.create(shop.employee(u"Huda"_qs), u"monthly"_qs, 0, 3000, 0));
    // Marks the creation as being sent. The server may be storing the salary at this moment, so
    // dropping the entry could leave a record there that the device no longer knows about. The
    // removal is refused and the row stays.
    execute(shop.db, u"UPDATE sync_queue SET status = 'in_progress'"_qs);
    EXPECT_THROW(await(shop.salaries.remove(id)), SalaryInFlightException);
    EXPECT_TRUE(shop.salaryRow(id));
    EXPECT_EQ(shop.queue().size(), 1u);
}

TEST(SalaryRepository, aWriteWhoseChangeCannotBeQueuedLeavesNothingWritten)
{
    PayrollShop shop;
    const QString contact = shop.employee(u"Huda"_qs);
    // The server id matters for the removal below: without one it would queue nothing, and
    // refusing inserts would not make it fail.
    const QString kept = shop.salary(shop.employee(u"Omar"_qs), 3000, 0, 0, true, u"17"_qs);
    refuseQueueInserts(shop.scope);
    EXPECT_ANY_THROW(await(shop.salaries.create(contact, u"monthly"_qs, 0, 3000, 0)));
    EXPECT_ANY_THROW(await(shop.salaries.update(kept, u"monthly"_qs, 0, 9999, 0)));
    EXPECT_ANY_THROW(await(shop.salaries.remove(kept)));
    // The remaining row is Omar's. Huda's was not left behind by the failed creation, and his was
    // neither changed to 9999 nor deleted.
    EXPECT_EQ(count(shop.db, u"employee_salaries"_qs), 1);
    EXPECT_DOUBLE_EQ(shop.salaryRow(kept)->baseSalary, 3000);
}

TEST(SalaryRepository, theListJoinsEachConfigurationToItsEmployeeByNameAndLeavesOutOnesWithoutAContact)
{
    PayrollShop shop;
    // Zaid is added before Amal, so the expected order can't come from insertion.
    shop.salary(shop.employee(u"Zaid"_qs), 1000);
    // An inactive configuration stays in the list, although payroll generation passes over it.
    shop.salary(shop.employee(u"Amal"_qs), 2000, 0, 0, /*active=*/false);
    // No contact has this id, so the wait below must end with two rows, not three.
    shop.salary(PayrollShop::newId(), 3000);
    std::vector<SalaryWithEmployee> seen;
    auto watch = shop.salaries.watchAll([&](const std::vector<SalaryWithEmployee> &rows) { seen = rows; });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].employeeName, u"Amal");
    EXPECT_FALSE(seen[0].salary.active);
    EXPECT_EQ(seen[1].employeeName, u"Zaid");
}
