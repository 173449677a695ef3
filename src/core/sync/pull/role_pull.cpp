/*
 * Walks the server's role list page by page, reads each record into a plain struct and writes each
 * page in a transaction of its own. The roles map in the context links server ids to local row ids
 * and is kept in step with the table throughout. The cursor moves only after the walk has reached
 * the end of the list. A walk that stops early keeps the pages already written, and the next run
 * asks again from the old cursor. Without a cursor the listing is a full one, and stored roles it
 * did not name are deleted.
 */
#include "core/sync/pull/role_pull.h"

#include "admin_roles_table.h"
#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/bounded_json.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>
#include <QUuid>

using json = nlohmann::ordered_json;

namespace {

struct RoleRecord
{
    QString serverId;
    QString name;
    QString modules;
    bool active;
    bool isSystem;
};

// The module list as stored: a list as it is, a text holding a JSON list decoded first; any
// other value gives none.
QString modulesOf(const json &record)
{
    const auto it = record.find("modules");
    if (it != record.end()) {
        if (it->is_array())
            return QString::fromStdString(it->dump());
        // The text "[1,2]" is stored as the list [1,2]; a text that does not decode, or decodes to
        // something other than a list, falls through to the empty list below.
        if (it->is_string()) {
            const std::string &text = it->get_ref<const std::string &>();
            if (std::optional<json> decoded = parseBoundedJson(text); decoded && decoded->is_array())
                return QString::fromStdString(decoded->dump());
        }
    }
    return u"[]"_qs;
}

std::optional<RoleRecord> readRole(const json &record)
{
    const std::optional<QString> serverId = PullReaders::idText(record);
    if (!serverId) {
        qInfo().noquote() << "DataSyncService: a role without an id is skipped";
        return std::nullopt;
    }
    RoleRecord role;
    role.serverId = *serverId;
    const std::optional<QString> name = PullReaders::str(record, "name");
    // A role with server id 7 and an absent or empty name is stored as "Role 7".
    role.name = name && !name->isEmpty() ? *name : u"Role "_qs + *serverId;
    role.modules = modulesOf(record);
    // Decided by the server id alone; nothing in the record can set or clear it.
    role.isSystem = *serverId == u"1"_qs;
    const auto status = record.find("status");
    // Only a numeric zero switches a role off. An absent or null status, the text "0" and a
    // boolean false all leave it active.
    role.active = !(status != record.end() && status->is_number() && status->get<double>() == 0);
    return role;
}

// One page's roles in one transaction; the entries it added to the map are withdrawn when it
// rolls back, so they never point at rows that are not there.
QCoro::Task<void> writePage(PullContext &ctx, std::vector<RoleRecord> roles)
{
    QHash<QString, QString> &map = ctx.maps.roles;
    std::vector<std::pair<QString, QString>> added;
    // Local ids are chosen before the transaction starts, so the map and the rows agree on them.
    // The added list remembers which entries are this call's own, for the withdrawal on failure.
    for (const RoleRecord &role : roles)
        if (!map.contains(role.serverId)) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            map.insert(role.serverId, id);
            added.emplace_back(role.serverId, id);
        }
    QHash<QString, QString> inserting;
    for (const auto &[serverId, id] : added)
        inserting.insert(serverId, id);
    // The transaction works on copies of the ids, so its body never touches the shared map.
    const QHash<QString, QString> ids = map;
    try {
        auto written = ctx.db.transaction([roles = std::move(roles), ids, inserting](SqlConnection &conn) {
            const DateTime now = DateTime::now();
            for (const RoleRecord &role : roles) {
                const QString id = ids.value(role.serverId);
                AdminRolesCompanion row;
                row.name = role.name;
                row.modules = role.modules;
                row.active = role.active;
                row.isSystem = role.isSystem;
                row.synced = true;
                // A known role whose row went meanwhile comes back under its old id.
                if (inserting.contains(role.serverId) || conn.update(row, u"id = ?"_qs, {id}) == 0) {
                    // These three are set only once an insert is certain. The update is tried
                    // before them, so a known role keeps its creation time.
                    row.id = id;
                    row.serverId = std::optional<QString>(role.serverId);
                    row.createdAt = now;
                    conn.insert(row);
                }
            }
        });
        co_await written;
    } catch (...) {
        // An entry is withdrawn only while it still holds the id made here; one that was replaced
        // in the meantime stays.
        for (const auto &[serverId, id] : added)
            if (map.value(serverId) == id)
                map.remove(serverId);
        throw;
    }
}

} // namespace

QCoro::Task<void> RolePull::run(PullContext &ctx)
{
    const std::optional<QString> cursor = SyncTimestamps::get(ctx.preferences, QString::fromLatin1(cursorKey));
    // A cursor names the time the listing began, so nothing changed during the walk is missed.
    const QString startedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    // Stored ids go into the map before the first page is written. Without them a role already in
    // the table could look new to writePage and be inserted a second time under another id.
    auto known = ctx.db.rawSelect(u"SELECT id, server_id FROM admin_roles WHERE server_id IS NOT NULL"_qs);
    for (const SqlRow &row : co_await known)
        ctx.maps.roles.insert(row.text(u"server_id"), row.text(u"id"));

    QSet<QString> listed;
    // Stays false when a reply is no JSON object, holds no list, or the page limit is reached.
    // Both the removal of roles and the move of the cursor depend on it.
    bool complete = false;
    for (int page = 1; page <= maxPages; ++page) {
        const QString path = PullQuery::listPage(QString::fromLatin1(RolePull::path), pageSize, page, cursor);
        auto asked = ctx.client->get(path);
        const HttpResponse response = co_await asked;
        const std::optional<json> reply = response.json();
        if (!reply || !reply->is_object())
            break;
        std::optional<std::vector<json>> list = PullReaders::extractList(*reply, "role");
        if (!list)
            list = PullReaders::extractList(*reply, "data");
        if (!list)
            break;
        if (list->empty()) {
            complete = true;
            break;
        }
        std::vector<RoleRecord> roles;
        for (const json &record : *list)
            if (std::optional<RoleRecord> role = readRole(record)) {
                // The server id is noted before the move on the next line, after which the
                // record's strings can no longer be relied on.
                listed.insert(role->serverId);
                roles.push_back(std::move(*role));
            }
        // Counts the records as received, including those skipped for want of an id, so a skipped
        // record does not make a full page look like the last one.
        const std::size_t received = list->size();
        auto written = writePage(ctx, std::move(roles));
        co_await written;
        const std::optional<qint64> total = PullReaders::total(*reply);
        // With a total of 1200 and pages of 500, page 2 covers 1000 and the walk goes on, while
        // page 3 covers 1500 and ends it. Without a total, a page of 500 records asks for another
        // and one of 499 is the last.
        const bool more = total ? *total > qint64(page) * pageSize : received >= std::size_t(pageSize);
        if (!more) {
            complete = true;
            break;
        }
    }
    if (!complete) {
        qInfo().noquote() << "DataSyncService: the role list ended early; the roles cursor stays";
        co_return;
    }
    // A listing from a cursor leaves out unchanged roles, so a missing role proves nothing there.
    // Only a full listing may remove rows, and only those that have a server id.
    if (!cursor) {
        auto stored = ctx.db.rawSelect(u"SELECT id, server_id FROM admin_roles WHERE server_id IS NOT NULL"_qs);
        QStringList gone;
        for (const SqlRow &row : co_await stored)
            if (!listed.contains(row.text(u"server_id")))
                gone << row.text(u"id");
        if (!gone.isEmpty()) {
            auto removed = ctx.db.transaction([gone](SqlConnection &conn) {
                for (const QString &id : gone)
                    conn.deleteWhere<AdminRolesTable>(u"id = ?"_qs, {id});
            });
            co_await removed;
            // The map is trimmed after the delete has gone through, so a failed delete leaves both
            // as they were. The list holds local ids, which are the map's values and not its keys.
            for (auto it = ctx.maps.roles.begin(); it != ctx.maps.roles.end();)
                it = gone.contains(it.value()) ? ctx.maps.roles.erase(it) : std::next(it);
        }
    }
    SyncTimestamps::touch(ctx.preferences, QString::fromLatin1(cursorKey), startedAt);
    qInfo().noquote()
        << u"DataSync: synced %1 roles (delta=%2)"_qs.arg(listed.size()).arg(cursor ? u"true"_qs : u"false"_qs);
}
