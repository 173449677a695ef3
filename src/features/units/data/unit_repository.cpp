/*
 * Writes units to the local database and queues the matching server request for each change. Every
 * write prepares its row values and JSON payload first, then hands both to one queue transaction,
 * so a row is not changed without its request being queued. Reads come either as a single lookup
 * by id or as a watch that delivers the active units again when their table changes.
 */
#include "features/units/data/unit_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"

#include <QUuid>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString kUnitEntity = QStringLiteral("unit");

// The id's key differs by caller: a creation sends it as "local_id", an update as "id". Absent
// texts are still written, as null, so the payload has the same four keys in the same order
// whatever was filled in.
QString unitPayload(const char *idKey, const QString &id, const QString &name, const std::optional<QString> &nameAr,
                    const std::optional<QString> &shortName)
{
    json payload = json::object();
    payload[idKey] = id.toStdString();
    payload["name"] = name.toStdString();
    payload["name_ar"] = textOrNull(nameAr);
    payload["short_name"] = textOrNull(shortName);
    return QString::fromStdString(payload.dump());
}

} // namespace

QCoro::Task<QString> UnitRepository::create(QString name, std::optional<QString> nameAr,
                                            std::optional<QString> shortName)
{
    // The id is made here rather than awaited from the server, so the caller gets it as soon as
    // the local write is done.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    UnitsCompanion row = UnitsCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.shortName = shortName;
    row.createdAt = DateTime::now();
    const QString payload = unitPayload("local_id", id, name, nameAr, shortName);
    auto written =
        m_scope.syncQueueDao().transaction([row, id, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // The row, the queue entry and the payload all carry the same id, which ties the
            // queued request to the unit it creates.
            c.insert(row);
            queue.enqueue(QueuedChange(QStringLiteral("/unit/store"), id, kUnitEntity, QStringLiteral("POST"),
                                       QStringLiteral("create"), payload));
        });
    co_await written;
    co_return id;
}

QCoro::Task<void> UnitRepository::update(QString id, QString name, std::optional<QString> nameAr,
                                         std::optional<QString> shortName)
{
    // An absent Arabic or short name keeps the stored one; the server is told null, as it
    // keeps its own value for a null too.
    UnitsCompanion changes;
    changes.name = name;
    if (nameAr)
        changes.nameAr = nameAr;
    if (shortName)
        changes.shortName = shortName;
    // Set along with the new values in the same statement, so the row is marked as not synced from
    // the moment it differs.
    changes.synced = false;
    const QString payload = unitPayload("id", id, name, nameAr, shortName);
    auto written =
        m_scope.syncQueueDao().transaction([changes, id, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // Zero updated rows means the id is unknown. Throwing before the enqueue keeps a
            // request for a unit that does not exist locally out of the queue.
            if (c.update(changes, QStringLiteral("id = ?"), {id}) == 0)
                throw RecordNotFound(kUnitEntity, id);
            queue.enqueue(QueuedChange(QStringLiteral("/unit/update"), id, kUnitEntity, QStringLiteral("PUT"),
                                       QStringLiteral("update"), payload));
        });
    co_await written;
}

QCoro::Task<void> UnitRepository::remove(QString id)
{
    // The row is kept and only made inactive: getById still finds it, while the active = 1 filter
    // in watchAll drops it from the lists.
    UnitsCompanion changes;
    changes.active = false;
    changes.synced = false;
    json body = json::object();
    body["id"] = id.toStdString();
    const QString payload = QString::fromStdString(body.dump());
    auto written =
        m_scope.syncQueueDao().transaction([changes, id, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // As in update, an unknown id leaves by the exception before any deletion is queued.
            if (c.update(changes, QStringLiteral("id = ?"), {id}) == 0)
                throw RecordNotFound(kUnitEntity, id);
            queue.enqueue(QueuedChange(QStringLiteral("/unit/delete"), id, kUnitEntity, QStringLiteral("DELETE"),
                                       QStringLiteral("delete"), payload));
        });
    co_await written;
}

QCoro::Task<std::optional<Unit>> UnitRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<UnitsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> UnitRepository::watchAll(std::optional<QString> search,
                                                     std::function<void(const std::vector<Unit> &)> onRows,
                                                     std::function<void(const QString &)> onError)
{
    // One bound pattern: "%" and "_" typed by the user keep their LIKE meaning.
    const bool searching = search && !search->isEmpty();
    // The parentheses matter: AND binds tighter than OR, so without them an inactive unit would be
    // listed whenever its Arabic name matched.
    const QString where =
        searching ? QStringLiteral("active = 1 AND (name LIKE ? OR name_ar LIKE ?)") : QStringLiteral("active = 1");
    SqlArgs args;
    if (searching) {
        // Searching "kg" binds "%kg%" twice, once for each placeholder, and finds it anywhere in
        // either name. The text is not trimmed, so typed spaces must match too.
        const QString pattern = u"%"_qs + *search + u"%"_qs;
        args = {pattern, pattern};
    }
    // The condition and its arguments are captured by copy, because the query runs again after
    // this method has returned.
    return m_scope.appDatabase().watch<std::vector<Unit>>(
        {UnitsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<UnitsTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
