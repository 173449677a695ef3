/*
 * Seeds a local database with employees, salaries and attendance so that payroll tests can start
 * from a known state. The free functions insert rows directly through MinimalRows and take the
 * database as an argument, so fixtures of another shape can use them too. PayrollShop wraps them
 * around one TestScope, and its repositories read and write that same database. A test usually
 * creates an employee, passes the returned id to the salary and attendance helpers, runs a
 * repository call, then inspects the rows and the sync queue.
 */
#pragma once

#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "sync_queue_table.h"

#include <QDate>
#include <QUuid>

#include <optional>

// Employees, their salaries and their attendance written as rows, as the pull would leave them.
namespace PayrollRows {

// The braces are left out because these ids also end up inside screen paths such as "/hr/payslip/"
// + payroll + '/' + employee.
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

inline QString employee(AppDatabase &db, const QString &name, std::optional<QString> serverId = std::nullopt,
                        std::optional<QString> phone = std::nullopt)
{
    const QString id = newId();
    // An absent optional becomes a default SqlValue, which keeps "no server id" distinct from an
    // empty string.
    const auto orNull = [](const std::optional<QString> &t) { return t ? SqlValue(*t) : SqlValue(); };
    MinimalRows::insert(db, u"contacts"_qs, id,
                        {{u"name"_qs, name},
                         {u"is_employee"_qs, qint64(1)},
                         {u"server_id"_qs, orNull(serverId)},
                         {u"phone"_qs, orNull(phone)},
                         {u"synced"_qs, qint64(1)}});
    return id;
}

// A configuration with nothing queued.
inline QString salary(AppDatabase &db, const QString &contactId, double base, double allowances = 0,
                      double deductions = 0, bool active = true, std::optional<QString> serverId = std::nullopt,
                      const QString &frequency = u"monthly"_qs)
{
    const QString id = newId();
    MinimalRows::insert(db, u"employee_salaries"_qs, id,
                        {{u"contact_id"_qs, contactId},
                         {u"base_salary"_qs, base},
                         {u"allowances"_qs, allowances},
                         {u"deductions"_qs, deductions},
                         {u"payment_frequency"_qs, frequency},
                         {u"active"_qs, qint64(active ? 1 : 0)},
                         {u"server_id"_qs, serverId ? SqlValue(*serverId) : SqlValue()}});
    return id;
}

inline void attendance(AppDatabase &db, const QString &contactId, const DateTime &at, const QString &status)
{
    // The moment is stored as Unix seconds, so the caller decides which local day the row falls
    // on.
    MinimalRows::insert(db, u"attendances"_qs, newId(),
                        {{u"contact_id"_qs, contactId}, {u"date"_qs, at.toUnixSeconds()}, {u"status"_qs, status}});
}

// n rows of the status on consecutive days of the month from day `from`; returns the next day.
inline int attendanceDays(AppDatabase &db, const QString &contactId, int month, int year, const QString &status,
                          int n, int from)
{
    // With n = 3 and from = 1 this writes days 1, 2 and 3 and returns 4, ready to be the next
    // call's `from`. The range must stay inside the month, since QDate does not roll day 32 over
    // into the next one.
    for (int i = 0; i < n; ++i)
        attendance(db, contactId, LocalDays::midnight(QDate(year, month, from + i)), status);
    return from + n;
}

} // namespace PayrollRows

// A signed-in shop where nothing answers, with employees, their salaries and their attendance
// made to measure.
struct PayrollShop
{
    // Must stay the first member: the three references below are initialised from it in
    // declaration order.
    TestScope scope;
    AppDatabase &db = scope.database();
    SalaryRepository &salaries = scope.appScope().service<SalaryRepository>();
    PayrollRepository &payrolls = scope.appScope().service<PayrollRepository>();

    PayrollShop() { signInOffline(scope); }

    static QString newId() { return PayrollRows::newId(); }
    QString employee(const QString &name, std::optional<QString> serverId = std::nullopt,
                     std::optional<QString> phone = std::nullopt)
    {
        return PayrollRows::employee(db, name, serverId, phone);
    }
    QString salary(const QString &contactId, double base, double allowances = 0, double deductions = 0,
                   bool active = true, std::optional<QString> serverId = std::nullopt)
    {
        // The frequency is not passed on, so salaries made here are "monthly"; a test needing
        // another calls PayrollRows::salary itself.
        return PayrollRows::salary(db, contactId, base, allowances, deductions, active, serverId);
    }
    void attendance(const QString &contactId, const DateTime &at, const QString &status)
    {
        PayrollRows::attendance(db, contactId, at, status);
    }
    int attendanceDays(const QString &contactId, int month, int year, const QString &status, int n, int from)
    {
        return PayrollRows::attendanceDays(db, contactId, month, year, status, n, from);
    }

    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
    std::optional<EmployeeSalary> salaryRow(const QString &id) { return await(salaries.getById(id)); }
    std::vector<PayrollItem> items(const QString &payrollId)
    {
        // Sorting by rowid fixes the order, so tests can index the result.
        return await(db.select(PayrollItemsTable{}, u"payroll_id = ?"_qs, {payrollId}, u"rowid"_qs));
    }
    // The id must belong to an existing payroll, because the optional is dereferenced unchecked.
    Payroll payroll(const QString &id) { return *await(payrolls.getById(id)); }
    void setServerId(const QString &table, const QString &id, const QString &serverId)
    {
        // Only the test's fixed table names reach this text.
        execute(db, u"UPDATE "_qs + table + u" SET server_id = ? WHERE id = ?"_qs, {serverId, id});
    }
};
