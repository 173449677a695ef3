/*
 * Follows a purchase order through invoicing: the summary works out what can still be invoiced,
 * the creation books stock, invoiced quantities and order status, and the queued requests are then
 * resolved as the push would do it. Tests store an order through PurchaseShop, call the invoice
 * service and compare its answer, the tables and the queue. On this road no invoice row is written
 * on the device; creation returns an id that the queued request carries. Summary and creation
 * refuse with the same text when no quantity is left, which is what stops goods from being
 * invoiced twice.
 */
#include "features/purchase_orders/data/purchase_shop.h"

#include "core/sync/payload_resolver.h"

#include <gtest/gtest.h>

#include <cmath>

// Invoicing a purchase order: what the summary offers, what creation writes (stock, invoiced
// quantities, the order's status) and the two requests it queues for the server.

using json = nlohmann::ordered_json;

namespace {

using OrderedLine = PurchaseShop::StoredLine;

// One offered line: quantity, tax amount, tax rate, line total.
struct Offered
{
    // In the line's own unit, not in base units.
    double quantity;
    double taxAmount;
    // In percent of quantity times price, before tax: a tax of 12 on 4 × 20 = 80 is 15.
    double taxRate;
    double lineTotal;
};

// Parsing into ordered_json keeps the keys as they were sent, so a later dump() can be compared as
// text.
json queuedPayload(const SyncQueueData &row)
{
    return json::parse(row.payload.toStdString());
}

} // namespace

// A line offers its received quantity if anything was received, otherwise its ordered quantity,
// less what was invoiced. Received 10 with 4 invoiced gives 6, at 20 that is 120; ordered 5 with
// nothing received gives 5, at 3 that is 15. A result of zero or less drops the line, as with 3
// received and 5 invoiced.
TEST(PurchaseInvoiceSummary, offersWhatWasReceivedOrOrderedLessWhatWasInvoiced)
{
    // One shop serves all the cases, since each stores an order of its own and asks for it by id.
    PurchaseShop shop;
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString sugar = shop.product(20, u"Sugar"_qs);
    const struct Case
    {
        const char *name;
        // The values of a line are product, ordered, received, invoiced and unit price, then
        // optionally the tax of the whole ordered quantity, the base units per unit, and the
        // variant.
        std::vector<OrderedLine> lines;
        // Tax follows the offered share: 30 on 10 ordered becomes 30 × 4 / 10 = 12 when 4 are
        // offered, and the line total is 80 + 12 = 92.
        std::vector<Offered> offered;
        // When set, the summary must fail and the offered lines are not looked at. A negative
        // price is refused only on a line with something left: 2 ordered and none invoiced at -5
        // fails, 2 ordered and 2 invoiced at -5.25 is skipped.
        QString refusal;
    } cases[] = {
        {"received 10 with 4 invoiced; ordered 5 with nothing received",
         {{tea, 12, 10, 4, 20}, {sugar, 5, 0, 0, 3}},
         {{6, 0, 0, 120}, {5, 0, 0, 15}},
         {}},
        {"received 3 and invoiced 5 is left out", {{tea, 5, 3, 5, 20}, {sugar, 2, 2, 0, 3}}, {{2, 0, 0, 6}}, {}},
        {"the tax of the ordered quantity prorated", {{tea, 10, 4, 0, 20, 30}}, {{4, 12, 15, 92}}, {}},
        // The Part offered the whole ordered 5 again on this branch.
        {"nothing received, 2 of 5 invoiced", {{tea, 5, 0, 2, 10}}, {{3, 0, 0, 30}}, {}},
        {"nothing received, all invoiced",
         {{tea, 5, 0, 5, 10}},
         {},
         u"PurchaseInvoiceException: Nothing to invoice: received quantities have already been invoiced. Receive "
         "more goods before creating another invoice."_qs},
        {"every line received and invoiced",
         {{tea, 5, 3, 5, 20}, {sugar, 2, 2, 2, 3}},
         {},
         u"PurchaseInvoiceException: Nothing to invoice: received quantities have already been invoiced. Receive "
         "more goods before creating another invoice."_qs},
        {"a negative price with something to invoice",
         {{sugar, 1, 0, 0, 3}, {tea, 2, 0, 0, -5}},
         {},
         u"PurchaseInvoiceException: Invalid unit price (-5.0) for product "_qs + tea},
        {"a negative price with nothing to invoice is left out",
         {{tea, 2, 0, 2, -5.25}, {sugar, 1, 0, 0, 3}},
         {{1, 0, 0, 3}},
         {}},
        {"a product gone keeps its id as its name", {{PurchaseShop::newId(), 1, 0, 0, 3}}, {{1, 0, 0, 3}}, {}},
        {"no lines", {}, {}, u"PurchaseInvoiceException: Purchase Order has no items"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored as a draft, which creation refuses, so these cases also show that the summary
        // does not depend on the status.
        const QString order = shop.storedOrder(supplier, c.lines, u"draft"_qs);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(refusalOf(shop.invoices.getInvoiceSummary(order)), c.refusal);
            continue;
        }
        const PurchaseInvoiceSummary summary = await(shop.invoices.getInvoiceSummary(order));
        EXPECT_EQ(summary.poNumber, u"PO-0042"_qs);
        EXPECT_EQ(summary.supplierName, u"Supplier"_qs);
        EXPECT_EQ(summary.date, PurchaseShop::march7);
        // Has to be fatal, because the loop below indexes the items by the expected count.
        ASSERT_EQ(summary.items.size(), c.offered.size());
        EXPECT_EQ(summary.itemCount, int(c.offered.size()));
        // The totals are added up again from the returned lines, so the header is held to its own
        // lines.
        double subtotal = 0;
        double tax = 0;
        for (size_t i = 0; i < c.offered.size(); ++i) {
            const PurchaseInvoiceLineItem &item = summary.items[i];
            EXPECT_DOUBLE_EQ(item.quantity, c.offered[i].quantity) << i;
            EXPECT_DOUBLE_EQ(item.taxAmount, c.offered[i].taxAmount) << i;
            EXPECT_DOUBLE_EQ(item.taxRate, c.offered[i].taxRate) << i;
            EXPECT_DOUBLE_EQ(item.lineTotal, c.offered[i].lineTotal) << i;
            // The link back to the order line is needed to tell lines apart when two of them name
            // the same product.
            EXPECT_TRUE(item.purchaseOrderItemId.has_value());
            subtotal += item.quantity * item.unitPrice;
            tax += item.taxAmount;
        }
        EXPECT_DOUBLE_EQ(summary.subtotal, subtotal);
        EXPECT_DOUBLE_EQ(summary.taxTotal, tax);
        EXPECT_DOUBLE_EQ(summary.total, subtotal + tax);
    }
    EXPECT_EQ(refusalOf(shop.invoices.getInvoiceSummary(PurchaseShop::newId())),
              u"PurchaseInvoiceException: Purchase Order not found"_qs);
    // The loop compares figures only, so names get a check of their own. Two products show that
    // each line receives the right one.
    const PurchaseInvoiceSummary named =
        await(shop.invoices.getInvoiceSummary(shop.storedOrder(supplier, {{tea, 1}, {sugar, 1}})));
    EXPECT_EQ(named.items[0].productName, u"Tea"_qs);
    EXPECT_EQ(named.items[1].productName, u"Sugar"_qs);
}

// Three lines cover the ways a quantity reaches the stock: a fraction with no factor, a factor of
// 12, and a variant with a fraction and a factor of 6.
TEST(PurchaseInvoiceFromOrder, stockRisesByTheExactQuantityInBaseUnitsAndBothRequestsAreQueued)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    const QString supplier = shop.supplier(17);
    const QString tea = shop.product(19, u"Tea"_qs);
    const QString boxes = shop.product(20, u"Sugar"_qs);
    const QString soap = shop.product(21, u"Soap"_qs);
    const QString mint = shop.variant(soap, 11);
    // Each place starts at a different level, so an increase booked to the wrong row is noticed.
    shop.setStock("products", tea, 1);
    shop.setStock("products", boxes, 5);
    shop.setStock("products", soap, 7);
    shop.setStock("product_variants", mint, 3);
    // Nothing received yet: each line offers its ordered quantity, in the line's own unit.
    const QString order =
        shop.storedOrder(supplier, {{tea, 2.7, 0, 0, 4}, {boxes, 2, 0, 0, 30, 6, 12}, {soap, 2.5, 0, 0, 2, 0, 6, mint}},
                         u"approved"_qs, 31);
    // Created after the setup, so the tables it collects come from the invoice creation and not
    // from storing the order.
    Announcements announced(shop.db);

    // 1000 is far above the total of 81.8, so the amount sent is expected to be the total.
    const QString invoice = await(shop.invoices.createFromPurchaseOrder(order, 1000));

    // The Part added 2 (the quantity cut toward zero) and 2 (the factor not applied).
    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 1 + 2.7);
    // Stock is counted in base units, so the factor applies: 5 + 2 × 12 = 29, and for the variant
    // 3 + 2.5 × 6 = 18. The invoiced quantities checked next stay in the line's unit, because they
    // are subtracted from ordered or received ones.
    EXPECT_DOUBLE_EQ(shop.stockOf("products", boxes), 5 + 2 * 12);
    EXPECT_DOUBLE_EQ(shop.stockOf("product_variants", mint), 3 + 2.5 * 6);
    EXPECT_DOUBLE_EQ(shop.stockOf("products", soap), 7) << "a variant's line raises the variant";
    const std::vector<PurchaseOrderItem> lines = shop.storedLines(order);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].qtyInvoiced, 2.7);
    EXPECT_DOUBLE_EQ(lines[1].qtyInvoiced, 2) << "in the line's unit";
    EXPECT_DOUBLE_EQ(lines[2].qtyInvoiced, 2.5);
    for (const PurchaseOrderItem &line : lines)
        EXPECT_FALSE(line.synced);
    const PurchaseOrder invoiced = shop.order(order);
    // The status follows what was received, not what was invoiced: all three lines are fully
    // invoiced here, yet the order becomes partial.
    EXPECT_EQ(invoiced.status, u"partial"_qs) << "nothing was received yet";
    EXPECT_FALSE(invoiced.synced);
    // The Part's raw updates named no table, and the order list kept showing "approved".
    EXPECT_TRUE(announced.tables.contains(u"purchase_orders"_qs));
    EXPECT_TRUE(announced.tables.contains(u"purchase_order_items"_qs));
    EXPECT_TRUE(announced.tables.contains(u"products"_qs));
    EXPECT_TRUE(announced.tables.contains(u"product_variants"_qs));
    EXPECT_EQ(count(shop.db, u"purchase_invoices"_qs), 0) << "the server's invoice comes with the pull";

    const std::vector<SyncQueueData> queued = queuedChanges(shop.scope);
    // Has to be fatal, since both entries are indexed below.
    ASSERT_EQ(queued.size(), 2u);
    // The receipt is queued ahead of the invoice that refers to the same order. Its payload says
    // "received" even though the local status is "partial".
    EXPECT_EQ(queued[0].endpoint, u"/purchase/order/approve"_qs);
    EXPECT_EQ(queued[0].entityType, u"purchase_order"_qs);
    EXPECT_EQ(queued[0].entityId, order);
    EXPECT_EQ(queued[0].operation, u"update"_qs);
    EXPECT_EQ(queued[0].priority, 1);
    EXPECT_EQ(queued[0].payload, uR"({"id":31,"status":"received"})"_qs);
    EXPECT_EQ(queued[1].endpoint, u"/purchase/invoice/store"_qs);
    EXPECT_EQ(queued[1].entityType, u"purchase_invoice"_qs);
    EXPECT_EQ(queued[1].entityId, invoice);
    EXPECT_EQ(queued[1].method, u"POST"_qs);
    EXPECT_EQ(queued[1].operation, u"create"_qs);
    EXPECT_EQ(queued[1].priority, 1);
    // With equal keys a server could take the second request for a repeat of the first and drop
    // it.
    EXPECT_NE(queued[0].idempotencyKey, queued[1].idempotencyKey);
    // Kept as arithmetic instead of a typed 81.8: payloads are compared as text, where a
    // difference in the last bit of a double would show.
    const double total = 2.7 * 4 + (2 * 30 + 6) + 2.5 * 2;
    // The second line's rate is derived from its amounts: a tax of 6 on 2 × 30 = 60 is 10 percent.
    const json items = json::array({
        json{{"product_id", 19},
             {"quantity", 2.7},
             {"unit_price", 4.0},
             {"tax_rate", 0.0},
             {"tax_amount", 0.0},
             {"line_total", 2.7 * 4}},
        json{{"product_id", 20},
             {"quantity", 2.0},
             {"unit_price", 30.0},
             {"tax_rate", 10.0},
             {"tax_amount", 6.0},
             {"line_total", 66.0}},
        json{{"product_id", 21},
             {"variant_id", 11},
             {"quantity", 2.5},
             {"unit_price", 2.0},
             {"tax_rate", 0.0},
             {"tax_amount", 0.0},
             {"line_total", 5.0}},
    });
    const json expected{{"purchase_order_id", 31}, {"supplier_id", 17},    {"items", items},
                        {"status", "approved"},    {"paid_amount", total}, {"payment_method", "cash"}};
    EXPECT_EQ(queuedPayload(queued[1]).dump(), expected.dump()) << "key order too";

    // The same goods are not invoiced twice.
    EXPECT_EQ(refusalOf(shop.invoices.createFromPurchaseOrder(order, 0)),
              u"PurchaseInvoiceException: Nothing to invoice: received quantities have already been invoiced. "
              "Receive more goods before creating another invoice."_qs);
    // The first call left 2.7 of 2.7 invoiced, so the refused repeat adds neither stock nor a
    // request.
    EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 1 + 2.7);
    EXPECT_EQ(queuedChanges(shop.scope).size(), 2u);
}

// Both lines are fully received, so the order ends as received. The first offers 4 - 1 = 3, worth
// 3 × 12 + 6 tax = 42, and the second adds 1 × 5, which makes 47 the most that can be sent as
// paid.
TEST(PurchaseInvoiceFromOrder, receivedGoodsMoveTheOrderToReceivedAndThePaidAmountIsClamped)
{
    const struct
    {
        const char *name;
        double paid;
        // No value means that the payload is expected to carry no amount, which holds for zero,
        // negative and NaN payments.
        std::optional<double> sent;
    } cases[] = {
        {"nothing paid", 0, std::nullopt},
        {"a negative amount", -5, std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"part of it", 12.5, 12.5},
        {"more than the total", 500, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        shop.defaultAccounts();
        const QString tea = shop.product(19);
        shop.setStock("products", tea, 10);
        // Received 4 of 6, 1 already invoiced: 3 to invoice, nothing left to receive on the second line.
        const QString order =
            shop.storedOrder(shop.supplier(17), {{tea, 4, 4, 1, 12, 8}, {tea, 1, 1, 0, 5}}, u"partial"_qs, 31);
        await(shop.invoices.createFromPurchaseOrder(order, c.paid));
        EXPECT_EQ(shop.order(order).status, u"received"_qs);
        // Both lines name the same product, so their increases add up to 14. The stock rises by
        // the 3 now invoiced, not by the 4 received.
        EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 10 + 3 + 1);
        // The receipt is queued first, so the last entry is the invoice request.
        const json payload = queuedPayload(queuedChanges(shop.scope).back());
        EXPECT_DOUBLE_EQ(payload["items"][0]["tax_amount"].get<double>(), 6) << "8 × 3 ÷ 4";
        EXPECT_EQ(payload.value("paid_amount", json()), c.sent ? json(*c.sent) : json());
        EXPECT_EQ(payload["payment_method"], "cash");
    }
}

TEST(PurchaseInvoiceFromOrder, anOrderTheServerDoesNotKnowYetIsNamedByItsLocalIdsForThePushToResolve)
{
    PurchaseShop shop;
    shop.defaultAccounts();
    // Neither the supplier nor the order below has a server id, so the requests can name them only
    // by local ids.
    const QString supplier = shop.supplier(std::nullopt);
    const QString tea = shop.product(19);
    const QString order = shop.storedOrder(supplier, {{tea, 3, 0, 0, 4}});
    const QString invoice = await(shop.invoices.createFromPurchaseOrder(order, 0));

    // The Part queued no receipt request and sent neither id: the server got an invoice of
    // nobody's order while the stock here rose.
    const std::vector<SyncQueueData> queued = queuedChanges(shop.scope);
    ASSERT_EQ(queued.size(), 2u);
    // Not const, because resolving replaces ids inside the payload it is given.
    json receipt = queuedPayload(queued[0]);
    EXPECT_EQ(receipt.dump(), json({{"id", order.toStdString()}, {"status", "received"}}).dump());
    json stored = queuedPayload(queued[1]);
    EXPECT_EQ(stored["purchase_order_id"], order.toStdString());
    EXPECT_EQ(stored["supplier_id"], supplier.toStdString());
    // The product already has its server id, so it goes out as a number even though the order and
    // the supplier do not.
    EXPECT_EQ(stored["items"][0]["product_id"], 19);

    // The push holds both until the order and the supplier have their server ids, then sends them.
    EXPECT_FALSE(await(PayloadResolver::reResolvePayload(shop.db, u"purchase_order"_qs, u"update"_qs, order, receipt)));
    EXPECT_FALSE(
        await(PayloadResolver::reResolvePayload(shop.db, u"purchase_invoice"_qs, u"create"_qs, invoice, stored)));
    // The invoice request needs both ids, the receipt only the order's.
    shop.giveServerId("contacts", supplier, 17, "contact");
    shop.giveServerId("purchase_orders", order, 31, "purchase/order");
    // Parsed again from the queue, so the second attempt starts from the queued text and not from
    // whatever the first one may have changed.
    receipt = queuedPayload(queued[0]);
    stored = queuedPayload(queued[1]);
    EXPECT_TRUE(await(PayloadResolver::reResolvePayload(shop.db, u"purchase_order"_qs, u"update"_qs, order, receipt)));
    // Resolving changes the type as well as the value: the local id was a string, the server's is
    // the number 31.
    EXPECT_EQ(receipt["id"], 31);
    EXPECT_TRUE(
        await(PayloadResolver::reResolvePayload(shop.db, u"purchase_invoice"_qs, u"create"_qs, invoice, stored)));
    EXPECT_EQ(stored["purchase_order_id"], 31);
    EXPECT_EQ(stored["supplier_id"], 17);
}

// A creation can be refused over the status, the lines, the accounts or a missing product. Each
// case then checks that stock, status, invoiced quantities and queue are as they were before the
// call.
TEST(PurchaseInvoiceFromOrder, aRefusedInvoiceWritesNothing)
{
    const QString nothingToInvoice =
        u"PurchaseInvoiceException: Nothing to invoice: received quantities have already been invoiced. Receive "
        "more goods before creating another invoice."_qs;
    const QString gone = PurchaseShop::newId();
    enum Accounts { both, noInventory, noPayable };
    const struct Case
    {
        const char *name;
        QString status;
        // 0: the shop's lines; 1: no lines; 2: a product gone; 3: a variant gone; 4: all invoiced.
        int lines;
        // Matters for the order of the checks too: with every line invoiced and no inventory
        // account, the refusal has to speak of the lines.
        Accounts accounts;
        QString refusal;
    } cases[] = {
        {"a draft", u"draft"_qs, 0, both,
         u"PurchaseInvoiceException: Only approved/sent Purchase Orders can be invoiced. Current status: draft"_qs},
        {"a received order", u"received"_qs, 0, both,
         u"PurchaseInvoiceException: Only approved/sent Purchase Orders can be invoiced. Current status: received"_qs},
        {"a cancelled order", u"cancelled"_qs, 0, both,
         u"PurchaseInvoiceException: Only approved/sent Purchase Orders can be invoiced. Current status: "
         "cancelled"_qs},
        {"no lines", u"sent"_qs, 1, both, u"PurchaseInvoiceException: Purchase Order has no items"_qs},
        {"nothing left to invoice", u"partial"_qs, 4, both, nothingToInvoice},
        {"the lines come before the accounts", u"approved"_qs, 4, noInventory, nothingToInvoice},
        {"no inventory account", u"approved"_qs, 0, noInventory,
         u"PurchaseInvoiceException: Default inventory account not found. Please configure account defaults."_qs},
        {"no payable account", u"approved"_qs, 0, noPayable,
         u"PurchaseInvoiceException: Default accounts payable account not found. Please configure account "
         "defaults."_qs},
        // The Part skipped such a line's stock and sent it with an id nothing resolves.
        {"a product gone", u"approved"_qs, 2, both, u"PurchaseInvoiceException: Product not found: "_qs + gone},
        {"a variant gone", u"approved"_qs, 3, both, u"PurchaseInvoiceException: Product not found: "_qs + gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        shop.defaultAccounts(c.accounts != noInventory, c.accounts != noPayable);
        const QString tea = shop.product(19);
        const QString soap = shop.product(21);
        shop.setStock("products", tea, 4);
        // A good line comes first, so a missing product in the second has to be caught without
        // leaving the first line's 2 in the stock.
        std::vector<OrderedLine> lines{{tea, 2, 0, 0, 5}};
        if (c.lines == 1)
            lines.clear();
        if (c.lines == 2)
            lines.push_back({gone, 1, 0, 0, 5});
        // The product exists and the factor is left unset; only the variant id leads nowhere, and
        // the refusal quotes that id.
        if (c.lines == 3)
            lines.push_back({soap, 1, 0, 0, 5, 0, {}, gone});
        // 2 invoiced of 2 ordered leaves 0 to offer.
        if (c.lines == 4)
            lines.front().invoiced = 2;
        const QString order = shop.storedOrder(shop.supplier(17), lines, c.status, 31);
        EXPECT_EQ(refusalOf(shop.invoices.createFromPurchaseOrder(order, 10)), c.refusal);
        EXPECT_DOUBLE_EQ(shop.stockOf("products", tea), 4);
        EXPECT_EQ(shop.order(order).status, c.status);
        // The invoiced quantity must still have its starting value, which is 2 in the fully
        // invoiced cases and 0 elsewhere.
        for (const PurchaseOrderItem &line : shop.storedLines(order))
            EXPECT_DOUBLE_EQ(line.qtyInvoiced, c.lines == 4 ? 2 : 0);
        EXPECT_TRUE(queuedChanges(shop.scope).empty());
    }
    // The loop stores an order in each case, so an unknown order id is tried here, in a shop with
    // both accounts, where the missing order is the only cause for refusal.
    PurchaseShop shop;
    shop.defaultAccounts();
    EXPECT_EQ(refusalOf(shop.invoices.createFromPurchaseOrder(PurchaseShop::newId(), 0)),
              u"PurchaseInvoiceException: Purchase Order not found"_qs);
}
