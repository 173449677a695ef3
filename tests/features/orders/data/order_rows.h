/*
 * Writes finished sales and products into the local tables and reads orders, lines and stock back
 * for comparison. addOrder works out the total from the lines and returns the local id, which a
 * test then hands to order() and items() after running the code under test. Each insert is awaited
 * on its own, so the rows are in place when a helper returns. Ids are random unless given, so
 * sales can be added freely without clashing.
 */
#pragma once

#include "core/db/app_database.h"
#include "orders_table.h"
#include "products_table.h"
#include "test_scope.h"

#include <QUuid>

#include <optional>
#include <vector>

// Sales as the till leaves them in the local tables, for the tests of what happens to a sale
// afterwards (refunds, repairs).
namespace OrderRows {

inline QString newId()
{
    // Without braces the text is the bare 36-character form.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Line
{
    QString productId;
    double quantity = 1;
    double price = 10;
    // The tax of the whole line, added once and not per unit.
    double tax = 0;
    std::optional<QString> variantId = {};
    std::optional<double> conversionFactor = {};
};

inline void addProduct(AppDatabase &db, const QString &id, double quantity = 0, std::optional<QString> serverId = {})
{
    // The name takes the first four characters of the id, so products can be told apart in a
    // failure message.
    ProductsCompanion row = ProductsCompanion::insert(id, u"Product "_qs + id.left(4), 10);
    row.quantity = quantity;
    row.serverId = serverId;
    // Stored as already synced, even without a server id, so the product itself doesn't look like
    // a pending change.
    row.synced = true;
    await(db.insert(row));
}

// A sale with its lines; returns its local id.
inline QString addOrder(AppDatabase &db, const std::vector<Line> &lines, std::optional<QString> serverId = {},
                        bool synced = false, const QString &id = newId())
{
    // Summed first because the order row needs it before any line is written. Two at 10 with a tax
    // of 1.5 give 2 x 10 + 1.5 = 21.5; no lines give 0.
    double total = 0;
    for (const Line &line : lines)
        total += line.quantity * line.price + line.tax;
    OrdersCompanion order = OrdersCompanion::insert(id, total);
    order.serverId = serverId;
    order.synced = synced;
    order.orderStatus = u"completed"_qs;
    // The sale is paid in full, with nothing left owing.
    order.paidAmount = total;
    await(db.insert(order));
    for (const Line &line : lines) {
        OrderItemsCompanion item = OrderItemsCompanion::insert(
            newId(), id, line.productId, u"Item "_qs + line.productId.left(4), line.quantity, line.price);
        item.tax = line.tax;
        item.variantId = line.variantId;
        item.conversionFactor = line.conversionFactor;
        await(db.insert(item));
    }
    return id;
}

inline std::optional<Order> order(AppDatabase &db, const QString &id)
{
    auto rows = await(db.select(OrdersTable{}, u"id = ?"_qs, {id}));
    // An unknown id gives nullopt, so a test can also check that an order is gone.
    return rows.empty() ? std::nullopt : std::optional<Order>(rows.front());
}

inline std::vector<OrderItem> items(AppDatabase &db, const QString &orderId)
{
    // Sorted by rowid to follow the order of insertion; the random line ids would give no stable
    // order.
    return await(db.select(OrderItemsTable{}, u"order_id = ?"_qs, {orderId}, u"rowid"_qs));
}

inline double stock(AppDatabase &db, const QString &table, const QString &id)
{
    // A table name can't be a bound parameter, so it is joined into the text and must be a plain
    // table name with id and quantity columns. The id is bound.
    const SqlRows rows = await(db.rawSelect(u"SELECT quantity FROM "_qs + table + u" WHERE id = ?"_qs, {id}));
    // A missing row gives -1, which sets it apart from a row whose stock is zero.
    return rows.empty() ? -1 : rows.front().real(u"quantity");
}

} // namespace OrderRows
