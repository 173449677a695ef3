#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class SqlConnection;

// What the server is told of an order. A record the order names goes by its server id when it
// has one; a supplier, product, variant or unit that is only on the device goes by its local id,
// which the push replaces once that record has reached the server (the change waits until
// then). A variant or unit no longer on the device is left out.
namespace PurchaseOrderPayload {

struct Body
{
    nlohmann::ordered_json payload;
    // Every record it names has a numeric server id: it may be posted at once.
    bool resolved = true;
    // The first line's product that is not on the device (deleted while the order was entered).
    std::optional<QString> missingProduct;
};

// The creation of an order: "supplier_id", "items", and "notes" when given. Each item:
// "product_id", "quantity", "unit_price", "tax", "discount", then "variant_id" and "unit_id"
// with "conversion_factor" when the line has them.
Body creation(SqlConnection &c, const QString &supplierId, const std::vector<PurchaseOrderItemInput> &items,
              const std::optional<QString> &notes);

// An edit of an order the server knows: "id", "supplier_id" and "notes" when given, "items".
nlohmann::ordered_json edit(SqlConnection &c, const QString &serverId, const std::optional<QString> &supplierId,
                            const std::optional<QString> &notes, const std::vector<PurchaseOrderItemInput> &items);

} // namespace PurchaseOrderPayload
