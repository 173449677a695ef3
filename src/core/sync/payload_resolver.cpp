#include "core/sync/payload_resolver.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

struct Reference
{
    std::array<const char *, 5> members; // unused slots are null
    const char *table;
    // A parent category or a product's category that is not on the server yet is sent with
    // its local id; the server files it without one rather than hold the change.
    bool optional;
    // The only kind whose payloads the members name this table in; nullptr for every kind. A
    // member that a kind's own entry names is not treated again by a later entry.
    const char *kind = nullptr;
};

// The references a payload and each of its items may carry, in the order they are treated.
constexpr Reference kReferences[] = {
    // An account's parent is an account, and is on the server before its child can be.
    {{"parent_id"}, "accounts", false, "account"},
    {{"contact_id", "supplier_id", "admin_id", "user_id", "customer_id"}, "contacts", false},
    {{"account_id", "contra_account_id", "payment_account_id"}, "accounts", false},
    {{"product_id"}, "products", false},
    {{"variant_id"}, "productVariants", false},
    {{"from_unit_id", "to_unit_id", "unit_id", "primary_unit_id"}, "units", false},
    {{"category_id", "parent_id"}, "categories", true},
    {{"brand_id"}, "brands", false},
    {{"purchase_invoice_id"}, "purchaseInvoices", false},
    {{"purchase_order_id"}, "purchaseOrders", false},
    {{"order_id"}, "orders", false},
    {{"voucher_id"}, "vouchers", false},
    {{"sales_return_id"}, "salesReturns", false},
    {{"purchase_return_id"}, "purchaseReturns", false},
    {{"goods_received_note_id"}, "goodsReceivedNotes", false},
    {{"stock_take_id"}, "stockTakes", false},
    {{"payroll_id"}, "payrolls", false},
};

// The table of the documents whose actions may be queued with a placeholder for their id in
// the path.
std::optional<QString> placeholderTable(const QString &entityType)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    if (!entry || !entry->pathPlaceholder || !entry->tableInfo())
        return std::nullopt;
    return entry->tableInfo()->sqlName();
}

// The name the record's own id is looked up by, for kinds whose payload "id" always names the
// record itself.
std::optional<QString> ownIdLookupName(const QString &entityType)
{
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    if (!entry || !entry->ownIdByName || !entry->lookupName)
        return std::nullopt;
    return QString::fromLatin1(entry->lookupName);
}

// The stored server id of one row; throws when the query fails. sqlTable comes from a fixed map.
QCoro::Task<std::optional<QString>> storedServerId(AppDatabase &db, QString sqlTable, QString localId)
{
    // Named first: GCC 12 mishandles temporaries in a co_await expression.
    const QString sql = u"SELECT server_id FROM "_qs + sqlTable + u" WHERE id = ? LIMIT 1"_qs;
    QCoro::Task<SqlRows> query = db.rawSelect(sql, SqlArgs{localId});
    const SqlRows rows = co_await std::move(query);
    if (rows.empty())
        co_return std::nullopt;
    const SqlValue &value = rows.front().value(u"server_id");
    if (isNull(value))
        co_return std::nullopt;
    co_return sqlValueText(value);
}

// The local table of an entity type when it keeps a server id, for the record's own id.
std::optional<QString> ownServerIdTable(const QString &entityType)
{
    const TableInfo *table = EntityTables::tableFor(entityType);
    if (!table || !table->column(u"server_id"))
        return std::nullopt;
    return table->sqlName();
}

// Whether text is a plain run of decimal digits that fits a 64-bit integer.
std::optional<qint64> decimalInteger(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool holdsLocalId(const json &object, const char *member)
{
    const auto it = object.find(member);
    return it != object.end() && it->is_string() && PayloadResolver::looksLikeUuid(QString::fromStdString(*it));
}

// Puts the server id in place of member's local id. False when the server id is missing.
QCoro::Task<bool> resolveMember(AppDatabase &db, json &object, const char *member, QString tableName)
{
    if (!holdsLocalId(object, member))
        co_return true;
    const QString localId = QString::fromStdString(object[member].get<std::string>());
    QCoro::Task<std::optional<QString>> lookup = PayloadResolver::lookupServerId(db, tableName, localId);
    const std::optional<QString> serverId = co_await std::move(lookup);
    if (!serverId)
        co_return false;
    object[member] = PayloadResolver::serverIdJson(*serverId);
    co_return true;
}

// storedServerId, with a failure logged under the caller's name for the table and taken as a
// missing server id, so that the change waits.
QCoro::Task<std::optional<QString>> loggedLookup(AppDatabase &db, QString tableName, QString sqlTable, QString localId)
{
    try {
        QCoro::Task<std::optional<QString>> lookup = storedServerId(db, sqlTable, localId);
        co_return co_await std::move(lookup);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"SyncEngine._lookupServerId ["_qs + tableName + u"/"_qs + localId + u"]: "_qs +
                                    QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

// The record's own id in "id". Stock takes, purchase orders and product variants are looked up
// by name whatever the operation; every other kind whose update or deletion carries the
// queue row's own local id goes out with the record's server id, and waits for it.
QCoro::Task<bool> resolveOwnId(AppDatabase &db, const QString &entityType, const QString &operation,
                               const QString &entityId, json &payload)
{
    if (!holdsLocalId(payload, "id"))
        co_return true;
    // A variant change that carries "local_id" sends its "id" as written.
    if (entityType == u"product_variant" && payload.contains("local_id"))
        co_return true;
    const QString localId = QString::fromStdString(payload["id"].get<std::string>());
    std::optional<QString> serverId;
    if (const std::optional<QString> name = ownIdLookupName(entityType)) {
        QCoro::Task<std::optional<QString>> lookup = PayloadResolver::lookupServerId(db, *name, localId);
        serverId = co_await std::move(lookup);
    } else {
        if (operation == u"create" || localId != entityId)
            co_return true;
        const std::optional<QString> table = ownServerIdTable(entityType);
        if (!table)
            co_return true;
        QCoro::Task<std::optional<QString>> lookup = loggedLookup(db, *table, *table, localId);
        serverId = co_await std::move(lookup);
    }
    if (!serverId)
        co_return false;
    const EntityTables::Entry *entry = EntityTables::entry(entityType);
    payload["id"] = entry && entry->idAsText ? json(serverId->toStdString()) : PayloadResolver::serverIdJson(*serverId);
    co_return true;
}

// Every reference of kReferences in object (the payload or one of its items). False when a
// required server id is missing.
QCoro::Task<bool> resolveReferences(AppDatabase &db, const QString &entityType, json &object)
{
    std::vector<const char *> kindsOwn;
    for (const Reference &reference : kReferences) {
        if (reference.kind && entityType != QLatin1String(reference.kind))
            continue;
        const QString tableName = QString::fromLatin1(reference.table);
        for (const char *member : reference.members) {
            if (!member)
                break;
            if (std::any_of(kindsOwn.begin(), kindsOwn.end(),
                            [member](const char *own) { return std::strcmp(own, member) == 0; }))
                continue;
            if (reference.kind)
                kindsOwn.push_back(member);
            QCoro::Task<bool> resolved = resolveMember(db, object, member, tableName);
            if (!co_await std::move(resolved) && !reference.optional)
                co_return false;
        }
    }
    co_return true;
}

// A stock take of chosen products names them in "scope_value", their ids joined by commas; they
// go out as the server ids its items carry, and the take waits for a product not sent yet.
QCoro::Task<bool> resolveStockTakeScope(AppDatabase &db, const QString &entityType, json &payload)
{
    if (entityType != u"stock_take")
        co_return true;
    const auto type = payload.find("scope_type");
    const auto value = payload.find("scope_value");
    if (type == payload.end() || *type != "product" || value == payload.end() || !value->is_string())
        co_return true;
    QStringList ids = QString::fromStdString(value->get<std::string>()).split(u',');
    const QString productsTable = u"products"_qs;
    for (QString &id : ids) {
        const QString localId = id.trimmed();
        if (!PayloadResolver::looksLikeUuid(localId))
            continue;
        QCoro::Task<std::optional<QString>> lookup = PayloadResolver::lookupServerId(db, productsTable, localId);
        const std::optional<QString> serverId = co_await std::move(lookup);
        if (!serverId)
            co_return false;
        id = *serverId;
    }
    *value = ids.join(u',').toStdString();
    co_return true;
}

// Whether the record's own creation is still queued (to be sent, failed with a retry ahead, or
// on its way). Any other change of the record waits for it: one that names nothing the server
// must resolve (a note's confirmation by its local id) would otherwise reach the server first.
QCoro::Task<bool> ownCreationQueued(AppDatabase &db, const QString &entityType, const QString &operation,
                                    const QString &entityId)
{
    if (operation == u"create" || entityId.isEmpty())
        co_return false;
    QCoro::Task<SqlRows> query = db.rawSelect(u"SELECT 1 FROM sync_queue WHERE entity_type = ? AND entity_id = ? AND "
                                              u"operation = 'create' AND status IN ('pending', 'failed', "
                                              u"'in_progress') LIMIT 1"_qs,
                                              SqlArgs{entityType, entityId});
    const SqlRows rows = co_await std::move(query);
    co_return !rows.empty();
}

} // namespace

QCoro::Task<std::optional<QString>> PayloadResolver::resolveLocalPlaceholder(AppDatabase &db, QString endpoint,
                                                                             QString entityType)
{
    const QRegularExpressionMatch match = localPlaceholder().match(endpoint);
    if (!match.hasMatch())
        co_return endpoint;
    const std::optional<QString> table = placeholderTable(entityType);
    if (!table)
        co_return std::nullopt;
    std::optional<QString> serverId;
    try {
        QCoro::Task<std::optional<QString>> lookup = storedServerId(db, *table, match.captured(1));
        serverId = co_await std::move(lookup);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"_resolveLocalPlaceholder lookup failed: "_qs + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
    if (!serverId || serverId->isEmpty())
        co_return std::nullopt;
    co_return endpoint.replace(match.captured(0), *serverId);
}

QCoro::Task<bool> PayloadResolver::reResolvePayload(AppDatabase &db, QString entityType, QString operation,
                                                    QString entityId, nlohmann::ordered_json &payload)
{
    if (!payload.is_object())
        co_return true;
    QCoro::Task<bool> creation = ownCreationQueued(db, entityType, operation, entityId);
    if (co_await std::move(creation))
        co_return false;
    QCoro::Task<bool> ownId = resolveOwnId(db, entityType, operation, entityId, payload);
    if (!co_await std::move(ownId))
        co_return false;

    QCoro::Task<bool> own = resolveReferences(db, entityType, payload);
    if (!co_await std::move(own))
        co_return false;
    QCoro::Task<bool> scope = resolveStockTakeScope(db, entityType, payload);
    if (!co_await std::move(scope))
        co_return false;

    const auto items = payload.find("items");
    if (items == payload.end() || !items->is_array())
        co_return true;
    for (json &item : *items) {
        if (!item.is_object())
            continue;
        QCoro::Task<bool> line = resolveReferences(db, entityType, item);
        if (!co_await std::move(line))
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> PayloadResolver::lookupServerId(AppDatabase &db, QString tableName, QString localId)
{
    const TableInfo *table = EntityTables::tableForLookupName(tableName);
    if (!table)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> lookup = loggedLookup(db, tableName, table->sqlName(), localId);
    co_return co_await std::move(lookup);
}

const QRegularExpression &PayloadResolver::localPlaceholder()
{
    // Ids made elsewhere may be written in capitals; the lookup takes the id as it was queued.
    static const QRegularExpression placeholder(QStringLiteral("%LOCAL_([0-9A-Fa-f-]{36})%"));
    return placeholder;
}

bool PayloadResolver::looksLikeUuid(const QString &text)
{
    return text.size() == 36 && text.contains(u'-');
}

SqlValue PayloadResolver::coerceLocalId(const QString &text)
{
    if (const std::optional<qint64> n = decimalInteger(text))
        return *n;
    return text;
}

nlohmann::ordered_json PayloadResolver::serverIdJson(const QString &serverId)
{
    if (const std::optional<qint64> n = decimalInteger(serverId))
        return *n;
    return serverId.toStdString();
}
