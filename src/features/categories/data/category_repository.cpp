/*
 * Reads and writes the categories table and queues a matching server request for each write. The
 * three writes share one shape: the JSON payload and the row are prepared first, then a
 * transaction checks the rules, changes the row and enqueues the request. A rule that fails throws
 * out of the transaction, and the exception reaches the caller through the awaited task. Reads run
 * on the database directly, and the watches share one helper that fixes their order.
 */
#include "features/categories/data/category_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace {
const QString categoryEntity = QStringLiteral("category");
const QString kind = QStringLiteral("Category");

SqlValue sqlOrNull(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue(std::monostate{});
}

nlohmann::ordered_json jsonOrNull(const std::optional<QString> &text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

bool exists(SqlConnection &c, const QString &id)
{
    return c.selectFirst(QStringLiteral("SELECT 1 FROM categories WHERE id = ?"), {id}).has_value();
}

// Soft-deleted children are not counted, so a parent whose children are all deleted can be deleted
// itself. Both remove and countChildren use this, so the number reported and the rule applied
// agree.
int activeSubcategories(SqlConnection &c, const QString &id)
{
    const auto row =
        c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM categories WHERE active = 1 AND parent_id = ?"), {id});
    return row ? int(row->integer(u"n")) : 0;
}

// UNION, not UNION ALL: a cycle the server sent ends the walk instead of running it forever.
QSet<QString> descendantsOf(SqlConnection &c, const QString &id)
{
    QSet<QString> ids;
    // Starts from the direct children and keeps adding the children of what it has found until no
    // new id turns up. With A above B above C, asking for A gives B and C. A itself appears only
    // if the data holds a cycle.
    const SqlRows rows =
        c.select(QStringLiteral("WITH RECURSIVE below(id) AS ("
                                " SELECT id FROM categories WHERE parent_id = ?"
                                " UNION SELECT c.id FROM categories c JOIN below b ON c.parent_id = b.id)"
                                " SELECT id FROM below"),
                 {id});
    for (const SqlRow &row : rows)
        ids.insert(row.text(u"id"));
    return ids;
}

const QString kCategoryOrder = QStringLiteral("sort_order, name");
} // namespace

QCoro::Task<QString> CategoryRepository::create(QString name, std::optional<QString> nameAr,
                                                std::optional<QString> parentId, int sortOrder)
{
    // An empty parent id means a root. It is dropped first so that the payload, the namesake test
    // and the row all see the same absent parent.
    if (parentId && parentId->isEmpty())
        parentId.reset();
    // The id is made here, so the caller gets it without waiting for the server. The same value is
    // the row's key and the payload's local_id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    nlohmann::ordered_json payload;
    payload["local_id"] = id.toStdString();
    payload["name"] = name.toStdString();
    payload["name_ar"] = jsonOrNull(nameAr);
    // The server takes 0 for "no parent".
    payload["parent_id"] = parentId ? nlohmann::ordered_json(parentId->toStdString()) : nlohmann::ordered_json(0);
    payload["image"] = "def.png";
    payload["sort_order"] = sortOrder;
    CategoriesCompanion row = CategoriesCompanion::insert(id, name);
    row.nameAr = nameAr;
    row.parentId = parentId;
    row.image = std::optional<QString>();
    row.sortOrder = qint64(sortOrder);
    row.createdAt = DateTime::now();
    QueuedChange change(QStringLiteral("/category/store"), id, categoryEntity, QStringLiteral("POST"),
                        QStringLiteral("create"), compactJson(payload));
    // The namesake test runs in the writing transaction, so two overlapping creates of one name
    // cannot both pass it.
    auto written = m_scope.syncQueueDao().transaction([row, change, name, parentId](
                                                          SqlConnection &c, SyncQueueDao::Writer &queue) mutable {
        // The parent is compared with IS because "parent_id = NULL" is never true in SQL: with "="
        // two roots of one name would both be accepted. Deleted categories are left out, so their
        // names can be used again.
        const auto namesake =
            c.selectFirst(QStringLiteral("SELECT 1 FROM categories WHERE active = 1 AND name = ? AND parent_id IS ?"),
                          {name, sqlOrNull(parentId)});
        if (namesake)
            throw CategoryDuplicateNameException(name);
        // The checks come before both writes, so a refused name leaves neither a row nor a queued
        // request behind.
        c.insert(row);
        queue.enqueue(std::move(change));
    });
    co_await written;
    co_return id;
}

QCoro::Task<void> CategoryRepository::update(QString id, QString name, std::optional<QString> nameAr,
                                             std::optional<QString> parentId, int sortOrder)
{
    nlohmann::ordered_json payload;
    payload["id"] = id.toStdString();
    payload["name"] = name.toStdString();
    payload["name_ar"] = jsonOrNull(nameAr);
    payload["parent_id"] = jsonOrNull(parentId);
    payload["image"] = nullptr;
    payload["sort_order"] = sortOrder;
    CategoriesCompanion row;
    row.name = name;
    // Assigning a field is what puts its column into the update, so these tests are what keep the
    // stored value when none is given. The payload above is built separately and carries null in
    // that case.
    if (nameAr)
        row.nameAr = nameAr;
    if (parentId)
        row.parentId = parentId;
    row.sortOrder = qint64(sortOrder);
    row.synced = false;
    QueuedChange change(QStringLiteral("/category/update"), id, categoryEntity, QStringLiteral("POST"),
                        QStringLiteral("update"), compactJson(payload));
    auto written = m_scope.syncQueueDao().transaction(
        [id, row, change, parentId](SqlConnection &c, SyncQueueDao::Writer &queue) mutable {
            // Without this test an unknown id would update no row and still queue a request for
            // the server.
            if (!exists(c, id))
                throw RecordNotFound(kind, id);
            // With A above B above C, moving A under C is refused, while moving C directly under A
            // passes. The category's own id is tested apart because descendantsOf normally leaves
            // it out. Reading the branch inside the transaction keeps the tree from changing
            // between the test and the update.
            if (parentId && (*parentId == id || descendantsOf(c, id).contains(*parentId)))
                throw CategoryParentCycleException(*parentId);
            c.update(row, QStringLiteral("id = ?"), {id});
            queue.enqueue(std::move(change));
        });
    co_await written;
}

QCoro::Task<void> CategoryRepository::remove(QString id)
{
    nlohmann::ordered_json payload;
    payload["id"] = id.toStdString();
    CategoriesCompanion row;
    // Only the two flags change, so the row keeps its name and parent and getById still finds it.
    row.active = false;
    row.synced = false;
    QueuedChange change(QStringLiteral("/category/delete"), id, categoryEntity, QStringLiteral("DELETE"),
                        QStringLiteral("delete"), compactJson(payload));
    // The children are counted in the deleting transaction: a child added meanwhile cannot be
    // left under a deleted parent.
    auto written =
        m_scope.syncQueueDao().transaction([id, row, change](SqlConnection &c, SyncQueueDao::Writer &queue) mutable {
            if (!exists(c, id))
                throw RecordNotFound(kind, id);
            // This comes after the existence test, since an unknown id has no children and would
            // pass here.
            if (activeSubcategories(c, id) > 0)
                throw CategoryHasChildrenException();
            c.update(row, QStringLiteral("id = ?"), {id});
            queue.enqueue(std::move(change));
        });
    co_await written;
}

QCoro::Task<int> CategoryRepository::countChildren(QString id)
{
    auto counted = m_scope.appDatabase().run([id](SqlConnection &c) { return activeSubcategories(c, id); });
    co_return co_await counted;
}

QCoro::Task<std::optional<Category>> CategoryRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<CategoriesTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

QCoro::Task<QSet<QString>> CategoryRepository::descendantIds(QString id)
{
    auto ids = m_scope.appDatabase().run([id](SqlConnection &c) { return descendantsOf(c, id); });
    co_return co_await ids;
}

namespace {
// The filter and its arguments are captured by value because the query outlives this call and is
// run for as long as the watch lasts. The caller owns the returned watch and must keep it to go on
// receiving rows.
std::unique_ptr<QueryWatch> watchWhere(AppScope &scope, QString where, SqlArgs args, CategoryRepository::Rows onRows,
                                       CategoryRepository::Failure onError)
{
    return scope.appDatabase().watch<std::vector<Category>>(
        {CategoriesTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<CategoriesTable>(where, args, kCategoryOrder); },
        std::move(onRows), std::move(onError));
}
} // namespace

std::unique_ptr<QueryWatch> CategoryRepository::watchRoots(Rows onRows, Failure onError)
{
    // Roots are stored with a NULL parent, which is why create turns an empty parent id into none:
    // an empty string would not match here.
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id IS NULL"), {}, std::move(onRows),
                      std::move(onError));
}

std::unique_ptr<QueryWatch> CategoryRepository::watchChildren(QString parentId, Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id = ?"), {parentId}, std::move(onRows),
                      std::move(onError));
}

std::unique_ptr<QueryWatch> CategoryRepository::watchAll(std::optional<QString> search, Rows onRows, Failure onError)
{
    if (!search || search->isEmpty())
        return watchWhere(m_scope, QStringLiteral("active = 1"), {}, std::move(onRows), std::move(onError));
    // ?1 stands twice for the one argument, so "tea" is bound once as "%tea%" and tried on both
    // names. The brackets are needed because AND binds tighter than OR: without them an inactive
    // row could match by its Arabic name.
    return watchWhere(m_scope, QStringLiteral("active = 1 AND (name LIKE ?1 OR name_ar LIKE ?1)"),
                      {u"%"_qs + *search + u"%"_qs}, std::move(onRows), std::move(onError));
}
