#include "purchase_seed.h"

#include "core/db/sql_connection.h"
#include "purchase_invoices_table.h"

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
