/*
 * Reads and changes products in the local database and queues each change for the server. Create,
 * update and remove each use one transaction that writes the row and enqueues its JSON payload, so
 * a change is never queued for a row that was not found. References in a payload are resolved
 * inside that same transaction. Removing a product only marks it inactive, which is why the lists
 * and watches filter on active = 1. The watches pass their rows to a callback, whereas the page
 * and single reads are awaited.
 */
#include "features/products/data/product_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/cleared_text.h"
#include "core/utils/json_text.h"
#include "product_variants_table.h"

#include <QUuid>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString productKind = QStringLiteral("product");

// Keeps the member in the payload with null instead of leaving it out. Text goes through
// textOrNull instead.
template <class T> json orNull(const std::optional<T> &value)
{
    return value ? json(*value) : json(nullptr);
}

// The calendar date the value holds, as the server takes it: no shift into another zone.
json dateOnly(const std::optional<DateTime> &value)
{
    // Ten characters are the length of a yyyy-MM-dd date, so the time of day that follows is cut
    // off.
    return value ? json(value->toString().left(10).toStdString()) : json(nullptr);
}

// The server id of a referenced row when it has one, else its local id, which the push
// replaces once the server id has come; a missing reference stays null.
json reference(SqlConnection &c, const QString &table, const std::optional<QString> &localId)
{
    if (!localId)
        return nullptr;
    const auto row =
        c.selectFirst(QStringLiteral("SELECT server_id FROM ") + table + QStringLiteral(" WHERE id = ?"), {*localId});
    // A missing row and a row whose server_id is still null both fall through to the local id.
    if (row && !isNull(row->value(u"server_id")))
        return row->text(u"server_id").toStdString();
    return localId->toStdString();
}

// The unit's name as the server's unit type, "piece" without one.
json unitWord(SqlConnection &c, const std::optional<QString> &unitId)
{
    static const std::string piece = "piece";
    if (!unitId)
        return piece;
    const auto row = c.selectFirst(QStringLiteral("SELECT name FROM units WHERE id = ?"), {*unitId});
    // A unit id that matches no row also gives "piece", so the server always gets a unit type.
    return row ? json(row->text(u"name").toStdString()) : json(piece);
}

} // namespace

// One page's SQL and values; the search is one bound pattern per column, so "%" and "_" in it
// keep their LIKE meaning and nothing typed reaches the statement's text.
std::pair<QString, SqlArgs> ProductRepository::pageStatement(const ProductPageQuery &query)
{
    QString sql = QStringLiteral("SELECT * FROM products WHERE active = 1");
    // Values are bound by position, so they must be added in the order their "?" appear in the
    // text: the search three times, the category ids, then the offset. A search with two category
    // ids gives 3 + 2 + 1 = 6 values.
    SqlArgs args;
    if (query.search && !query.search->isEmpty()) {
        sql += QStringLiteral(" AND (name LIKE ? OR code LIKE ? OR name_ar LIKE ?)");
        const QString pattern = QLatin1Char('%') + *query.search + QLatin1Char('%');
        args.insert(args.end(), 3, pattern);
    }
    // A list of categories wins over the single one; an empty list counts as none given and lets
    // the single one apply.
    if (query.categoryIds && !query.categoryIds->isEmpty()) {
        QStringList marks;
        for (const QString &id : *query.categoryIds) {
            // One mark is added per id, so three ids give "IN (?,?,?)" and the ids themselves stay
            // out of the SQL text.
            marks << QStringLiteral("?");
            args.push_back(id);
        }
        sql += QStringLiteral(" AND category_id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    } else if (query.categoryId) {
        sql += QStringLiteral(" AND category_id = ?");
        args.push_back(*query.categoryId);
    }
    // The order cannot be bound, so it is joined in; orderFor returns only its own fixed texts,
    // never the caller's word.
    sql += QStringLiteral(" ORDER BY ") + ProductRepository::orderFor(query.sort);
    sql += QStringLiteral(" LIMIT ") + QString::number(ProductRepository::pageSize) + QStringLiteral(" OFFSET ?");
    // A negative offset is taken as 0, the first page.
    args.push_back(qint64(std::max(0, query.offset)));
    return {sql, args};
}

namespace {

// Runs a hand-written statement and maps its rows to products; the statement must select the whole
// product row, as both callers do with SELECT *.
std::vector<Product> mapped(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    std::vector<Product> rows;
    c.forEachRow(sql, args, [&](const SqlRow &r) { rows.push_back(ProductsTable::map(r)); });
    return rows;
}

} // namespace

// A sort word that is not known falls back to name order. The result goes straight into the SQL,
// so it must never contain the word passed in.
QString ProductRepository::orderFor(const QString &sort)
{
    // The id settles ties, so paging neither repeats nor skips products of the same name or price.
    if (sort == u"priceAsc")
        return QStringLiteral("selling_price ASC, id ASC");
    if (sort == u"priceDesc")
        return QStringLiteral("selling_price DESC, id ASC");
    if (sort == u"newest")
        return QStringLiteral("created_at DESC, id ASC");
    return QStringLiteral("name ASC, id ASC");
}

// Has seven placeholders, three for the product's own columns and four for its variants', all
// meant for the same lower-case pattern. Adding or dropping one means changing the number of
// values bound in watchAll.
QString ProductRepository::watchAllSearchSql()
{
    // Variants are matched through IN, which reads product_variants once, rather than once per
    // product as a correlated EXISTS would.
    return QStringLiteral(
        "SELECT * FROM products WHERE active = 1 AND (lower(name) LIKE ? OR lower(code) LIKE ? OR lower(name_ar) LIKE "
        "? "
        "OR id IN (SELECT product_id FROM product_variants WHERE active = 1 AND (lower(name) LIKE ? OR lower(code) "
        "LIKE ? OR lower(barcode) LIKE ? OR lower(name_ar) LIKE ?))) ORDER BY name ASC, id ASC");
}

QCoro::Task<QString> ProductRepository::create(NewProduct product)
{
    // The id is made locally, so the product can be stored and referred to before the server has
    // seen it.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const DateTime now = DateTime::now();
    // The work captures copies of the id, the time and the product, so it does not depend on this
    // function's locals.
    auto created =
        m_scope.syncQueueDao().transaction([id, now, product](SqlConnection &c, SyncQueueDao::Writer &queue) {
            ProductsCompanion row = ProductsCompanion::insert(id, product.name, product.sellingPrice);
            row.nameAr = product.nameAr;
            row.code = product.code;
            row.purchasePrice = product.purchasePrice;
            row.quantity = product.quantity;
            row.tax = product.tax;
            row.discount = product.discount;
            row.discountType = product.discountType;
            row.categoryId = product.categoryId;
            row.brandId = product.brandId;
            row.unitId = product.unitId;
            // NewProduct's supplier and image are not taken over: both are set to null here, and
            // the payload sends a null supplier to match.
            row.supplierId = std::optional<QString>();
            row.image = std::optional<QString>();
            row.reorderLevel = product.reorderLevel;
            row.expiryDate = product.expiryDate;
            row.expiryAlertDays = product.expiryAlertDays;
            row.multiUnitEnabled = product.multiUnitEnabled;
            row.createdAt = now;
            row.updatedAt = now;
            c.insert(row);

            json payload;
            payload["local_id"] = id.toStdString();
            payload["name"] = product.name.toStdString();
            payload["name_ar"] = textOrNull(product.nameAr);
            // Without a code, "product_code" goes as empty text while "code" goes as null.
            payload["product_code"] = product.code.value_or(QString()).toStdString();
            payload["code"] = textOrNull(product.code);
            payload["selling_price"] = product.sellingPrice;
            payload["purchase_price"] = product.purchasePrice;
            payload["quantity"] = product.quantity;
            payload["tax"] = product.tax;
            payload["discount"] = product.discount;
            payload["discount_type"] = product.discountType.toStdString();
            // Read through this transaction's connection, so the payload carries whatever the
            // referenced row holds at this moment: the server id if it has come, else the local
            // one.
            payload["category_id"] = reference(c, QStringLiteral("categories"), product.categoryId);
            payload["brand_id"] = reference(c, QStringLiteral("brands"), product.brandId);
            payload["unit_id"] = reference(c, QStringLiteral("units"), product.unitId);
            payload["unit_type"] = unitWord(c, product.unitId);
            payload["unit_value"] = 1;
            payload["supplier_id"] = nullptr;
            payload["reorder_level"] = product.reorderLevel;
            payload["expiry_date"] = dateOnly(product.expiryDate);
            payload["expiry_alert_days"] = orNull(product.expiryAlertDays);
            payload["multi_unit_enabled"] = product.multiUnitEnabled;
            // The last text is built from the product's id, so it differs for each product
            // created.
            queue.enqueue(QueuedChange(QStringLiteral("/product/store"), id, productKind, QStringLiteral("POST"),
                                       QStringLiteral("create"), compactJson(payload), 1,
                                       QStringLiteral("create-product-") + id));
        });
    // The id is returned only once the transaction is done; if it fails, the caller gets the
    // exception and no id.
    co_await created;
    co_return id;
}

// Writes the local row first, then builds the payload from the edit plus the two stored values it
// needs, the unit and the version. All of it runs in one transaction, so no other write can come
// between the row and its queued change.
QCoro::Task<void> ProductRepository::update(QString id, ProductChanges changes)
{
    const DateTime now = DateTime::now();
    auto updated =
        m_scope.syncQueueDao().transaction([id, now, changes](SqlConnection &c, SyncQueueDao::Writer &queue) {
            ProductsCompanion row;
            changes.applyTo(row);
            row.synced = false;
            row.updatedAt = now;
            // No row changed means the id is unknown; throwing here comes before the enqueue, so
            // the server is told nothing.
            if (c.update(row, QStringLiteral("id = ?"), {id}) == 0)
                throw RecordNotFound(productKind, id);

            // The update has just matched this id, so the row is there and value() has something
            // to return.
            const auto stored =
                c.selectFirst(QStringLiteral("SELECT unit_id, version FROM products WHERE id = ?"), {id}).value();
            // The unit for the unit type is the edit's own or, failing that, the stored one. If
            // only the price of a product sold by "box" changes, unit_id goes as null but
            // unit_type still goes as "box" and is not reset to "piece".
            std::optional<QString> unitId = changes.unitId;
            if (!unitId && !isNull(stored.value(u"unit_id")))
                unitId = stored.text(u"unit_id");

            // What this edit does not give goes as null, which the server keeps as it was; what
            // it empties goes as the empty text, which clears it.
            json payload;
            payload["id"] = id.toStdString();
            payload["name"] = textOrNull(changes.name);
            payload["name_ar"] = givenOrCleared(changes.nameAr);
            payload["product_code"] = givenOrCleared(changes.code);
            // Both members carry the same code, whether given, cleared or left alone.
            payload["code"] = payload["product_code"];
            payload["selling_price"] = changes.sellingPrice;
            payload["purchase_price"] = changes.purchasePrice;
            payload["quantity"] = changes.quantity;
            payload["tax"] = changes.tax;
            payload["discount"] = orNull(changes.discount);
            payload["discount_type"] = textOrNull(changes.discountType);
            // Only what this edit names: a reference it leaves out goes as null, as the server expects.
            payload["category_id"] = reference(c, QStringLiteral("categories"), changes.categoryId);
            payload["brand_id"] = reference(c, QStringLiteral("brands"), changes.brandId);
            payload["unit_id"] = reference(c, QStringLiteral("units"), changes.unitId);
            payload["unit_type"] = unitWord(c, unitId);
            payload["unit_value"] = 1;
            payload["reorder_level"] = orNull(changes.reorderLevel);
            // There are three cases: a new date is sent as a date, a cleared one as the clearing
            // value, and an untouched one as null. A new date wins if the clear flag is set as
            // well. The alert days below follow the same rule.
            payload["expiry_date"] =
                !changes.expiryDate && changes.clearExpiryDate ? clearedMember() : dateOnly(changes.expiryDate);
            payload["expiry_alert_days"] = !changes.expiryAlertDays && changes.clearExpiryAlertDays
                                               ? clearedMember()
                                               : orNull(changes.expiryAlertDays);
            payload["multi_unit_enabled"] = orNull(changes.multiUnitEnabled);
            // The version comes from the stored row, not from the edit.
            payload["version"] = stored.integer(u"version");
            queue.enqueue(QueuedChange(QStringLiteral("/product/update"), id, productKind, QStringLiteral("POST"),
                                       QStringLiteral("update"), compactJson(payload)));
        });
    co_await updated;
}

// The row stays in the table with active set to false, so records that refer to the product by id
// can still find it through getById.
QCoro::Task<void> ProductRepository::remove(QString id)
{
    auto removed = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        ProductsCompanion row;
        row.active = false;
        row.synced = false;
        if (c.update(row, QStringLiteral("id = ?"), {id}) == 0)
            throw RecordNotFound(productKind, id);
        // The nested braces make a JSON object with the single member "id", not an array.
        queue.enqueue(QueuedChange(QStringLiteral("/product/delete"), id, productKind, QStringLiteral("DELETE"),
                                   QStringLiteral("delete"), compactJson(json{{"id", id.toStdString()}})));
    });
    co_await removed;
}

QCoro::Task<std::vector<Product>> ProductRepository::getPage(ProductPageQuery query)
{
    auto [sql, args] = pageStatement(query);
    // The statement and its values are copied into the work, since it runs apart from this
    // function's locals.
    auto rows = m_scope.appDatabase().run([sql = sql, args = args](SqlConnection &c) { return mapped(c, sql, args); });
    co_return co_await rows;
}

QCoro::Task<std::optional<Product>> ProductRepository::getById(QString id)
{
    // There is no filter on active here, so a removed product is still returned; an unknown id
    // gives an empty optional.
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ProductsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

// Calls back with the active products in name order, all of them or those that match the search.
// The caller owns the returned watch.
std::unique_ptr<QueryWatch> ProductRepository::watchAll(std::optional<QString> search, Rows onRows, Failure onError)
{
    if (!search || search->isEmpty()) {
        return m_scope.appDatabase().watch<std::vector<Product>>(
            {ProductsTable::sqlName()},
            [](SqlConnection &c) {
                return c.select<ProductsTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name ASC, id ASC"));
            },
            std::move(onRows), std::move(onError));
    }
    // The pattern is lower-cased because the statement compares it with lower(...) of each column.
    const QString pattern = QLatin1Char('%') + search->toLower() + QLatin1Char('%');
    // Round brackets make seven copies of the pattern, one for each placeholder in
    // watchAllSearchSql.
    SqlArgs args(7, pattern);
    // Variants are watched too, because a renamed variant or a new barcode can change which
    // products match even when no product row changes.
    return m_scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName(), ProductVariantsTable::sqlName()},
        [args](SqlConnection &c) { return mapped(c, watchAllSearchSql(), args); }, std::move(onRows),
        std::move(onError));
}

// Matches the local category id, the one stored in the product row, and not the server's.
std::unique_ptr<QueryWatch> ProductRepository::watchByCategory(QString categoryId, Rows onRows, Failure onError)
{
    return m_scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [categoryId](SqlConnection &c) {
            return c.select<ProductsTable>(QStringLiteral("active = 1 AND category_id = ?"), {categoryId},
                                           QStringLiteral("name ASC, id ASC"));
        },
        std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch>
ProductRepository::watchCategories(std::function<void(const std::vector<Category> &)> onRows, Failure onError)
{
    // Watches the categories table alone, so changes to products do not concern it.
    return m_scope.appDatabase().watch<std::vector<Category>>(
        {CategoriesTable::sqlName()},
        [](SqlConnection &c) {
            return c.select<CategoriesTable>(QStringLiteral("active = 1"), {}, QStringLiteral("name ASC, id ASC"));
        },
        std::move(onRows), std::move(onError));
}
