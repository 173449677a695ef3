/*
 * Exercises creating, editing, numbering and watching purchase orders through the order service of
 * a PurchaseShop fixture. A create writes the order locally and queues it; when every record it
 * names has a server id, it is also posted at once, and a usable answer closes the queued row.
 * Otherwise the row stays pending until push sends it, under the same idempotency key if a post
 * was already tried. The tests therefore read the local rows, the open queue and the server's
 * orders together, and most of them end by checking that the server holds one order. Edits always
 * go through the queue.
 */
#include "purchase_shop.h"

#include <gtest/gtest.h>

// Creating and editing purchase orders: what is written, what the server is told, and when the
// order goes at once rather than through the queue.

using json = nlohmann::ordered_json;

TEST(PurchaseOrderCreate, aRefusedOrderWritesNothing)
{
    PurchaseShop shop;
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    const auto with = [&](double quantity, double price) { return PurchaseShop::line(tea, quantity, price); };
    const struct
    {
        const char *name;
        // The bad line comes last in two cases, so validation has to cover the whole list before
        // anything is written. The NaN case matters because every ordered comparison with NaN is
        // false, so a plain "less than" test would let it through.
        std::vector<PurchaseOrderItemInput> items;
        QString refusal;
    } cases[] = {
        {"no lines", {}, u"PurchaseOrderValidationException: Purchase order must have at least one item"_qs},
        {"third line of quantity 0",
         {with(1, 1), with(2, 1), with(0, 1)},
         u"PurchaseOrderValidationException: Quantity must be at least 1"_qs},
        {"quantity typed as letters",
         {with(std::nan(""), 1)},
         u"PurchaseOrderValidationException: Quantity must be at least 1"_qs},
        {"negative price", {with(1, -0.01)}, u"PurchaseOrderValidationException: Unit price cannot be negative"_qs},
        {"a product deleted under the form",
         {with(1, 1), PurchaseShop::line(PurchaseShop::newId())},
         u"PurchaseOrderValidationException: Product not found"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(shop.orders.create(supplier, PurchaseShop::march7, std::nullopt, c.items)), c.refusal);
    }
    // These totals must be read before the accepted order below adds rows of its own.
    EXPECT_EQ(count(shop.db, u"purchase_orders"_qs), 0);
    EXPECT_EQ(count(shop.db, u"purchase_order_items"_qs), 0);
    EXPECT_TRUE(queuedChanges(shop.scope).empty());
    EXPECT_TRUE(shop.requestsTo(PurchaseShop::storePath).isEmpty());

    const QString id = shop.create(supplier, {with(0.01, 0)});
    EXPECT_EQ(shop.items(id).size(), 1u) << "a quantity of 0.01 and a price of 0 pass";
}

TEST(PurchaseOrderCreate, theOrderIsPostedAtOnceOnlyWhenTheServerKnowsEverythingItNames)
{
    // A supplier or product without a value exists on the device but has no server id. The posted
    // field says whether the create is expected to reach the server before any push.
    struct Case
    {
        const char *name;
        std::optional<qint64> supplier;
        std::optional<qint64> product;
        // 0: no variant; else whether the variant has a server id.
        int variant;
        // Coded like variant: 0 for no unit, 1 for a unit with a server id, 2 for one known only
        // here.
        int unit;
        // Sets a conversion factor on a line that names no unit; it must not hold back the post.
        bool factorWithoutUnit;
        bool posted;
    };
    const Case cases[] = {
        {"all on the server", 7, 9, 0, 0, false, true},
        {"a variant and a carton on the server", 7, 9, 1, 1, false, true},
        {"a supplier only here", std::nullopt, 9, 0, 0, false, false},
        {"a product only here", 7, std::nullopt, 0, 0, false, false},
        {"a variant only here", 7, 9, 2, 0, false, false},
        {"a unit only here", 7, 9, 0, 2, false, false},
        {"a conversion factor without a unit", 7, 9, 0, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseShop shop;
        const QString supplier = shop.supplier(c.supplier);
        const QString tea = shop.product(c.product);
        PurchaseOrderItemInput line = PurchaseShop::line(tea, 3, 20);
        if (c.variant)
            line.variantId = shop.variant(tea, c.variant == 1 ? std::optional<qint64>(11) : std::nullopt);
        if (c.unit)
            line.unitId = shop.unit(c.unit == 1 ? std::optional<qint64>(4) : std::nullopt);
        if (c.unit || c.factorWithoutUnit)
            line.conversionFactor = 24;
        const QString id = shop.create(supplier, {line}, u"rush"_qs);

        const PurchaseOrder order = shop.order(id);
        EXPECT_EQ(order.status, u"draft"_qs);
        EXPECT_EQ(order.poNumber, u"PO-0001"_qs);
        // 3 × 20 plus 1.5 less 0.5 makes 61; the last two amounts are not passed here but come
        // from the fixture's create.
        EXPECT_DOUBLE_EQ(order.totalAmount, 3 * 20 + 1.5 - 0.5);
        const std::vector<PurchaseOrderItem> items = shop.items(id);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].variantId, line.variantId);
        EXPECT_EQ(items[0].unitId, line.unitId);
        // Quantity 3 times factor 24 gives 72. The device keeps this even when the line has a
        // factor but no unit.
        EXPECT_EQ(items[0].unitQuantity, line.conversionFactor ? std::optional<double>(72) : std::nullopt);

        // These four checks must agree: a posted order is synced, has a server id and has no open
        // queue row; one that was held back is the opposite and has one row waiting.
        EXPECT_EQ(shop.requestsTo(PurchaseShop::storePath).size(), c.posted ? 1 : 0);
        EXPECT_EQ(order.synced, c.posted);
        EXPECT_EQ(order.serverId.has_value(), c.posted);
        EXPECT_EQ(shop.openQueueOf(id).size(), c.posted ? 0u : 1u);
        if (!c.posted) {
            // A create held back for a missing id waits like any other, pending and at priority 0,
            // with no error state.
            const SyncQueueData queued = shop.openQueueOf(id).front();
            EXPECT_EQ(queued.priority, 0);
            EXPECT_EQ(queued.operation, u"create"_qs);
            EXPECT_EQ(queued.status, u"pending"_qs);
        }

        // The push resolves what waited; either way the server holds the order once, as entered.
        shop.push();
        // Read between the two pushes and used only in the failure message below, to tell whether
        // the first push had already synced the order.
        const PurchaseOrder after = shop.order(id);
        if (!c.supplier)
            shop.giveServerId("contacts", supplier, 7, "contact");
        if (!c.product)
            shop.giveServerId("products", tea, 9, "product");
        if (c.variant == 2)
            shop.giveServerId("product_variants", *line.variantId, 11, "product-variant");
        if (c.unit == 2)
            shop.giveServerId("units", *line.unitId, 4, "unit");
        shop.push();
        ASSERT_EQ(shop.serverOrders().size(), 1u) << after.synced;
        const json held = shop.serverOrders().front();
        EXPECT_EQ(held["supplier_id"], 7);
        EXPECT_EQ(held["notes"], "rush");
        ASSERT_EQ(held["items"].size(), 1u);
        // A reference into held, so held has to stay alive for the checks that follow.
        const json &sent = held["items"][0];
        EXPECT_EQ(sent["product_id"], 9);
        // value() falls back to null, so a missing key and an explicit null both count as "no
        // variant".
        EXPECT_EQ(sent.value("variant_id", json()), c.variant ? json(11) : json());
        EXPECT_EQ(sent.value("unit_id", json()), c.unit ? json(4) : json());
        // The factor is sent only together with a unit; in the case without one the server gets
        // none, although the device kept its 72.
        EXPECT_EQ(sent.value("conversion_factor", json()), c.unit ? json(24.0) : json());
        const PurchaseOrder done = shop.order(id);
        EXPECT_TRUE(done.synced);
        EXPECT_EQ(done.serverId, QString::number(held["id"].get<qint64>())) << "the queued create got its id too";
        EXPECT_TRUE(shop.openQueueOf(id).empty());
    }
}

TEST(PurchaseOrderCreate, aFailedPostLeavesTheCreateQueuedOnceAndThePushMakesOneOrder)
{
    // Four ways for the immediate post to yield no usable id: two error statuses, a 201 whose JSON
    // is cut short, and a 200 that names no id. Even the 422 leaves the create pending instead of
    // failing it for good.
    const struct
    {
        const char *name;
        ScriptedReply reply;
    } faults[] = {
        {"server error", ScriptedReply::json(PurchaseShop::storePath, 503, {{"message", "Service Unavailable"}})},
        {"refused with 422", ScriptedReply::json(PurchaseShop::storePath, 422, {{"message", "Invalid."}})},
        {"malformed", ScriptedReply::raw(PurchaseShop::storePath, 201, "{\"purchase_order\": {")},
        {"an answer naming no id", ScriptedReply::json(PurchaseShop::storePath, 200, {{"success", true}})},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.name);
        PurchaseShop shop;
        shop.shortTimeouts();
        shop.server.server().script(f.reply);
        const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(shop.product(9))});
        // One request means that create does not retry by itself; another attempt is left to the
        // push.
        ASSERT_EQ(shop.requestsTo(PurchaseShop::storePath).size(), 1);
        EXPECT_FALSE(shop.order(id).synced);
        EXPECT_FALSE(shop.order(id).serverId);
        const std::vector<SyncQueueData> waiting = shop.openQueueOf(id);
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_EQ(waiting[0].status, u"pending"_qs);
        EXPECT_EQ(waiting[0].priority, 0);
        // The immediate post already carries the key of the queued row. The later push must send
        // the same one, so that the server can recognise a repeat.
        const QByteArray key = waiting[0].idempotencyKey.toUtf8();
        EXPECT_EQ(shop.requestsTo(PurchaseShop::storePath).front().header("Idempotency-Key"), key);

        // Any scripted fault still in place would answer the push too.
        shop.server.server().clearScripts();
        shop.push();
        EXPECT_EQ(shop.serverOrders().size(), 1u);
        EXPECT_EQ(shop.requestsTo(PurchaseShop::storePath).back().header("Idempotency-Key"), key);
        EXPECT_TRUE(shop.order(id).synced);
        EXPECT_EQ(shop.order(id).serverId, QString::number(shop.serverOrders().front()["id"].get<qint64>()));
    }
}

TEST(PurchaseOrderCreate, aPostTimedOutAfterTheServerStoredItMakesOneOrder)
{
    PurchaseShop shop;
    shop.shortTimeouts();
    ScriptedReply late = ScriptedReply::json(PurchaseShop::storePath, 201, json::object());
    // Lets the server store the order first and replace the answer afterwards, so the device sees
    // a failure where the server had a success.
    late.afterHandling = true;
    // Must exceed the client's timeout set by shortTimeouts, or the post would not time out.
    late.delayMs = 1500;
    shop.server.server().script(late);
    const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(shop.product(9))});
    ASSERT_EQ(shop.serverOrders().size(), 1u) << "the server took it";
    EXPECT_FALSE(shop.order(id).serverId);
    ASSERT_EQ(shop.openQueueOf(id).size(), 1u);

    shop.server.server().clearScripts();
    shop.push();
    EXPECT_EQ(shop.serverOrders().size(), 1u) << "sent again under its key, not made twice";
    // One replay shows that the second request did arrive and was matched by its key, rather than
    // never having been sent.
    EXPECT_EQ(shop.store.idempotentReplays(), 1);
    // The replayed answer still names the order's id, which is how the device finally learns it.
    EXPECT_EQ(shop.order(id).serverId, QString::number(shop.serverOrders().front()["id"].get<qint64>()));
    EXPECT_TRUE(shop.openQueueOf(id).empty());
}

TEST(PurchaseOrderCreate, anAcceptedReplyStoresTheServersIdAndMarksTheLinesSynced)
{
    // The id may sit inside purchase_order or at the top level, and numbers are stored as text. A
    // string such as "57/../1" is not taken as an id, and the order is then treated as if the post
    // had failed.
    const struct
    {
        const char *name;
        json body;
        std::optional<QString> serverId;
    } replies[] = {
        {"nested", {{"purchase_order", {{"id", 57}, {"po_number", "PO-000057"}, {"status", "draft"}}}}, u"57"_qs},
        {"a bare id", {{"success", true}, {"id", 58}}, u"58"_qs},
        {"an id that is no id", {{"purchase_order", {{"id", "57/../1"}}}}, std::nullopt},
    };
    for (const auto &r : replies) {
        SCOPED_TRACE(r.name);
        PurchaseShop shop;
        shop.server.server().script(ScriptedReply::json(PurchaseShop::storePath, 201, r.body));
        const QString id = shop.create(
            shop.supplier(7), {PurchaseShop::line(shop.product(9)), PurchaseShop::line(shop.product(10, u"Rice"_qs))});
        const PurchaseOrder order = shop.order(id);
        EXPECT_EQ(order.serverId, r.serverId);
        EXPECT_EQ(order.synced, r.serverId.has_value());
        // Two lines are ordered so that marking just the first as synced would be noticed.
        for (const PurchaseOrderItem &item : shop.items(id))
            EXPECT_EQ(item.synced, r.serverId.has_value());
        EXPECT_EQ(shop.openQueueOf(id).size(), r.serverId ? 0u : 1u);
    }
}

TEST(PurchaseOrderUpdate, anEditRewritesTheQueuedCreateOrQueuesOneEdit)
{
    PurchaseShop shop;
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    const QString rice = shop.product(10, u"Rice"_qs);

    // Not on the server yet: the waiting create carries the order as it now stands.
    shop.scope.setOnline(false);
    const QString draft = shop.create(supplier, {PurchaseShop::line(tea)}, u"first"_qs);
    // Replaces the whole list of lines: tea goes and rice, server id 10, is the one line left in
    // the waiting create.
    await(shop.orders.update(draft, PurchaseShop::march7, {PurchaseShop::line(rice, 5)}));
    std::vector<SyncQueueData> rows = shop.openQueueOf(draft);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"create"_qs);
    const json create = json::parse(rows[0].payload.toStdString());
    EXPECT_EQ(create["items"].size(), 1u);
    EXPECT_EQ(create["items"][0]["product_id"], 10);
    EXPECT_EQ(create["notes"], "first") << "notes not given keep the stored ones";
    EXPECT_EQ(shop.order(draft).notes, u"first"_qs);

    // On the server: one edit row, rewritten by the next edit.
    shop.scope.setOnline(true);
    // The first draft is still waiting in the queue, so the shop now holds one order unknown to
    // the server and one already there.
    const QString posted = shop.postedDraft();
    await(shop.orders.update(posted, PurchaseShop::march7, {PurchaseShop::line(tea, 4)}, std::nullopt, u"a"_qs));
    // The second edit overwrites the payload of the waiting edit row, so the server will hear of b
    // and 6 rice but not of a and 4 tea.
    await(shop.orders.update(posted, PurchaseShop::march7, {PurchaseShop::line(rice, 6)}, std::nullopt, u"b"_qs));
    rows = shop.openQueueOf(posted);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"update"_qs);
    EXPECT_EQ(rows[0].priority, 1);
    // The one request is the post of the second order; going online and editing sent nothing, and
    // the first draft has not left yet.
    EXPECT_EQ(shop.requestsTo(PurchaseShop::storePath).size(), 1) << "an edit is never posted at once";

    shop.push();
    // Two orders: the first draft, created by this push, and the posted one with its edit applied.
    EXPECT_EQ(shop.serverOrders().size(), 2u);
    const json held = shop.serverOrder(shop.order(posted));
    EXPECT_EQ(held["notes"], "b");
    EXPECT_EQ(held["items"][0]["product_id"], 10);
    EXPECT_EQ(held["items"][0]["quantity"], 6.0);

    // Approval closes the order to editing, so it has to come after the edits above.
    await(shop.orders.approve(posted));
    EXPECT_EQ(refusalOf(shop.orders.update(posted, PurchaseShop::march7, {PurchaseShop::line(tea)})),
              u"PurchaseOrderValidationException: Only draft purchase orders can be updated"_qs);
    EXPECT_EQ(shop.items(posted)[0].productId, rice) << "a refused edit changes nothing";
    EXPECT_EQ(refusalOf(shop.orders.update(PurchaseShop::newId(), PurchaseShop::march7, {PurchaseShop::line(tea)})),
              u"PurchaseOrderValidationException: Purchase order not found"_qs);
}

TEST(PurchaseOrderUpdate, anEditWhileTheCreateIsOnItsWayFollowsItInsteadOfMakingASecondOrder)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(9);
    const QString rice = shop.product(10, u"Rice"_qs);
    const QString id = shop.create(shop.supplier(7), {PurchaseShop::line(tea)});
    // The push has claimed the create and is sending it.
    execute(shop.db, u"UPDATE sync_queue SET status = 'in_progress' WHERE entity_id = ?"_qs, {id});
    // A claimed create may already be on the wire with the old lines, so its payload can no longer
    // be rewritten. The edit gets a row of its own behind it.
    await(shop.orders.update(id, PurchaseShop::march7, {PurchaseShop::line(rice, 8)}, std::nullopt, u"edited"_qs));
    std::vector<SyncQueueData> rows = shop.queueOf(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].operation, u"update"_qs);
    EXPECT_EQ(json::parse(rows[1].payload.toStdString())["id"], id.toStdString()) << "named by its local id";

    // Hands the claimed create back to the queue so that the push can send it. The update row
    // still names the local id, which has to be turned into the server id that the create brings
    // back.
    execute(shop.db, u"UPDATE sync_queue SET status = 'pending' WHERE entity_id = ?"_qs, {id});
    shop.scope.setOnline(true);
    shop.push();
    ASSERT_EQ(shop.serverOrders().size(), 1u) << "one order, edited";
    const json held = shop.serverOrders().front();
    EXPECT_EQ(held["notes"], "edited");
    EXPECT_EQ(held["items"][0]["product_id"], 10);
    EXPECT_TRUE(shop.openQueueOf(id).empty());
}

TEST(PurchaseOrderNumbers, theNextNumberFollowsTheHighestStored)
{
    // The next number is the highest run of digits directly after "PO-", plus one, padded to at
    // least four digits. So PO-9999 leads to PO-10000, and PO-2024-17 counts as 2024 and leads to
    // PO-2025. Another prefix, no digits, or a number too large to hold is passed over, which is
    // why the long one beside PO-0003 still gives PO-0004.
    const struct
    {
        std::vector<const char *> stored;
        const char *next;
    } cases[] = {
        {{}, "PO-0001"},
        {{"PO-0007", "PO-0012"}, "PO-0013"},
        {{"PO-9999"}, "PO-10000"},
        {{"PO-2024-17"}, "PO-2025"},
        {{"PI-0050", "no number", "PO-"}, "PO-0001"},
        {{"PO-99999999999999999999999", "PO-0003"}, "PO-0004"},
    };
    for (const auto &c : cases) {
        // Each case needs an empty shop, since the number is derived from all stored orders.
        PurchaseShop shop;
        const QString supplier = shop.supplier(7);
        for (const char *number : c.stored)
            MinimalRows::insert(shop.db, u"purchase_orders"_qs, PurchaseShop::newId(),
                                {{u"po_number"_qs, QString::fromLatin1(number)}, {u"supplier_id"_qs, supplier}});
        EXPECT_EQ(await(shop.orders.getNextPoNumber()), QString::fromLatin1(c.next));
    }
}

TEST(PurchaseOrderReads, theWatchedListFiltersByNumberAndStatus)
{
    PurchaseShop shop;
    shop.scope.setOnline(false);
    const QString supplier = shop.supplier(7);
    const QString tea = shop.product(9);
    for (int n = 0; n < 12; ++n)
        shop.create(supplier, {PurchaseShop::line(tea)});
    // The thirteenth order, PO-0013, is the only one approved below.
    const QString last = shop.create(supplier, {PurchaseShop::line(tea)});
    await(shop.orders.approve(last));
    const auto numbers = [&](std::optional<QString> search, std::optional<QString> status) {
        // Declared before the watch, whose callback writes to it: locals are destroyed in reverse
        // order, so the watch ends first.
        std::optional<QStringList> seen;
        auto watch = shop.orders.watchAll(
            [&](const std::vector<PurchaseOrder> &rows) {
                QStringList list;
                for (const PurchaseOrder &o : rows)
                    list << o.poNumber;
                seen = list;
            },
            search, status);
        waitUntil([&] { return seen.has_value(); });
        return seen.value_or(QStringList{u"none"_qs});
    };
    // Matching ignores case and finds the text inside the number, highest number first. PO-0001 is
    // not found, as it has three zeros before the 1.
    EXPECT_EQ(numbers(u"po-001"_qs, {}), (QStringList{u"PO-0013"_qs, u"PO-0012"_qs, u"PO-0011"_qs, u"PO-0010"_qs}));
    EXPECT_EQ(numbers({}, u"approved"_qs), QStringList{u"PO-0013"_qs});
    // As an unescaped SQL LIKE wildcard, "_" would match all 13 orders.
    EXPECT_EQ(numbers(u"_"_qs, u""_qs), QStringList{}) << "a wildcard character matches itself";
    // An empty status filters nothing, just like a missing one.
    EXPECT_EQ(numbers({}, u""_qs).size(), 13);
}
