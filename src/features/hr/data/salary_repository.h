#pragma once

#include "core/db/date_time.h"
#include "hr_tables.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AppDatabase;
class AppScope;
class QueryWatch;
class SqlConnection;
class SyncQueueDao;

// One configuration of the list with the name of its employee.
struct SalaryWithEmployee
{
    EmployeeSalary salary;
    QString employeeName;
};

// What create refuses: a second configuration for an employee.
class SalaryValidationException : public std::runtime_error
{
public:
    explicit SalaryValidationException(const QString &message)
        : std::runtime_error(("SalaryValidationException: " + message).toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A configuration that cannot be deleted now: its creation is on its way to the server, and
// deleting it here would leave the server's copy with nothing to delete it by.
class SalaryInFlightException : public std::runtime_error
{
public:
    SalaryInFlightException()
        : std::runtime_error("This salary configuration is being sent to the server right now; try deleting it "
                             "again in a moment.")
    {
    }
};

// The pay terms of each employee (`employee_salaries`), a scope service. Every write and its
// queued change commit in one transaction; the look-up that refuses a second configuration runs
// in the same job as the insert, so two overlapping creates for one employee write one row.
class SalaryRepository
{
public:
    static constexpr const char *entityType = "employee_salary";
    static constexpr const char *endpoint = "/hr/salary/store";
    inline static const QString alreadyExists = QStringLiteral("Salary configuration already exists for this employee");

    explicit SalaryRepository(AppScope &scope);
    SalaryRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock = &DateTime::now);

    using Rows = std::function<void(const std::vector<SalaryWithEmployee> &)>;
    using Failure = std::function<void(const QString &)>;
    // Every configuration whose employee exists, inactive ones included, by employee name.
    std::unique_ptr<QueryWatch> watchAll(Rows onRows, Failure onError = {});

    QCoro::Task<std::optional<EmployeeSalary>> getByEmployee(QString contactId);
    QCoro::Task<std::optional<EmployeeSalary>> getById(QString id);

    // Stores an active configuration and queues its POST; returns the new local id. Throws
    // SalaryValidationException when the employee already has one.
    QCoro::Task<QString> create(QString contactId, QString paymentFrequency, double allowances, double baseSalary,
                                double deductions);
    // Writes the four values and queues the PUT; an unknown id changes and queues nothing.
    QCoro::Task<void> update(QString id, QString paymentFrequency, double allowances, double baseSalary,
                             double deductions);
    // Removes the configuration. One the server knows gets a queued DELETE; one it never had
    // goes with its unsent changes and queues nothing. Throws SalaryInFlightException while its
    // creation is on its way.
    QCoro::Task<void> remove(QString id);

    // The employee as the server names it: the contact's server id (a JSON number when it is
    // a whole number), or its local id while it has none or is not found.
    static nlohmann::ordered_json employeeId(SqlConnection &c, const QString &contactId);
    static bool hasServerId(const std::optional<QString> &serverId);
    // The path naming a stored record: its server id, or a placeholder for it the push fills in.
    static QString recordPath(const QString &base, const std::optional<QString> &serverId, const QString &localId);

private:
    AppDatabase &m_db;
    SyncQueueDao &m_queue;
    std::function<DateTime()> m_now;
};
