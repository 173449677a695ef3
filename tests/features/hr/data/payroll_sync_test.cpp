/*
 * Runs the salary and payroll repositories against a server on the loopback interface and compares
 * both sides after each exchange. Local calls write rows and queue changes, push sends the queue,
 * and pull brings the server's records and ids back. A payroll line gets its server id through a
 * pull, so the number and order of pushes and pulls decide whether a payment goes out or stays
 * queued. Two tests skip the device side and ask the server's routes directly how they refuse bad
 * input.
 */
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "payroll_routes.h"

#include "db_probe.h"
#include "minimal_rows.h"
#include "sync_shop.h"

#include "change_log.h"
#include "core/sync/sync_queue_dao.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// A shop on the loopback server with one employee both sides know.
struct PayrollSyncShop : SyncShop
{
    // The scope belongs to the SyncShop base, which is built before these members, so both
    // references can be bound here.
    SalaryRepository &salaries = scope.appScope().service<SalaryRepository>();
    PayrollRepository &payrolls = scope.appScope().service<PayrollRepository>();
    qint64 employeeServerId = 0;
    // The device's id for the employee is a UUID, unlike the number the server gives; the tests
    // rely on the two being told apart.
    QString employee = QUuid::createUuid().toString(QUuid::WithoutBraces);

    PayrollSyncShop()
    {
        // The server's record comes first because the local row needs its id. The local row is
        // marked as synced and written directly, so the employee adds nothing to the queue.
        employeeServerId = store().insert(u"contact"_qs, {{"name", "Huda"}, {"is_employee", 1}});
        MinimalRows::insert(db, u"contacts"_qs, employee,
                            {{u"name"_qs, u"Huda"_qs},
                             {u"is_employee"_qs, qint64(1)},
                             {u"server_id"_qs, QString::number(employeeServerId)},
                             {u"synced"_qs, qint64(1)}});
    }

    // A record without admin_id yields a null value, which equals no number, so it is passed over
    // rather than throwing.
    std::vector<json> serverSalariesOf(qint64 contact)
    {
        std::vector<json> out;
        for (const json &salary : store().records(QString::fromLatin1(PayrollRoutes::salaries)))
            if (salary.value("admin_id", json()) == contact)
                out.push_back(salary);
        return out;
    }
    std::optional<json> serverPayroll(int month, int year)
    {
        for (const json &payroll : store().records(QString::fromLatin1(PayrollRoutes::payrolls)))
            if (payroll.value("month", 0) == month && payroll.value("year", 0) == year)
                return payroll;
        return std::nullopt;
    }
    // Gives a null value when the contact has no line, so callers should check for an object or
    // expect at() to throw. The payroll itself must have an items key.
    json serverLineOf(const json &payroll, qint64 contact)
    {
        for (const json &line : payroll.at("items"))
            if (line.value("admin_id", json()) == contact)
                return line;
        return json();
    }
    // Counts entries that still have to go out, including those whose last attempt failed. Entries
    // marked in_progress are left out.
    qint64 pendingQueueRows() { return count(db, u"sync_queue"_qs, u"status IN ('pending', 'failed')"_qs); }
};

} // namespace

TEST(PayrollSync, aSalaryIsCreatedChangedAndDeletedOnTheServerOnceEach)
{
    PayrollSyncShop shop;
    // The amounts are allowances, base and deductions here: 250, 3000, 50. PayrollShop's salary
    // helper puts the base first, so copying a call from one to the other swaps two values without
    // an error.
    const QString id = await(shop.salaries.create(shop.employee, u"monthly"_qs, 250, 3000, 50));
    shop.push();
    std::vector<json> stored = shop.serverSalariesOf(shop.employeeServerId);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("basic_salary"), 3000.0);
    const std::optional<EmployeeSalary> row = await(shop.salaries.getById(id));
    ASSERT_TRUE(row && row->serverId);
    // The server holds the id as a number and the device as text, hence the conversion.
    EXPECT_EQ(*row->serverId, QString::number(stored[0].at("id").get<qint64>()));
    EXPECT_TRUE(row->synced);

    await(shop.salaries.update(id, u"weekly"_qs, 300, 3500, 0));
    shop.push();
    stored = shop.serverSalariesOf(shop.employeeServerId);
    // Still a single record, so the change went to the existing one and did not create another.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("basic_salary"), 3500.0);
    EXPECT_EQ(stored[0].at("payment_frequency"), "weekly");

    await(shop.salaries.remove(id));
    shop.push();
    EXPECT_TRUE(shop.serverSalariesOf(shop.employeeServerId).empty());
    EXPECT_EQ(shop.pendingQueueRows(), 0);
}

TEST(PayrollSync, aChangeOfASalaryQueuedBeforeTheServerHadItWaitsForItsIdAndGoesToIt)
{
    PayrollSyncShop shop;
    const QString id = await(shop.salaries.create(shop.employee, u"monthly"_qs, 0, 3000, 0));
    await(shop.salaries.update(id, u"monthly"_qs, 0, 3100, 0));
    // Both changes are queued before the server knows the salary. The update can be addressed once
    // the creation has brought an id back, and the second push gives it that chance.
    shop.push();
    shop.push();
    const std::vector<json> stored = shop.serverSalariesOf(shop.employeeServerId);
    ASSERT_EQ(stored.size(), 1u);
    // The value 3100 comes from the update, so it did not get lost behind the creation with 3000.
    EXPECT_EQ(stored[0].at("basic_salary"), 3100.0);
    EXPECT_EQ(shop.pendingQueueRows(), 0);
}

TEST(PayrollSync, theServerRefusesASalaryForAnEmployeeItNeverGaveOut)
{
    PayrollSyncShop shop;
    ChangeLog &changes = shop.server.demoTenant().changes;
    const struct
    {
        const char *name;
        json adminId;
    } cases[] = {{"unknown", 987654}, {"local id", "3f2b1c9e-0000-4000-8000-000000000001"}, {"missing", json()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        json body = {{"basic_salary", 1000.0}};
        // A null in the table means that the key is left out of the body altogether, not sent as
        // null.
        if (!c.adminId.is_null())
            body["admin_id"] = c.adminId;
        // The store is asked directly, without the queue or HTTP, so the reply's status and body
        // can be read as the route gave them.
        const std::optional<ServerReply> reply = shop.store().answer("POST", u"/hr/salary/store"_qs, body, changes);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 422);
        EXPECT_TRUE(reply->body.contains("message"));
    }
    EXPECT_TRUE(shop.serverSalariesOf(987654).empty());
}

TEST(PayrollSync, theServersPayrollRoutesAnswer404ForUnknownIdsAnd422ForTheWrongStatus)
{
    PayrollSyncShop shop;
    ChangeLog &changes = shop.server.demoTenant().changes;
    // For paths that a route answers: the status is read from the optional without checking that
    // there is a reply.
    const auto call = [&](const char *path, json body = json::object()) {
        return shop.store().answer("PUT", QString::fromLatin1(path), body, changes)->status;
    };
    EXPECT_EQ(call("/hr/payroll/list/999999/approve"), 404);
    // A placeholder that was not replaced counts as an unknown id.
    EXPECT_EQ(call("/hr/payroll/list/%LOCAL_x%/approve"), 404);
    EXPECT_EQ(call("/hr/payroll/pay/999999"), 404);
    EXPECT_EQ(call("/hr/payroll/pay/999999/all"), 404);

    // Generation needs an active salary to make a line from, and the steps below need a line to
    // pay.
    shop.store().insert(QString::fromLatin1(PayrollRoutes::salaries),
                        {{"admin_id", shop.employeeServerId}, {"basic_salary", 3000.0}, {"status", 1}});
    const json generated = PayrollRoutes::generate(shop.store(), 2, 2031, json::object(), &changes);
    ASSERT_FALSE(generated.is_null());
    const std::string id = std::to_string(generated.at("id").get<qint64>());
    const std::string line = std::to_string(generated.at("items").at(0).at("id").get<qint64>());
    // The order matters from here. The line is refused while the payroll is a draft, the first
    // approval succeeds, and the second is refused because the draft status is gone.
    EXPECT_EQ(call(("/hr/payroll/pay/" + line).c_str()), 422) << "a draft is not paid";
    EXPECT_EQ(call(("/hr/payroll/list/" + id + "/approve").c_str()), 200);
    EXPECT_EQ(call(("/hr/payroll/list/" + id + "/approve").c_str()), 422);
    // February 2031 already has a payroll, so a second generation is refused whatever its status.
    EXPECT_EQ(shop.store()
                  .answer("POST", u"/hr/payroll/generate"_qs, {{"month", 2}, {"year", 2031}}, changes)
                  ->status,
              422);
}

TEST(PayrollSync, aPayrollGeneratedApprovedAndPaidOfflineReachesTheServerAndAnItemWaitsForTheIdThePullBrings)
{
    PayrollSyncShop shop;
    // The server's own salary of the employee, pulled with the demo's others.
    shop.pull(u"contacts"_qs);
    shop.store().insert(QString::fromLatin1(PayrollRoutes::salaries),
                        {{"admin_id", shop.employeeServerId}, {"basic_salary", 3000.0}, {"allowances", 500.0},
                         {"deductions", 200.0}, {"status", 1}});
    shop.pull(u"employee_salaries"_qs);
    // The pulled salary names the employee by the server's id; finding it under the local contact
    // id shows that the id was translated.
    ASSERT_GE(count(shop.db, u"employee_salaries"_qs, u"contact_id = ?"_qs, {shop.employee}), 1);

    const QString id = await(shop.payrolls.generatePayroll(1, 2031));
    await(shop.payrolls.approvePayroll(id));
    const std::optional<PayrollItem> item = await(shop.payrolls.getPayrollItem(id, shop.employee));
    ASSERT_TRUE(item);
    await(shop.payrolls.markItemPaid(item->id));
    // The generation, the approval and the payment are all waiting here. Two pushes are enough for
    // the first two, but the payment needs the id of a payroll line, which no push brings.
    shop.push();
    shop.push();

    std::optional<json> onServer = shop.serverPayroll(1, 2031);
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->at("status"), "approved");
    EXPECT_EQ(onServer->at("reference"), "PAY-2031-01");
    const json line = shop.serverLineOf(*onServer, shop.employeeServerId);
    ASSERT_TRUE(line.is_object());
    // Nobody is absent in this month, so the net is 3000 + 500 - 200 = 3300.
    EXPECT_EQ(line.at("net_salary"), 3300.0);
    EXPECT_EQ(line.at("status"), "pending") << "the payment waits for the line's id";
    EXPECT_EQ(shop.store().creations(QString::fromLatin1(PayrollRoutes::payrolls)), 1);
    // What is left is the payment of the item.
    EXPECT_EQ(shop.pendingQueueRows(), 1);

    // The pull brings the line's id even though the device's own payment of it is still queued.
    shop.pull(u"payrolls"_qs);
    const std::string lineId = std::to_string(line.at("id").get<qint64>());
    const std::optional<PayrollItem> pulled = await(shop.payrolls.getPayrollItem(id, shop.employee));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->serverId, QString::fromStdString(lineId));
    EXPECT_EQ(pulled->status, u"paid"_qs) << "the device's payment is not undone by the server's pending line";

    // Earlier requests are forgotten, so the one found below must come from the next push.
    shop.server.server().clearRequests();
    shop.push();
    const QList<RecordedRequest> sent = shop.server.server().requestsTo(QString::fromStdString("/api/v1/hr/payroll/pay/" + lineId));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "PUT");
    // The id is text in the body as well, although the server's record holds a number.
    EXPECT_EQ(sent[0].json(), (json{{"id", lineId}, {"status", "paid"}}));
    onServer = shop.serverPayroll(1, 2031);
    EXPECT_EQ(shop.serverLineOf(*onServer, shop.employeeServerId).at("status"), "paid");
    EXPECT_EQ(onServer->at("status"), "paid") << "its only line is paid";
    EXPECT_EQ(shop.pendingQueueRows(), 0);

    // A sync after it all changes nothing on either side.
    shop.pull(u"payrolls"_qs);
    // Read again after a pull with nothing left in the queue: the status and the id must survive
    // the server's copy being applied once more.
    const std::optional<PayrollItem> again = await(shop.payrolls.getPayrollItem(id, shop.employee));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, u"paid"_qs);
    EXPECT_EQ(again->serverId, QString::fromStdString(lineId));
    EXPECT_EQ(shop.pendingQueueRows(), 0);
    EXPECT_EQ(shop.store().creations(QString::fromLatin1(PayrollRoutes::payrolls)), 1);
}

TEST(PayrollSync, anItemPaidAfterThePullBroughtItsIdGoesStraightToThatId)
{
    PayrollSyncShop shop;
    shop.pull(u"contacts"_qs);
    shop.store().insert(QString::fromLatin1(PayrollRoutes::salaries),
                        {{"admin_id", shop.employeeServerId}, {"basic_salary", 3000.0}, {"status", 1}});
    shop.pull(u"employee_salaries"_qs);

    const QString id = await(shop.payrolls.generatePayroll(2, 2031));
    await(shop.payrolls.approvePayroll(id));
    // Push before pull: the server must have made the payroll before its lines have ids to bring
    // back.
    shop.push();
    shop.pull(u"payrolls"_qs);
    const std::optional<json> onServer = shop.serverPayroll(2, 2031);
    ASSERT_TRUE(onServer);
    const std::string lineId =
        std::to_string(shop.serverLineOf(*onServer, shop.employeeServerId).at("id").get<qint64>());
    const std::optional<PayrollItem> item = await(shop.payrolls.getPayrollItem(id, shop.employee));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->serverId, QString::fromStdString(lineId));

    // The item already has its server id when it is paid, so one push is enough, where a payment
    // made earlier has to wait for a pull.
    await(shop.payrolls.markItemPaid(item->id));
    shop.push();
    EXPECT_EQ(shop.serverLineOf(*shop.serverPayroll(2, 2031), shop.employeeServerId).at("status"), "paid");
    EXPECT_EQ(shop.pendingQueueRows(), 0);
}
