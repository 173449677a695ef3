#pragma once

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_query_rows.h"
#include "purchase_orders_table.h"

#include <QString>

#include <optional>
#include <vector>

// A few suppliers and purchase orders written straight into the tables, for the tests of what
// reads them (the filter query, the list model, the list screen). Products come from
// OrderQueryRows::addProduct.
namespace PurchaseOrderRows {

struct PoOrderRow
{
    QString id;
    QString number;
    QString supplierId;
    qint64 date = 1'780'000'000; // unix seconds
    std::optional<qint64> expectedDate = {};
    QString status = QStringLiteral("draft");
    QString invoiceStatus = QStringLiteral("no");
    double total = 100;
    bool synced = false;
};

struct PoLineRow
{
    QString productId;
    double quantity = 1;
    double unitPrice = 10;
};

inline void addPoSupplier(SqlConnection &c, const QString &id, const QString &name, bool supplier = true)
{
    ContactsCompanion row = ContactsCompanion::insert(id, name);
    row.isSupplier = supplier;
    row.isCustomer = !supplier;
    c.insert(row);
}

inline void addPoLine(SqlConnection &c, const QString &orderId, const QString &lineId, const PoLineRow &line)
{
    c.insert(PurchaseOrderItemsCompanion::insert(lineId, orderId, line.productId, line.quantity, line.unitPrice,
                                                 line.quantity * line.unitPrice));
}

inline void addPurchaseOrder(SqlConnection &c, const PoOrderRow &order, const std::vector<PoLineRow> &lines = {})
{
    PurchaseOrdersCompanion row = PurchaseOrdersCompanion::insert(order.id, order.number, order.supplierId,
                                                                  DateTime::fromUnixSeconds(order.date));
    if (order.expectedDate)
        row.expectedDate = DateTime::fromUnixSeconds(*order.expectedDate);
    row.status = order.status;
    row.invoiceStatus = order.invoiceStatus;
    row.totalAmount = order.total;
    row.synced = order.synced;
    // Entered in date order, so orders of one date keep the order they were written in.
    row.createdAt = DateTime::fromUnixSeconds(order.date);
    c.insert(row);
    int n = 0;
    for (const PoLineRow &line : lines)
        addPoLine(c, order.id, order.id + u"-line-"_qs + QString::number(n++), line);
}

} // namespace PurchaseOrderRows
