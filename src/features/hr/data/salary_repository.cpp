/*
 * Stores employees' pay terms and turns each create, edit and removal into a change queued for the
 * server. A write is one job that looks up the stored row, changes the table, names it as changed
 * for the watches and enqueues a POST, PUT or DELETE. Whether the record has a server id decides
 * the path and the payload, and on removal whether anything is queued at all. The payroll code
 * uses the same server id test and path building for its own records.
 */
#include "features/hr/data/salary_repository.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"
#include "sync_queue_table.h"

#include <QUuid>

using json = nlohmann::ordered_json;

namespace {

// The removal finds a record's queued changes by this type and the local id, so it must stay the
// type that create and update enqueue.
const QString kSalaryType = QString::fromLatin1(SalaryRepository::entityType);

std::optional<EmployeeSalary> salaryById(SqlConnection &c, const QString &id)
{
    return c.selectSingle<EmployeeSalariesTable>(QStringLiteral("id = ?"), {id});
}

} // namespace

SalaryRepository::SalaryRepository(AppScope &scope) : SalaryRepository(scope.appDatabase(), scope.syncQueueDao()) {}

SalaryRepository::SalaryRepository(AppDatabase &db, SyncQueueDao &queue, std::function<DateTime()> clock)
    : m_db(db), m_queue(queue), m_now(std::move(clock))
{
}

bool SalaryRepository::hasServerId(const std::optional<QString> &serverId)
{
    // Null and empty both mean no server id. With a null check alone, an empty one would give a
    // path that ends in a bare slash.
    return serverId && !serverId->isEmpty();
}

json SalaryRepository::employeeId(SqlConnection &c, const QString &contactId)
{
    // Reads on the connection it is given, so create can call it inside its own running job
    // instead of awaiting another.
    const std::optional<SqlRow> contact =
        c.selectFirst(QStringLiteral("SELECT server_id FROM contacts WHERE id = ? LIMIT 1"), {contactId});
    if (contact && !isNull(contact->at(0))) {
        const QString serverId = sqlValueText(contact->at(0));
        if (!serverId.isEmpty())
            return PayloadResolver::serverIdJson(serverId);
    }
    // Reached for an unknown contact and for a null or empty server id. The local id goes out as a
    // JSON string.
    return contactId.toStdString();
}

QString SalaryRepository::recordPath(const QString &base, const std::optional<QString> &serverId,
                                     const QString &localId)
{
    // For base /hr/salary/store, server id 12 gives /hr/salary/store/12; without one, local id
    // ab-1 gives /hr/salary/store/%LOCAL_ab-1%. The closing percent sign ends the placeholder, so
    // a caller can append more, such as "/approve".
    if (hasServerId(serverId))
        return base + u'/' + *serverId;
    // The push holds the change until the record's server id is known and puts it here.
    return base + u"/%LOCAL_"_qs + localId + u'%';
}

std::unique_ptr<QueryWatch> SalaryRepository::watchAll(Rows onRows, Failure onError)
{
    // Both tables are watched because each row shows the contact's name: a renamed employee has to
    // refresh the list even if no salary changed.
    return m_db.watch<std::vector<SalaryWithEmployee>>(
        {EmployeeSalariesTable::sqlName(), ContactsTable::sqlName()},
        [](SqlConnection &c) {
            std::vector<SalaryWithEmployee> out;
            c.forEachRow(QStringLiteral("SELECT s.*, c.name AS employee_name FROM employee_salaries s "
                                        "JOIN contacts c ON c.id = s.contact_id ORDER BY c.name, s.rowid"),
                         {}, [&out](const SqlRow &row) {
                             out.push_back({EmployeeSalariesTable::map(row), sqlValueText(row.value(u"employee_name"))});
                         });
            return out;
        },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::optional<EmployeeSalary>> SalaryRepository::getByEmployee(QString contactId)
{
    // Finds an inactive configuration too, since the query does not look at the active flag.
    auto reading = m_db.run([contactId](SqlConnection &c) {
        return c.selectSingle<EmployeeSalariesTable>(QStringLiteral("contact_id = ?"), {contactId});
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<EmployeeSalary>> SalaryRepository::getById(QString id)
{
    auto reading = m_db.run([id](SqlConnection &c) { return salaryById(c, id); });
    co_return co_await reading;
}

// Mind the order: allowances, base, deductions. All three are doubles, so a swap compiles
// unnoticed, and PayrollRepository::computeLine takes the base first. The same goes for update.
QCoro::Task<QString> SalaryRepository::create(QString contactId, QString paymentFrequency, double allowances,
                                              double baseSalary, double deductions)
{
    // Taken once before the job, so created and updated hold the same moment, that of the call.
    const DateTime now = m_now();
    auto writing = m_queue.transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        // In the same job as the insert: an overlapping create sees this one's row.
        if (c.selectSingle<EmployeeSalariesTable>(QStringLiteral("contact_id = ?"), {contactId}))
            throw SalaryValidationException(alreadyExists);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EmployeeSalariesCompanion row = EmployeeSalariesCompanion::insert(id, contactId, baseSalary);
        row.allowances = allowances;
        row.deductions = deductions;
        row.paymentFrequency = paymentFrequency;
        row.active = true;
        row.synced = false;
        row.createdAt = now;
        row.updatedAt = now;
        c.insert(row);
        c.markTablesChanged({EmployeeSalariesTable::sqlName()});

        json payload = json::object();
        payload["local_id"] = id.toStdString();
        // Looked up when the change is queued: a contact without a server id at that moment is
        // named by its local id.
        payload["admin_id"] = employeeId(c, contactId);
        // The payload's names differ from the table's: the base salary travels as basic_salary and
        // the contact as admin_id.
        payload["basic_salary"] = baseSalary;
        payload["allowances"] = allowances;
        payload["deductions"] = deductions;
        payload["payment_frequency"] = paymentFrequency.toStdString();
        queue.enqueue(QueuedChange(QString::fromLatin1(endpoint), id, kSalaryType, u"POST"_qs, u"create"_qs,
                                   compactJson(payload)));
        return id;
    });
    co_return co_await writing;
}

QCoro::Task<void> SalaryRepository::update(QString id, QString paymentFrequency, double allowances, double baseSalary,
                                           double deductions)
{
    const DateTime now = m_now();
    auto writing = m_queue.transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<EmployeeSalary> stored = salaryById(c, id);
        if (!stored)
            return;
        // The employee, the active flag and the creation time are left unset: an edit changes the
        // pay terms, not whom they belong to.
        EmployeeSalariesCompanion changed;
        changed.baseSalary = baseSalary;
        changed.allowances = allowances;
        changed.deductions = deductions;
        changed.paymentFrequency = paymentFrequency;
        changed.synced = false;
        changed.updatedAt = now;
        c.update(changed, QStringLiteral("id = ?"), {id});
        c.markTablesChanged({EmployeeSalariesTable::sqlName()});

        // The payload names the record by its bare local id while it has no server id; only the
        // path gets the placeholder.
        const QString target = hasServerId(stored->serverId) ? *stored->serverId : id;
        json payload = json::object();
        payload["id"] = target.toStdString();
        payload["basic_salary"] = baseSalary;
        payload["allowances"] = allowances;
        payload["deductions"] = deductions;
        payload["payment_frequency"] = paymentFrequency.toStdString();
        // The server keeps its own active flag: null leaves it as it is.
        payload["active"] = nullptr;
        queue.enqueue(QueuedChange(recordPath(QString::fromLatin1(endpoint), stored->serverId, id), id, kSalaryType,
                                   u"PUT"_qs, u"update"_qs, compactJson(payload)));
    });
    co_await writing;
}

QCoro::Task<void> SalaryRepository::remove(QString id)
{
    auto writing = m_queue.transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<EmployeeSalary> stored = salaryById(c, id);
        if (!stored)
            return;
        // Decides the rest. With server id 12, unsent edits are dropped and a DELETE for
        // /hr/salary/store/12 is queued. Without one, the unsent creation and edits are dropped
        // and nothing is queued.
        const bool known = hasServerId(stored->serverId);
        // Has to come before the first removal, so that a refusal leaves the configuration and its
        // queued changes as they were. With a server id there is no need to ask, as the DELETE can
        // name the record.
        if (!known && SyncQueueDao::creationMayBeOutIn(c, kSalaryType, id))
            throw SalaryInFlightException();
        // A creation not sent yet would bring the configuration back on the server, and edits
        // not sent yet have nothing left to change.
        SyncQueueDao::removeUnsentIn(c, kSalaryType, id);
        // The queue's table is named here because its rows were removed directly, not through the
        // queue's writer.
        c.markTablesChanged({SyncQueueTable::sqlName()});
        c.deleteWhere<EmployeeSalariesTable>(QStringLiteral("id = ?"), {id});
        c.markTablesChanged({EmployeeSalariesTable::sqlName()});
        if (!known)
            return;
        // Uses the copy read at the start, since the row itself is gone by now. Past the check
        // above, its server id is sure to hold a value.
        json payload = json::object();
        payload["id"] = stored->serverId->toStdString();
        queue.enqueue(QueuedChange(recordPath(QString::fromLatin1(endpoint), stored->serverId, id), id, kSalaryType,
                                   u"DELETE"_qs, u"delete"_qs, compactJson(payload)));
    });
    co_await writing;
}
