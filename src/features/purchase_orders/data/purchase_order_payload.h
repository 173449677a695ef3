#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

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

// A record a document names, as the server would be told of it: held here or not, and its server
// id when it has one.
struct Named
{
    bool exists = false;
    std::optional<QString> serverId;
};
using NamedRecords = QHash<QString, Named>;

// The records of `table` (a fixed name the program writes) with these ids, read in one
// statement: an order of fifty lines costs one lookup per table, not fifty.
NamedRecords namedIn(SqlConnection &c, const char *table, const QStringList &ids);

// The member value that names an order to the server: its server id (an integer when the text
// is one), or its local id while it has none, which the push replaces once the order's creation
// has brought one (the change waits until then).
nlohmann::ordered_json orderReference(const PurchaseOrder &order);

// An edit of an order the server knows: "id", "supplier_id" and "notes" when given, "items".
nlohmann::ordered_json edit(SqlConnection &c, const QString &serverId, const std::optional<QString> &supplierId,
                            const std::optional<QString> &notes, const std::vector<PurchaseOrderItemInput> &items);

} // namespace PurchaseOrderPayload
