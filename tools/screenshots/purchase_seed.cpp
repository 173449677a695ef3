#include "purchase_seed.h"

#include "core/db/sql_connection.h"
#include "purchase_invoices_table.h"
#include "purchase_orders_table.h"

void PurchaseSeed::write(SqlConnection &c) const
{
    PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(id, number);
    row.supplierId = supplierId;
    row.status = status;
    row.invoiceDate = invoiceDate;
    if (createdAt)
        row.createdAt = *createdAt;
    row.subtotal = subtotal;
    row.taxAmount = taxAmount;
    row.total = total;
    row.paidAmount = paidAmount;
    row.returnStatus = returnStatus;
    row.returnedAt = returnedAt;
    row.serverId = serverId;
    row.synced = serverId.has_value();
    c.insert(row);
    for (const Line &line : lines) {
        PurchaseInvoiceItemsCompanion item = PurchaseInvoiceItemsCompanion::insert(
            line.id, id, line.productId, line.quantity, line.unitPrice, line.total);
        item.taxRate = line.taxRate;
        c.insert(item);
    }
}

double PurchaseOrderSeed::total() const
{
    double sum = 0;
    for (const Line &line : lines)
        sum += line.quantity * line.unitPrice;
    return sum;
}

void PurchaseOrderSeed::write(SqlConnection &c) const
{
    PurchaseOrdersCompanion row = PurchaseOrdersCompanion::insert(id, number, supplierId, date);
    row.status = status;
    row.invoiceStatus = invoiceStatus;
    row.expectedDate = expectedDate;
    row.totalAmount = total();
    row.serverId = serverId;
    row.synced = serverId.has_value();
    row.createdAt = date;
    row.updatedAt = date;
    c.insert(row);
    for (const Line &line : lines) {
        PurchaseOrderItemsCompanion item = PurchaseOrderItemsCompanion::insert(
            line.id, id, line.productId, line.quantity * line.conversionFactor.value_or(1.0), line.unitPrice,
            line.quantity * line.unitPrice);
        item.unitId = line.unitId;
        item.unitQuantity = line.conversionFactor ? std::optional<double>(line.quantity) : std::nullopt;
        item.conversionFactor = line.conversionFactor;
        item.synced = serverId.has_value();
        c.insert(item);
    }
}
