#include "features/service_items/data/service_item_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/json_text.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace {
using json = nlohmann::ordered_json;

const QString kServiceItemEntity = QStringLiteral("product");
const QString serviceType = QStringLiteral("service");
const QString percent = QStringLiteral("percent");
// Active or not, and only of this kind: the other products are no service items.
const QString serviceRow = QStringLiteral("id = ? AND product_type = 'service'");

// The payload's members after its "id" (update) or from the start (create), in the server's order.
json payloadOf(const ServiceItemFields &f, bool creating)
{
    json payload = json::object();
    payload["name"] = jsonString(f.name);
    payload["name_ar"] = textOrNull(f.nameAr);
    payload["product_code"] = jsonString(f.code);
    payload["selling_price"] = f.sellingPrice;
    // Whole zeros: a service keeps no stock and costs nothing to buy.
    payload["purchase_price"] = 0;
    if (creating)
        payload["quantity"] = 0;
    payload["tax"] = f.tax;
    payload["discount"] = f.discount;
    payload["discount_type"] = "percent";
    payload["item_type"] = "service";
    if (creating)
        payload["unit_type"] = "service";
    payload["category_id"] = nullptr;
    payload["description"] = textOrNull(f.description);
    return payload;
}

// The service item's row, or RecordNotFound: a change queued for an id without one would reach
// the server as a record nobody has, and another kind of product must not be turned into one.
Product requireItem(SqlConnection &c, const QString &id)
{
    std::optional<Product> row = c.selectSingle<ProductsTable>(serviceRow, {id});
    if (!row)
        throw RecordNotFound(QStringLiteral("Service item"), id);
    return std::move(*row);
}

// The id the server knows the item by, as text, or the local id, which the push replaces once
// the item's creation has brought its server id.
json idOf(const Product &row)
{
    return jsonString(row.serverId.value_or(row.id));
}
} // namespace

QCoro::Task<QString> ServiceItemRepository::create(ServiceItemFields fields)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const DateTime now = DateTime::now();
    ProductsCompanion row = ProductsCompanion::insert(id, fields.name, fields.sellingPrice);
    row.nameAr = fields.nameAr;
    row.code = std::optional<QString>(fields.code);
    row.tax = fields.tax;
    row.discount = fields.discount;
    row.discountType = percent;
    row.purchasePrice = 0.0;
    row.quantity = 0.0;
    row.categoryId = std::optional<QString>();
    row.productType = serviceType;
    row.active = true;
    row.synced = false;
    row.createdAt = now;
    row.updatedAt = now;
    const QString payload = compactJson(payloadOf(fields, true));
    auto written =
        m_scope.syncQueueDao().transaction([row, id, payload](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.insert(row);
            queue.enqueue({QStringLiteral("/product/store"), id, kServiceItemEntity, QStringLiteral("POST"),
                           QStringLiteral("create"), payload});
        });
    co_await written;
    co_return id;
}

QCoro::Task<void> ServiceItemRepository::update(QString id, ServiceItemFields fields)
{
    ProductsCompanion changes;
    changes.name = fields.name;
    changes.nameAr = fields.nameAr;
    changes.code = std::optional<QString>(fields.code);
    changes.sellingPrice = fields.sellingPrice;
    changes.tax = fields.tax;
    changes.discount = fields.discount;
    changes.discountType = percent;
    changes.categoryId = std::optional<QString>();
    changes.synced = false;
    changes.updatedAt = DateTime::now();
    json body = payloadOf(fields, false);
    auto written = m_scope.syncQueueDao().transaction(
        [id, changes, body = std::move(body)](SqlConnection &c, SyncQueueDao::Writer &queue) {
            const Product row = requireItem(c, id);
            c.update(changes, QStringLiteral("id = ?"), {id});
            json payload = {{"id", idOf(row)}};
            payload.update(body);
            queue.enqueue({QStringLiteral("/product/update"), id, kServiceItemEntity, QStringLiteral("PUT"),
                           QStringLiteral("update"), compactJson(payload)});
        });
    co_await written;
}

QCoro::Task<void> ServiceItemRepository::remove(QString id)
{
    ProductsCompanion changes;
    changes.active = false;
    changes.synced = false;
    auto written = m_scope.syncQueueDao().transaction([id, changes](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const Product row = requireItem(c, id);
        c.update(changes, QStringLiteral("id = ?"), {id});
        // Queued also while the item's creation still waits to be sent: without it the creation
        // would make the item on the server and the next pull would bring it back.
        queue.enqueue({QStringLiteral("/product/delete"), id, kServiceItemEntity, QStringLiteral("DELETE"),
                       QStringLiteral("delete"), compactJson(json{{"id", idOf(row)}}), 2});
    });
    co_await written;
}

QCoro::Task<std::optional<Product>> ServiceItemRepository::getById(QString id)
{
    auto row =
        m_scope.appDatabase().run([id](SqlConnection &c) { return c.selectSingle<ProductsTable>(serviceRow, {id}); });
    co_return co_await row;
}

namespace {
std::unique_ptr<QueryWatch> watchWhere(AppScope &scope, QString where, SqlArgs args, ServiceItemRepository::Rows onRows,
                                       ServiceItemRepository::Failure onError)
{
    return scope.appDatabase().watch<std::vector<Product>>(
        {ProductsTable::sqlName()},
        [where, args](SqlConnection &c) {
            // Seconds are all created_at keeps: of items made in one second, the later insert first.
            return c.select<ProductsTable>(where, args, QStringLiteral("created_at DESC, rowid DESC"));
        },
        std::move(onRows), std::move(onError));
}
} // namespace

std::unique_ptr<QueryWatch> ServiceItemRepository::watchAll(Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("product_type = 'service' AND active = 1"), {}, std::move(onRows),
                      std::move(onError));
}

std::unique_ptr<QueryWatch> ServiceItemRepository::watchFiltered(QString search, Rows onRows, Failure onError)
{
    // The text exactly as typed, in one bound pattern: "%" and "_" keep their LIKE meaning.
    const QString pattern = u'%' + search + u'%';
    return watchWhere(m_scope,
                      QStringLiteral("product_type = 'service' AND active = 1 AND "
                                     "(name LIKE ? OR name_ar LIKE ? OR code LIKE ?)"),
                      {pattern, pattern, pattern}, std::move(onRows), std::move(onError));
}
