/*
 * Builds the JSON body that stores a purchase invoice on the server. lineRecordsIn looks up the
 * products and variants of the lines, missingRecord tells whether one was not found, items turns
 * the lines into JSON, and fromOrder or direct wraps them with the supplier. Callers should run
 * missingRecord before items, which reports nothing itself and writes a product it cannot find
 * under its local id.
 */
#include "features/purchase_invoices/data/purchase_invoice_payload.h"

#include "core/sync/payload_resolver.h"
#include "features/purchase_invoices/data/purchase_invoice_records.h"

using json = nlohmann::ordered_json;
using PurchaseOrderPayload::Named;

namespace {

// A named record's member: by its server id, else its local id.
json referenceTo(const Named &named, const QString &id)
{
    if (named.serverId)
        return PayloadResolver::serverIdJson(*named.serverId);
    return id.toStdString();
}

} // namespace

namespace PurchaseInvoicePayload {

// A line with a variant adds to both lists, and a product on two lines is listed twice; repeats
// are not removed here.
LineRecords lineRecordsIn(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    QStringList products;
    QStringList variants;
    for (const PurchaseInvoiceLineItem &line : lines) {
        products << line.productId;
        if (line.variantId)
            variants << *line.variantId;
    }
    return {PurchaseOrderPayload::namedIn(c, "products", products),
            PurchaseOrderPayload::namedIn(c, "product_variants", variants)};
}

std::optional<QString> missingRecord(const LineRecords &records, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    for (const PurchaseInvoiceLineItem &line : lines) {
        if (!records.products.contains(line.productId))
            return line.productId;
        if (line.variantId && !records.variants.contains(*line.variantId))
            return *line.variantId;
    }
    return std::nullopt;
}

json items(const LineRecords &records, const std::vector<PurchaseInvoiceLineItem> &lines)
{
    // Made an array explicitly, so that no lines give [] and not null.
    json list = json::array();
    for (const PurchaseInvoiceLineItem &line : lines) {
        json item = json::object();
        item["product_id"] = referenceTo(records.products.value(line.productId), line.productId);
        // Unlike a product, a variant without a server id is left out, not sent by its local id.
        if (line.variantId) {
            const Named variant = records.variants.value(*line.variantId);
            if (variant.serverId)
                item["variant_id"] = PayloadResolver::serverIdJson(*variant.serverId);
        }
        // The figures go out as the line holds them; nothing is recomputed or rounded. The
        // discount has no member of its own, as lineTotal already has it taken off.
        item["quantity"] = line.quantity;
        item["unit_price"] = line.unitPrice;
        item["tax_rate"] = line.taxRate;
        item["tax_amount"] = line.taxAmount;
        item["line_total"] = line.lineTotal;
        list.push_back(std::move(item));
    }
    return list;
}

// A supplier that is not found raises no error: the lookup yields an empty record and the local id
// is used.
json supplierReference(SqlConnection &c, const QString &supplierId)
{
    return referenceTo(PurchaseOrderPayload::namedIn(c, "contacts", {supplierId}).value(supplierId), supplierId);
}

json fromOrder(json order, json supplier, json items, double paidAmount)
{
    json payload = json::object();
    payload["purchase_order_id"] = std::move(order);
    payload["supplier_id"] = std::move(supplier);
    payload["items"] = std::move(items);
    payload["status"] = PurchaseInvoiceStatus::approved.toStdString();
    // Zero, a negative amount and NaN all fail this test and leave the member out; 25.5 is sent as
    // it is.
    if (paidAmount > 0)
        payload["paid_amount"] = paidAmount;
    payload["payment_method"] = "cash";
    return payload;
}

json direct(const QString &invoiceId, json supplier, json items, const std::optional<QString> &notes, double paidAmount,
            const QString &paymentMethod)
{
    json payload = json::object();
    // The direct road stores its invoice row under this same id; fromOrder sends no such member.
    payload["local_id"] = invoiceId.toStdString();
    payload["supplier_id"] = std::move(supplier);
    payload["items"] = std::move(items);
    payload["status"] = PurchaseInvoiceStatus::approved.toStdString();
    if (notes && !notes->isEmpty())
        payload["notes"] = notes->toStdString();
    if (paidAmount > 0)
        payload["paid_amount"] = paidAmount;
    payload["payment_method"] = paymentMethod.toStdString();
    return payload;
}

} // namespace PurchaseInvoicePayload
