/*
 * Builds a month's payroll from the active salary configurations and that month's attendance, then
 * takes it and its items through the statuses draft, approved and paid. Each write is one job
 * handed to the sync queue's transaction: it checks first, changes the rows, names the changed
 * tables for the watches and enqueues one change for the server. Plain reads go through the
 * database's own run instead. A record is named to the server by its server id where it has one
 * and by its local id until then, so each queued change is built from the stored row.
 */
#include "features/hr/data/payroll_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"
#include "features/hr/data/salary_repository.h"

#include <QDate>
#include <QUuid>

using json = nlohmann::ordered_json;

namespace {

// The entity types queued with a change: the first for a whole payroll, the second for a single
// item. The record id queued beside them is the local one.
const QString kPayroll = QStringLiteral("payroll");
const QString kPayrollItem = QStringLiteral("payroll_item");

// What the server is told the record is: its server id, or the local id while it has none.
QString keyOf(const std::optional<QString> &serverId, const QString &localId)
{
    // An empty server id counts as none, so it falls back to the local id just as a null one does.
    return SalaryRepository::hasServerId(serverId) ? *serverId : localId;
}

QString statusPayload(const QString &key, const char *status)
{
    // The key goes out as a JSON string even when it is a number: server id 57 becomes "57",
    // unlike the employee id in a salary payload.
    json payload = json::object();
    payload["id"] = key.toStdString();
    payload["status"] = status;
    return compactJson(payload);
}


std::optional<Payroll> payrollById(SqlConnection &c, const QString &id)
{
    return c.selectSingle<PayrollsTable>(QStringLiteral("id = ?"), {id});
}

std::optional<PayrollItem> itemOf(SqlConnection &c, const QString &payrollId, const QString &contactId)
{
    // Ordered by rowid so that, should an employee have two items in one payroll, the same one is
    // picked at every call: the one with the lowest rowid.
    std::vector<PayrollItem> items = c.select<PayrollItemsTable>(QStringLiteral("payroll_id = ? AND contact_id = ?"),
                                                                 {payrollId, contactId}, QStringLiteral("rowid"));
    // The front of an empty vector may not be read, so a missing item has to leave here.
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

} // namespace

PayrollRepository::PayrollRepository(AppScope &scope) : PayrollRepository(scope.appDatabase(), scope.syncQueueDao())
{
}

// Database and queue are kept by reference and must outlive the repository. The clock is a
// parameter so that a caller can fix the time; the constructor above leaves it at the current
// time.
PayrollRepository::PayrollRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock)
    : m_db(db), m_queue(queue), m_now(std::move(clock))
{
}

PayrollLine PayrollRepository::computeLine(double baseSalary, double allowances, double deductions,
                                           const AttendanceMonthSummary &attendance)
{
    // Base 3000, allowances 200, deductions 100 with 20 present, 2 late, 1 half day and 3 absent:
    // 23 days worked, a daily rate of 100, and 3000 + 200 - 100 - 300 = 2800 net.
    PayrollLine line;
    line.daysWorked = attendance.present + attendance.late + attendance.halfDay;
    line.daysAbsent = attendance.absent;
    const double dailyRate = baseSalary / 30.0;
    // The absence cost has no cap: at base 3000, 31 absent days cost 3100, so 100 of it comes out
    // of the allowances.
    line.net = baseSalary + allowances - deductions - double(line.daysAbsent) * dailyRate;
    // With base 300, deductions 400 and no absence, net stays at -100 while netSalary is 0. The
    // raw value is kept apart so the shortfall is not lost to the caller.
    line.netSalary = line.net > 0 ? line.net : 0.0;
    return line;
}

QString PayrollRepository::period(int month, int year)
{
    // Each arg fills the lowest marker left, so the year has to come first. The year is padded to
    // four digits here but not in reference: year 987 gives "0987-03" here and "PAY-987-03" there.
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString PayrollRepository::reference(int month, int year)
{
    return QStringLiteral("PAY-%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QCoro::Task<QString> PayrollRepository::generatePayroll(int month, int year)
{
    // Read before the job is queued, so the creation time is that of the call, not of the moment
    // the worker reaches it.
    const DateTime now = m_now();
    auto writing = m_queue.transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        // A payroll of any status blocks its month. The check shares the job with the insert, so
        // the second of two overlapping calls finds the first one's row and throws before writing.
        if (c.selectFirst(QStringLiteral("SELECT 1 FROM payrolls WHERE month = ? AND year = ? LIMIT 1"),
                          {qint64(month), qint64(year)}))
            throw PayrollValidationException(alreadyExists);
        const std::vector<EmployeeSalary> salaries =
            c.select<EmployeeSalariesTable>(QStringLiteral("active = 1"), {}, QStringLiteral("rowid"));
        // Without this check an empty payroll would be stored, and the check above would then
        // refuse the month once salaries exist.
        if (salaries.empty())
            throw PayrollValidationException(noActiveSalaries);
        // Read here, in the transaction's own job: the worker runs one job at a time, so
        // awaiting another query from inside this one would never return.
        const QHash<QString, AttendanceMonthSummary> attendance = AttendanceRepository::monthSummariesIn(c, month, year);

        // Made on the device, so the items and the queued change can refer to the payroll before
        // the server has answered.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString ref = reference(month, year);
        PayrollsCompanion payroll = PayrollsCompanion::insert(id, ref, month, year);
        payroll.status = QStringLiteral("draft");
        payroll.synced = false;
        // A placeholder: the sum is known only after the loop, and the update below it writes the
        // real total.
        payroll.totalAmount = 0.0;
        payroll.createdAt = now;
        c.insert(payroll);

        // The total is what the items pay, so the list's card and the detail's header agree.
        double total = 0;
        for (const EmployeeSalary &salary : salaries) {
            // An employee without attendance records is not in the hash and gets a summary of
            // zeros: no absence, so no cost, and the full base with 0 days worked.
            const PayrollLine line = computeLine(salary.baseSalary, salary.allowances, salary.deductions,
                                                 attendance.value(salary.contactId));
            // The item copies the salary's amounts, so a later edit of the configuration does not
            // change a payroll already generated.
            PayrollItemsCompanion item = PayrollItemsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                       id, salary.contactId, salary.baseSalary,
                                                                       line.netSalary);
            item.allowances = salary.allowances;
            item.deductions = salary.deductions;
            item.daysWorked = line.daysWorked;
            item.daysAbsent = line.daysAbsent;
            item.status = QStringLiteral("pending");
            item.synced = false;
            c.insert(item);
            // Adds the floored pay, not the raw net: lines of 2800 and -100 make a total of 2800,
            // not 2700.
            total += line.netSalary;
        }
        PayrollsCompanion totalled;
        totalled.totalAmount = total;
        c.update(totalled, QStringLiteral("id = ?"), {id});
        // The watches are registered by table name: payrolls makes watchAll read again,
        // payroll_items makes watchItems do so.
        c.markTablesChanged({PayrollsTable::sqlName(), PayrollItemsTable::sqlName()});

        // Carries the period and the local id but no items or amounts. For March 2025: reference
        // "PAY-2025-03", period "2025-03", month 3, year 2025.
        json payload = json::object();
        payload["local_id"] = id.toStdString();
        payload["reference"] = ref.toStdString();
        payload["period"] = period(month, year).toStdString();
        payload["month"] = month;
        payload["year"] = year;
        queue.enqueue(QueuedChange(QStringLiteral("/hr/payroll/generate"), id, kPayroll, u"POST"_qs, u"create"_qs,
                                   compactJson(payload)));
        return id;
    });
    co_return co_await writing;
}

QCoro::Task<void> PayrollRepository::approvePayroll(QString id)
{
    auto writing = m_queue.transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<Payroll> stored = payrollById(c, id);
        // An unknown id throws here, where the two paying operations return quietly.
        if (!stored)
            throw PayrollValidationException(notFound);
        // Checked in the job that writes the status, so no other job can change it in between. A
        // second approval finds "approved" and is refused.
        if (stored->status != u"draft")
            throw PayrollValidationException(onlyDraft);
        c.execute(QStringLiteral("UPDATE payrolls SET status = 'approved', synced = 0 WHERE id = ?"), {id});
        c.markTablesChanged({PayrollsTable::sqlName()});
        // With server id 57 the path is /hr/payroll/list/57/approve. Without one the path holds a
        // placeholder for it, while the payload carries the bare local id.
        queue.enqueue(QueuedChange(
            SalaryRepository::recordPath(QStringLiteral("/hr/payroll/list"), stored->serverId, id) + u"/approve"_qs,
            id, kPayroll, u"PUT"_qs, u"update"_qs, statusPayload(keyOf(stored->serverId, id), "approved")));
    });
    co_await writing;
}

QCoro::Task<void> PayrollRepository::markItemPaid(QString itemId)
{
    auto writing = m_queue.transaction([itemId](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<PayrollItem> item =
            c.selectSingle<PayrollItemsTable>(QStringLiteral("id = ?"), {itemId});
        if (!item)
            return;
        // Has to run before the search for pending items: this item would otherwise still be found
        // there, and the payroll would not become paid with its last one.
        c.execute(QStringLiteral("UPDATE payroll_items SET status = 'paid', synced = 0 WHERE id = ?"), {itemId});
        // With items A and B pending, paying A still finds B and leaves the payroll alone; paying
        // B finds none and marks it paid.
        if (!c.selectFirst(QStringLiteral("SELECT 1 FROM payroll_items WHERE payroll_id = ? AND status = 'pending' "
                                          "LIMIT 1"),
                           {item->payrollId})) {
            c.execute(QStringLiteral("UPDATE payrolls SET status = 'paid', synced = 0 WHERE id = ?"),
                      {item->payrollId});
            c.markTablesChanged({PayrollsTable::sqlName()});
        }
        c.markTablesChanged({PayrollItemsTable::sqlName()});
        // The queued change names the item alone, also when the payroll row was marked paid above.
        queue.enqueue(QueuedChange(SalaryRepository::recordPath(QStringLiteral("/hr/payroll/pay"), item->serverId,
                                                                itemId),
                                   itemId, kPayrollItem, u"PUT"_qs, u"update"_qs,
                                   statusPayload(keyOf(item->serverId, itemId), "paid")));
    });
    co_await writing;
}

QCoro::Task<void> PayrollRepository::markAllPaid(QString id)
{
    auto writing = m_queue.transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<Payroll> stored = payrollById(c, id);
        if (!stored)
            return;
        // Takes in every item of the payroll whatever its status, so no search for pending ones is
        // needed before the payroll itself is marked.
        c.execute(QStringLiteral("UPDATE payroll_items SET status = 'paid', synced = 0 WHERE payroll_id = ?"), {id});
        c.execute(QStringLiteral("UPDATE payrolls SET status = 'paid', synced = 0 WHERE id = ?"), {id});
        c.markTablesChanged({PayrollsTable::sqlName(), PayrollItemsTable::sqlName()});
        // One change stands for all the items. It shares its base path with the payment of a
        // single item; the "/all" ending and the payroll entity type tell them apart.
        queue.enqueue(QueuedChange(
            SalaryRepository::recordPath(QStringLiteral("/hr/payroll/pay"), stored->serverId, id) + u"/all"_qs, id,
            kPayroll, u"PUT"_qs, u"update"_qs, statusPayload(keyOf(stored->serverId, id), "paid")));
    });
    co_await writing;
}

QCoro::Task<std::optional<Payroll>> PayrollRepository::getById(QString id)
{
    auto reading = m_db.run([id](SqlConnection &c) { return payrollById(c, id); });
    co_return co_await reading;
}

QCoro::Task<std::optional<PayrollItem>> PayrollRepository::getPayrollItem(QString payrollId, QString contactId)
{
    auto reading = m_db.run([payrollId, contactId](SqlConnection &c) { return itemOf(c, payrollId, contactId); });
    co_return co_await reading;
}

QCoro::Task<std::optional<PayslipData>> PayrollRepository::payslip(QString payrollId, QString contactId)
{
    // All four reads share one job, so they describe the same moment. The return type is spelled
    // out because the lambda returns both nullopt and a PayslipData.
    auto reading = m_db.run([payrollId, contactId](SqlConnection &c) -> std::optional<PayslipData> {
        std::optional<Payroll> payroll = payrollById(c, payrollId);
        if (!payroll)
            return std::nullopt;
        std::optional<PayrollItem> item = itemOf(c, payrollId, contactId);
        if (!item)
            return std::nullopt;
        std::optional<Contact> contact = c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {contactId});
        if (!contact)
            return std::nullopt;
        // Counted afresh, while the item keeps the days found at generation: if an absence is
        // corrected afterwards, the item may still say 3 where this says 2.
        const AttendanceMonthSummary summary =
            AttendanceRepository::monthSummaryIn(c, contactId, int(payroll->month), int(payroll->year));
        // The values follow the member order of PayslipData. The payroll is moved from here, so
        // its month and year have to be read before.
        return PayslipData{std::move(*payroll), std::move(*item), std::move(*contact), summary};
    });
    co_return co_await reading;
}

std::unique_ptr<QueryWatch> PayrollRepository::watchAll(Payrolls onRows, Failure onError)
{
    return m_db.watch<std::vector<Payroll>>(
        {PayrollsTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<PayrollsTable>({}, {}, QStringLiteral("year DESC, month DESC, rowid"));
        },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> PayrollRepository::watchItems(QString payrollId, Items onRows, Failure onError)
{
    // Contacts is listed because the rows carry the employee's name: a rename has to refresh them
    // too.
    return m_db.watch<std::vector<PayrollItemWithEmployee>>(
        {PayrollItemsTable::sqlName(), ContactsTable::sqlName()},
        [payrollId](SqlConnection &c) {
            std::vector<PayrollItemWithEmployee> out;
            // The alias keeps the contact's name apart from the item's own columns, and the rowid
            // gives employees of the same name a fixed order.
            c.forEachRow(QStringLiteral("SELECT i.*, c.name AS employee_name FROM payroll_items i "
                                        "JOIN contacts c ON c.id = i.contact_id WHERE i.payroll_id = ? "
                                        "ORDER BY c.name, i.rowid"),
                         {payrollId}, [&out](const SqlRow &row) {
                             out.push_back({PayrollItemsTable::map(row), sqlValueText(row.value(u"employee_name"))});
                         });
            return out;
        },
        std::move(onRows), std::move(onError));
}
