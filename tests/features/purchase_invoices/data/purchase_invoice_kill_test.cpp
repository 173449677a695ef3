/*
 * A child process invoices purchase orders and enters direct invoices without pause, and the
 * parent test kills it after its fifth progress line. The parent then opens the database file the
 * child left behind and compares row counts and stock. The moment of the kill is not known
 * beforehand, so the expected values are worked out from two counts read from that file: the
 * orders that became 'partial' and the rows in purchase_invoices. Seeding and checks share the
 * constants below, so changing one moves both sides together.
 */
#include "features/purchase_invoices/data/purchase_invoice_service.h"

#include "child_scope.h"
#include "test_scope.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

// An invoicing killed part-way, in a program of its own: every invoice it began is on the device
// whole (stock, the order's lines and status, its rows and queued requests) or not at all.

namespace {

// The child's order: its data folder.
constexpr char kInvoiceKillChild[] = "VELTANO_PURCHASE_INVOICE_KILL_CHILD";
constexpr int kInvoiceKillProducts = 6;
constexpr int kInvoiceKillOrders = 400;
constexpr double kInvoiceKillStock = 1000;
// Each order line is of 2 cartons of 3; each direct line of 1 piece.
constexpr double kOrderedCartons = 2;
constexpr double kCartonPieces = 3;

QString killProduct(int n)
{
    // Pads n to twelve decimal digits, so killProduct(3) ends in 000000000003. The differing first
    // digit keeps product, order and supplier ids apart.
    return u"00000000-0000-4000-8000-%1"_qs.arg(n, 12, 10, QLatin1Char('0'));
}

QString killOrder(int n)
{
    return u"10000000-0000-4000-8000-%1"_qs.arg(n, 12, 10, QLatin1Char('0'));
}

const QString kKillSupplierId = u"20000000-0000-4000-8000-000000000001"_qs;

void seedShop(SqlConnection &c)
{
    c.execute(u"INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, reserved_at, "
              u"expires_at) VALUES ('pi', 'purchase_invoice', 1, 10000000, 1, 'PI-{n}', 0, 4102444800000)"_qs);
    for (const char *role : {"inventory", "accounts_payable"})
        c.execute(u"INSERT INTO accounts (id, code, name, type, nature, default_for) VALUES (?, ?, ?, 'asset', "
                  u"'debit', ?)"_qs,
                  {QString::fromLatin1(role), QString::fromLatin1(role), QString::fromLatin1(role),
                   QString::fromLatin1(role)});
    c.execute(u"INSERT INTO contacts (id, server_id, name, is_supplier) VALUES (?, '7', 'Supplier', 1)"_qs,
              {kKillSupplierId});
    for (int p = 0; p < kInvoiceKillProducts; ++p)
        c.execute(u"INSERT INTO products (id, server_id, name, selling_price, quantity) VALUES (?, ?, ?, 5, ?)"_qs,
                  {killProduct(p), QString::number(900 + p), u"Item %1"_qs.arg(p), kInvoiceKillStock});
    for (int o = 0; o < kInvoiceKillOrders; ++o) {
        c.execute(u"INSERT INTO purchase_orders (id, po_number, supplier_id, status, date) VALUES (?, ?, ?, "
                  u"'approved', 0)"_qs,
                  {killOrder(o), u"PO-%1"_qs.arg(o), kKillSupplierId});
        // The total of 8 is 2 cartons at 4 each. With 3 pieces to a carton, invoicing one such
        // line brings 6 pieces into stock.
        for (int p = 0; p < kInvoiceKillProducts; ++p)
            c.execute(
                u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, unit_price, "
                u"total, conversion_factor) VALUES (?, ?, ?, ?, 4, 8, ?)"_qs,
                {u"%1-%2"_qs.arg(killOrder(o)).arg(p), killOrder(o), killProduct(p), kOrderedCartons, kCartonPieces});
    }
}

} // namespace

// The buyer, as a process of its own, offline: invoices one order, then enters one direct
// invoice, again and again until it is killed, saying so after each pair.
TEST(PurchaseInvoiceKillChild, DISABLED_run)
{
    // Without the parent's orders there is no data folder to work in, so a run of the disabled
    // tests by hand skips here.
    const QStringList orders = TestAsChild::orders(kInvoiceKillChild);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of PurchaseInvoiceKill";
    std::unique_ptr<AppScope> child = offlineChildScope(orders[0]);
    AppScope &scope = *child;
    await(scope.appDatabase().transaction(seedShop));
    std::vector<PurchaseInvoiceLineItem> lines;
    for (int p = 0; p < kInvoiceKillProducts; ++p) {
        PurchaseInvoiceLineItem line;
        line.productId = killProduct(p);
        line.quantity = 1;
        line.unitPrice = 4;
        line.lineTotal = 4;
        lines.push_back(line);
    }
    PurchaseInvoiceService &invoices = scope.service<PurchaseInvoiceService>();
    for (int o = 0; o < kInvoiceKillOrders; ++o) {
        // Each call is awaited before the next one starts, so a kill can interrupt one invoice at
        // most, and the direct invoices trail the order invoices by no more than one.
        await(invoices.createFromPurchaseOrder(killOrder(o), 0));
        await(invoices.createDirectInvoice(lines, kKillSupplierId, std::nullopt, u"cash"_qs, 0));
        std::printf("invoiced %d\n", o + 1);
        // Output to a pipe is normally held in a block buffer, so without the flush the parent
        // could go on waiting for a line already printed.
        std::fflush(stdout);
    }
    sayToParent("done");
}

TEST(PurchaseInvoiceKill, aBuyerKilledWhileInvoicingLeavesEachInvoiceWholeOrNotAtAll)
{
    QTemporaryDir buyerDir;
    {
        // The inner block ends the child and its handle before the parent opens the same database
        // file.
        TestAsChild buyer(kInvoiceKillChild, {buyerDir.path()}, u"PurchaseInvoiceKillChild.*"_qs);
        ASSERT_TRUE(buyer.waitForLine("invoiced 5")) << buyer.diagnostics().toStdString();
        ASSERT_TRUE(buyer.kill());
    }
    AppDatabase db(QDir(buyerDir.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
    // A COUNT without GROUP BY yields one row even when nothing matches, so at(0) exists for these
    // queries.
    const auto number = [&](const QString &sql) { return await(db.rawSelect(sql)).at(0).integer(u"n"); };

    const qint64 invoicedOrders = number(u"SELECT COUNT(*) AS n FROM purchase_orders WHERE status = 'partial'"_qs);
    ASSERT_GE(invoicedOrders, 5);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM purchase_orders WHERE status = 'approved'"_qs),
              kInvoiceKillOrders - invoicedOrders)
        << "every order invoiced or untouched";
    // qty_invoiced is in cartons, as ordered: 2 for a line whose stock rises by 6 pieces.
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM purchase_order_items i JOIN purchase_orders o ON o.id = "
                     u"i.purchase_order_id WHERE o.status = 'partial' AND i.qty_invoiced = 2"_qs),
              invoicedOrders * kInvoiceKillProducts);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM purchase_order_items i JOIN purchase_orders o ON o.id = "
                     u"i.purchase_order_id WHERE o.status = 'approved' AND i.qty_invoiced = 0"_qs),
              (kInvoiceKillOrders - invoicedOrders) * kInvoiceKillProducts);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue q JOIN purchase_orders o ON o.id = q.entity_id AND "
                     u"o.status = 'partial' WHERE q.endpoint = '/purchase/order/approve'"_qs),
              invoicedOrders)
        << "one receipt request for each invoiced order";
    // The invoice request names its order inside the JSON payload, while the receipt request above
    // carries it as entity_id.
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue q JOIN purchase_orders o ON o.id = "
                     u"json_extract(q.payload, '$.purchase_order_id') AND o.status = 'partial' "
                     u"WHERE q.endpoint = '/purchase/invoice/store'"_qs),
              invoicedOrders)
        << "one invoice for each";

    // Direct invoices have rows here. An order's invoice is expected as a queued request instead,
    // so this count does not include those.
    const qint64 direct = number(u"SELECT COUNT(*) AS n FROM purchase_invoices"_qs);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM purchase_invoice_items"_qs), direct * kInvoiceKillProducts);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue q JOIN purchase_invoices i ON i.id = q.entity_id AND "
                     u"json_extract(q.payload, '$.local_id') = i.id"_qs),
              direct);
    EXPECT_EQ(number(u"SELECT COUNT(*) AS n FROM sync_queue"_qs), 2 * invoicedOrders + direct) << "nothing else";
    // The order's invoice comes first in each pair, so a kill between the two leaves the direct
    // count one behind: 5 invoiced orders go with at least 4 direct invoices.
    EXPECT_GE(direct, 4);

    const SqlRows stock = await(db.rawSelect(u"SELECT quantity FROM products"_qs));
    ASSERT_EQ(stock.size(), std::size_t(kInvoiceKillProducts));
    // With 5 invoiced orders and 5 direct invoices each product must stand at 1000 + 5 * 2 * 3 + 5
    // = 1035.
    for (const SqlRow &row : stock)
        EXPECT_DOUBLE_EQ(row.real(u"quantity"),
                         kInvoiceKillStock + double(invoicedOrders) * kOrderedCartons * kCartonPieces + double(direct))
            << "the goods of every invoice kept, and of no other";
    db.close();
}
