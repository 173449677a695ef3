/*
 * Keeps brands in the local database and records each change for the server. The three writes
 * share one shape: build the row changes and a JSON payload first, then apply both inside a single
 * sync queue transaction. The caller's task finishes once that transaction has. Reading goes
 * through watchAll(), which delivers rows to a callback and leaves out brands that remove() has
 * marked inactive.
 */
#include "features/brands/data/brand_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::ordered_json;

const QString kBrandEntity = QStringLiteral("brand");

// Nothing is written for an id without a row: a change queued for it would reach the server
// as a record nobody has.
void requireRow(SqlConnection &c, const QString &id)
{
    if (!c.selectFirst(QStringLiteral("SELECT 1 FROM brands WHERE id = ?"), {id}))
        throw RecordNotFound(QStringLiteral("Brand"), id);
}
} // namespace

// The id is made here, so the caller has one without waiting for the server. The payload sends it
// as "local_id", and the queue entry carries the same id. It is returned only after the
// transaction has succeeded.
QCoro::Task<QString> BrandRepository::create(QString name, std::optional<QString> nameAr)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    BrandsCompanion row = BrandsCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.createdAt = DateTime::now();
    const QString payload =
        compactJson(json{{"local_id", jsonString(id)}, {"name", jsonString(name)}, {"name_ar", textOrNull(nameAr)}});
    auto written =
        m_scope.syncQueueDao().transaction([row, id, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.insert(row);
            queue.enqueue({QStringLiteral("/brand/store"), id, kBrandEntity, QStringLiteral("POST"),
                           QStringLiteral("create"), payload});
        });
    co_await written;
    co_return id;
}

QCoro::Task<void> BrandRepository::update(QString id, QString name, std::optional<QString> nameAr)
{
    BrandsCompanion changes;
    changes.name = name;
    // An Arabic name left out keeps the stored one; the server is told null.
    if (nameAr)
        changes.nameAr = nameAr;
    // Cleared in the same statement as the new values, so the row is not left marked as synced
    // while its change is still queued.
    changes.synced = false;
    const QString payload =
        compactJson(json{{"id", jsonString(id)}, {"name", jsonString(name)}, {"name_ar", textOrNull(nameAr)}});
    auto written =
        m_scope.syncQueueDao().transaction([id, changes, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // Has to come first: an UPDATE that matches no row is not an error in SQL, so without
            // the check the change would still be queued.
            requireRow(c, id);
            c.update(changes, QStringLiteral("id = ?"), {id});
            queue.enqueue({QStringLiteral("/brand/update"), id, kBrandEntity, QStringLiteral("POST"),
                           QStringLiteral("update"), payload});
        });
    co_await written;
}

// No row is deleted here. Setting active to false is enough to drop the brand from watchAll(),
// whose condition is "active = 1".
QCoro::Task<void> BrandRepository::remove(QString id)
{
    BrandsCompanion changes;
    changes.active = false;
    changes.synced = false;
    const QString payload = compactJson(json{{"id", jsonString(id)}});
    auto written =
        m_scope.syncQueueDao().transaction([id, changes, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            requireRow(c, id);
            c.update(changes, QStringLiteral("id = ?"), {id});
            queue.enqueue({QStringLiteral("/brand/delete"), id, kBrandEntity, QStringLiteral("DELETE"),
                           QStringLiteral("delete"), payload});
        });
    co_await written;
}

std::unique_ptr<QueryWatch> BrandRepository::watchAll(std::optional<QString> search,
                                                      std::function<void(const std::vector<Brand> &)> onRows,
                                                      std::function<void(const QString &)> onError)
{
    QString where = QStringLiteral("active = 1");
    SqlArgs args;
    // The brackets around the OR matter: without them an inactive brand with a matching Arabic
    // name would get through. The same pattern is bound twice, once per placeholder, so "ab" gives
    // "%ab%" for both columns. A brand whose Arabic name is NULL can still match by its name.
    if (search && !search->isEmpty()) {
        // One bound pattern: "%" and "_" typed by the user keep their LIKE meaning.
        where += QStringLiteral(" AND (name LIKE ? OR name_ar LIKE ?)");
        const QString pattern = u'%' + *search + u'%';
        args = {pattern, pattern};
    }
    // The condition and its arguments are captured by value, so the query does not depend on
    // locals that end with this call.
    return m_scope.appDatabase().watch<std::vector<Brand>>(
        {BrandsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<BrandsTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
