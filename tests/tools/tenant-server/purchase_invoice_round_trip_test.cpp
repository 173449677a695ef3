/*
 * Checks that a purchase invoice survives the trip from the device's sync queue to a tenant server
 * and back into the device's tables. PurchaseShop gives each test both ends, the device's database
 * and services and the server's record store. A test seeds them, queues an invoice or has the
 * invoice service create it, pushes, and compares the server's records with the device's rows,
 * which are read back as text joined with bars. Two of the tests also pull after the push, in that
 * order, because the numbers and ids they look for exist only once the server has stored the
 * invoices.
 */
#include "features/purchase_orders/data/purchase_shop.h"

#include "core/sync/data_sync_service.h"
#include "core/sync/sync_queue_dao.h"
#include "purchase_invoice_routes.h"

#include <gtest/gtest.h>

// A purchase invoice queued on the device as its invoice service queues it, pushed by the engine
// and pulled back: the row and its lines in the device's tables carry the server's number and
// status, an order's invoice arriving only this way.

namespace {

using json = nlohmann::ordered_json;

// The rate is worked back from the tax amount: 2.75 at 10 with tax 4.125 gives 4.125 / 27.5 * 100
// = 15. Quantity and price must both be non-zero for that division. A discount has no field of its
// own and shows only in line_total, as in 2 * 10 + 3 - 1 = 22.
json invoiceLine(const QString &productId, double quantity, double price, double tax, double discount = 0)
{
    return {{"product_id", productId.toStdString()},
            {"quantity", quantity},
            {"unit_price", price},
            {"tax_rate", tax / (quantity * price) * 100},
            {"tax_amount", tax},
            {"line_total", quantity * price + tax - discount}};
}

// Writes only the queue entry and leaves purchase_invoices alone, so a test that needs a local row
// must insert it itself. The invoice id is also the id by which openQueueOf later finds the entry.
void queueInvoice(PurchaseShop &shop, const QString &invoiceId, const json &payload)
{
    await(shop.scope.appScope().syncQueueDao().enqueue(QueuedChange(u"/purchase/invoice/store"_qs, invoiceId,
                                                                    u"purchase_invoice"_qs, u"POST"_qs, u"create"_qs,
                                                                    QString::fromStdString(payload.dump()), 1)));
}

// "invoice_number|status|server_id|synced" of the row, or of the row the server id names.
QString invoiceRow(PurchaseShop &shop, const QString &where, const QString &key)
{
    // Five fields come back, as return_status sits between status and the server id; section 3
    // onwards is therefore the server id and the synced flag. IFNULL is needed because joining a
    // NULL in SQL makes the whole text NULL. The condition is pasted into the statement while its
    // key is bound.
    const QStringList rows = texts(shop.db,
                                   u"SELECT invoice_number || '|' || status || '|' || return_status || '|' || "
                                   u"IFNULL(server_id, '-') || '|' || synced FROM purchase_invoices WHERE "_qs +
                                       where,
                                   {key});
    // With no row or several, the count takes the place of the row's text, so a failed comparison
    // shows how many rows matched.
    return rows.size() == 1 ? rows.front() : u"rows: "_qs + QString::number(rows.size());
}

// The condition is appended straight after "p.", so it must begin with a column of
// purchase_invoices. Sorting by unit price fixes the order of the result whatever order the lines
// were stored in, and expectations list the cheaper line first.
QStringList invoiceLines(PurchaseShop &shop, const QString &invoiceWhere, const QString &key)
{
    return texts(shop.db,
                 u"SELECT i.product_id || '|' || IFNULL(i.variant_id, '-') || '|' || i.quantity || '|' || "
                 u"i.unit_price || '|' || i.total FROM purchase_invoice_items i JOIN purchase_invoices p ON p.id = "
                 u"i.purchase_invoice_id WHERE p."_qs +
                     invoiceWhere + u" ORDER BY i.unit_price"_qs,
                 {key});
}

} // namespace

TEST(PurchaseInvoiceRoundTrip, aQueuedInvoiceReachesTheServerAndComesBackWithItsNumberAndLines)
{
    PurchaseShop shop;
    // Booking finds its accounts by role, not by code: the goods go to the account marked
    // inventory and the debt to the one marked accounts_payable.
    shop.store.insertAt(u"account"_qs, 40, {{"code", "1140"}, {"default_for", "inventory"}});
    shop.store.insertAt(u"account"_qs, 41, {{"code", "2100"}, {"default_for", "accounts_payable"}});
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString sugar = shop.product(20, u"Sugar"_qs);
    const QString mint = shop.variant(tea, 23);
    const QString order = shop.create(supplier, {PurchaseShop::line(tea, 4)});
    // The order must already have its server id here, because the next line dereferences the
    // optional. That id is what the pushed invoice should name in place of the local one.
    ASSERT_TRUE(shop.order(order).serverId);
    const qint64 orderServerId = shop.order(order).serverId->toLongLong();

    // The order's invoice: nothing is written locally, the ids are the device's own.
    const QString fromOrder = PurchaseShop::newId();
    // Order, supplier and product are given by local ids, which the engine has to turn into server
    // ids on the way out. There is no local_id in this payload, so the pulled row is looked up by
    // server_id further down.
    queueInvoice(shop, fromOrder,
                 {{"purchase_order_id", order.toStdString()},
                  {"supplier_id", supplier.toStdString()},
                  {"items", {invoiceLine(tea, 2.75, 10, 4.125)}},
                  {"status", "approved"},
                  {"paid_amount", 10.0},
                  {"payment_method", "cash"}});

    // A direct invoice: its row and lines first, with the pool's number.
    const QString direct = PurchaseShop::newId();
    // The header agrees with the two lines inserted next: 2 * 10 + 1 * 5 = 25, plus tax 3, less
    // discount 1, is 27. It starts with synced at 0 and no server id, both of which the push must
    // change.
    execute(shop.db,
            u"INSERT INTO purchase_invoices (id, invoice_number, supplier_id, status, source_type, subtotal, "
            u"tax_amount, discount, total, paid_amount, return_status, synced) VALUES (?, 'PI-D-0001', ?, "
            u"'approved', 'direct', 25, 3, 1, 27, 0, 'none', 0)"_qs,
            {direct, supplier});
    // An empty SqlValue stores the sugar line without a variant, which invoiceLines shows as a
    // dash. The line totals 22 and 5 add up to the header's 27.
    for (const auto &[product, variant, quantity, price, total] :
         {std::tuple{sugar, SqlValue(), 2.0, 10.0, 22.0}, std::tuple{tea, SqlValue(mint), 1.0, 5.0, 5.0}})
        MinimalRows::insert(shop.db, u"purchase_invoice_items"_qs, PurchaseShop::newId(),
                            {{u"purchase_invoice_id"_qs, direct},
                             {u"product_id"_qs, product},
                             {u"variant_id"_qs, variant},
                             {u"quantity"_qs, quantity},
                             {u"unit_price"_qs, price},
                             {u"total"_qs, total}});
    // The variant goes out as its server id 23, while the device's own line above holds the local
    // id. The pull has to lead back from 23 to that local id.
    json minted = invoiceLine(tea, 1, 5, 0);
    minted["variant_id"] = 23;
    // The local_id repeats the id of the row inserted above, which ties the server's record to it.
    // No invoice_number is sent, so the number read from the server later is not taken from this
    // payload.
    queueInvoice(shop, direct,
                 {{"local_id", direct.toStdString()},
                  {"supplier_id", supplier.toStdString()},
                  {"items", {invoiceLine(sugar, 2, 10, 3, 1), minted}},
                  {"status", "approved"},
                  {"payment_method", "credit"}});

    shop.push();
    EXPECT_TRUE(shop.openQueueOf(fromOrder).empty());
    EXPECT_TRUE(shop.openQueueOf(direct).empty());
    const std::vector<json> held = shop.store.records(PurchaseInvoiceRoutes::invoices);
    // Stops the test before records are indexed. They are expected in the order of queueing, the
    // order's invoice at 0 and the direct one at 1.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]["purchase_order_id"], orderServerId);
    EXPECT_EQ(held[0]["supplier_id"], 17);
    EXPECT_EQ(held[0]["items"][0]["product_id"], 19);
    EXPECT_EQ(held[1]["local_id"], direct.toStdString());
    EXPECT_EQ(held[1]["items"][1]["variant_id"], 23);
    EXPECT_EQ(held[1]["total"], 27.0);
    // Only 2.75 of the 4 ordered were invoiced, and the server's copy of the order must count
    // exactly that, fraction included.
    EXPECT_EQ(shop.serverOrder(shop.order(order))["items"][0]["qty_invoiced"], 2.75);
    const std::string directNumber = held[1]["invoice_number"];
    const QString directServerId = QString::number(held[1]["id"].get<qint64>());
    EXPECT_EQ(invoiceRow(shop, u"id = ?"_qs, direct),
              QString::fromStdString(directNumber) + u"|approved|none|"_qs + directServerId + u"|1"_qs)
        << "the push wrote the server's number and id back, before any pull";

    await(shop.scope.appScope().dataSyncService()->syncEntityByName(u"purchase_invoices"_qs));

    // Two rows mean the pull matched the direct invoice to its existing row and added one for the
    // order's invoice. A failed match would leave three.
    EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 2) << "the direct invoice is the device's own row";
    EXPECT_EQ(invoiceRow(shop, u"id = ?"_qs, direct),
              QString::fromStdString(directNumber) + u"|approved|none|"_qs + directServerId + u"|1"_qs);
    // The tea line costs 5 and so comes before the sugar at 10. The sugar total of 22 still has
    // the discount of 1 taken off.
    EXPECT_EQ(invoiceLines(shop, u"id = ?"_qs, direct),
              (QStringList{tea + u"|"_qs + mint + u"|1.0|5.0|5.0"_qs, sugar + u"|-|2.0|10.0|22.0"_qs}));

    const QString orderServerInvoice = QString::number(held[0]["id"].get<qint64>());
    EXPECT_EQ(invoiceRow(shop, u"server_id = ?"_qs, orderServerInvoice),
              QString::fromStdString(held[0]["invoice_number"].get<std::string>()) + u"|approved|none|"_qs +
                  orderServerInvoice + u"|1"_qs);
    // The line keeps its three decimals, 27.5 + 4.125 = 31.625, while the invoice total checked
    // next is held to two, 31.63.
    EXPECT_EQ(invoiceLines(shop, u"server_id = ?"_qs, orderServerInvoice),
              QStringList{tea + u"|-|2.75|10.0|31.625"_qs});
    EXPECT_EQ(texts(shop.db, u"SELECT paid_amount || '|' || total FROM purchase_invoices WHERE server_id = ?"_qs,
                    {orderServerInvoice}),
              QStringList{u"10.0|31.63"_qs});
}

// The server made the invoice but its reply was lost: the engine sends it again under the same
// key, the key store answers with the first reply, and the server holds and books one invoice.
TEST(PurchaseInvoiceRoundTrip, anInvoiceWhoseReplyWasLostIsMadeAndBookedOnce)
{
    PurchaseShop shop;
    // Has to come before the push, so that the device gives up well within the 1500 ms by which
    // the reply is held back below.
    shop.shortTimeouts();
    shop.store.insertAt(u"account"_qs, 40, {{"code", "1140"}, {"default_for", "inventory"}});
    shop.store.insertAt(u"account"_qs, 41, {{"code", "2100"}, {"default_for", "accounts_payable"}});
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString direct = PurchaseShop::newId();
    execute(shop.db,
            u"INSERT INTO purchase_invoices (id, invoice_number, supplier_id, status, total, synced) VALUES (?, "
            u"'PI-D-0002', ?, 'approved', 20, 0)"_qs,
            {direct, supplier});
    queueInvoice(shop, direct,
                 {{"local_id", direct.toStdString()},
                  {"supplier_id", supplier.toStdString()},
                  {"items", {invoiceLine(tea, 2, 10, 0)}},
                  {"status", "approved"},
                  {"payment_method", "credit"}});
    // With afterHandling set, the real route runs first and stores the invoice; only the answer is
    // replaced and delayed. Without it there would be no invoice for the repeat to find.
    ScriptedReply late = ScriptedReply::json(u"/api/v1/purchase/invoice/store"_qs, 201, json::object());
    late.afterHandling = true;
    late.delayMs = 1500;
    shop.server.server().script(late);
    shop.push();
    ASSERT_EQ(shop.store.records(PurchaseInvoiceRoutes::invoices).size(), 1u) << "the server made it";
    // Section 3 onwards is the server id and the synced flag, so "-|0" is a row that is still
    // unsent as far as the device knows.
    EXPECT_EQ(invoiceRow(shop, u"id = ?"_qs, direct).section(u'|', 3), u"-|0"_qs) << "the device never heard";

    shop.server.server().clearScripts();
    // Taken between the two pushes, so the difference counts only what the second one replays.
    const qint64 replays = shop.store.idempotentReplays();
    shop.push();
    EXPECT_TRUE(shop.openQueueOf(direct).empty());
    EXPECT_EQ(shop.store.idempotentReplays(), replays + 1);
    const std::vector<json> held = shop.store.records(PurchaseInvoiceRoutes::invoices);
    ASSERT_EQ(held.size(), 1u);
    // Each comparison adds 0 or 1, which counts the purchase vouchers among whatever else is
    // stored. Two would mean that the repeat had run the booking again.
    int booked = 0;
    for (const json &v : shop.store.records(u"vouchers"_qs))
        booked += v.value("type", std::string()) == "PURCHASE_PV";
    EXPECT_EQ(booked, 1);
    // The replayed reply must still carry the first invoice's id, since that is how the row
    // finally learns it.
    EXPECT_EQ(invoiceRow(shop, u"id = ?"_qs, direct).section(u'|', 3),
              QString::number(held[0]["id"].get<qint64>()) + u"|1"_qs);
}

// The device's own invoice service on both roads, then a full cycle: the invoices come back once
// each with the server's numbers, and the server's stock rose by what the device's rose, an
// order's carton counted in pieces on both sides.
TEST(PurchaseInvoiceRoundTrip, bothRoadsOfTheServiceComeBackOnceWithTheStockTheServerHolds)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    shop.server.demoTenant().numberFormats[u"purchase_invoice"_qs] = u"PI-D-{n}"_qs;
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString sugar = shop.product(20, u"Sugar"_qs);
    // The server counts more than this device has heard of: its sales elsewhere.
    for (const auto &[id, quantity] : {std::pair{19, 100.0}, std::pair{20, 10.0}}) {
        // The record is read whole and only its quantity changed, so the product's other fields
        // are put back along with it.
        json product = shop.store.record(u"product"_qs, id).value();
        product["quantity"] = quantity;
        shop.store.insertAt(u"product"_qs, id, std::move(product));
    }
    // Two cartons with a factor of 24 are 48 pieces, the figure both sides must arrive at.
    PurchaseOrderItemInput cartons = PurchaseShop::line(tea, 2, 240);
    cartons.unitId = shop.unit(4);
    cartons.conversionFactor = 24;
    const QString order = shop.create(supplier, {cartons});
    await(shop.orders.approve(order));
    ASSERT_EQ(shop.order(order).status, u"approved"_qs);
    PurchaseInvoiceLineItem bags;
    bags.productId = sugar;
    bags.quantity = 3;
    bags.unitPrice = 7;
    bags.lineTotal = 21;

    // The order's invoice is created first, which is why the direct one is held[1] at the end.
    // Both calls raise the device's stock at once, from nothing to 48 and 3, before anything is
    // pushed.
    const QString fromOrder = await(shop.invoices.createFromPurchaseOrder(order, 0));
    const QString direct = await(shop.invoices.createDirectInvoice({bags}, supplier, std::nullopt, u"cash"_qs, 21));
    EXPECT_EQ(shop.stockOf("products", tea), 48.0);
    EXPECT_EQ(shop.stockOf("products", sugar), 3.0);

    shop.push();
    // Pulling products after the push brings in counts that already include these invoices: 100 +
    // 48 = 148 and 10 + 3 = 13. Goods added twice would show as 196 and 16.
    await(shop.scope.appScope().dataSyncService()->syncEntityByName(u"products"_qs));
    await(shop.scope.appScope().dataSyncService()->syncEntityByName(u"purchase_invoices"_qs));

    EXPECT_EQ(shop.stockOf("products", tea), 148.0) << "the server took the two cartons in as 48 pieces";
    EXPECT_EQ(shop.stockOf("products", sugar), 13.0);
    const std::vector<json> held = shop.store.records(PurchaseInvoiceRoutes::invoices);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 2);
    for (const json &invoice : held) {
        SCOPED_TRACE(invoice.dump());
        const QString serverId = QString::number(invoice["id"].get<qint64>());
        EXPECT_EQ(invoiceRow(shop, u"server_id = ?"_qs, serverId),
                  QString::fromStdString(invoice["invoice_number"].get<std::string>()) + u"|approved|none|"_qs +
                      serverId + u"|1"_qs);
        // One line each shows that the pull did not add the server's lines beside lines the device
        // already had.
        EXPECT_EQ(invoiceLines(shop, u"server_id = ?"_qs, serverId).size(), 1);
    }
    // Looked up by the id the service returned, so the direct invoice kept its own row and took
    // over the server's number there.
    EXPECT_EQ(invoiceRow(shop, u"id = ?"_qs, direct).section(u'|', 0, 1),
              QString::fromStdString(held[1]["invoice_number"].get<std::string>()) + u"|approved"_qs);
    EXPECT_FALSE(fromOrder.isEmpty());
}
