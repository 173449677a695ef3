/*
 * Keeps stock takes and their lines in the local database and queues the changes meant for the
 * server in the same transaction, so a row and its queue entry are written together. A stock take
 * starts in progress with a snapshot of the chosen products' quantities, takes counts line by
 * line, and ends completed or cancelled. Reads go through the app database, writes through the
 * sync queue's transaction, and the free helper functions work on the connection they are handed,
 * inside the caller's transaction. Completing, cancelling and deleting check their conditions
 * before the first write and throw StockTakeValidationException when one fails.
 */
#include "features/stock_take/data/stock_take_repository.h"

#include "categories_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"
#include "core/utils/new_uuid.h"
#include "products_table.h"
#include "sync_queue_table.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

using json = nlohmann::ordered_json;

namespace {

// Queue entries of a stock take carry its own id under the first type, those of a count carry the
// line's id under the second; deleteStockTake needs this pairing to find both.
const QString kEntityType = QStringLiteral("stock_take");
const QString kCountEntityType = QStringLiteral("stock_take_count");
const QString kStockTakeStoreEndpoint = QStringLiteral("/stock-take/store");
const QString kCountEndpoint = QStringLiteral("/stock-take/count");
// Completing, cancelling and deleting all go to this endpoint; the payload's status and the queued
// operation tell them apart.
const QString kCompleteEndpoint = QStringLiteral("/stock-take/complete");
const QString kInProgress = QStringLiteral("in_progress");
const QString kCompleted = QStringLiteral("completed");
const QString kCancelled = QStringLiteral("cancelled");

// The stock-take date as the server takes it: local time without a zone, with milliseconds.
QString isoLocal(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Treats null and an empty text alike as no server id, so callers can fall back to the local id
// with value_or.
std::optional<QString> serverIdOf(const SqlValue &value)
{
    if (isNull(value))
        return std::nullopt;
    const QString text = sqlValueText(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<StockTake> stockTakeIn(SqlConnection &c, const QString &id)
{
    return c.selectSingle<StockTakesTable>(QStringLiteral("id = ?"), {id});
}

// Sorted by name, then by rowid for lines that share a name. storeEntry rebuilds this order in
// memory, so the two must change together.
std::vector<StockTakeItem> itemsIn(SqlConnection &c, const QString &stockTakeId)
{
    return c.select<StockTakeItemsTable>(QStringLiteral("stock_take_id = ?"), {stockTakeId},
                                         QStringLiteral("product_name, rowid"));
}

// Throws when no row has the id, so callers inside a transaction can use the result without a
// check.
StockTake requireStockTake(SqlConnection &c, const QString &id)
{
    std::optional<StockTake> take = stockTakeIn(c, id);
    if (!take)
        throw StockTakeValidationException(QStringLiteral("Stock take not found"));
    return std::move(*take);
}

// The server ids of a stock take's products and variants, read in one query each.
struct LineServerIds
{
    QHash<QString, QString> products;
    QHash<QString, QString> variants;
};

// Both maps go from local id to server id and hold only records that have one. A product or
// variant without a server id, or whose row is gone, is simply absent, and idOrLocal then falls
// back to the local id.
LineServerIds lineServerIds(SqlConnection &c, const QString &stockTakeId)
{
    LineServerIds ids;
    for (const SqlRow &row : c.select(QStringLiteral("SELECT DISTINCT p.id AS id, p.server_id AS server_id FROM "
                                                     "stock_take_items i JOIN products p ON p.id = i.product_id "
                                                     "WHERE i.stock_take_id = ?"),
                                      {stockTakeId}))
        if (const auto serverId = serverIdOf(row.value(u"server_id")))
            ids.products.insert(row.text(u"id"), *serverId);
    for (const SqlRow &row : c.select(QStringLiteral("SELECT DISTINCT v.id AS id, v.server_id AS server_id FROM "
                                                     "stock_take_items i JOIN product_variants v ON v.id = "
                                                     "i.variant_id WHERE i.stock_take_id = ?"),
                                      {stockTakeId}))
        if (const auto serverId = serverIdOf(row.value(u"server_id")))
            ids.variants.insert(row.text(u"id"), *serverId);
    return ids;
}

// A record's server id where it has one, else its local id, each as an integer when it reads as one.
json idOrLocal(const QHash<QString, QString> &serverIds, const QString &localId)
{
    return PayloadResolver::serverIdJson(serverIds.value(localId, localId));
}

// The take's server id, or its local id when it is completed or cancelled before it has received
// one.
json takeId(const StockTake &take)
{
    return PayloadResolver::serverIdJson(take.serverId && !take.serverId->isEmpty() ? *take.serverId : take.id);
}

// A line as the store entry names it: the product's and the variant's server ids as text (their
// local ids until they have one), so the server's lines come back to the lines they were.
struct StoreLine
{
    QString product;
    std::optional<QString> variant;
    QString name;
    // The name as UTF-8 bytes. Comparing the QStrings would go by UTF-16 units, which puts
    // characters stored as surrogate pairs, such as emoji, before some that SQLite sorts ahead of
    // them.
    QByteArray sortKey;
    double system = 0;
};

// Built from the lines just written, in the order getItems reads them (by name as SQLite
// compares text, byte by byte, then as inserted), so the snapshot is not read back.
json storeEntry(const StockTake &take, std::vector<StoreLine> lines)
{
    // The sort must be stable: lines of the same name have to stay in the order they were
    // inserted, as rowid keeps them in itemsIn.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const StoreLine &a, const StoreLine &b) { return a.sortKey < b.sortKey; });
    json items = json::array();
    for (const StoreLine &line : lines) {
        json item = json::object();
        item["product_id"] = line.product.toStdString();
        // A line for a product without variants leaves the key out rather than sending null.
        if (line.variant)
            item["variant_id"] = line.variant->toStdString();
        item["product_name"] = line.name.toStdString();
        item["system_quantity"] = line.system;
        item["counted_quantity"] = 0.0;
        items.push_back(std::move(item));
    }
    json payload = json::object();
    payload["local_id"] = take.id.toStdString();
    payload["reference"] = take.reference.toStdString();
    payload["date"] = isoLocal(take.date).toStdString();
    payload["notes"] = textOrNull(take.notes);
    payload["status"] = kInProgress.toStdString();
    payload["scope_type"] = take.scopeType.toStdString();
    payload["scope_value"] = textOrNull(take.scopeValue);
    payload["items"] = std::move(items);
    return payload;
}

// Sends every line with its count and variance, so counts that updateItemCount stored without
// queuing, for want of a server id, still reach the server here.
json completionEntry(SqlConnection &c, const StockTake &take, const std::vector<StockTakeItem> &lines)
{
    const LineServerIds ids = lineServerIds(c, take.id);
    json items = json::array();
    for (const StockTakeItem &line : lines) {
        json item = json::object();
        // Ids that read as integers go out as integers here, while storeEntry sends them as text.
        item["product_id"] = idOrLocal(ids.products, line.productId);
        item["system_quantity"] = line.systemQuantity;
        item["counted_quantity"] = line.countedQuantity;
        item["variance"] = line.variance;
        if (line.variantId)
            item["variant_id"] = idOrLocal(ids.variants, *line.variantId);
        items.push_back(std::move(item));
    }
    json payload = json::object();
    payload["id"] = takeId(take);
    payload["status"] = kCompleted.toStdString();
    payload["items"] = std::move(items);
    return payload;
}

// A deletion sends this as well, so the server is given the status cancelled in both cases. It
// names the take alone, without its lines.
json cancelEntry(const StockTake &take)
{
    json payload = json::object();
    payload["id"] = takeId(take);
    payload["status"] = kCancelled.toStdString();
    return payload;
}

// The products a scope chooses, by name, each with its active variants by sort order; a product
// with variants of which none is active comes with none and gets no line.
struct Snapshot
{
    QString productId;
    std::optional<QString> productServerId;
    QString productName;
    double productQuantity = 0;
    // The variant fields below stay empty both for a product without variants and for one whose
    // variants are all inactive; this flag is what lets insertLines keep the first and skip the
    // second.
    bool hasVariants = false;
    std::optional<QString> variantId;
    std::optional<QString> variantServerId;
    QString variantName;
    double variantQuantity = 0;
};

// The scope "category" takes one category id, "product" a comma-separated list of product ids, and
// any other type selects all active products. A category or product scope without a value chooses
// nothing rather than everything.
std::vector<Snapshot> snapshotOf(SqlConnection &c, const QString &scopeType, const std::optional<QString> &scopeValue)
{
    QString where = QStringLiteral("p.active = 1");
    SqlArgs args;
    if (scopeType == u"category") {
        if (!scopeValue || scopeValue->isEmpty())
            return {};
        where += QStringLiteral(" AND p.category_id = ?");
        args.push_back(*scopeValue);
    } else if (scopeType == u"product") {
        // Blanks around an id are trimmed and empty pieces dropped: "a, b,,a" becomes the list a,
        // b, a.
        json ids = json::array();
        for (const QString &piece : scopeValue.value_or(QString()).split(u','))
            if (const QString id = piece.trimmed(); !id.isEmpty())
                ids.push_back(id.toStdString());
        if (ids.empty())
            return {};
        // The ids go in as one bound JSON list; a repeated one still names one product.
        where += QStringLiteral(" AND p.id IN (SELECT value FROM json_each(?))");
        // One argument however many ids there are, so the statement's text and its placeholders do
        // not grow with the selection.
        args.push_back(compactJson(ids));
    }
    // The conditions on the variant stand in the join and not in WHERE, so a product that matches
    // no variant still yields one row, with null variant columns. Moved to WHERE they would drop
    // every product without variants. A product with three active variants yields three rows.
    const QString sql =
        QStringLiteral("SELECT p.id AS product_id, p.server_id AS product_server_id, p.name AS product_name, "
                       "p.quantity AS product_quantity, "
                       "p.has_variants AS has_variants, v.id AS variant_id, v.server_id AS variant_server_id, "
                       "v.name AS variant_name, "
                       "v.quantity AS variant_quantity FROM products p LEFT JOIN product_variants v "
                       "ON p.has_variants = 1 AND v.product_id = p.id AND v.active = 1 WHERE ") +
        where + QStringLiteral(" ORDER BY p.name, p.rowid, v.sort_order, v.rowid");
    std::vector<Snapshot> out;
    c.forEachRow(sql, args, [&out](const SqlRow &row) {
        Snapshot s;
        s.productId = row.text(u"product_id");
        s.productServerId = serverIdOf(row.value(u"product_server_id"));
        s.productName = row.text(u"product_name");
        s.productQuantity = row.real(u"product_quantity");
        s.hasVariants = row.integer(u"has_variants") != 0;
        if (const SqlValue &variant = row.value(u"variant_id"); !isNull(variant)) {
            s.variantId = sqlValueText(variant);
            s.variantServerId = serverIdOf(row.value(u"variant_server_id"));
            s.variantName = row.text(u"variant_name");
            s.variantQuantity = row.real(u"variant_quantity");
        }
        out.push_back(std::move(s));
    });
    return out;
}

// One statement, prepared once, for every line: a full count writes thousands.
std::vector<StoreLine> insertLines(SqlConnection &c, const QString &stockTakeId, const std::vector<Snapshot> &snapshot)
{
    // counted_quantity starts at 0.0, which is also a valid count, so counted_at stays NULL until
    // a count is entered; complete tells the two apart by it.
    static const QString insert = QStringLiteral(
        "INSERT INTO stock_take_items (id, stock_take_id, product_id, variant_id, product_name, system_quantity, "
        "counted_quantity, variance, synced, counted_at) VALUES (?, ?, ?, ?, ?, ?, 0.0, ?, 0, NULL)");
    std::vector<StoreLine> lines;
    lines.reserve(snapshot.size());
    for (const Snapshot &s : snapshot) {
        if (s.hasVariants && !s.variantId)
            continue;
        const bool variantLine = s.variantId.has_value();
        const double system = variantLine ? s.variantQuantity : s.productQuantity;
        const QString name = variantLine ? s.productName + QStringLiteral(" - ") + s.variantName : s.productName;
        // Variance is counted minus system quantity, so with nothing counted yet a line with 7 in
        // stock starts at -7.
        c.execute(insert, {newUuid(), stockTakeId, s.productId, variantLine ? SqlValue(*s.variantId) : SqlValue(), name,
                           system, -system});
        const std::optional<QString> variant =
            variantLine ? std::optional<QString>(s.variantServerId.value_or(*s.variantId)) : std::nullopt;
        lines.push_back({s.productServerId.value_or(s.productId), variant, name, name.toUtf8(), system});
    }
    // Announced once after the loop rather than per line, and not at all when the scope gave no
    // lines.
    if (!lines.empty())
        c.markTablesChanged({StockTakeItemsTable::sqlName()});
    return lines;
}

// Whether a change of the stock take may already be with the server though it holds no server
// id yet: on its way now, or sent in a batch whose reply was never read.
bool possiblyWithServer(SqlConnection &c, const QString &id)
{
    // Looks at the take's own entries only: updateItemCount queues counts only once the take has a
    // server id, and deleteStockTake asks only while it has none.
    const SqlRows rows =
        c.select(QStringLiteral("SELECT status, error_message FROM sync_queue WHERE entity_type = ? AND entity_id = ?"),
                 {kEntityType, id});
    for (const SqlRow &row : rows) {
        if (row.text(u"status") == SyncQueueDao::inProgress)
            return true;
        const SqlValue &error = row.value(u"error_message");
        // An entry that is not completed but whose error text records a batch may already have
        // taken effect on the server. Without an error text, a pending or failed entry does not
        // count as sent.
        if (row.text(u"status") != SyncQueueDao::completed && !isNull(error) &&
            SyncQueueDao::wasSentInBatch(sqlValueText(error)))
            return true;
    }
    return false;
}

// Marks the row as unsynced along with the new status. It queues nothing: the caller must add the
// matching entry in the same transaction.
void setStatus(SqlConnection &c, const QString &id, const QString &status)
{
    StockTakesCompanion change;
    change.status = status;
    change.synced = false;
    c.update(change, QStringLiteral("id = ?"), {id});
}

} // namespace

// Both timestamps set in this class, a take's creation time and a line's count time, come from
// m_now.
StockTakeRepository::StockTakeRepository(AppScope &scope) : m_scope(scope), m_now([] { return DateTime::now(); }) {}

// Thrown by deleteStockTake when possiblyWithServer finds an entry that may have reached the
// server.
QString StockTakeRepository::beingSentMessage()
{
    return QStringLiteral("This stock take is being sent to the server; try again in a moment.");
}

// Thrown by updateItemCount when the line's take is completed or cancelled.
QString StockTakeRepository::countClosedMessage()
{
    return QStringLiteral("This stock take is no longer in progress; its counts cannot change.");
}

// The tables that hold the stock takes themselves; those that activeProducts and categories read
// are not among them.
QStringList StockTakeRepository::tables()
{
    return {StockTakesTable::sqlName(), StockTakeItemsTable::sqlName()};
}

// Goes one past the highest number found, so gaps are not filled: ST-0002 and ST-0007 give
// ST-0008, and an empty list gives ST-0001. Four digits are a minimum width, so ST-9999 is
// followed by ST-10000.
QString StockTakeRepository::referenceAfter(const QStringList &references)
{
    static const QRegularExpression numbered(QStringLiteral("ST-(\\d+)"));
    qint64 highest = 0;
    for (const QString &reference : references) {
        // The pattern may match anywhere in the text, so a reference with something before or
        // after the number still counts.
        const QRegularExpressionMatch match = numbered.match(reference);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = match.captured(1).toLongLong(&ok);
        // A number too long for 64 bits fails to convert and counts as 0, so it leaves the highest
        // as it was.
        highest = std::max(highest, ok ? n : qint64(0));
    }
    // Unsigned, so the number after the largest 64-bit one is still its successor.
    return QStringLiteral("ST-") + QString::number(quint64(highest) + 1).rightJustified(4, u'0');
}

// Looks at the stored takes of every status, so a cancelled one keeps its number. Nothing is
// reserved: the reference counts as taken only once create has stored it, and until then another
// call returns the same one.
QCoro::Task<QString> StockTakeRepository::getNextReference()
{
    auto reading = m_scope.appDatabase().run([](SqlConnection &c) {
        QStringList references;
        c.forEachRow(QStringLiteral("SELECT reference FROM stock_takes"), {},
                     [&references](const SqlRow &row) { references << row.text(u"reference"); });
        return references;
    });
    const QStringList references = co_await reading;
    co_return referenceAfter(references);
}

// The id is taken by value and copied into the lambda, as in the other coroutines here, because a
// reference might no longer be valid while the read is awaited.
QCoro::Task<std::optional<StockTake>> StockTakeRepository::getById(QString id)
{
    auto reading = m_scope.appDatabase().run([id](SqlConnection &c) { return stockTakeIn(c, id); });
    co_return co_await reading;
}

QCoro::Task<std::vector<StockTakeItem>> StockTakeRepository::getItems(QString stockTakeId)
{
    auto reading = m_scope.appDatabase().run([stockTakeId](SqlConnection &c) { return itemsIn(c, stockTakeId); });
    co_return co_await reading;
}

// Both reads share one run call; awaiting getById and getItems in turn would leave room for a
// change between the two. Nothing is returned when the take does not exist.
QCoro::Task<std::optional<StockTakeWithItems>> StockTakeRepository::getWithItems(QString id)
{
    auto reading = m_scope.appDatabase().run([id](SqlConnection &c) -> std::optional<StockTakeWithItems> {
        std::optional<StockTake> take = stockTakeIn(c, id);
        if (!take)
            return std::nullopt;
        return StockTakeWithItems{std::move(*take), itemsIn(c, id)};
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<StockTake>> StockTakeRepository::getAll(std::optional<QString> status)
{
    // An empty status means the same as none: takes of every status, newest date first, and the
    // latest created first within a date.
    const bool filtered = status && !status->isEmpty();
    auto reading = m_scope.appDatabase().run([filtered, status](SqlConnection &c) {
        const QString order = QStringLiteral("date DESC, created_at DESC");
        return filtered ? c.select<StockTakesTable>(QStringLiteral("status = ?"), {*status}, order)
                        : c.select<StockTakesTable>({}, {}, order);
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<Product>> StockTakeRepository::activeProducts()
{
    auto reading = m_scope.appDatabase().run(
        [](SqlConnection &c) { return c.select<ProductsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name")); });
    co_return co_await reading;
}

QCoro::Task<std::vector<Category>> StockTakeRepository::categories()
{
    auto reading = m_scope.appDatabase().run([](SqlConnection &c) {
        return c.select<CategoriesTable>(QStringLiteral("active = 1"), {}, QStringLiteral("sort_order, name"));
    });
    co_return co_await reading;
}

// Writes the take, its lines and the store entry in that order within one transaction. A scope
// that chooses nothing still makes a take, but one without lines, which complete will refuse.
QCoro::Task<QString> StockTakeRepository::create(DateTime date, std::optional<QString> notes, QString reference,
                                                 QString scopeType, std::optional<QString> scopeValue)
{
    const QString id = newUuid();
    const DateTime now = m_now();
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        auto row = StockTakesCompanion::insert(id, reference, date);
        row.notes = notes;
        row.scopeType = scopeType;
        row.scopeValue = scopeValue;
        row.status = kInProgress;
        row.synced = false;
        row.createdAt = now;
        c.insert(row);
        std::vector<StoreLine> lines = insertLines(c, id, snapshotOf(c, scopeType, scopeValue));
        // Read back from the table so the store entry carries the values as stored, not as they
        // were passed in.
        const StockTake take = requireStockTake(c, id);
        queue.enqueue(QueuedChange(kStockTakeStoreEndpoint, id, kEntityType, QStringLiteral("POST"), QStringLiteral("create"),
                                   compactJson(storeEntry(take, std::move(lines))), 1));
    });
    co_await writing;
    co_return id;
}

// An unknown line id is ignored without an error. Otherwise the count replaces the earlier one and
// the variance is worked out anew from the snapshot's quantity: 5 counted against 7 gives -2.
QCoro::Task<void> StockTakeRepository::updateItemCount(QString itemId, double countedQuantity)
{
    const DateTime now = m_now();
    auto writing = m_scope.syncQueueDao().transaction([=](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<StockTakeItem> line =
            c.selectSingle<StockTakeItemsTable>(QStringLiteral("id = ?"), {itemId});
        if (!line)
            return;
        const std::optional<StockTake> take = stockTakeIn(c, line->stockTakeId);
        // A line whose take row is missing passes this check; its count is stored, and the
        // function returns before anything is queued.
        if (take && (take->status == kCompleted || take->status == kCancelled))
            throw StockTakeValidationException(countClosedMessage());
        StockTakeItemsCompanion change;
        change.countedQuantity = countedQuantity;
        change.variance = countedQuantity - line->systemQuantity;
        change.synced = false;
        // Set for a count of 0 as well, since this and not the quantity makes the line counted.
        change.countedAt = std::optional<DateTime>(now);
        c.update(change, QStringLiteral("id = ?"), {itemId});
        // Without a server id for the take the count stays local for now; completionEntry sends it
        // later with the other lines.
        if (!take || !take->serverId || take->serverId->isEmpty())
            return;
        json payload = json::object();
        payload["stock_take_id"] = PayloadResolver::serverIdJson(*take->serverId);
        const std::optional<SqlRow> product =
            c.selectFirst(QStringLiteral("SELECT server_id FROM products WHERE id = ?"), {line->productId});
        const std::optional<QString> productServerId = product ? serverIdOf(product->value(u"server_id")) : std::nullopt;
        payload["product_id"] = productServerId ? PayloadResolver::serverIdJson(*productServerId)
                                                : json(line->productId.toStdString());
        if (line->variantId) {
            const std::optional<SqlRow> variant =
                c.selectFirst(QStringLiteral("SELECT server_id FROM product_variants WHERE id = ?"), {*line->variantId});
            if (const auto variantServerId = variant ? serverIdOf(variant->value(u"server_id")) : std::nullopt)
                payload["variant_id"] = PayloadResolver::serverIdJson(*variantServerId);
        }
        payload["physical_quantity"] = countedQuantity;
        queue.enqueue(QueuedChange(kCountEndpoint, itemId, kCountEntityType, QStringLiteral("POST"),
                                   QStringLiteral("update"), compactJson(payload), 1));
    });
    co_await writing;
}

// Checks the status, then that there are lines, then that each is counted. It changes no product's
// quantity itself: it sets the status and queues the figures of all lines.
QCoro::Task<void> StockTakeRepository::complete(QString id)
{
    auto writing = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        StockTake take = requireStockTake(c, id);
        if (take.status != kInProgress)
            throw StockTakeValidationException(QStringLiteral("Only in-progress stock takes can be completed"));
        const std::vector<StockTakeItem> lines = itemsIn(c, id);
        if (lines.empty())
            throw StockTakeValidationException(QStringLiteral("Cannot complete: stock take has no items."));
        // One line without a count time is enough to refuse: with 9 of 10 lines counted the
        // message reports 1 item.
        const auto uncounted =
            std::count_if(lines.begin(), lines.end(), [](const StockTakeItem &l) { return !l.countedAt.has_value(); });
        if (uncounted > 0)
            throw StockTakeValidationException(
                QStringLiteral("Cannot complete: %1 item(s) have no physical count recorded. Enter a count for every "
                               "item, or cancel the stock take if you do not intend to adjust inventory.")
                    .arg(uncounted));
        setStatus(c, id, kCompleted);
        // setStatus changes only the table, so the copy in memory is brought into step by hand.
        take.status = kCompleted;
        queue.enqueue(QueuedChange(kCompleteEndpoint, id, kEntityType, QStringLiteral("POST"), QStringLiteral("update"),
                                   compactJson(completionEntry(c, take, lines)), 1));
    });
    co_await writing;
}

// Needs only that the take is neither completed nor cancelled, whereas complete insists on
// in_progress. Lines and their counts stay in the database.
QCoro::Task<void> StockTakeRepository::cancel(QString id)
{
    auto writing = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const StockTake take = requireStockTake(c, id);
        if (take.status == kCompleted)
            throw StockTakeValidationException(QStringLiteral("Completed stock takes cannot be cancelled"));
        if (take.status == kCancelled)
            throw StockTakeValidationException(QStringLiteral("Stock take is already cancelled"));
        setStatus(c, id, kCancelled);
        queue.enqueue(QueuedChange(kCompleteEndpoint, id, kEntityType, QStringLiteral("POST"), QStringLiteral("update"),
                                   compactJson(cancelEntry(take)), 1));
    });
    co_await writing;
}

// Takes one of two ways. A take the server knows is removed locally and a cancellation is queued
// for it; one without a server id is removed together with its unsent queue entries, and nothing
// is queued. A cancelled take may be deleted, a completed one may not.
QCoro::Task<void> StockTakeRepository::deleteStockTake(QString id)
{
    auto writing = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const StockTake take = requireStockTake(c, id);
        if (take.status == kCompleted)
            throw StockTakeValidationException(QStringLiteral("Completed stock takes cannot be deleted"));
        const bool known = take.serverId && !take.serverId->isEmpty();
        if (!known) {
            // The server never heard of it: its unsent changes go with it, or the store entry
            // would make it on the server and the pull bring it back.
            if (possiblyWithServer(c, id))
                throw StockTakeValidationException(beingSentMessage());
            SyncQueueDao::removeUnsentIn(c, kEntityType, id);
            // Count entries carry the line's id, so they are found through the take's lines. Only
            // pending and failed ones are removed.
            c.execute(QStringLiteral("DELETE FROM sync_queue WHERE entity_type = ? AND status IN ('pending', 'failed') "
                                     "AND entity_id IN (SELECT id FROM stock_take_items WHERE stock_take_id = ?)"),
                      {kCountEntityType, id});
        }
        // The lines must go after the count entries above, whose subselect still reads them.
        c.deleteWhere<StockTakeItemsTable>(QStringLiteral("stock_take_id = ?"), {id});
        c.deleteWhere<StockTakesTable>(QStringLiteral("id = ?"), {id});
        // Works from the copy read at the start, as the row itself is gone by now.
        if (known)
            queue.enqueue(QueuedChange(kCompleteEndpoint, id, kEntityType, QStringLiteral("POST"),
                                       QStringLiteral("delete"), compactJson(cancelEntry(take)), 1));
    });
    co_await writing;
}
