/*
 * Calls createGRN on a PurchaseShop fixture and compares the outcome across the local note tables,
 * the sync queue and the records of the fixture's server. One test makes its order through the
 * order service; the others insert it straight as rows, so whatever the queue then holds comes
 * from the note. Each successful note queues two calls, a store and then a confirmation. The
 * server's side is looked at only after push has sent the queue, while the earlier assertions read
 * the device alone.
 */
#include "purchase_shop.h"

#include "core/auth/auth_notifier.h"
#include "goods_received_notes_table.h"

#include <gtest/gtest.h>

// Goods received notes: what a note accepts of each line, what it queues, and the order in which
// the server hears of it.

using json = nlohmann::ordered_json;

namespace {

// An order of the shop with one line per (product, variant, quantity, received).
struct OrderLine
{
    QString productId;
    std::optional<QString> variantId;
    double quantity;
    double received;
};

// Writes the order as rows and bypasses the order service, so it queues nothing and a test can
// demand an empty queue afterwards. The status is already approved, and an omitted serverId is
// stored as null, the state of an order the server has not seen. With the unit price fixed at 1.0,
// each line's total equals its quantity.
QString storedOrder(PurchaseShop &shop, const QString &supplier, const std::vector<OrderLine> &lines,
                    std::optional<qint64> serverId = {})
{
    const QString id = PurchaseShop::newId();
    MinimalRows::insert(shop.db, u"purchase_orders"_qs, id,
                        {{u"po_number"_qs, u"PO-0001"_qs},
                         {u"supplier_id"_qs, supplier},
                         {u"status"_qs, u"approved"_qs},
                         {u"server_id"_qs, PurchaseShop::orNull(serverId)}});
    for (const OrderLine &line : lines)
        MinimalRows::insert(shop.db, u"purchase_order_items"_qs, PurchaseShop::newId(),
                            {{u"purchase_order_id"_qs, id},
                             {u"product_id"_qs, line.productId},
                             {u"variant_id"_qs, line.variantId ? SqlValue(*line.variantId) : SqlValue()},
                             {u"quantity"_qs, line.quantity},
                             {u"unit_price"_qs, 1.0},
                             {u"total"_qs, line.quantity},
                             {u"received_quantity"_qs, line.received}});
    return id;
}

// Reads the lines back by rowid, which follows insertion here, because the generated ids give no
// useful order.
std::vector<GoodsReceivedNoteItem> noteLines(PurchaseShop &shop, const QString &noteId)
{
    return await(shop.db.run([noteId](SqlConnection &c) {
        return c.select<GoodsReceivedNoteItemsTable>(u"goods_received_note_id = ?"_qs, {noteId}, u"rowid"_qs);
    }));
}

} // namespace

TEST(GrnService, eachLineAcceptsAtMostWhatTheOrderStillExpects)
{
    struct Case
    {
        const char *name;
        bool onOrder;
        // Quantity ordered and quantity received before this note; what remains is their
        // difference, which may be fractional or even negative.
        double quantity;
        double received;
        // The entered received count includes the rejected pieces, so 5 received with 1 rejected
        // means 4 good ones.
        qint64 enteredReceived;
        qint64 enteredRejected;
        // The stored line; none when nothing is stored.
        std::optional<std::pair<qint64, qint64>> stored;
    };
    // The expected pairs follow one rule: good pieces are received less rejected, capped at the
    // whole part of what remains and never below 0, and the rejected ones are added back. With 10
    // ordered and 4 received, 6 remain; entering 8 with 1 rejected gives 7 good, capped to 6, so 7
    // and 1 are stored. With 2.5 remaining the cap is 2. A product not on the order has a cap of
    // 0, so only its rejected pieces keep the line alive.
    const Case cases[] = {
        {"within what remains", true, 10, 4, 5, 1, std::pair<qint64, qint64>{5, 1}},
        {"more than remains", true, 10, 4, 8, 1, std::pair<qint64, qint64>{7, 1}},
        {"a fraction remains", true, 2.5, 0, 5, 0, std::pair<qint64, qint64>{2, 0}},
        {"nothing received", true, 10, 0, 0, 0, std::nullopt},
        {"all received already", true, 3, 5, 2, 0, std::nullopt},
        {"not on the order", false, 0, 0, 3, 0, std::nullopt},
        {"not on the order, some rejected", false, 0, 0, 5, 2, std::pair<qint64, qint64>{2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        shop.scope.setOnline(false);
        const QString supplier = shop.supplier(7);
        const QString tea = shop.product(9);
        const QString other = shop.product(10, u"Rice"_qs);
        const QString order = storedOrder(shop, supplier, {{tea, std::nullopt, c.quantity, c.received}}, 57);
        const QString noteId =
            await(shop.notes.createGRN({{c.onOrder ? tea : other, std::nullopt, c.enteredReceived, c.enteredRejected}},
                                       u"dock 2"_qs, order, supplier));
        const std::vector<GoodsReceivedNoteItem> lines = noteLines(shop, noteId);
        if (!c.stored) {
            // A line whose capped quantity and rejected count are both 0 is left out rather than
            // stored as zeros.
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].quantityReceived, c.stored->first);
            EXPECT_EQ(lines[0].quantityRejected, c.stored->second);
        }
        // The server is told of the line as it was entered.
        const std::vector<SyncQueueData> rows = shop.queueOf(noteId);
        // Both calls are queued even when no line was stored on the device.
        ASSERT_EQ(rows.size(), 2u);
        const json payload = json::parse(rows[0].payload.toStdString());
        EXPECT_EQ(payload["items"][0]["quantity_received"], c.enteredReceived);
        EXPECT_EQ(payload["items"][0]["quantity_rejected"], c.enteredRejected);
        // Nothing else moves on the device.
        EXPECT_DOUBLE_EQ(shop.items(order)[0].receivedQuantity, c.received);
        // Received quantities and the order's status stay as they were, even though the note has
        // been queued for confirmation.
        EXPECT_EQ(shop.order(order).status, u"approved"_qs);
    }
}

TEST(GrnService, aRefusedNoteWritesNothing)
{
    PurchaseShop shop;
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    const QString order = storedOrder(shop, supplier, {{tea, std::nullopt, 10, 0}}, 57);
    const struct
    {
        const char *name;
        QString orderId;
        // Each item is product, variant, received, rejected. In the third case a valid line
        // precedes the bad one (2 received, 3 rejected), which shows that a late refusal leaves
        // nothing of the earlier line behind.
        std::vector<GrnItemInput> items;
        QString refusal;
    } cases[] = {
        {"unknown order",
         PurchaseShop::newId(),
         {{tea, {}, 1, 0}},
         u"GrnServiceException: Purchase Order not found"_qs},
        {"no lines", order, {}, u"GrnServiceException: No items to receive"_qs},
        {"more rejected than received",
         order,
         {{tea, {}, 4, 0}, {tea, {}, 2, 3}},
         u"GrnServiceException: Invalid quantities for product "_qs + tea},
        {"negative", order, {{tea, {}, -1, 0}}, u"GrnServiceException: Invalid quantities for product "_qs + tea},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(shop.notes.createGRN(c.items, std::nullopt, c.orderId, supplier)), c.refusal);
    }
    // All cases share one shop, so a single leftover row from any of them would show in these
    // totals.
    EXPECT_EQ(count(shop.db, u"goods_received_notes"_qs), 0);
    EXPECT_EQ(count(shop.db, u"goods_received_note_items"_qs), 0);
    EXPECT_TRUE(queuedChanges(shop.scope).empty());
}

TEST(GrnService, theNoteAndItsTwoQueuedCallsCommitTogether)
{
    PurchaseShop shop;
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    const QString order = storedOrder(shop, supplier, {{tea, std::nullopt, 10, 0}}, 57);

    const QString noteId = await(shop.notes.createGRN({{tea, {}, 4, 1}}, u"dock"_qs, order, supplier));
    const std::vector<SyncQueueData> rows = shop.queueOf(noteId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].endpoint, u"/purchase/grn/store"_qs);
    EXPECT_EQ(rows[0].entityType, u"grn"_qs);
    EXPECT_EQ(rows[0].priority, 1);
    // Key order counts in this comparison, because ordered_json keeps its keys in a sequence. The
    // order goes out under its server id 57, while supplier and product are named by their local
    // ids.
    EXPECT_EQ(
        json::parse(rows[0].payload.toStdString()),
        (json{{"purchase_order_id", 57},
              {"supplier_id", supplier.toStdString()},
              {"received_date", "2025-03-07"},
              {"notes", "dock"},
              {"items", {{{"product_id", tea.toStdString()}, {"quantity_received", 4}, {"quantity_rejected", 1}}}},
              {"local_grn_id", noteId.toStdString()}}));
    EXPECT_EQ(rows[1].endpoint, u"/purchase/grn/confirm"_qs);
    // Lower numbers go first: an order's create has priority 0, the note's store 1 and its
    // confirmation 2.
    EXPECT_EQ(rows[1].priority, 2);
    EXPECT_EQ(json::parse(rows[1].payload.toStdString()),
              (json{{"local_grn_id", noteId.toStdString()}, {"auto_confirm", true}}));
    const auto note = await(shop.db.run(
        [noteId](SqlConnection &c) { return c.selectSingle<GoodsReceivedNotesTable>(u"id = ?"_qs, {noteId}); }));
    ASSERT_TRUE(note);
    // Until the server assigns a number, the note carries a provisional one made from the
    // fixture's clock in milliseconds.
    EXPECT_EQ(note->grnNumber, u"TEMP-"_qs + QString::number(PurchaseShop::march7.toMSecs()));
    EXPECT_EQ(note->status, u"draft"_qs);

    // Signed out, nothing can be queued: the note is not written either.
    await(shop.scope.appScope().authNotifier().logout());
    EXPECT_NE(refusalOf(shop.notes.createGRN({{tea, {}, 1, 0}}, {}, order, supplier)), QString());
    // The one note left is the one created before signing out.
    EXPECT_EQ(count(shop.db, u"goods_received_notes"_qs), 1);
}

TEST(GrnService, aNoteAgainstAnOrderNotOnTheServerYetFollowsTheOrderThere)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    PurchaseOrderItemInput line = PurchaseShop::line(tea, 10, 3);
    // Neither the order nor this variant has a server id yet, so the note depends on two things
    // that the server still has to learn of.
    line.variantId = shop.variant(tea, std::nullopt);
    const QString order = shop.create(supplier, {line});
    await(shop.orders.approve(order));
    const QString noteId = await(shop.notes.createGRN({{tea, line.variantId, 6, 1}}, std::nullopt, order, supplier));
    // With no server id to give, the payload names the order by its local id, to be replaced when
    // the call is sent.
    EXPECT_EQ(json::parse(shop.queueOf(noteId)[0].payload.toStdString())["purchase_order_id"], order.toStdString());

    shop.scope.setOnline(true);
    shop.push();
    EXPECT_TRUE(shop.requestsTo(PurchaseShop::noteConfirmPath).isEmpty())
        << "the variant is not on the server: the note's store waits, and its confirmation with it";
    EXPECT_TRUE(shop.requestsTo(PurchaseShop::noteStorePath).isEmpty());

    // Supplying the missing id unblocks the whole chain: the next push sends the order, then the
    // note's store, then its confirmation.
    shop.giveServerId("product_variants", *line.variantId, 11, "product-variant");
    shop.push();
    ASSERT_EQ(shop.serverOrders().size(), 1u);
    const json serverOrder = shop.serverOrders().front();
    EXPECT_EQ(serverOrder["items"][0]["variant_id"], 11);
    const std::vector<json> held = shop.store.records(PurchaseRoutes::notes);
    ASSERT_EQ(held.size(), 1u) << "one note";
    EXPECT_EQ(held[0]["purchase_order_id"], serverOrder["id"]);
    EXPECT_EQ(held[0]["items"][0]["variant_id"], 11);
    EXPECT_EQ(held[0]["status"], "confirmed");
    // The store went before the confirmation.
    const QList<RecordedRequest> all = shop.server.server().requests();
    // The loop keeps the first position of each path, and -1 means not seen.
    qsizetype storedAt = -1;
    qsizetype confirmedAt = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].path == PurchaseShop::noteStorePath && storedAt < 0)
            storedAt = i;
        if (all[i].path == PurchaseShop::noteConfirmPath && confirmedAt < 0)
            confirmedAt = i;
    }
    // Without this check a missing store would leave storedAt at -1, and any confirmation would
    // pass the comparison below.
    EXPECT_GE(storedAt, 0);
    EXPECT_GT(confirmedAt, storedAt);
    // 6 received less 1 rejected gives the 5 that the confirmation adds to the server's order
    // line.
    EXPECT_EQ(shop.store.record(PurchaseRoutes::orders, serverOrder["id"].get<qint64>())
                  .value()["items"][0]["received_quantity"],
              5.0)
        << "the server received what the note accepted";
    EXPECT_TRUE(shop.openQueueOf(noteId).empty());
    const auto note = await(shop.db.run(
        [noteId](SqlConnection &c) { return c.selectSingle<GoodsReceivedNotesTable>(u"id = ?"_qs, {noteId}); }));
    ASSERT_TRUE(note);
    // The stored note takes over the server's id and number, which replaces the provisional TEMP-
    // one.
    EXPECT_EQ(note->serverId, QString::number(held[0]["id"].get<qint64>()));
    EXPECT_EQ(note->grnNumber, QString::fromStdString(held[0]["grn_number"].get<std::string>()));
}

TEST(GrnService, aConfirmationWaitsWhileItsNoteIsStillToBeStored)
{
    PurchaseShop shop;
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    const QString order = storedOrder(shop, supplier, {{tea, std::nullopt, 10, 0}}, 57);
    // The local order carries server id 57, so the server needs an order under that id for the
    // note to refer to.
    shop.store.insertAt(PurchaseRoutes::orders, 57, {{"status", "approved"}, {"supplier_id", 7}});
    const QString noteId = await(shop.notes.createGRN({{tea, {}, 4, 0}}, {}, order, supplier));
    // The store failed its last try; the confirmation, a priority behind, must not overtake it.
    shop.server.server().script(ScriptedReply::json(PurchaseShop::noteStorePath, 500, {{"message", "Oops"}}));
    shop.push();
    EXPECT_EQ(shop.requestsTo(PurchaseShop::noteStorePath).size(), 1);
    EXPECT_TRUE(shop.requestsTo(PurchaseShop::noteConfirmPath).isEmpty());
    // The 500 answered one request; this push gets the store through, and the confirmation follows
    // in the same run.
    shop.push();
    EXPECT_EQ(shop.requestsTo(PurchaseShop::noteConfirmPath).size(), 1);
    EXPECT_EQ(shop.store.records(PurchaseRoutes::notes).size(), 1u);
    EXPECT_EQ(shop.store.records(PurchaseRoutes::notes)[0]["status"], "confirmed");
}
