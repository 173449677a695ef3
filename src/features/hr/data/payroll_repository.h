#pragma once

#include "contacts_table.h"
#include "features/hr/data/attendance_repository.h"
#include "core/db/date_time.h"
#include "hr_tables.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class AppDatabase;
class AppScope;
class QueryWatch;
class SqlConnection;
class SyncQueueDao;

// An item of a payroll with the name of its employee.
struct PayrollItemWithEmployee
{
    PayrollItem item;
    QString employeeName;
};

// What one employee is paid for a month, by the one rule both the device and the server use.
struct PayrollLine
{
    int daysWorked = 0;
    int daysAbsent = 0;
    // Before the floor at 0.
    double net = 0;
    // As stored: the net, or 0 when it is not above 0.
    double netSalary = 0;
};

// Everything a payslip shows: the payroll, the employee's item in it, the employee and the
// month's attendance as it is now.
struct PayslipData
{
    Payroll payroll;
    PayrollItem item;
    Contact contact;
    AttendanceMonthSummary summary;
};

// What the payroll operations refuse, before anything is written.
class PayrollValidationException : public std::runtime_error
{
public:
    explicit PayrollValidationException(const QString &message)
        : std::runtime_error(("PayrollValidationException: " + message).toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The monthly payroll (`payrolls`, `payroll_items`), a scope service. Every operation writes its
// rows and its queued change in one transaction; generation reads the salaries and the month's
// attendance inside that transaction's job too.
class PayrollRepository
{
public:
    inline static const QString alreadyExists = QStringLiteral("Payroll already exists for this period");
    inline static const QString noActiveSalaries = QStringLiteral("No active salary configurations found");
    inline static const QString notFound = QStringLiteral("Payroll not found");
    inline static const QString onlyDraft = QStringLiteral("Only draft payrolls can be approved");

    explicit PayrollRepository(AppScope &scope);
    PayrollRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock = &DateTime::now);

    // A month's pay: every month pays the monthly amount, the daily rate is a thirtieth of the
    // base whatever the month's length, and each absent day costs one daily rate. Half days
    // count as days worked; leave counts as neither and costs nothing.
    static PayrollLine computeLine(double baseSalary, double allowances, double deductions,
                                   const AttendanceMonthSummary &attendance);
    // "PAY-2025-03" and "2025-03" for March 2025.
    static QString reference(int month, int year);
    static QString period(int month, int year);
    // Makes the month's draft payroll with one item per active configuration and queues its
    // generation; returns the payroll's local id.
    QCoro::Task<QString> generatePayroll(int month, int year);
    QCoro::Task<void> approvePayroll(QString id);
    // Pays one item; the payroll becomes paid with its last pending item. An unknown id changes
    // and queues nothing.
    QCoro::Task<void> markItemPaid(QString itemId);
    // Pays every item and the payroll. An unknown id changes and queues nothing.
    QCoro::Task<void> markAllPaid(QString id);

    QCoro::Task<std::optional<Payroll>> getById(QString id);
    QCoro::Task<std::optional<PayrollItem>> getPayrollItem(QString payrollId, QString contactId);
    // Nothing when the payroll, its item of the employee or the employee is missing.
    QCoro::Task<std::optional<PayslipData>> payslip(QString payrollId, QString contactId);

    using Payrolls = std::function<void(const std::vector<Payroll> &)>;
    using Items = std::function<void(const std::vector<PayrollItemWithEmployee> &)>;
    using Failure = std::function<void(const QString &)>;
    // Newest year and month first.
    std::unique_ptr<QueryWatch> watchAll(Payrolls onRows, Failure onError = {});
    // The payroll's items whose employee exists, by employee name.
    std::unique_ptr<QueryWatch> watchItems(QString payrollId, Items onRows, Failure onError = {});

private:
    AppDatabase &m_db;
    SyncQueueDao &m_queue;
    std::function<DateTime()> m_now;
};
