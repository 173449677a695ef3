#pragma once

#include "contacts_table.h"
#include "core/db/date_time.h"
#include "hr_tables.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class SqlConnection;
class QDate;
class QueryWatch;

// One record of the day view with its employee, from the same joined read.
struct AttendanceWithEmployee
{
    Attendance attendance;
    Contact employee;
};

// How many of one employee's records of a month carry each status.
struct AttendanceMonthSummary
{
    int present = 0;
    int absent = 0;
    int late = 0;
    int halfDay = 0;
    int leave = 0;

    bool operator==(const AttendanceMonthSummary &) const = default;
};

// A span of local time: a record belongs to it when start <= date < end.
struct AttendanceWindow
{
    DateTime start;
    DateTime end;
};

// The employees' attendance, one record per employee and calendar day, each write stored with
// its queued change in one transaction.
class AttendanceRepository
{
public:
    explicit AttendanceRepository(AppScope &scope) : m_scope(scope) {}

    inline static const QString present = QStringLiteral("present");
    inline static const QString absent = QStringLiteral("absent");
    inline static const QString late = QStringLiteral("late");
    inline static const QString halfDay = QStringLiteral("half_day");
    inline static const QString leave = QStringLiteral("leave");
    static const QStringList &statuses();

    // The calendar day the moment falls on, from its local midnight to the next one: 23 or 25
    // hours long where the clocks change that day.
    static AttendanceWindow dayWindow(const DateTime &moment);
    // From local midnight of the month's first day to that of the next month's (1 to 12).
    static AttendanceWindow monthWindow(int month, int year);
    // The hours from a stored "HH:mm" check-in to a check-out at hour:minute of the same day; 0
    // without a check-in, for a check-in that is no two parts around ":", and for a check-out
    // before it (overnight included). A part that is no whole number counts as 0.
    static double hoursWorked(const std::optional<QString> &checkIn, int hour, int minute);
    // A time of day as the table keeps it: "HH:mm".
    static QString timeOfDay(int hour, int minute);

    // The day's records whose employee still exists, by employee name; again after every change
    // of either table.
    std::unique_ptr<QueryWatch> watchByDate(DateTime day,
                                            std::function<void(const std::vector<AttendanceWithEmployee> &)> onRows,
                                            std::function<void(const QString &)> onError = {});

    // Stores the status and times of one employee on the calendar day of `day` and queues the
    // change: a new record is created, an existing one updated (the oldest, where a pull brought
    // two). Without hoursWorked a new record has 0 hours and an existing one keeps its own.
    // Returns the record's local id. Calls for one employee and day are taken one at a time.
    QCoro::Task<QString> recordAttendance(QString contactId, DateTime day, QString status,
                                          std::optional<QString> checkIn, std::optional<QString> checkOut,
                                          std::optional<double> hoursWorked = std::nullopt);

    // The counts of one employee's month (1 to 12); statuses outside the five count nowhere.
    QCoro::Task<AttendanceMonthSummary> getMonthSummary(QString contactId, int month, int year);
    // The same inside a job already running on the database, and every employee's of the month
    // by contact id, for a reader that must not await another job (payroll generation).
    static AttendanceMonthSummary monthSummaryIn(SqlConnection &c, const QString &contactId, int month, int year);
    static QHash<QString, AttendanceMonthSummary> monthSummariesIn(SqlConnection &c, int month, int year);
    // Adds n records of the status to the counts it belongs to, if any.
    static void count(AttendanceMonthSummary &summary, const QString &status, int n);

private:
    AppScope &m_scope;
};
