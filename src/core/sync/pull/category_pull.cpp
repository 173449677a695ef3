#include "core/sync/pull/category_pull.h"

#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/db/sql_connection.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/unit_names.h"
#include "core/utils/current_error.h"

#include <QDebug>
#include <QSet>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using namespace PullFields;

// What the parent pass needs of each category written: its local id and its parent's server id.
struct Written
{
    QString localId;
    QString serverId;
    std::optional<QString> parent;
};
using WrittenList = std::vector<Written>;

std::optional<QString> parentOf(const json &record)
{
    std::optional<QString> parent = referenceId(record, "parent_id");
    if (parent && *parent == u"0")
        return std::nullopt;
    return parent;
}

// "position" as a whole number: a real is cut toward zero, a text read as an integer.
qint64 sortOrderOf(const json &record)
{
    if (const std::optional<qint64> whole = PullReaders::integer(record, "position"))
        return *whole;
    const auto it = record.find("position");
    if (it != record.end() && it->is_number_float()) {
        const double value = it->get<double>();
        if (std::isfinite(value) && std::abs(value) < double(std::numeric_limits<qint64>::max()))
            return qint64(std::trunc(value));
    }
    return 0;
}

DocumentPull::Declaration categoriesDeclaration(std::shared_ptr<WrittenList> written)
{
    DocumentPull::Declaration d;
    d.entity = u"categories"_qs;
    d.mapper = u"syncCategories"_qs;
    d.words = u"categories"_qs;
    d.endpoint = u"/category/list"_qs;
    d.listKey = "categories";
    d.pageSize = 1000;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"categories"_qs;
    d.ownMap = &PullIdMaps::categories;
    // The tree is swept by the categories pull itself: only top-level rows the server no longer
    // lists go, and subcategories, which come from another list, are never taken for stale.
    d.mirror = false;
    // An empty listing says nothing either: were the cursor to move past it, the listing a
    // later run brings would be a delta since then, and every category made before it missed.
    d.emptyListingCounts = false;
    d.fields = {text("image", {"image"}), integer("version", {"version"}, qint64(1)), fixed("active", qint64(1)),
                UnitNames::insertOnlyFixed("created_at", DateTime::now().toUnixSeconds())};
    d.adjust = [](SqlConnection &, const json &record, Row &row) {
        UnitNames::setNames(record, row);
        row.set("sort_order", sortOrderOf(record));
        return true;
    };
    d.after = [written](SqlConnection &, const json &record, const QString &localId, bool) {
        written->push_back({localId, PullReaders::idText(record).value_or(QString()), parentOf(record)});
    };
    return d;
}

// Links each category to its parent once the whole listing is stored, so a child may come
// before its parent; then, after a complete full listing, removes the stale top-level rows.
int linkAndSweep(SqlConnection &c, const WrittenList &written, const QHash<QString, QString> &map, bool sweep,
                 std::vector<QString> *removedServerIds)
{
    for (const Written &w : written) {
        std::optional<QString> parentLocal;
        if (w.parent)
            if (const auto it = map.constFind(*w.parent); it != map.constEnd() && *it != w.localId)
                parentLocal = *it;
        c.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_qs,
                  {parentLocal ? SqlValue(*parentLocal) : SqlValue(), w.localId});
    }
    int removed = 0;
    if (sweep) {
        QSet<QString> listed;
        for (const Written &w : written)
            listed.insert(w.serverId);
        std::vector<std::pair<QString, QString>> stale;
        c.forEachRow(u"SELECT id, server_id FROM categories WHERE server_id IS NOT NULL AND server_id <> '' AND "
                     "parent_id IS NULL"_qs,
                     {}, [&](const SqlRow &row) {
                         const QString serverId = sqlValueText(row.at(1));
                         if (!listed.contains(serverId))
                             stale.emplace_back(sqlValueText(row.at(0)), serverId);
                     });
        for (const auto &[id, serverId] : stale) {
            c.forEachRow(u"SELECT server_id FROM categories WHERE parent_id = ? AND server_id IS NOT NULL"_qs, {id},
                         [&](const SqlRow &row) { removedServerIds->push_back(sqlValueText(row.at(0))); });
            c.execute(u"DELETE FROM categories WHERE parent_id = ?"_qs, {id});
            c.execute(u"DELETE FROM categories WHERE id = ?"_qs, {id});
            removedServerIds->push_back(serverId);
            ++removed;
        }
    }
    c.markTablesChanged({u"categories"_qs});
    return removed;
}

struct Parent
{
    QString localId;
    QString serverId;
    QString name;
};

DocumentPull::Declaration subcategoriesDeclaration(const Parent &parent)
{
    DocumentPull::Declaration d;
    d.entity = u"subcategories"_qs;
    d.mapper = u"syncSubcategories"_qs;
    d.words = u"subcategories of "_qs + parent.serverId;
    d.endpoint = u"/sub/category/list"_qs;
    d.query = {{u"category_id"_qs, parent.serverId}};
    d.listKey = "subCategories";
    d.pageSize = 500;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::none;
    d.table = u"categories"_qs;
    d.ownMap = &PullIdMaps::categories;
    // The parent is always the category asked for, whatever the record names.
    d.fields = {fixed("parent_id", parent.localId), fixed("active", qint64(1)),
                UnitNames::insertOnlyFixed("created_at", DateTime::now().toUnixSeconds())};
    d.adjust = [parentServerId = parent.serverId](SqlConnection &, const json &record, Row &row) {
        // A category listed as its own child would become its own parent.
        if (PullReaders::idText(record) == parentServerId)
            return false;
        UnitNames::setNames(record, row);
        return true;
    };
    return d;
}

} // namespace

QCoro::Task<void> CategoryPull::categories(PullContext &ctx, PullCursor::Clock clock)
{
    auto written = std::make_shared<WrittenList>();
    const DocumentPull::Declaration d = categoriesDeclaration(written);
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d, std::move(clock));
    const EntityPull::Outcome outcome = co_await pulling;
    if (written->empty())
        co_return;
    // An empty full listing removes nothing: a server that lost its list must not empty the tree.
    const bool sweep = outcome.complete && !outcome.delta;
    QCoro::Task<std::pair<int, std::vector<QString>>> linking =
        ctx.db.transaction([written, map = ctx.maps.categories, sweep](SqlConnection &c) {
            std::vector<QString> removedServerIds;
            const int removed = linkAndSweep(c, *written, map, sweep, &removedServerIds);
            return std::make_pair(removed, std::move(removedServerIds));
        });
    const auto [removed, removedServerIds] = co_await linking;
    for (const QString &serverId : removedServerIds)
        ctx.maps.categories.remove(serverId);
    if (removed > 0)
        qInfo().noquote() << u"DataSync: removed "_qs + QString::number(removed) +
                                 u" categories the server no longer lists"_qs;
}

QCoro::Task<void> CategoryPull::subcategories(PullContext &ctx)
{
    QCoro::Task<std::vector<Parent>> reading = ctx.db.run([](SqlConnection &c) {
        std::vector<Parent> parents;
        c.forEachRow(u"SELECT id, server_id, name FROM categories WHERE parent_id IS NULL AND server_id IS NOT NULL "
                     "AND server_id <> '' ORDER BY rowid"_qs,
                     {}, [&](const SqlRow &row) {
                         parents.push_back({sqlValueText(row.at(0)), sqlValueText(row.at(1)), sqlValueText(row.at(2))});
                     });
        return parents;
    });
    const std::vector<Parent> parents = co_await reading;
    for (const Parent &parent : parents) {
        std::optional<QString> failed;
        try {
            const DocumentPull::Declaration d = subcategoriesDeclaration(parent);
            QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, d);
            co_await pulling;
        } catch (...) {
            failed = currentError();
        }
        if (failed)
            qWarning().noquote() << u"DataSyncService: subcategory fetch failed for "_qs + parent.name + u": "_qs +
                                        *failed;
    }
}
