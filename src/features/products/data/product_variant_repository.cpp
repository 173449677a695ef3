/*
 * Stores variants in the local database and queues the matching server request in the same
 * transaction, so a row change and its request are kept or dropped together. Creating also flags
 * the parent product and looks up its server id for the payload, while updating reads the stored
 * variant for its own. Both writes share the helpers for figures and optional texts, and a missing
 * row ends either one with an exception before anything is queued. The two reads by product share
 * one query.
 */
#include "features/products/data/product_variant_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/cleared_text.h"
#include "core/utils/json_text.h"
#include "products_table.h"

#include <QDebug>
#include <QUuid>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString variantKind = QStringLiteral("product_variant");

// The figures both payloads carry, in their order.
void putFigures(json &payload, const VariantFields &fields)
{
    // The payload is an ordered_json, which keeps keys in insertion order, so the place of this
    // call decides where the five figures land. The reorder level is left to the callers: create
    // puts it after the discount type, update straight after the figures.
    payload["selling_price"] = fields.sellingPrice;
    payload["purchase_price"] = fields.purchasePrice;
    payload["quantity"] = fields.quantity;
    payload["tax"] = fields.tax;
    payload["discount"] = fields.discount;
}

// The figures every write of a variant stores, new or edited.
void setFigures(ProductVariantsCompanion &row, const VariantFields &fields)
{
    row.sellingPrice = fields.sellingPrice;
    row.purchasePrice = fields.purchasePrice;
    row.quantity = fields.quantity;
    row.tax = fields.tax;
    row.discount = fields.discount;
    row.reorderLevel = fields.reorderLevel;
}

// A text as a row holds it: the empty text is none.
std::optional<QString> storedText(const std::optional<QString> &text)
{
    // None stays none, "" becomes none and "A1" stays "A1". Since none and empty come out alike
    // here, update must test whether a text was given before it calls this.
    return text && text->isEmpty() ? std::nullopt : text;
}

std::vector<ProductVariant> activeVariantsOf(SqlConnection &c, const QString &productId)
{
    // The id breaks ties, so variants with an equal sort order keep the same sequence from one
    // read to the next.
    return c.select<ProductVariantsTable>(QStringLiteral("product_id = ? AND active = 1"), {productId},
                                          QStringLiteral("sort_order ASC, id ASC"));
}

} // namespace

QCoro::Task<ProductVariant> ProductVariantRepository::create(QString productId, VariantFields fields)
{
    // The id is made here, not by the database, because the row, the payload's local_id, the queue
    // entry and the log line must all carry the same one.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const DateTime now = DateTime::now();
    auto created =
        m_scope.syncQueueDao().transaction([id, now, productId, fields](SqlConnection &c, SyncQueueDao::Writer &queue) {
            // The flag on the product comes first: a variant of no product would be sent under an
            // id the server can never learn.
            ProductsCompanion parent;
            // Only these two columns are set, so the product's other values stay as stored. An
            // update count of 0 means the product has no row, and the throw then leaves the
            // transaction before the variant is inserted.
            parent.hasVariants = true;
            parent.synced = false;
            if (c.update(parent, QStringLiteral("id = ?"), {productId}) == 0)
                throw RecordNotFound(QStringLiteral("product"), productId);

            ProductVariantsCompanion row;
            row.id = id;
            row.productId = productId;
            row.name = fields.name;
            row.nameAr = storedText(fields.nameAr);
            row.code = storedText(fields.code);
            row.barcode = storedText(fields.barcode);
            setFigures(row, fields);
            // New variants get a fixed discount type, as VariantFields has none to give. The
            // payload below repeats the literal, so change both together or the server gets
            // another type than the row holds.
            row.discountType = QStringLiteral("flat");
            row.synced = false;
            row.createdAt = now;
            row.updatedAt = now;
            c.insert(row);

            const auto product =
                c.selectFirst(QStringLiteral("SELECT server_id FROM products WHERE id = ?"), {productId});
            // A product the server already knows goes under its server id, any other under its
            // local one: with server_id "57" the payload says "57", with a null server_id it says
            // productId.
            const bool known = product && !isNull(product->value(u"server_id"));
            json payload;
            payload["local_id"] = id.toStdString();
            payload["product_id"] = (known ? product->text(u"server_id") : productId).toStdString();
            payload["name"] = fields.name.toStdString();
            // Here an emptied text and one not given both go as null, since a new variant has
            // nothing to clear. An update has to tell the two apart and uses givenOrCleared
            // instead.
            payload["name_ar"] = textOrNull(storedText(fields.nameAr));
            payload["product_code"] = textOrNull(storedText(fields.code));
            payload["barcode"] = textOrNull(storedText(fields.barcode));
            putFigures(payload, fields);
            payload["discount_type"] = "flat";
            payload["reorder_level"] = fields.reorderLevel;
            queue.enqueue(QueuedChange(QStringLiteral("/product-variant/store"), id, variantKind,
                                       QStringLiteral("POST"), QStringLiteral("create"), compactJson(payload)));
            // Reads the row back so the caller also gets the columns not set above. The
            // dereference relies on the insert just made in this same transaction.
            return *c.selectSingle<ProductVariantsTable>(QStringLiteral("id = ?"), {id});
        });
    // An exception thrown inside the transaction comes out at this co_await, so the log line is
    // reached only after a successful write.
    ProductVariant variant = co_await created;
    qDebug().noquote()
        << QStringLiteral("ProductVariantRepo: created variant %1 for product %2, enqueued sync").arg(id, productId);
    co_return variant;
}

QCoro::Task<void> ProductVariantRepository::update(QString id, VariantFields fields)
{
    const DateTime now = DateTime::now();
    auto updated = m_scope.syncQueueDao().transaction([id, now, fields](SqlConnection &c, SyncQueueDao::Writer &queue) {
        // The stored row serves twice: it proves the id exists before a change is queued for it,
        // and it supplies the server id for the payload.
        const std::optional<ProductVariant> stored =
            c.selectSingle<ProductVariantsTable>(QStringLiteral("id = ?"), {id});
        if (!stored)
            throw RecordNotFound(QStringLiteral("product variant"), id);

        // An Arabic name, code or barcode not given keeps the stored one and goes as null, which the
        // server keeps too; one emptied is stored as none and goes as the empty text, which clears it.
        ProductVariantsCompanion row;
        row.name = fields.name;
        if (fields.nameAr)
            row.nameAr = storedText(fields.nameAr);
        if (fields.code)
            row.code = storedText(fields.code);
        if (fields.barcode)
            row.barcode = storedText(fields.barcode);
        setFigures(row, fields);
        row.synced = false;
        row.updatedAt = now;
        c.update(row, QStringLiteral("id = ?"), {id});

        json payload;
        // The payload names the variant by its server id once it has one, else by its local id.
        // The queue entry below is filed under the local id in both cases.
        payload["id"] = stored->serverId.value_or(id).toStdString();
        payload["name"] = fields.name.toStdString();
        payload["name_ar"] = givenOrCleared(fields.nameAr);
        payload["product_code"] = givenOrCleared(fields.code);
        payload["barcode"] = givenOrCleared(fields.barcode);
        putFigures(payload, fields);
        payload["reorder_level"] = fields.reorderLevel;
        queue.enqueue(QueuedChange(QStringLiteral("/product-variant/update"), id, variantKind, QStringLiteral("POST"),
                                   QStringLiteral("update"), compactJson(payload)));
    });
    co_await updated;
    qDebug().noquote() << QStringLiteral("ProductVariantRepo: updated variant %1, enqueued sync").arg(id);
}

QCoro::Task<std::optional<ProductVariant>> ProductVariantRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ProductVariantsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch>
ProductVariantRepository::watchByProduct(QString productId,
                                         std::function<void(const std::vector<ProductVariant> &)> onRows,
                                         std::function<void(const QString &)> onError)
{
    // The query captures productId by value because it runs again on table changes, long after
    // this call and its parameter are gone.
    return m_scope.appDatabase().watch<std::vector<ProductVariant>>(
        {ProductVariantsTable::sqlName()}, [productId](SqlConnection &c) { return activeVariantsOf(c, productId); },
        std::move(onRows), std::move(onError));
}

QCoro::Task<std::vector<ProductVariant>> ProductVariantRepository::getByProduct(QString productId)
{
    auto rows = m_scope.appDatabase().run([productId](SqlConnection &c) { return activeVariantsOf(c, productId); });
    co_return co_await rows;
}
