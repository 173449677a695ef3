/*
 * Puts invoice headers and their item lines into the database through a connection the caller
 * already holds. A test fills in an InvoiceRow with the fields it cares about and addInvoice turns
 * it into inserts, the header before its lines.
 */
#pragma once

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "purchase_invoices_table.h"

#include <QString>

#include <optional>
#include <vector>

// A few purchase invoices written straight into the tables, for the tests of the invoice list's
// screen and sheet.
namespace PiListRows {

struct InvoiceRow
{
    QString id;
    QString number;
    std::optional<QString> supplierId = {};
    QString status = QStringLiteral("approved");
    qint64 date = 1'780'000'000; // unix seconds
    // Stored as given: the lines written below do not add to it.
    double total = 100;
    double paid = 0;
    QString returnStatus = QStringLiteral("none");
    std::vector<QString> productIds = {};
};

inline void addInvoice(SqlConnection &c, const InvoiceRow &invoice)
{
    PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(invoice.id, invoice.number);
    row.supplierId = invoice.supplierId;
    row.status = invoice.status;
    row.invoiceDate = DateTime::fromUnixSeconds(invoice.date);
    row.createdAt = DateTime::fromUnixSeconds(invoice.date);
    row.total = invoice.total;
    row.paidAmount = invoice.paid;
    row.returnStatus = invoice.returnStatus;
    c.insert(row);
    int n = 0;
    // The counter keeps line ids apart even if a product is listed twice: invoice "a" with two
    // products gets "a-line-0" and "a-line-1".
    for (const QString &product : invoice.productIds)
        c.insert(PurchaseInvoiceItemsCompanion::insert(invoice.id + u"-line-"_qs + QString::number(n++), invoice.id,
                                                       product, 1, 10, 10));
}

} // namespace PiListRows
