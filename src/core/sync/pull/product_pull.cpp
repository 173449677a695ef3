/*
 * Brings the server's product list into the products table. ProductPull::run repairs duplicates,
 * loads the id maps, gathers the products with unsent sales and the unconfirmed rows, and only
 * then starts EntityPull with upsertProduct as its callback. upsertProduct reads a record into
 * ProductValues, resolves server ids through ProductRefs, and tries in turn the map, an
 * unconfirmed row, a row holding the server id, and an insert. changes decides which columns each
 * way writes. ProductRefs stays fixed during a run, while the id map gains entries as records are
 * placed.
 */
#include "core/sync/pull/product_pull.h"

#include "core/db/app_database.h"
#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/product_duplicate_repair.h"
#include "core/sync/pull/pull_fields.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/sync/pull/unconfirmed_rows.h"
#include "core/utils/bounded_json.h"
#include "core/utils/current_error.h"
#include "core/utils/json_text.h"

#include <QDebug>
#include <QSet>
#include <QUuid>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// What every record's write reads besides the record: fixed before the first page.
struct ProductRefs
{
    QHash<QString, QString> categories;
    QHash<QString, QString> brands;
    QHash<QString, QString> units;
    QHash<QString, QString> contacts;
    QSet<QString> pendingStock;
    // The unique index on products(server_id) is there: an insert under a server id that a row
    // already holds is refused, so the row need not be looked for before every insert.
    bool uniqueServerIds = false;
};

// Gives none both for a missing server id and for one the map does not know, so a reference to a
// row not stored here reads like no reference.
std::optional<QString> lookup(const QHash<QString, QString> &map, const std::optional<QString> &serverId)
{
    if (!serverId)
        return std::nullopt;
    const auto it = map.constFind(*serverId);
    return it == map.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

bool positionIs(const json &element, int position)
{
    const auto it = element.find("position");
    if (it == element.end())
        return false;
    if (it->is_number_integer())
        return it->get<qint64>() == position;
    if (it->is_string())
        return it->get<std::string>() == std::to_string(position);
    return false;
}

// An integer id below 1 is refused, as is a missing or null one; a text id passes whatever it
// says.
bool usableCategory(const json &element)
{
    if (!element.is_object())
        return false;
    const auto id = element.find("id");
    if (id == element.end() || id->is_null())
        return false;
    return !(id->is_number_integer() && id->get<qint64>() < 1);
}

// Takes the category object when its id is usable, and that lookup is final: an unknown id gives
// none without a look at category_ids. Otherwise category_ids decides, a JSON array held in a
// string. If it lists id 5 at position 0 and id 9 at position 1, the product gets category 9, or
// category 5 when 9 is not known here.
std::optional<QString> categoryOf(const json &record, const QHash<QString, QString> &categories)
{
    if (const auto it = record.find("category"); it != record.end() && it->is_object() && usableCategory(*it))
        return lookup(categories, PullReaders::idText(*it));
    const auto ids = record.find("category_ids");
    if (ids == record.end() || !ids->is_string() || ids->get<std::string>().empty())
        return std::nullopt;
    const std::string &utf8 = ids->get_ref<const std::string &>();
    const std::optional<json> list = parseBoundedJson(utf8);
    if (!list || !list->is_array() || list->empty())
        return std::nullopt;
    const json *first = nullptr;
    const json *second = nullptr;
    // Runs to the end of the list, so the last usable element with a given position wins.
    for (const json &element : *list) {
        if (!usableCategory(element))
            continue;
        if (positionIs(element, 1))
            first = &element;
        else if (positionIs(element, 0))
            second = &element;
    }
    // With neither position present the front element is taken without the usableCategory test;
    // is_object keeps a bare value away from idText.
    const json &chosen = first ? *first : second ? *second : list->front();
    std::optional<QString> category =
        chosen.is_object() ? lookup(categories, PullReaders::idText(chosen)) : std::nullopt;
    // Needed only when both positions were found: if position 0 was itself the choice, it has been
    // looked up already.
    if (!category && first && second)
        category = lookup(categories, PullReaders::idText(*second));
    return category;
}

// Every value a record gives, read once.
struct ProductValues
{
    QString serverId;
    QString name;
    std::optional<QString> nameAr;
    // Absent when the record leaves the column out: the stored value stays.
    Value<std::optional<QString>> code;
    double sellingPrice = 0, purchasePrice = 0, quantity = 0, tax = 0, discount = 0;
    QString discountType;
    std::optional<QString> image, supplierId;
    // Absent when the record names none of them in any way: the product keeps its own.
    Value<std::optional<QString>> categoryId, brandId, unitId;
    QString productType;
    qint64 reorderLevel = 0;
    Value<std::optional<DateTime>> expiryDate;
    std::optional<qint64> expiryAlertDays;
    bool hasVariants = false, multiUnitEnabled = false;
    qint64 version = 1;
    DateTime now;
};

ProductValues read(const json &record, const QString &serverId, const ProductRefs &refs)
{
    ProductValues v;
    v.serverId = serverId;
    const auto title = PullReaders::localizedNames(record, "title");
    const auto plain = PullReaders::localizedNames(record, "name");
    // The first non-empty text wins, in the order title's first, name's first, title's second,
    // name's second. A title with only its second text thus still names the product; with none of
    // them the name is empty.
    v.name =
        PullReaders::nonEmpty(title.first)
            .value_or(PullReaders::nonEmpty(plain.first)
                          .value_or(PullReaders::nonEmpty(title.second).value_or(plain.second.value_or(QString()))));
    v.nameAr = PullReaders::nonEmpty(title.second) ? title.second : plain.second;
    v.code = PullReaders::clearableText(record, {"product_code", "code"});
    v.sellingPrice = PullReaders::real(record, "selling_price").value_or(0);
    v.purchasePrice = PullReaders::real(record, "purchase_price").value_or(0);
    v.quantity = PullReaders::real(record, "quantity").value_or(0);
    v.tax = PullReaders::real(record, "tax").value_or(0);
    v.discount = PullReaders::real(record, "discount").value_or(0);
    v.discountType = PullReaders::str(record, "discount_type").value_or(QStringLiteral("flat"));
    v.image = PullReaders::str(record, "image_fullpath");
    if (!v.image)
        v.image = PullReaders::str(record, "image");
    // carries decides between leaving the column alone and setting it: a record that has the key
    // but names a category unknown here gives an empty category, not the stored one.
    if (PullReaders::carries(record, {"category", "category_ids"}))
        v.categoryId = categoryOf(record, refs.categories);
    if (PullReaders::carries(record, {"brand"}))
        v.brandId = lookup(refs.brands, PullFields::referenceId(record, "brand"));
    if (PullReaders::carries(record, {"unit_id"}))
        v.unitId = lookup(refs.units, PullFields::referenceId(record, "unit_id"));
    const auto supplier = record.find("supplier");
    // A supplier object decides alone: if its id is unknown, supplier_id is not tried. supplierId
    // has no absent state, so a record naming no supplier gives an empty one.
    v.supplierId = lookup(refs.contacts, supplier != record.end() && supplier->is_object()
                                             ? PullFields::referenceId(record, "supplier")
                                             : PullFields::referenceId(record, "supplier_id"));
    const auto itemType = record.find("item_type");
    v.productType = itemType != record.end() && itemType->is_string()
                        ? QString::fromStdString(itemType->get<std::string>())
                        : QStringLiteral("product");
    v.reorderLevel = PullReaders::integer(record, "reorder_level").value_or(0);
    // An empty date is a cleared one; a record without the key says nothing of it.
    if (const auto expiry = record.find("expiry_date"); expiry != record.end())
        v.expiryDate = PullReaders::parseDate(*expiry);
    v.expiryAlertDays = PullReaders::integer(record, "expiry_alert_days");
    v.hasVariants = PullReaders::flag(record, "has_variants");
    v.multiUnitEnabled = PullReaders::flag(record, "multi_unit_enabled");
    v.version = PullReaders::integer(record, "version").value_or(1);
    v.now = DateTime::now();
    return v;
}

// The three sets nest: holding adds product type and active to fallback, and full adds the reorder
// level, expiry, variant, multi-unit and version columns to holding.
enum class Columns {
    full,    // a row found by the map or claimed
    holding, // a row that already holds the server id
    fallback // after an insert the unique index refused
};

// Fills only the columns of set; the caller adds the server id, and for a new row the id and
// creation time too. An early return or writeQuantity = false leaves columns unassigned, which is
// how stored values, such as the stock of a product with an unsent sale, are spared.
ProductsCompanion changes(const ProductValues &v, Columns set, bool writeQuantity)
{
    ProductsCompanion c;
    c.name = v.name;
    c.nameAr = v.nameAr;
    c.code = v.code;
    c.sellingPrice = v.sellingPrice;
    c.purchasePrice = v.purchasePrice;
    if (writeQuantity)
        c.quantity = v.quantity;
    c.tax = v.tax;
    c.discount = v.discount;
    c.discountType = v.discountType;
    c.categoryId = v.categoryId;
    c.brandId = v.brandId;
    c.unitId = v.unitId;
    c.supplierId = v.supplierId;
    c.image = v.image;
    c.synced = true;
    c.lastSynced = std::optional<DateTime>(v.now);
    // This is the device's time, not the server's. The duplicate repair orders by updated_at, so
    // the row written last survives a merge.
    c.updatedAt = v.now;
    if (set == Columns::fallback)
        return c;
    c.productType = v.productType;
    c.active = true;
    if (set == Columns::holding)
        return c;
    c.reorderLevel = v.reorderLevel;
    c.expiryDate = v.expiryDate;
    c.expiryAlertDays = v.expiryAlertDays;
    c.hasVariants = v.hasVariants;
    c.multiUnitEnabled = v.multiUnitEnabled;
    c.version = v.version;
    return c;
}

std::optional<QString> firstId(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    const std::optional<SqlRow> row = c.selectFirst(sql, args);
    return row ? std::optional<QString>(row->text(u"id")) : std::nullopt;
}

bool updateRow(SqlConnection &c, const QString &id, const ProductValues &v, Columns set, const ProductRefs &refs)
{
    const ProductsCompanion row = changes(v, set, !refs.pendingStock.contains(id));
    return c.update(row, QStringLiteral("id = ?"), {id}) > 0;
}

// Returns true once the record has a row, and false when the insert was refused and no row holds
// the server id; a record without an id throws. A row claimed, found by server id or inserted is
// added to products, so that a repeat of the record can be found through the map.
bool upsertProduct(SqlConnection &c, const json &record, StagedIdMap &products, const ProductRefs &refs,
                   UnconfirmedRows &orphans)
{
    const std::optional<QString> serverId = PullReaders::idText(record);
    if (!serverId)
        throw std::runtime_error("the record has no id");
    const ProductValues v = read(record, *serverId, refs);

    // An update that touches no row means the map names a product that is gone; the record then
    // falls through and is placed as if unknown.
    if (const std::optional<QString> known = products.value(v.serverId))
        if (updateRow(c, *known, v, Columns::full, refs))
            return true;

    // A product made on this device and never confirmed: by code, else by name. The row is
    // claimed only while it still has no server id.
    std::optional<QString> orphan;
    const std::optional<QString> &code = v.code.value();
    if (code && !code->isEmpty())
        orphan = orphans.match(u"code"_qs, *code);
    // The name is tried only when the code is missing, empty or matched nothing.
    if (!orphan && !v.name.isEmpty())
        orphan = orphans.match(u"name"_qs, v.name);
    if (orphan) {
        orphans.claimed(*orphan);
        ProductsCompanion row = changes(v, Columns::full, !refs.pendingStock.contains(*orphan));
        row.serverId = std::optional<QString>(v.serverId);
        // The condition on server_id covers a row that got one after orphans was read: nothing is
        // updated, and the record goes on to the steps below.
        if (c.update(row, QStringLiteral("id = ? AND server_id IS NULL"), {*orphan}) > 0) {
            products.insert(v.serverId, *orphan);
            qInfo().noquote() << u"DataSync: claimed orphan product "_qs + *orphan + u" → serverId="_qs + v.serverId +
                                     u" (code="_qs + code.value_or(QString()) + u')';
            return true;
        }
    }

    const QString holdingSql = QStringLiteral("SELECT id FROM products WHERE server_id = ? LIMIT 1");
    // Without the unique index nothing would stop a second row with this server id, so a holder is
    // looked for first. With the index that query is saved, and a refused insert leads to the
    // holder instead.
    if (const std::optional<QString> holding =
            refs.uniqueServerIds ? std::nullopt : firstId(c, holdingSql, {v.serverId})) {
        products.insert(v.serverId, *holding);
        updateRow(c, *holding, v, Columns::holding, refs);
        return true;
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The id was made just now, so no unsent sale holds it and the server's quantity can be
    // written.
    ProductsCompanion row = changes(v, Columns::full, true);
    row.id = id;
    row.serverId = std::optional<QString>(v.serverId);
    row.createdAt = v.now;
    try {
        c.insert(row);
    } catch (const DatabaseException &e) {
        // Only the unique server id falls back: any other refusal is the record's failure.
        if (!e.message().contains(QLatin1String("UNIQUE constraint failed")))
            throw;
        qWarning().noquote()
            << u"DataSync: INSERT rejected (likely uq_products_server_id); falling back to UPDATE for serverId="_qs +
                   v.serverId + u": "_qs + e.message();
        // The refused insert left no row, so the holder is read now. A uniqueness refusal over
        // another column finds no holder here and ends in false.
        const std::optional<QString> holding = firstId(c, holdingSql, {v.serverId});
        if (!holding)
            return false;
        products.insert(v.serverId, *holding);
        updateRow(c, *holding, v, Columns::fallback, refs);
        return true;
    }
    products.insert(v.serverId, id);
    return true;
}

// The products that a local sale not yet accepted by the server holds: their stock is the
// device's until that sale is sent.
QCoro::Task<QSet<QString>> pendingStockProducts(AppDatabase &db)
{
    // These are local product ids. A failed read is logged and leaves the set empty, so the pull
    // goes on and takes its quantities from the server.
    QSet<QString> ids;
    try {
        QCoro::Task<SqlRows> reading = db.rawSelect(
            QStringLiteral("SELECT DISTINCT oi.product_id FROM order_items oi JOIN orders o ON o.id = oi.order_id "
                           "WHERE o.synced = 0 AND oi.product_id IS NOT NULL AND oi.product_id <> ''"));
        for (const SqlRow &row : co_await reading)
            ids.insert(sqlValueText(row.at(0)));
    } catch (...) {
        qWarning().noquote() << u"DataSyncService: error building pendingStockProductIds: "_qs + currentError();
    }
    if (!ids.isEmpty())
        qInfo().noquote() << u"DataSyncService: protecting stock for "_qs + QString::number(ids.size()) +
                                 u" products with pending offline orders"_qs;
    co_return ids;
}

} // namespace

QCoro::Task<void> ProductPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    try {
        // Comes before the maps and the unconfirmed rows are read, as a merge deletes rows that
        // they would otherwise name. A failed repair does not stop the pull.
        QCoro::Task<int> repairing = ProductDuplicateRepair::reconcileProductDuplicates(ctx.db);
        co_await repairing;
    } catch (...) {
        qWarning().noquote() << u"DataSync: reconcileProductDuplicates failed: "_qs + currentError();
    }

    QCoro::Task<void> categories = PullIdMapsLoader::fillIfEmpty(ctx.db, u"categories"_qs, ctx.maps.categories);
    co_await categories;
    QCoro::Task<void> brands = PullIdMapsLoader::fillIfEmpty(ctx.db, u"brands"_qs, ctx.maps.brands);
    co_await brands;
    QCoro::Task<void> contacts = PullIdMapsLoader::fillIfEmpty(ctx.db, u"contacts"_qs, ctx.maps.contacts);
    co_await contacts;
    // Refreshed, not just filled if empty, because the repair above may have deleted rows that an
    // already filled map names.
    QCoro::Task<void> products = PullIdMapsLoader::refresh(ctx.db, u"products"_qs, ctx.maps.products);
    co_await products;
    // Units are few, and one this device made may have got its server id from a push since.
    QCoro::Task<void> units = PullIdMapsLoader::refresh(ctx.db, u"units"_qs, ctx.maps.units);
    co_await units;

    // Shared with the upsert callback, which keeps it alive. The maps in it are copies, so later
    // changes to ctx.maps do not reach the records being written.
    auto refs = std::make_shared<ProductRefs>();
    refs->categories = ctx.maps.categories;
    refs->brands = ctx.maps.brands;
    refs->units = ctx.maps.units;
    refs->contacts = ctx.maps.contacts;
    QCoro::Task<SqlRows> readingIndex = ctx.db.rawSelect(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'uq_products_server_id'"));
    refs->uniqueServerIds = !(co_await readingIndex).empty();
    QCoro::Task<QSet<QString>> pending = pendingStockProducts(ctx.db);
    refs->pendingStock = co_await pending;

    EntityPull::Declaration entity;
    entity.entity = u"products"_qs;
    entity.endpoint = u"/product/list"_qs;
    entity.listKey = "products";
    entity.pageSize = 200;
    entity.paging = EntityPull::Paging::pages;
    entity.cursor = EntityPull::Cursor::deviceTime;
    entity.table = u"products"_qs;
    entity.mirror = true;
    entity.ownMap = &PullIdMaps::products;
    QCoro::Task<std::shared_ptr<UnconfirmedRows>> readingOrphans =
        UnconfirmedRows::read(ctx.db, u"products"_qs, {u"code"_qs, u"name"_qs});
    // upsertProduct reports its claims to this object, so the records of a run have to share this
    // one instance.
    std::shared_ptr<UnconfirmedRows> orphans = co_await readingOrphans;
    entity.upsert = [refs, orphans](SqlConnection &c, const json &record, StagedIdMap &own) {
        return upsertProduct(c, record, own, *refs, *orphans);
    };
    entity.write.savepointPerRecord = [](const json &record, const QString &error) {
        const auto id = record.find("id");
        qWarning().noquote() << u"_upsertProduct error for id="_qs +
                                    (id == record.end() ? u"null"_qs : jsonText(*id).left(100)) + u": "_qs + error;
    };
    // An error that leaves the pull is not caught here: it reaches the caller, and the completion
    // line is not logged.
    QCoro::Task<EntityPull::Outcome> pulling = EntityPull::run(ctx, entity, std::move(clock));
    co_await pulling;
    qInfo().noquote() << "DataSync: products sync complete";
}
