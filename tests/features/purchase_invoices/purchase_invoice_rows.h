/*
 * Turns small row structs into table inserts, so a test names only the columns it cares about and
 * the defaults fill in the rest. addPiInvoice() writes the invoice first and then hands each
 * product to addPiLine(). The helpers work on the caller's connection and open no transaction, so
 * a caller that wants its rows written together wraps the calls itself.
 */
#pragma once

#include "contacts_table.h"
#include "core/db/sql_connection.h"
#include "products_table.h"
#include "purchase_invoices_table.h"

#include <QString>
#include <QStringList>

#include <optional>

// Suppliers, products and purchase invoices written straight into the tables, for the tests of
// what reads them (the filter query, the list model, the list screen).
namespace PurchaseInvoiceRows {

// id and name have no useful default and must be given; ids have to differ between rows.
struct PiProductRow
{
    QString id;
    QString name;
    double sellingPrice = 10;
    double purchasePrice = 5;
    double quantity = 10;
    qint64 reorderLevel = 0;
    bool hasVariants = false;
    std::optional<qint64> expiry = {}; // unix seconds
    std::optional<QString> categoryId = {};
    std::optional<QString> brandId = {};
    std::optional<QString> unitId = {};
};

// total stands on its own and is not worked out from the lines, so a test may give any amount
// whatever products it lists.
struct PiInvoiceRow
{
    QString id;
    QString number;
    std::optional<QString> supplierInvoiceNumber = {};
    std::optional<QString> supplierId = {};
    QString status = QStringLiteral("approved");
    qint64 invoiceDate = 1'780'000'000; // unix seconds
    double total = 100;
    double paid = 0;
    QString returnStatus = QStringLiteral("none");
    qint64 createdAt = 1'780'000'000;
    bool deleted = false;
};

inline void addPiProduct(SqlConnection &c, const PiProductRow &p)
{
    ProductsCompanion row = ProductsCompanion::insert(p.id, p.name, p.sellingPrice);
    row.purchasePrice = p.purchasePrice;
    row.quantity = p.quantity;
    row.reorderLevel = p.reorderLevel;
    row.hasVariants = p.hasVariants;
    // Without an expiry the column is left as insert() set it up.
    if (p.expiry)
        row.expiryDate = DateTime::fromUnixSeconds(*p.expiry);
    row.categoryId = p.categoryId;
    row.brandId = p.brandId;
    row.unitId = p.unitId;
    c.insert(row);
}

// A contact written here is either a supplier or a customer, never both.
inline void addPiContact(SqlConnection &c, const QString &id, const QString &name, bool supplier = true)
{
    ContactsCompanion row = ContactsCompanion::insert(id, name);
    row.isSupplier = supplier;
    row.isCustomer = !supplier;
    c.insert(row);
}

inline void addPiLine(SqlConnection &c, const QString &invoiceId, const QString &lineId, const QString &productId,
                      double quantity = 1, double price = 10)
{
    // The last value is the line's total: the defaults give 1 * 10 = 10.
    c.insert(PurchaseInvoiceItemsCompanion::insert(lineId, invoiceId, productId, quantity, price, quantity * price));
}

// The invoice with one line per product, their ids the invoice's followed by "-line-" and n.
inline void addPiInvoice(SqlConnection &c, const PiInvoiceRow &invoice, const QStringList &productIds = {})
{
    PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(invoice.id, invoice.number);
    row.supplierInvoiceNumber = invoice.supplierInvoiceNumber;
    row.supplierId = invoice.supplierId;
    row.status = invoice.status;
    row.invoiceDate = DateTime::fromUnixSeconds(invoice.invoiceDate);
    // Subtotal and total get the same figure, so the invoice has no tax or discount between them.
    row.subtotal = invoice.total;
    row.total = invoice.total;
    row.paidAmount = invoice.paid;
    row.returnStatus = invoice.returnStatus;
    row.createdAt = DateTime::fromUnixSeconds(invoice.createdAt);
    // Marked as deleted one second after its creation, so the deletion never comes before it.
    if (invoice.deleted)
        row.deletedAt = DateTime::fromUnixSeconds(invoice.createdAt + 1);
    c.insert(row);
    // Numbering starts at 0 for each invoice: pi-00007 gets pi-00007-line-0 first. A product
    // listed twice gets two lines with different ids.
    int n = 0;
    for (const QString &productId : productIds)
        addPiLine(c, invoice.id, invoice.id + u"-line-"_qs + QString::number(n++), productId);
}

} // namespace PurchaseInvoiceRows
