/*
 * Builds the JSON bodies that tell the server of a purchase order's creation or edit. For the
 * items, the lines' ids are gathered first, namedIn looks them up once per table, and addNamed
 * then writes each reference from what was found. The Body handed along by reference collects what
 * the caller must know besides the payload: whether it is resolved and which product was not
 * found. The database is only read here.
 */
#include "features/purchase_orders/data/purchase_order_payload.h"

#include "core/db/sql_connection.h"
#include "core/sync/payload_resolver.h"

#include <QHash>
#include <QStringList>

using json = nlohmann::ordered_json;

namespace {

using PurchaseOrderPayload::Named;
using PurchaseOrderPayload::NamedRecords;

// The member by the record's server id, else its local id; only a numeric server id leaves the
// body resolved. A record gone from the device is left out when it may be (`optional`), else sent
// by its local id for the push to hold.
void addNamed(PurchaseOrderPayload::Body &body, json &object, const char *key, const NamedRecords &records,
              const QString &id, bool optional)
{
    // An id that was not found gives a default Named: exists is false and there is no server id.
    const Named named = records.value(id);
    if (!named.exists && optional)
        return;
    if (named.serverId) {
        const json value = PayloadResolver::serverIdJson(*named.serverId);
        // Once false it stays false, whatever later members bring. A server id that is not an
        // integer is still sent.
        body.resolved = body.resolved && value.is_number_integer();
        object[key] = value;
        return;
    }
    body.resolved = false;
    object[key] = id.toStdString();
}

using Line = PurchaseOrderItemInput;

json itemsOf(SqlConnection &c, PurchaseOrderPayload::Body &body, const std::vector<Line> &lines)
{
    QStringList products;
    QStringList variants;
    QStringList units;
    for (const Line &line : lines) {
        products << line.productId;
        if (line.variantId)
            variants << *line.variantId;
        if (line.unitId)
            units << *line.unitId;
    }
    const NamedRecords productRows = PurchaseOrderPayload::namedIn(c, "products", products);
    const NamedRecords variantRows = PurchaseOrderPayload::namedIn(c, "product_variants", variants);
    const NamedRecords unitRows = PurchaseOrderPayload::namedIn(c, "units", units);
    json items = json::array();
    for (const Line &line : lines) {
        // Keeps the first such product and goes on building; refusing the order is left to the
        // caller.
        if (!body.missingProduct && !productRows.contains(line.productId))
            body.missingProduct = line.productId;
        json item = json::object();
        addNamed(body, item, "product_id", productRows, line.productId, false);
        item["quantity"] = line.quantity;
        item["unit_price"] = line.unitPrice;
        item["tax"] = line.taxAmount;
        item["discount"] = line.discountAmount;
        if (line.variantId)
            addNamed(body, item, "variant_id", variantRows, *line.variantId, true);
        if (line.unitId) {
            addNamed(body, item, "unit_id", unitRows, *line.unitId, true);
            // The factor has meaning only beside its unit: when the unit is gone from the device
            // and unit_id was left out, the factor is left out too.
            if (item.contains("unit_id") && line.conversionFactor)
                item["conversion_factor"] = *line.conversionFactor;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// The supplier is not optional: one gone from the device is still named, by its local id, and
// leaves the body unresolved.
void addSupplier(SqlConnection &c, PurchaseOrderPayload::Body &body, const QString &supplierId)
{
    addNamed(body, body.payload, "supplier_id", PurchaseOrderPayload::namedIn(c, "contacts", {supplierId}), supplierId,
             false);
}

} // namespace

namespace PurchaseOrderPayload {

NamedRecords namedIn(SqlConnection &c, const char *table, const QStringList &ids)
{
    NamedRecords found;
    if (ids.isEmpty())
        return found;
    // The ids travel as one JSON array in a single bound value, so the statement has one
    // placeholder for 1 id or 500, and a repeated id does no harm.
    json list = json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    const SqlRows rows = c.select(u"SELECT id, server_id FROM "_qs + QString::fromLatin1(table) +
                                      u" WHERE id IN (SELECT value FROM json_each(?))"_qs,
                                  {QString::fromStdString(list.dump())});
    for (const SqlRow &row : rows) {
        const SqlValue &serverId = row.value(u"server_id");
        // A null and an empty server_id both count as none. The row is still entered as existing,
        // which keeps a record not yet sent apart from one gone from the device.
        const bool has = !isNull(serverId) && !sqlValueText(serverId).isEmpty();
        found.insert(row.text(u"id"), {true, has ? std::optional(sqlValueText(serverId)) : std::nullopt});
    }
    return found;
}

json orderReference(const PurchaseOrder &order)
{
    if (order.serverId && !order.serverId->isEmpty())
        return PayloadResolver::serverIdJson(*order.serverId);
    return order.id.toStdString();
}

// A product that is not found does not stop the build, so missingProduct has to be checked before
// the body is used.
Body creation(SqlConnection &c, const QString &supplierId, const std::vector<PurchaseOrderItemInput> &items,
              const std::optional<QString> &notes)
{
    Body body;
    body.payload = json::object();
    addSupplier(c, body, supplierId);
    body.payload["items"] = itemsOf(c, body, items);
    if (notes)
        body.payload["notes"] = notes->toStdString();
    return body;
}

// Returns the payload alone, dropping resolved and missingProduct. PurchaseOrderRepository::update
// runs creation over the same lines first and refuses a missing product there.
json edit(SqlConnection &c, const QString &serverId, const std::optional<QString> &supplierId,
          const std::optional<QString> &notes, const std::vector<PurchaseOrderItemInput> &items)
{
    Body body;
    body.payload = json{{"id", PayloadResolver::serverIdJson(serverId)}};
    if (supplierId)
        addSupplier(c, body, *supplierId);
    if (notes)
        body.payload["notes"] = notes->toStdString();
    body.payload["items"] = itemsOf(c, body, items);
    return body.payload;
}

} // namespace PurchaseOrderPayload
