#include "core/sync/server_id_write_back.h"

#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/entity_tables.h"
#include "core/db/schema_migrator.h"
#include "core/sync/server_id_extraction_exception.h"
#include "core/utils/current_error.h"
#include "core/utils/strict_members.h"

#include <QDebug>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

using json = nlohmann::ordered_json;

namespace {

// Where a reply holds the record it created: the object it came in (the body itself when the id
// is a top-level member) and its id.
struct ReplyRecord
{
    const json *record = nullptr;
    const json *id = nullptr;
};

// How a kind's create reply names the record. objects: the members the kind nests its record
// under, tried before those any reply may use. objectDecides: the first of objects and "data"
// that is an object holds the id or there is none (a top-level "id" is then not the record's);
// the top-level "id" counts only when neither is an object.
struct ReplyShape
{
    const char *entityType;
    const char *objects[2];
    bool objectDecides = false;
};

constexpr ReplyShape kReplyShapes[] = {
    {"purchase_order", {"purchase_order", nullptr}},
    {"purchase_invoice", {"invoice", nullptr}},
    {"supplier_payment", {"payment", nullptr}},
    // The goods received note endpoint nests its record under "grn", as it nests the number there.
    {"goods_received_note", {"grn", nullptr}},
    {"grn", {"grn", nullptr}},
    {"stock_take", {"stock_take", nullptr}},
    {"unit_conversion", {"conversion", nullptr}},
    {"product", {"product", nullptr}},
    {"contact", {"contact", nullptr}},
    {"account", {"account", nullptr}},
    {"sales_return", {"sales_return", nullptr}, true},
    {"purchase_return", {"purchase_return", nullptr}, true},
};

constexpr ReplyShape kAnyKind{"", {nullptr, nullptr}};

const ReplyShape &replyShapeFor(const QString &entityType)
{
    for (const ReplyShape &shape : kReplyShapes)
        if (entityType == QLatin1String(shape.entityType))
            return shape;
    return kAnyKind;
}

const json *memberObject(const json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_object() ? &*it : nullptr;
}

// The one reader of every create reply: top-level ids first, in this order; then the kind's own
// objects; then the objects of any kind, "data" last. The first id present decides.
ReplyRecord findReplyRecord(const ReplyShape &shape, const json &body)
{
    if (!body.is_object())
        return {};
    if (shape.objectDecides) {
        for (const char *key : {shape.objects[0], shape.objects[1], "data"})
            if (key)
                if (const json *record = memberObject(body, key))
                    return {record, StrictMembers::present(*record, "id")};
        return {&body, StrictMembers::present(body, "id")};
    }
    for (const char *key :
         {"id", "order_id", "purchase_order_id", "purchase_invoice_id", "voucher_id", "stock_take_id"})
        if (const json *id = StrictMembers::present(body, key)) {
            // The document's number and status are still read from its own object when it sent one,
            // at the top or under "data".
            const json *data = memberObject(body, "data");
            for (const char *own : shape.objects)
                if (own) {
                    if (const json *record = memberObject(body, own))
                        return {record, id};
                    if (const json *record = data ? memberObject(*data, own) : nullptr)
                        return {record, id};
                }
            return {&body, id};
        }
    const auto nested = [&body](const char *key) -> ReplyRecord {
        const json *record = key ? memberObject(body, key) : nullptr;
        const json *id = record ? StrictMembers::present(*record, "id") : nullptr;
        return id ? ReplyRecord{record, id} : ReplyRecord{};
    };
    for (const char *key : shape.objects)
        if (const ReplyRecord found = nested(key); found.id)
            return found;
    for (const char *key : {"stock_take", "conversion", "product", "contact", "account", "invoice", "payment", "grn",
                            "sales_return", "purchase_return", "purchase_order", "data"})
        if (const ReplyRecord found = nested(key); found.id)
            return found;
    return {};
}

// A text keeps its characters; any other value is stored in its JSON form (42 becomes "42").
QString valueText(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A column that a document takes from the reply: the first of its keys found in the nested
// object (the body itself when there is none), else the body's own key.
struct DocumentColumn
{
    const char *column;
    const char *nestedKeys[2];
    const char *topKey;
};

struct DocumentShape
{
    DocumentColumn columns[2];
};

constexpr DocumentShape kPurchaseInvoice{
    {{"invoice_number", {"invoice_number", nullptr}, "invoice_number"}, {"status", {"status", nullptr}, "status"}}};
// "transection_id" is spelled so by the server.
constexpr DocumentShape kSupplierPayment{{{"voucher_id", {"voucher_id", "transection_id"}, "voucher_id"},
                                          {"payment_number", {"payment_number", nullptr}, "payment_number"}}};
constexpr DocumentShape kGoodsReceivedNote{
    {{"grn_number", {"grn_number", "number"}, "grn_number"}, {"status", {"status", nullptr}, "status"}}};

struct Target
{
    const char *entityType;
    // The documents that also take their number and status and are marked synced here.
    const DocumentShape *document = nullptr;
};

// The record kinds whose row takes the server id; the table is the entity type's own.
constexpr Target kTargets[] = {
    {"order"},
    {"purchase_order"},
    {"purchase_invoice", &kPurchaseInvoice},
    {"supplier_payment", &kSupplierPayment},
    {"goods_received_note", &kGoodsReceivedNote},
    {"grn", &kGoodsReceivedNote},
    {"voucher"},
    {"product"},
    {"contact"},
    {"category"},
    {"brand"},
    {"unit"},
    {"stock_take"},
    {"attendance"},
    {"payroll"},
    {"employee_salary"},
    {"payroll_item"},
    {"account"},
    {"fixed_asset"},
    {"sales_return"},
    {"purchase_return"},
    {"currency"},
    {"product_variant"},
    {"unit_conversion"},
};

const Target *targetFor(const QString &entityType)
{
    for (const Target &t : kTargets)
        if (entityType == QLatin1String(t.entityType))
            return &t;
    return nullptr;
}

ColumnValue columnValue(const TableInfo &table, const char *column, SqlValue value)
{
    const ColumnInfo *info = table.column(QString::fromLatin1(column));
    if (!info)
        throw DatabaseException(table.sqlName() + u" has no column "_qs + QString::fromLatin1(column));
    return ColumnValue{info, std::move(value), {}};
}

// nested: the object the reply holds the record in (the body itself when it holds it at the top).
void addDocumentColumns(const TableInfo &table, const DocumentShape &shape, const json &body, const json &nested,
                        ColumnMap &columns)
{
    for (const DocumentColumn &c : shape.columns) {
        const json *found = nullptr;
        for (const char *key : c.nestedKeys)
            if (!found && key)
                found = StrictMembers::present(nested, key);
        if (!found)
            found = StrictMembers::present(body, c.topKey);
        if (found)
            columns.push_back(columnValue(table, c.column, valueText(*found)));
    }
    columns.push_back(columnValue(table, "synced", qint64(1)));
}

// A conversion is queued under "<from unit id>-<to unit id>", two local ids of 36 characters.
constexpr qsizetype kLocalIdLength = 36;

std::optional<std::pair<QString, QString>> conversionUnits(const QString &entityId)
{
    if (entityId.size() != 2 * kLocalIdLength + 1 || entityId.at(kLocalIdLength) != u'-')
        return std::nullopt;
    return std::pair{entityId.left(kLocalIdLength), entityId.mid(kLocalIdLength + 1)};
}

// The conversion this queued change created: still without a server id, between the two units
// it names. Only the oldest such row takes the id, so one reply never stamps two conversions.
void writeConversion(SqlConnection &c, const QString &entityId, const QString &serverId)
{
    const auto units = conversionUnits(entityId);
    if (!units)
        throw DatabaseException(u"the entity id does not name a from-unit and a to-unit"_qs);
    const TableInfo &table = EntityTables::requireTable(u"unit_conversion");
    c.updateColumns(table, {columnValue(table, "server_id", serverId), columnValue(table, "synced", qint64(1))},
                    u"id = (SELECT MIN(id) FROM unit_conversions WHERE server_id IS NULL AND from_unit_id = ? "
                    u"AND to_unit_id = ?)"_qs,
                    {units->first, units->second});
}

void writeRow(SqlConnection &c, const Target &target, const QString &localId, const QString &serverId, const json &body)
{
    const QString entityType = QString::fromLatin1(target.entityType);
    const TableInfo &table = EntityTables::requireTable(entityType);
    ColumnMap columns{columnValue(table, "server_id", serverId)};
    if (target.document) {
        const json *record = findReplyRecord(replyShapeFor(entityType), body).record;
        addDocumentColumns(table, *target.document, body, record ? *record : body, columns);
    }
    c.updateColumns(table, columns, u"id = ?"_qs, {localId});
}

// The row that stands for the record once the server named it. Another row already holding the
// server id (the pull brought the record the server made from this creation) is the same record:
// the two are folded into one before the id is written, or the unique index would refuse it and
// the change would be sent again for ever. The row updated last survives, as the integrity sweep
// keeps it; on a tie, or where the table keeps no update time, the row holding the id does, as
// whatever the pull linked to it already names it.
QString oneRecord(SqlConnection &c, const Target &target, const QString &localId, const QString &serverId)
{
    const TableInfo &table = EntityTables::requireTable(QString::fromLatin1(target.entityType));
    const QString name = quoteIdentifier(table.sqlName());
    const auto holder =
        c.selectFirst(u"SELECT id FROM %1 WHERE server_id = ? AND id <> ? LIMIT 1"_qs.arg(name), {serverId, localId});
    if (!holder)
        return localId;
    const SqlValue holderId = holder->value(u"id");
    bool localNewer = false;
    if (table.column(u"updated_at"_qs)) {
        const auto newer = c.selectFirst(u"SELECT COALESCE((SELECT updated_at FROM %1 WHERE id = ?) > "
                                         u"(SELECT updated_at FROM %1 WHERE id = ?), 0) AS newer"_qs.arg(name),
                                         {localId, holderId});
        localNewer = newer && newer->integer(u"newer") == 1;
    }
    const SqlValue local{localId};
    const SqlValue &survivor = localNewer ? local : holderId;
    const SqlValue &other = localNewer ? holderId : local;
    DuplicateMerge::fold(c, table.sqlName(), survivor, other, true);
    qInfo().noquote() << u"SyncEngine._updateLocalServerId: "_qs + table.sqlName() + u" "_qs + sqlValueText(other) +
                             u" is the record "_qs + sqlValueText(survivor) + u" already holding serverId="_qs +
                             serverId + u"; merged"_qs;
    return sqlValueText(survivor);
}

// Logs a failed write and reports it.
[[noreturn]] void writeFailed(const QString &entityType, const QString &localId, const QString &failure)
{
    qWarning().noquote() << u"SyncEngine._updateLocalServerId ["_qs + entityType + u"/"_qs + localId + u"]: "_qs +
                                failure;
    // The caller must not mark the record synced: without its server id the record could never
    // be named on the server again.
    throw ServerIdWriteBackException(entityType + u'/' + localId + u": "_qs + failure);
}

} // namespace

QString ServerIdWriteBack::extractServerId(const QString &entityType, const QString &localId,
                                           const nlohmann::ordered_json &body)
{
    const json *id = findReplyRecord(replyShapeFor(entityType), body).id;
    const std::optional<QString> checked = id ? serverIdText(*id) : std::nullopt;
    if (!checked)
        throw ServerIdExtractionException(entityType, localId, previewResponse(body));
    return *checked;
}

QString ServerIdWriteBack::storeServerId(SqlConnection &c, const QString &entityType, const QString &localId,
                                         const QString &serverId, const nlohmann::ordered_json &body)
{
    const Target *target = targetFor(entityType);
    if (!target)
        return localId;
    try {
        if (entityType == u"unit_conversion") {
            writeConversion(c, localId, serverId);
            return localId;
        }
        const QString record = oneRecord(c, *target, localId, serverId);
        writeRow(c, *target, record, serverId, body);
        return record;
    } catch (...) {
        writeFailed(entityType, localId, currentError());
    }
}

QCoro::Task<void> ServerIdWriteBack::updateLocalServerId(AppDatabase &db, QString entityType, QString localId,
                                                         nlohmann::ordered_json body)
{
    const QString serverId = extractServerId(entityType, localId, body);
    if (targetFor(entityType)) {
        std::optional<QString> failure;
        try {
            auto job = [entityType, localId, serverId, body = std::move(body)](SqlConnection &c) {
                c.transaction([&] { storeServerId(c, entityType, localId, serverId, body); });
            };
            // Named: GCC 12 destroys a temporary of a co_await expression twice.
            QCoro::Task<void> write = db.run(std::move(job));
            co_await std::move(write);
        } catch (const ServerIdWriteBackException &) {
            throw;
        } catch (...) {
            // The database could not take the job at all.
            failure = currentError();
        }
        if (failure)
            writeFailed(entityType, localId, *failure);
    }
    logSaved(entityType, localId, serverId);
}

std::optional<QString> ServerIdWriteBack::returnServerId(const QString &entityType, const nlohmann::ordered_json &body)
{
    const ReplyShape &shape = replyShapeFor(entityType);
    if (!shape.objectDecides)
        return std::nullopt;
    const json *id = findReplyRecord(shape, body).id;
    return id ? serverIdText(*id) : std::nullopt;
}

void ServerIdWriteBack::logSaved(const QString &entityType, const QString &localId, const QString &serverId)
{
    qInfo().noquote() << u"SyncEngine: saved serverId="_qs + serverId + u" for "_qs + entityType + u"/"_qs + localId;
}

std::optional<QString> ServerIdWriteBack::serverIdText(const nlohmann::ordered_json &value)
{
    if (value.is_number_unsigned()) {
        // Ids go back to the server as signed 64-bit integers.
        const std::uint64_t n = value.get<std::uint64_t>();
        if (n == 0 || n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QString::number(n);
    }
    if (value.is_number_integer()) {
        const std::int64_t n = value.get<std::int64_t>();
        return n > 0 ? std::optional(QString::number(n)) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Only a whole number a double holds exactly (up to 2^53) names one record; 1.2e+29 has
        // been rounded on its way and 12.75 is no id at all.
        constexpr double exactLimit = 9007199254740992.0;
        const double d = value.get<double>();
        if (!(d > 0 && d <= exactLimit) || d != std::floor(d))
            return std::nullopt;
        return QString::number(qint64(d));
    }
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    if (text.empty() || text.size() > size_t(maxServerIdLength))
        return std::nullopt;
    for (const char ch : text) {
        const bool plain =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        if (!plain)
            return std::nullopt;
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<QString> ServerIdWriteBack::previewResponse(const nlohmann::ordered_json &body)
{
    if (body.is_null())
        return std::nullopt;
    if (body.is_string())
        return previewResponse(QString::fromStdString(body.get_ref<const std::string &>()));
    try {
        return previewResponse(QString::fromStdString(body.dump()));
    } catch (const json::exception &) {
        // A text member that is no valid UTF-8 cannot be encoded.
        return std::nullopt;
    }
}

std::optional<QString> ServerIdWriteBack::previewResponse(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    if (text.size() <= previewLimit)
        return text;
    return text.left(previewLimit) + u"\u2026[truncated]"_qs;
}

std::optional<QString> ServerIdWriteBack::driftTableFor(const QString &tableName)
{
    if (SchemaMigrator::safeDeleteTables().contains(tableName))
        return tableName;
    return std::nullopt;
}
