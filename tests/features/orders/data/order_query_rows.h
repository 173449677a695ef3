/*
 * Builders that put orders with lines, products and contacts into the local tables with only the
 * fields a test cares about. A test fills a plain struct, and the helper copies it into the
 * table's companion and inserts it. The helpers that take an SqlConnection run inside a job the
 * caller already has on the database; the addOrder that takes an AppDatabase starts that job
 * itself and waits for it. Nothing is computed from the lines, so an order's amount can be set
 * apart from them.
 */
#pragma once

#include "contacts_table.h"
#include "core/db/app_database.h"
#include "orders_table.h"
#include "products_table.h"
#include "test_scope.h"

#include <QString>

#include <optional>
#include <vector>

// A few orders, customers and products written straight into the tables, for the tests of what
// reads them (the repository's reads, the filter query, the list model).
namespace OrderQueryRows {

// Callers use designated initializers, which must follow the order of declaration, so moving a
// field breaks their code.
struct Sale
{
    QString id;
    // Stored as given, even when the lines add up to something else; a negative amount stands for
    // a refund.
    double amount = 10;
    qint64 createdAt = 1'780'000'000; // unix seconds
    QString status = QStringLiteral("completed");
    std::optional<QString> serverId = {};
    std::optional<QString> customerId = {};
    std::optional<QString> couponCode = {};
    QString paymentMethod = QStringLiteral("cash");
    QString source = QStringLiteral("pos");
    QString returnStatus = QStringLiteral("none");
    bool synced = false;
};

struct Line
{
    QString productId;
    QString productName;
    double quantity = 1;
    double price = 10;
    double purchasePrice = 0;
    double discount = 0;
};

// The order row goes in before its lines, which refer to it by id.
inline void addOrder(SqlConnection &c, const Sale &sale, const std::vector<Line> &lines = {})
{
    OrdersCompanion order = OrdersCompanion::insert(sale.id, sale.amount);
    order.createdAt = DateTime::fromUnixSeconds(sale.createdAt);
    order.orderStatus = sale.status;
    order.serverId = sale.serverId;
    order.customerId = sale.customerId;
    order.couponCode = sale.couponCode;
    order.paymentMethod = sale.paymentMethod;
    order.source = sale.source;
    order.returnStatus = sale.returnStatus;
    order.synced = sale.synced;
    c.insert(order);
    // Numbers the lines within the sale: o1 gets o1-line-0, then o1-line-1. The ids are unique as
    // long as the sale ids are, and the same on each run.
    int n = 0;
    for (const Line &line : lines) {
        OrderItemsCompanion item = OrderItemsCompanion::insert(sale.id + u"-line-"_qs + QString::number(n++), sale.id,
                                                               line.productId, line.productName, line.quantity,
                                                               line.price);
        item.purchasePrice = line.purchasePrice;
        item.discount = line.discount;
        c.insert(item);
    }
}

inline void addOrder(AppDatabase &db, const Sale &sale, const std::vector<Line> &lines = {})
{
    // The job holds its own copies of the sale and lines. The transaction keeps order and lines
    // together: a failing line takes the order back out with it.
    await(db.run([sale, lines](SqlConnection &c) { c.transaction([&] { addOrder(c, sale, lines); }); }));
}

// The category, brand and unit are ids only; the helper writes no rows for them.
struct Item
{
    QString id;
    QString name;
    std::optional<QString> categoryId = {};
    std::optional<QString> brandId = {};
    std::optional<QString> unitId = {};
};

inline void addProduct(SqlConnection &c, const Item &p)
{
    // The price is fixed at 10, since Item has no field for it.
    ProductsCompanion row = ProductsCompanion::insert(p.id, p.name, 10);
    row.categoryId = p.categoryId;
    row.brandId = p.brandId;
    row.unitId = p.unitId;
    c.insert(row);
}

// Passing false for the last argument writes a contact that is not a customer, for checks that
// such contacts are left out.
inline void addCustomer(SqlConnection &c, const QString &id, const QString &name, bool customer = true)
{
    ContactsCompanion row = ContactsCompanion::insert(id, name);
    row.isCustomer = customer;
    c.insert(row);
}

} // namespace OrderQueryRows
