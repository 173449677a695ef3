#include "features/purchase_orders/data/purchase_order_payload.h"

#include "core/db/sql_connection.h"
#include "core/sync/payload_resolver.h"

using json = nlohmann::ordered_json;

namespace {

// A record an order names, as the server would be told of it.
struct Named
{
    bool exists = false;
    std::optional<QString> serverId;
};

// `table` is one of this file's fixed names; the id is bound.
Named namedIn(SqlConnection &c, const char *table, const QString &id)
{
    const std::optional<SqlRow> row =
        c.selectFirst(u"SELECT server_id FROM "_qs + QString::fromLatin1(table) + u" WHERE id = ?"_qs, {id});
    if (!row)
        return {};
    const SqlValue &serverId = row->value(u"server_id");
    if (isNull(serverId) || sqlValueText(serverId).isEmpty())
        return {true, std::nullopt};
    return {true, sqlValueText(serverId)};
}

// The member by the record's server id, else its local id; only a numeric server id leaves the
// body resolved. A record gone from the device is left out when it may be (`optional`), else sent
// by its local id for the push to hold.
void addNamed(SqlConnection &c, PurchaseOrderPayload::Body &body, json &object, const char *key, const char *table,
              const QString &id, bool optional)
{
    const Named named = namedIn(c, table, id);
    if (!named.exists && optional)
        return;
    if (named.serverId) {
        const json value = PayloadResolver::serverIdJson(*named.serverId);
        body.resolved = body.resolved && value.is_number_integer();
        object[key] = value;
        return;
    }
    body.resolved = false;
    object[key] = id.toStdString();
}

struct StoredLine
{
    QString productId;
    std::optional<QString> variantId;
    double quantity;
    double unitPrice;
    double tax;
    double discount;
    std::optional<QString> unitId;
    std::optional<double> conversionFactor;
};

json itemsOf(SqlConnection &c, PurchaseOrderPayload::Body &body, const std::vector<StoredLine> &lines)
{
    json items = json::array();
    for (const StoredLine &line : lines) {
        json item = json::object();
        addNamed(c, body, item, "product_id", "products", line.productId, false);
        item["quantity"] = line.quantity;
        item["unit_price"] = line.unitPrice;
        item["tax"] = line.tax;
        item["discount"] = line.discount;
        if (line.variantId)
            addNamed(c, body, item, "variant_id", "product_variants", *line.variantId, true);
        if (line.unitId) {
            addNamed(c, body, item, "unit_id", "units", *line.unitId, true);
            if (item.contains("unit_id") && line.conversionFactor)
                item["conversion_factor"] = *line.conversionFactor;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

namespace PurchaseOrderPayload {

Body stored(SqlConnection &c, const QString &orderId)
{
    Body body;
    body.payload = json::object();
    const std::optional<PurchaseOrder> order = c.selectSingle<PurchaseOrdersTable>(u"id = ?"_qs, {orderId});
    if (!order)
        return body;
    addNamed(c, body, body.payload, "supplier_id", "contacts", order->supplierId, false);
    std::vector<StoredLine> lines;
    for (const PurchaseOrderItem &item :
         c.select<PurchaseOrderItemsTable>(u"purchase_order_id = ?"_qs, {orderId}, u"rowid"_qs))
        lines.push_back({item.productId, item.variantId, item.quantity, item.unitPrice, item.tax, item.discount,
                         item.unitId, item.conversionFactor});
    body.payload["items"] = itemsOf(c, body, lines);
    if (order->notes)
        body.payload["notes"] = order->notes->toStdString();
    return body;
}

json edit(SqlConnection &c, const QString &serverId, const std::optional<QString> &supplierId,
          const std::optional<QString> &notes, const std::vector<PurchaseOrderItemInput> &items)
{
    Body body;
    body.payload = json{{"id", PayloadResolver::serverIdJson(serverId)}};
    if (supplierId)
        addNamed(c, body, body.payload, "supplier_id", "contacts", *supplierId, false);
    if (notes)
        body.payload["notes"] = notes->toStdString();
    std::vector<StoredLine> lines;
    for (const PurchaseOrderItemInput &line : items)
        lines.push_back({line.productId, line.variantId, line.quantity, line.unitPrice, line.taxAmount,
                         line.discountAmount, line.unitId, line.conversionFactor});
    body.payload["items"] = itemsOf(c, body, lines);
    return body.payload;
}

} // namespace PurchaseOrderPayload
