/*
 * Answers the payroll requests from the salary, attendance and contact records in the store.
 * Generating turns the active salaries and the month's attendance into one draft payroll with a
 * line per salary; approving moves it from draft to approved, and paying marks one line or all of
 * them until the payroll itself is paid. A line's id is built from its payroll's id, which is how
 * a request naming only a line finds the record to change. Approving and paying edit a copy of the
 * record, which reaches the store and the change log through keptPayroll.
 */
#include "payroll_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

const QString kPayrollSalaries = QString::fromLatin1(PayrollRoutes::salaries);
const QString kPayrollAttendance = QString::fromLatin1(PayrollRoutes::attendance);
const QString kPayrollRecords = QString::fromLatin1(PayrollRoutes::payrolls);
// Employees are contacts: a salary's admin_id must name a record of this kind.
const QString kPayrollContacts = QStringLiteral("contact");

ServerReply payrollRefused(const std::string &text)
{
    return {422, message(text)};
}

// Serves alike for a malformed id, an unknown payroll and an unknown line.
ServerReply payrollNotFound()
{
    return {404, message("Record not found")};
}

// Anything but a JSON number counts as 0, amounts written as text included, so a salary without
// allowances simply adds none.
double payNumber(const json &object, const char *key)
{
    const json &value = member(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

// The fallback is the state a record without a status is taken to be in: callers pass "draft" for
// a payroll, "pending" for a line and empty text for attendance, which then counts as neither
// worked nor absent.
std::string payStatusOf(const json &record, const char *fallback)
{
    const json &status = member(record, "status");
    return status.is_string() ? status.get<std::string>() : std::string(fallback);
}

// A salary the payroll pays: any but one the server marks inactive.
bool salaryActive(const json &salary)
{
    // The status may be text, a number or a boolean. "inactive", "0", 0 and false switch the
    // salary off; a missing or null status leaves it active.
    const json &status = member(salary, "status");
    if (status.is_string())
        return status != "inactive" && status != "0";
    if (status.is_number())
        return status.get<double>() != 0;
    if (status.is_boolean())
        return status.get<bool>();
    return true;
}

// The day of an attendance record's "date", which devices send as a local midnight
// ("2025-03-09T00:00:00.000") and the demo as the bare day.
QDate attendanceDayOf(const json &record)
{
    // The first ten characters are the day in both forms. Other text gives an invalid date, which
    // payDaysByEmployee skips.
    const QString date = ServerApi::stringMember(record, "date");
    return QDate::fromString(date.left(10), Qt::ISODate);
}

// Both counts start at 0, which is also what an employee without attendance in the month gets.
struct PayDays
{
    int worked = 0;
    int absent = 0;
};

// Every employee's days of the month by their contact id, counted as the device counts them.
QHash<qint64, PayDays> payDaysByEmployee(const PushStore &store, int month, int year)
{
    QHash<qint64, PayDays> counts;
    for (const json &record : store.records(kPayrollAttendance)) {
        const QDate day = attendanceDayOf(record);
        const std::optional<qint64> employee = ServerApi::idOf(member(record, "admin_id"));
        if (!employee || !day.isValid() || day.month() != month || day.year() != year)
            continue;
        // Late and half days count as full days worked. Other statuses count on neither side, and
        // each record adds one by itself, even when two share a day.
        const std::string status = payStatusOf(record, "");
        if (status == "present" || status == "late" || status == "half_day")
            ++counts[*employee].worked;
        else if (status == "absent")
            ++counts[*employee].absent;
    }
    return counts;
}

// The record is a copy, so an edit to it is lost unless it is handed to keptPayroll.
struct StoredPayroll
{
    qint64 id = 0;
    json record;
};

std::optional<StoredPayroll> storedPayroll(const PushStore &store, const QString &id)
{
    if (!ServerApi::isDecimalId(id))
        return std::nullopt;
    std::optional<json> record = store.record(kPayrollRecords, id.toLongLong());
    if (!record)
        return std::nullopt;
    return StoredPayroll{id.toLongLong(), std::move(*record)};
}

// The payroll holding the line, with the line's place in its items.
std::optional<std::pair<StoredPayroll, std::size_t>> storedLine(const PushStore &store, const QString &id)
{
    if (!ServerApi::isDecimalId(id))
        return std::nullopt;
    // Undoes the numbering made in generate: the third line of payroll 7 has the id 7 *
    // linesPerPayroll + 3, and whole division gives 7 back. This holds only while a payroll has
    // fewer than linesPerPayroll lines.
    const qint64 lineId = id.toLongLong();
    std::optional<json> payroll = store.record(kPayrollRecords, lineId / PayrollRoutes::linesPerPayroll);
    if (!payroll)
        return std::nullopt;
    const json &items = member(*payroll, "items");
    // The line is matched by its stored id and not by the remainder, so an id that merely falls in
    // the payroll's range finds nothing. Items that are not an array end the loop at once.
    for (std::size_t i = 0; items.is_array() && i < items.size(); ++i)
        if (ServerApi::idOf(member(items[i], "id")) == lineId)
            return std::pair{StoredPayroll{payroll->at("id").get<qint64>(), *payroll}, i};
    return std::nullopt;
}

// A paid payroll passes too, so paying again is answered as a success and not refused.
bool payrollPayable(const json &payroll)
{
    const std::string status = payStatusOf(payroll, "draft");
    return status == "approved" || status == "paid";
}

ServerReply keptPayroll(PushStore &store, StoredPayroll &payroll, ChangeLog &changes)
{
    store.replace(kPayrollRecords, payroll.id, payroll.record, changes);
    return {200, json{{"success", true}, {"id", payroll.id}, {"data", payroll.record}}};
}

// A status of 0 means the check passed and there is no answer to send; callers must test for it
// before using the reply.
ServerReply checkSalaryEmployee(const PushStore &store, const json &body)
{
    const json &employee = member(body, "admin_id");
    const std::optional<qint64> contact = ServerApi::idOf(employee);
    if (!contact || !store.record(kPayrollContacts, *contact))
        return ServerApi::fieldError("admin_id", "The selected admin_id is invalid.");
    return {0, json()};
}

ServerReply generatePayrollRoute(PushStore &store, const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    const json &monthValue = member(body, "month");
    const json &yearValue = member(body, "year");
    // Only whole JSON numbers pass, so "3" and 3.5 are refused. The range is checked on the 64-bit
    // value, before the narrowing to int below could alter it.
    if (!monthValue.is_number_integer() || monthValue.get<qint64>() < 1 || monthValue.get<qint64>() > 12)
        return ServerApi::fieldError("month", "The month must be a whole payNumber from 1 to 12.");
    if (!yearValue.is_number_integer() || yearValue.get<qint64>() < 1 || yearValue.get<qint64>() > 9999)
        return ServerApi::fieldError("year", "The year must be a whole number.");
    const int month = int(monthValue.get<qint64>());
    const int year = int(yearValue.get<qint64>());
    // A month has one payroll at most: an existing one blocks another whatever its status.
    for (const json &payroll : store.records(kPayrollRecords))
        if (member(payroll, "month") == month && member(payroll, "year") == year)
            return payrollRefused("Payroll already exists for this period");
    // Only these three text members are taken from the request, so a caller cannot set the status,
    // the total or the lines.
    json fields = json::object();
    for (const char *key : {"local_id", "reference", "period"})
        if (member(body, key).is_string())
            fields[key] = member(body, key);
    const json rec = PayrollRoutes::generate(store, month, year, fields, &changes, idempotencyKey);
    if (rec.is_null())
        return payrollRefused("No active salary configurations found");
    return {201, json{{"success", true}, {"id", rec.at("id")}, {"data", rec}}};
}

} // namespace

// Builds the month's payroll and stores it, returning the stored record, or null with nothing
// stored when no salary gives a line. The line ids rest on the id read from nextId, so nothing may
// be inserted among the payrolls between that call and the storing at the end.
json PayrollRoutes::generate(PushStore &store, int month, int year, const json &fields, ChangeLog *changes,
                             const QString &idempotencyKey)
{
    const QHash<qint64, PayDays> counts = payDaysByEmployee(store, month, year);
    // The id the payroll is about to get: its lines are numbered within it.
    const qint64 payrollId = store.nextId(kPayrollRecords);
    json items = json::array();
    double total = 0;
    for (const json &salary : store.records(kPayrollSalaries)) {
        if (!salaryActive(salary))
            continue;
        // A salary that names no employee is passed over. An employee with two active salaries
        // gets two lines, and the absent days are deducted from both.
        const std::optional<qint64> employee = ServerApi::idOf(member(salary, "admin_id"));
        if (!employee)
            continue;
        const PayDays days = counts.value(*employee);
        const double base = payNumber(salary, "basic_salary");
        const double allowances = payNumber(salary, "allowances");
        const double deductions = payNumber(salary, "deductions");
        // A thirtieth of the base for each absent day, whatever the month's length.
        const double net = base + allowances - deductions - double(days.absent) * (base / 30.0);
        // Pay never goes below 0, and the total adds the floored figure so that it matches the
        // lines. A base of 3000 with 200 allowances, 100 deductions and 2 absent days pays 3000 +
        // 200 - 100 - 200 = 2900; a base of 300 with 400 deductions pays 0.
        const double paid = net > 0 ? net : 0.0;
        total += paid;
        items.push_back({{"id", payrollId * linesPerPayroll + qint64(items.size()) + 1},
                         {"admin_id", *employee},
                         {"basic_salary", base},
                         {"allowances", allowances},
                         {"deductions", deductions},
                         {"days_worked", days.worked},
                         {"days_absent", days.absent},
                         {"net_salary", paid},
                         {"status", "pending"}});
    }
    if (items.empty())
        return json();
    json record = fields;
    // A reference sent by the caller is kept; otherwise March 2025 gives "PAY-2025-03", the month
    // padded to two digits.
    if (!record.contains("reference"))
        record["reference"] =
            QStringLiteral("PAY-%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0')).toStdString();
    // Set after the caller's fields were copied in, so these members win over any of the same
    // name.
    record["month"] = month;
    record["year"] = year;
    record["status"] = "draft";
    record["total_amount"] = total;
    record["items"] = std::move(items);
    // Without a change log the record is inserted directly and read back, and the idempotency key
    // goes unused.
    if (!changes)
        return store.record(kPayrollRecords, store.insert(kPayrollRecords, std::move(record))).value_or(json());
    return store.storeCreated(kPayrollRecords, record, *changes, idempotencyKey);
}

std::optional<ServerReply> PayrollRoutes::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                 const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    // The closing \z matches only at the very end of the path, and [^/]+ keeps the id to a single
    // segment.
    static const QRegularExpression approveRoute(u"^/hr/payroll/list/([^/]+)/approve\\z"_qs);
    // The optional "/all" decides what the id means: with it a whole payroll, without it a single
    // line.
    static const QRegularExpression payRoute(u"^/hr/payroll/pay/([^/]+)(/all)?\\z"_qs);

    if (path == u"/hr/salary/store") {
        if (method != "POST")
            return std::nullopt;
        // This route only vets the employee. A valid salary yields nothing, as does a method other
        // than POST, leaving the storing to the caller.
        const ServerReply checked = checkSalaryEmployee(store, body);
        return checked.status == 0 ? std::nullopt : std::optional(checked);
    }
    if (path == u"/hr/payroll/generate") {
        if (method != "POST")
            return ServerApi::methodNotAllowed();
        if (!body.is_object())
            return payrollRefused("The given data was invalid.");
        return generatePayrollRoute(store, body, changes, idempotencyKey);
    }
    if (const auto m = approveRoute.match(path); m.hasMatch()) {
        if (method != "PUT")
            return ServerApi::methodNotAllowed();
        std::optional<StoredPayroll> payroll = storedPayroll(store, m.captured(1));
        if (!payroll)
            return payrollNotFound();
        // A payroll without a status counts as a draft, so it can be approved; one already
        // approved or paid is refused.
        if (payStatusOf(payroll->record, "draft") != "draft")
            return payrollRefused("Only draft payrolls can be approved");
        payroll->record["status"] = "approved";
        return keptPayroll(store, *payroll, changes);
    }
    if (const auto m = payRoute.match(path); m.hasMatch()) {
        if (method != "PUT")
            return ServerApi::methodNotAllowed();
        if (m.hasCaptured(2)) {
            std::optional<StoredPayroll> payroll = storedPayroll(store, m.captured(1));
            if (!payroll)
                return payrollNotFound();
            if (!payrollPayable(payroll->record))
                return payrollRefused("Only approved payrolls can be paid");
            // Every line is marked, those paid earlier included, so the lines and the payroll end
            // in the same state.
            for (json &item : payroll->record["items"])
                item["status"] = "paid";
            payroll->record["status"] = "paid";
            return keptPayroll(store, *payroll, changes);
        }
        auto found = storedLine(store, m.captured(1));
        if (!found)
            return payrollNotFound();
        // These names refer into found, so the edits below change the very copy that keptPayroll
        // stores.
        auto &[payroll, index] = *found;
        if (!payrollPayable(payroll.record))
            return payrollRefused("Only approved payrolls can be paid");
        json &items = payroll.record["items"];
        items[index]["status"] = "paid";
        // Looked up after this line was marked, so paying the last pending one also closes the
        // payroll: with two of three lines paid, paying the third turns the whole record to
        // "paid". A line without a status counts as pending and keeps it open.
        const bool pendingLeft =
            std::any_of(items.begin(), items.end(), [](const json &item) { return payStatusOf(item, "pending") == "pending"; });
        if (!pendingLeft)
            payroll.record["status"] = "paid";
        return keptPayroll(store, payroll, changes);
    }
    return std::nullopt;
}
