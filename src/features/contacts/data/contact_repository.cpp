#include "features/contacts/data/contact_repository.h"

#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/cleared_text.h"
#include "core/utils/json_text.h"
#include "core/utils/new_uuid.h"
#include "sync_queue_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

const QString kEntityType = QString::fromLatin1(ContactRepository::entityType);
const QString kCollection = QStringLiteral("/contacts");

// The path of a contact the server knows. A server id that may not stand in a path throws, so
// the write it belongs to is undone rather than queued against another resource.
QString recordPath(const QString &serverId)
{
    return kCollection + u'/' + Endpoints::serverPathId(serverId);
}

// Until the server has given its id, a change waits behind this mark, which the push fills in.
QString placeholderPath(const QString &localId)
{
    return kCollection + u"/%LOCAL_"_qs + localId + u'%';
}

ContactFields fieldsOf(const Contact &row)
{
    return {row.name,       row.phone,      row.email,      row.address, row.isCustomer,
            row.isSupplier, row.isEmployee, row.taxNumber, row.balance};
}

// The contact's queued creation while it may still be rewritten: not yet sent, and not sent in a
// batch whose reply went unread (the server may hold the first values under its key then, and
// the same key would only bring that answer back).
std::optional<SyncQueueData> rewritableCreation(SqlConnection &c, const QString &id)
{
    const std::vector<SyncQueueData> rows =
        c.select<SyncQueueTable>(QStringLiteral("entity_type = ? AND entity_id = ? AND operation = 'create' "
                                                "AND status IN ('pending', 'failed')"),
                                 {kEntityType, id}, QStringLiteral("id"));
    for (const SyncQueueData &row : rows)
        if (!SyncQueueDao::wasSentInBatch(row.errorMessage))
            return row;
    return std::nullopt;
}

// A creation that may already have reached the server: on its way, or sent in a batch whose
// reply was not read.

// An edit not sent yet takes the newer values instead of a second PUT following it: the two
// would go out with the same stored version, and the second would be refused as a conflict.
// It goes under a fresh key, so a server that took the older values under the old one applies
// these rather than answering with what it did then.
bool foldIntoUnsentUpdate(SqlConnection &c, const QString &id, const QString &endpoint, const QString &payload)
{
    const std::vector<SyncQueueData> rows =
        c.select<SyncQueueTable>(QStringLiteral("entity_type = ? AND entity_id = ? AND operation = 'update' "
                                                "AND endpoint = ? AND status IN ('pending', 'failed')"),
                                 {kEntityType, id, endpoint}, QStringLiteral("id DESC"));
    if (rows.empty())
        return false;
    c.execute(QStringLiteral("UPDATE sync_queue SET payload = ?, idempotency_key = ?, status = 'pending', "
                             "retry_count = 0, error_message = NULL WHERE id = ?"),
              {payload, newUuid(), rows.front().id});
    c.markTablesChanged({SyncQueueTable::sqlName()});
    return true;
}

} // namespace

ContactRepository::ContactRepository(AppScope &scope) : m_scope(scope), m_now([] { return DateTime::now(); }) {}

QCoro::Task<std::optional<Contact>> ContactRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> ContactRepository::watchWhere(QString where, Rows onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Contact>>(
        {ContactsTable::sqlName()},
        [where](SqlConnection &c) { return c.select<ContactsTable>(where, {}, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> ContactRepository::watchAll(std::optional<QString> search, std::optional<QString> type,
                                                        Rows onRows, Failure onError)
{
    QStringList conditions;
    SqlArgs args;
    if (search && !search->isEmpty()) {
        const QString pattern = u'%' + *search + u'%';
        conditions << QStringLiteral("(name LIKE ? OR phone LIKE ? OR email LIKE ?)");
        args = {pattern, pattern, pattern};
    }
    // Only these three names become SQL text; any other type filters nothing.
    if (type == u"customer")
        conditions << QStringLiteral("is_customer = 1");
    else if (type == u"supplier")
        conditions << QStringLiteral("is_supplier = 1");
    else if (type == u"employee")
        conditions << QStringLiteral("is_employee = 1");
    const QString where = conditions.join(QStringLiteral(" AND "));
    return m_scope.appDatabase().watch<std::vector<Contact>>(
        {ContactsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<ContactsTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> ContactRepository::watchSuppliers(Rows onRows, Failure onError)
{
    return watchWhere(QStringLiteral("is_supplier = 1"), std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> ContactRepository::watchEmployees(Rows onRows, Failure onError)
{
    return watchWhere(QStringLiteral("is_employee = 1"), std::move(onRows), std::move(onError));
}

QString ContactRepository::createPayload(const ContactFields &fields)
{
    json body = json::object();
    body["name_ar"] = fields.name.toStdString();
    body["name_en"] = fields.name.toStdString();
    if (fields.phone)
        body["phone"] = fields.phone->toStdString();
    if (fields.email)
        body["email"] = fields.email->toStdString();
    if (fields.address)
        body["address"] = fields.address->toStdString();
    body["is_customer"] = fields.isCustomer;
    body["is_supplier"] = fields.isSupplier;
    body["is_employee"] = fields.isEmployee;
    if (fields.taxNumber)
        body["tax_number"] = fields.taxNumber->toStdString();
    body["contact_type"] = "individual";
    return compactJson(body);
}

QString ContactRepository::updatePayload(const Contact &stored)
{
    json body = json::object();
    body["name_ar"] = stored.name.toStdString();
    body["name_en"] = stored.name.toStdString();
    // The stored row is the whole contact as the user left it: a text it lacks was emptied.
    body["phone"] = textOrCleared(stored.phone);
    body["email"] = textOrCleared(stored.email);
    body["address"] = textOrCleared(stored.address);
    body["is_customer"] = stored.isCustomer;
    body["is_supplier"] = stored.isSupplier;
    body["is_employee"] = stored.isEmployee;
    body["tax_number"] = textOrCleared(stored.taxNumber);
    body["version"] = stored.version;
    return compactJson(body);
}

QCoro::Task<QString> ContactRepository::create(ContactFields fields)
{
    const QString id = newUuid();
    const DateTime now = m_now();
    auto writing = m_scope.syncQueueDao().transaction([fields, id, now](SqlConnection &c, SyncQueueDao::Writer &queue) {
        ContactsCompanion row = ContactsCompanion::insert(id, fields.name);
        row.phone = fields.phone;
        row.email = fields.email;
        row.address = fields.address;
        row.isCustomer = fields.isCustomer;
        row.isSupplier = fields.isSupplier;
        row.isEmployee = fields.isEmployee;
        row.balance = fields.balance;
        row.taxNumber = fields.taxNumber;
        row.synced = false;
        row.createdAt = now;
        row.updatedAt = now;
        c.insert(row);
        queue.enqueue(QueuedChange(kCollection, id, kEntityType, u"POST"_qs, u"create"_qs, createPayload(fields)));
    });
    co_await writing;
    co_return id;
}

QCoro::Task<void> ContactRepository::update(QString id, ContactFields fields)
{
    const DateTime now = m_now();
    auto writing = m_scope.syncQueueDao().transaction([id, fields, now](SqlConnection &c,
                                                                        SyncQueueDao::Writer &queue) {
        ContactsCompanion change;
        change.name = fields.name;
        change.phone = fields.phone;
        change.email = fields.email;
        change.address = fields.address;
        change.taxNumber = fields.taxNumber;
        change.isCustomer = fields.isCustomer;
        change.isSupplier = fields.isSupplier;
        change.isEmployee = fields.isEmployee;
        change.balance = fields.balance;
        change.synced = false;
        change.updatedAt = now;
        if (c.update(change, QStringLiteral("id = ?"), {id}) == 0)
            return;
        const std::optional<Contact> stored = c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {id});
        if (!stored)
            return;
        if (stored->serverId && !stored->serverId->isEmpty()) {
            const QString path = recordPath(*stored->serverId);
            if (!foldIntoUnsentUpdate(c, id, path, updatePayload(*stored)))
                queue.enqueue(QueuedChange(path, id, kEntityType, u"PUT"_qs, u"update"_qs, updatePayload(*stored)));
            return;
        }
        // Not on the server yet. A creation still waiting to go out simply carries the new
        // values; otherwise the server would make the contact with the old ones, and the next
        // pull would bring those back over the edit.
        if (const std::optional<SyncQueueData> creation = rewritableCreation(c, id)) {
            c.execute(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE id = ?"),
                      {createPayload(fieldsOf(*stored)), creation->id});
            c.markTablesChanged({SyncQueueTable::sqlName()});
            return;
        }
        // The creation is on its way: the edit follows it once the server's id is known.
        const QString path = placeholderPath(id);
        if (!foldIntoUnsentUpdate(c, id, path, updatePayload(*stored)))
            queue.enqueue(QueuedChange(path, id, kEntityType, u"PUT"_qs, u"update"_qs, updatePayload(*stored)));
    });
    co_await writing;
}

QCoro::Task<void> ContactRepository::remove(QString id)
{
    auto writing = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<Contact> stored = c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {id});
        if (!stored)
            return;
        const bool known = stored->serverId && !stored->serverId->isEmpty();
        if (!known && SyncQueueDao::creationMayBeOutIn(c, kEntityType, id))
            throw ContactInFlightException();
        // Edits not sent yet have nothing left to change; a creation not sent yet would bring the
        // contact back on the server.
        SyncQueueDao::removeUnsentIn(c, kEntityType, id);
        c.deleteWhere<ContactsTable>(QStringLiteral("id = ?"), {id});
        if (!known)
            return;
        json body = json::object();
        body["server_id"] = stored->serverId->toStdString();
        queue.enqueue(QueuedChange(recordPath(*stored->serverId), id, kEntityType, u"DELETE"_qs, u"delete"_qs,
                                   compactJson(body)));
    });
    co_await writing;
}
