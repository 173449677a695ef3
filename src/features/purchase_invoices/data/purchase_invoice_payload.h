#pragma once

#include "features/purchase_invoices/data/purchase_invoice_records.h"
#include "features/purchase_orders/data/purchase_order_payload.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class SqlConnection;

// What "/purchase/invoice/store" is told of an invoice, on both roads. Quantities stay in the
// line's own unit. A record the invoice names goes by its server id (an integer when the text is
// one) or, while it has none, by its local id, which the push replaces once that record has
// reached the server.
namespace PurchaseInvoicePayload {

// The products and variants the lines name, read in one statement each.
struct LineRecords
{
    PurchaseOrderPayload::NamedRecords products;
    PurchaseOrderPayload::NamedRecords variants;
};
LineRecords lineRecordsIn(SqlConnection &c, const std::vector<PurchaseInvoiceLineItem> &lines);

// The id of the first product or variant of the lines that is not on the device.
std::optional<QString> missingRecord(const LineRecords &records, const std::vector<PurchaseInvoiceLineItem> &lines);

// Each line: "product_id", "variant_id" (only when the variant has a server id), "quantity",
// "unit_price", "tax_rate", "tax_amount", "line_total".
nlohmann::ordered_json items(const LineRecords &records, const std::vector<PurchaseInvoiceLineItem> &lines);

// The supplier as the server knows it, else its local id.
nlohmann::ordered_json supplierReference(SqlConnection &c, const QString &supplierId);

// An invoice of a purchase order: "purchase_order_id", "supplier_id", "items", "status"
// ("approved"), "paid_amount" (only above 0), "payment_method" ("cash").
nlohmann::ordered_json fromOrder(nlohmann::ordered_json order, nlohmann::ordered_json supplier,
                                 nlohmann::ordered_json items, double paidAmount);

// A direct invoice: "local_id", "supplier_id", "items", "status" ("approved"), "notes" (only
// when not empty), "paid_amount" (only above 0), "payment_method" as given.
nlohmann::ordered_json direct(const QString &invoiceId, nlohmann::ordered_json supplier, nlohmann::ordered_json items,
                              const std::optional<QString> &notes, double paidAmount, const QString &paymentMethod);

} // namespace PurchaseInvoicePayload
