/*
 * Creates sales and purchase returns and checks the stored rows, the queued request body and what
 * becomes of both for different server replies. Creation writes the return, its lines and one
 * queue row together, then posts the same body at once if the shop is online and every record it
 * names is known to the server. A good reply gives the return its server id and completes the row;
 * a failed one leaves the row pending for a later push under the same key; a refusal removes the
 * return again. Replies are scripted before the draft is made because the post happens inside the
 * create call.
 */
#include "return_shop.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <QSet>

using json = nlohmann::ordered_json;

namespace {

// The expected text with the return's own key where it says KEY and local ids where it says
// the names given.
QString filled(QString text, const QString &key, const QList<QPair<QString, QString>> &names = {})
{
    // The text is a copy, so the case's template stays as written. Matching is case-sensitive,
    // which is why the field name idempotency_key survives the replacement of KEY.
    text.replace(u"KEY"_qs, key);
    for (const auto &[name, value] : names)
        text.replace(name, value);
    return text;
}

} // namespace

TEST(ReturnCreate, aReturnWithoutLinesOrFromAFullyReturnedSourceIsRefusedAndLeavesNoTrace)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs);
    // The last argument sets the source's return mark directly, so no return has to be approved
    // first to reach that state.
    const QString fullOrder = shop.order(u"70"_qs, {{tea, 2}}, u"full"_qs);
    const QString partialOrder = shop.order(u"71"_qs, {{tea, 2}}, u"partial"_qs);
    const QString fullInvoice = shop.invoice(u"PI-1"_qs, {{tea, 2}}, u"full"_qs);
    const struct
    {
        const char *name;
        ReturnKind kind;
        std::vector<ReturnItemInput> items;
        std::optional<QString> source;
        QString refusal; // empty: created
    } cases[] = {
        {"a sales return without lines",
         ReturnKind::sales,
         {},
         {},
         u"ReturnValidationException: Sales return must have at least one item"_qs},
        {"a purchase return without lines",
         ReturnKind::purchase,
         {},
         {},
         u"ReturnValidationException: Purchase return must have at least one item"_qs},
        {"an order returned in full",
         ReturnKind::sales,
         {ReturnShop::item(tea, 1)},
         fullOrder,
         u"InvoiceFullyReturnedException: This invoice has already been fully returned."_qs},
        {"a purchase invoice returned in full",
         ReturnKind::purchase,
         {ReturnShop::item(tea, 1)},
         fullInvoice,
         u"InvoiceFullyReturnedException: This purchase invoice has already been fully returned."_qs},
        {"an order returned in part takes another return",
         ReturnKind::sales,
         {ReturnShop::item(tea, 1)},
         partialOrder,
         {}},
        {"an order this device does not hold passes",
         ReturnKind::sales,
         {ReturnShop::item(tea, 1)},
         ReturnShop::newId(),
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both kinds are summed, so a row written to the other kind's table would be noticed too.
        const qint64 returnsBefore = count(shop.db, u"sales_returns"_qs) + count(shop.db, u"purchase_returns"_qs);
        const qint64 linesBefore =
            count(shop.db, u"sales_return_items"_qs) + count(shop.db, u"purchase_return_items"_qs);
        const size_t queuedBefore = shop.queue().size();
        // The refund method is left at its default, as none of these cases depends on it.
        ReturnDraft d;
        d.kind = c.kind;
        d.items = c.items;
        d.sourceId = c.source;
        d.returnDate = ReturnShop::march7;
        // An empty text means the call went through, which is how the last two cases state that
        // the return is created.
        const QString refusal = refusalOf(shop.returns.createReturn(d));
        EXPECT_EQ(refusal, c.refusal);
        // Each case that succeeds has exactly one line, so one number serves for the return, its
        // line and its queue row. A refusal must leave all three counts unchanged.
        const qint64 grown = c.refusal.isEmpty() ? 1 : 0;
        EXPECT_EQ(count(shop.db, u"sales_returns"_qs) + count(shop.db, u"purchase_returns"_qs), returnsBefore + grown);
        EXPECT_EQ(count(shop.db, u"sales_return_items"_qs) + count(shop.db, u"purchase_return_items"_qs),
                  linesBefore + grown);
        EXPECT_EQ(shop.queue().size(), queuedBefore + size_t(grown));
    }
}

TEST(ReturnCreate, theDraftRowAndItsLinesKeepWhatWasEnteredWithTheTotalsOfTheLines)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs);
    const QString cup = shop.product(u"10"_qs);
    const QString customer = shop.contact(u"42"_qs);
    const QString order = shop.order(u"77"_qs, {{tea, 5}});
    // The notes come before the source and the reason after it. Both are text, so swapping them
    // would compile; the checks on reason and notes below tell them apart. The item arguments are
    // quantity, unit price, purchase price and tax.
    const QString id =
        await(shop.returns.createSalesReturn(customer, {ReturnShop::item(tea, 2, 5, 3, 1), ReturnShop::item(cup, 2, 5)},
                                             u"Box torn"_qs, order, u"Damaged"_qs, u"bank"_qs, ReturnShop::march7));

    const std::optional<ReturnWithItems> stored = await(shop.returns.getSalesReturnWithItems(id));
    // The rest of the test reads through this optional, so it stops here if the return cannot be
    // found.
    ASSERT_TRUE(stored.has_value());
    const ReturnRecord &r = stored->header;
    EXPECT_EQ(r.returnNumber, u"SR-2025-00001");
    EXPECT_EQ(r.status, u"draft");
    EXPECT_EQ(r.sourceId, order);
    EXPECT_EQ(r.contactId, customer);
    EXPECT_EQ(r.returnDate, ReturnShop::march7);
    // The first line is 2 x 5 + 1 tax = 11 and the second 2 x 5 = 10, so the return totals 21,
    // with the tax included.
    EXPECT_EQ(r.totalAmount, 21.0);
    EXPECT_EQ(r.taxAmount, 1.0);
    EXPECT_EQ(r.reason, u"Damaged"_qs);
    EXPECT_EQ(r.notes, u"Box torn"_qs);
    EXPECT_EQ(r.refundMethod, u"bank");
    EXPECT_FALSE(r.synced);
    EXPECT_FALSE(r.serverId.has_value());
    EXPECT_EQ(r.createdAt, ReturnShop::march7);
    ASSERT_EQ(stored->items.size(), 2u);
    EXPECT_EQ(stored->items[0].productId, tea);
    EXPECT_EQ(stored->items[0].total, 11.0);
    EXPECT_EQ(stored->items[0].purchasePrice, 3.0);
    EXPECT_EQ(stored->items[0].tax, 1.0);
    EXPECT_EQ(stored->items[1].total, 10.0);
    EXPECT_FALSE(stored->items[0].variantId.has_value());
    EXPECT_EQ(shop.storedKey(ReturnKind::sales, id).size(), 36) << "a version 4 UUID";

    // The purchase call takes no refund method. The item is given a purchase price of 9 so that
    // the check for 0 below shows it being dropped rather than merely absent.
    const std::optional<QString> purchaseId = await(shop.returns.createPurchaseReturn(
        {}, {ReturnShop::item(tea, 4, 2.5, 9)}, {}, shop.invoice(u"PI-9"_qs), {}, ReturnShop::march7));
    const ReturnWithItems purchase = await(shop.returns.getPurchaseReturnWithItems(*purchaseId)).value();
    // Each kind numbers its returns separately: this is again 00001 although a sales return was
    // created just before.
    EXPECT_EQ(purchase.header.returnNumber, u"PR-2025-00001");
    // 4 x 2.5 = 10; the purchase price of 9 plays no part in the total.
    EXPECT_EQ(purchase.header.totalAmount, 10.0);
    EXPECT_TRUE(purchase.header.refundMethod.isEmpty());
    EXPECT_EQ(purchase.items.front().purchasePrice, 0.0) << "purchase lines keep no cost price";
}

// Each case creates one return and compares the whole body as text, so the order of the fields and
// the form of the numbers, such as 2.0, count as well. A record known to the server appears by its
// server id, one still unknown by its local id, and the latter keeps the return in the queue.
TEST(ReturnCreate, theBodyNamesWhatTheServerKnowsAndIsPostedAtOnceOnlyWhenOnlineAndEverythingIsKnown)
{
    ReturnShop shop;
    const QString tea = shop.product(u"9"_qs);
    // A record without a server id stands for one that exists here but has not reached the server
    // yet.
    const QString newProduct = shop.product(std::nullopt);
    const QString customer = shop.contact(u"42"_qs);
    const QString textCustomer = shop.contact(u"A-42"_qs);
    const QString newCustomer = shop.contact(std::nullopt);
    const QString order = shop.order(u"77"_qs, {{tea, 5}});
    const QString newOrder = shop.order(std::nullopt, {{tea, 5}});
    const QString supplier = shop.contact(u"43"_qs, u"Supplier"_qs, false, true);
    const QString invoice = shop.invoice(u"PI-5"_qs, {{tea, 5}});
    // An id with no order row behind it. It differs from an unsent order: the body leaves it out
    // entirely, yet the return still waits in the queue.
    const QString strangerOrder = ReturnShop::newId();
    const auto noText = std::optional<QString>();
    const struct
    {
        const char *name;
        ReturnKind kind;
        bool online;
        std::optional<QString> contact;
        std::optional<QString> source;
        QString productId;
        std::optional<QString> reason;
        std::optional<QString> notes;
        // Expected body, with KEY and the NEW_ names standing in for ids that are not known until
        // the test runs.
        QString body;
        // True when the return is sent during creation. A purchase return qualifies even though
        // its body leaves out the invoice, provided that invoice is known to the server.
        bool posted;
    } cases[] = {
        {"a customer and an order the server knows", ReturnKind::sales, true, customer, order, tea, u"Damaged"_qs,
         u"Box torn"_qs,
         u"{\"order_id\":77,\"contact_id\":42,\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\","
         u"\"reason\":\"Damaged\",\"notes\":\"Box torn\",\"items\":[{\"product_id\":9,\"quantity\":2.0,"
         u"\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         true},
        {"neither customer nor order, no reason, no notes", ReturnKind::sales, true, noText, noText, tea, noText,
         noText,
         u"{\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{\"product_id\":9,\"quantity\":2.0,"
         u"\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         true},
        {"a server id that is no number goes as text", ReturnKind::sales, true, textCustomer, noText, tea, noText,
         noText,
         u"{\"contact_id\":\"A-42\",\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{"
         u"\"product_id\":9,\"quantity\":2.0,\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,"
         u"\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         true},
        {"offline, everything known", ReturnKind::sales, false, customer, order, tea, noText, noText,
         u"{\"order_id\":77,\"contact_id\":42,\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\","
         u"\"items\":[{\"product_id\":9,\"quantity\":2.0,\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,"
         u"\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         false},
        {"an order the server does not know yet goes by its local id, for the push to resolve", ReturnKind::sales, true,
         noText, newOrder, tea, noText, noText,
         u"{\"order_id\":\"NEW_ORDER\",\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{"
         u"\"product_id\":9,\"quantity\":2.0,\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,"
         u"\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         false},
        {"so does a customer", ReturnKind::sales, true, newCustomer, noText, tea, noText, noText,
         u"{\"contact_id\":\"NEW_CUSTOMER\",\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{"
         u"\"product_id\":9,\"quantity\":2.0,\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,"
         u"\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         false},
        {"and a product", ReturnKind::sales, true, noText, noText, newProduct, noText, noText,
         u"{\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{\"product_id\":\"NEW_PRODUCT\","
         u"\"quantity\":2.0,\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,\"discount\":0.0}],"
         u"\"idempotency_key\":\"KEY\"}"_qs,
         false},
        {"an order this device does not hold is left out", ReturnKind::sales, true, noText, strangerOrder, tea, noText,
         noText,
         u"{\"return_date\":\"2025-03-07\",\"refund_method\":\"cash\",\"items\":[{\"product_id\":9,\"quantity\":2.0,"
         u"\"unit_price\":5.0,\"purchase_price\":3.0,\"tax\":1.0,\"discount\":0.0}],\"idempotency_key\":\"KEY\"}"_qs,
         false},
        {"a purchase return never names its invoice", ReturnKind::purchase, true, supplier, invoice, tea, u"Expired"_qs,
         u"Batch 7"_qs,
         u"{\"contact_id\":43,\"return_date\":\"2025-03-07\",\"reason\":\"Expired\",\"notes\":\"Batch 7\","
         u"\"items\":[{\"product_id\":9,\"quantity\":2.0,\"unit_price\":5.0,\"tax\":1.0,\"discount\":0.0}],"
         u"\"idempotency_key\":\"KEY\"}"_qs,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one shop, so the connection state is set anew each time; the offline
        // case would otherwise carry over into the next one.
        shop.scope.setOnline(c.online);
        // Forgetting earlier requests makes the count below belong to this case alone.
        shop.server.server().clearRequests();
        ReturnDraft d;
        d.kind = c.kind;
        d.contactId = c.contact;
        d.sourceId = c.source;
        d.reason = c.reason;
        d.notes = c.notes;
        // Every case uses the same numbers, so the bodies differ just by what is known, by the
        // texts entered and by the kind.
        d.items = {ReturnShop::item(c.productId, 2, 5, 3, 1)};
        d.returnDate = ReturnShop::march7;
        const QString id = await(shop.returns.createReturn(d));
        // The key is generated during creation, so the expected body can be completed only
        // afterwards.
        const QString key = shop.storedKey(c.kind, id);
        const QString expected =
            filled(c.body, key,
                   {{u"NEW_ORDER"_qs, newOrder}, {u"NEW_CUSTOMER"_qs, newCustomer}, {u"NEW_PRODUCT"_qs, newProduct}});

        // There is one row whether or not the return was posted. A direct post completes that row
        // instead of bypassing the queue.
        const std::vector<SyncQueueData> rows = shop.queueOf(id);
        ASSERT_EQ(rows.size(), 1u);
        const SyncQueueData &row = rows.front();
        const bool sales = c.kind == ReturnKind::sales;
        EXPECT_EQ(row.endpoint, sales ? u"/sales-returns" : u"/purchase-returns");
        EXPECT_EQ(row.entityType, sales ? u"sales_return" : u"purchase_return");
        EXPECT_EQ(row.method, u"POST");
        EXPECT_EQ(row.operation, u"create");
        EXPECT_EQ(row.priority, 0);
        EXPECT_EQ(row.idempotencyKey, key);
        // The queued payload must match to the last character, because the posted body is compared
        // with the same text further down.
        EXPECT_EQ(row.payload, expected);
        EXPECT_EQ(row.status, c.posted ? u"completed" : u"pending");

        const QList<RecordedRequest> posts = shop.requestsTo(sales ? ReturnShop::salesPath : ReturnShop::purchasePath);
        // This must be an assertion: the first request is read below without another check.
        ASSERT_EQ(posts.size(), c.posted ? 1 : 0);
        const ReturnRecord stored = shop.record(c.kind, id);
        EXPECT_EQ(stored.synced, c.posted);
        EXPECT_EQ(stored.sourceId, c.source) << "the row keeps its link whatever the body says";
        // An unposted return has no request to compare and no server id to expect.
        if (!c.posted)
            continue;
        EXPECT_EQ(QString::fromUtf8(posts.front().body), expected);
        EXPECT_EQ(QString::fromUtf8(posts.front().header("Idempotency-Key")), key);
        EXPECT_TRUE(stored.serverId.has_value());
    }
}

// The id is looked for in the object named after the kind, then in data, then at the top level of
// the reply. One case gives data the id 6 and the sales return object 8, and 8 must win.
TEST(ReturnCreate, theServerIdIsReadFromTheKindsObjectThenDataThenTheReplyItself)
{
    ReturnShop shop;
    const QString tea = shop.product(u"9"_qs);
    const struct
    {
        const char *name;
        ReturnKind kind;
        json reply;
        // Server ids are kept as text, so the number 5 in a reply becomes "5" and the text "12"
        // stays as it is.
        std::optional<QString> serverId;
    } cases[] = {
        {"the sales return object", ReturnKind::sales, json{{"sales_return", {{"id", 5}}}}, u"5"_qs},
        {"data", ReturnKind::sales, json{{"data", {{"id", 7}}}}, u"7"_qs},
        {"the reply's own id", ReturnKind::sales, json{{"id", 9}}, u"9"_qs},
        {"the kind's object before data", ReturnKind::sales, json{{"data", {{"id", 6}}}, {"sales_return", {{"id", 8}}}},
         u"8"_qs},
        {"an id given as text", ReturnKind::sales, json{{"data", {{"id", "12"}}}}, u"12"_qs},
        {"the purchase return object", ReturnKind::purchase, json{{"purchase_return", {{"id", 11}}}}, u"11"_qs},
        {"a purchase reply read through data", ReturnKind::purchase, json{{"data", {{"id", 13}}}}, u"13"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.kind == ReturnKind::sales ? ReturnShop::salesPath : ReturnShop::purchasePath;
        // Scripted before the draft, since the shop is online and the return is posted while it is
        // being created.
        shop.server.server().script(ScriptedReply::json(path, 201, c.reply));
        const QString id = shop.draft(c.kind, {ReturnShop::item(tea, 1)});
        const ReturnRecord stored = shop.record(c.kind, id);
        EXPECT_EQ(stored.serverId, c.serverId);
        EXPECT_TRUE(stored.synced);
        const std::vector<SyncQueueData> rows = shop.queueOf(id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().status, u"completed");
    }
}

TEST(ReturnCreate, aPostThatFailsLeavesExactlyOnePendingChangeThatThePushDeliversOnceUnderTheSameKey)
{
    // Most cases differ just in status and body on the same path, so the path is fixed here.
    const auto scripted = [](int status, const json &body) {
        return ScriptedReply::json(ReturnShop::salesPath, status, body);
    };
    ScriptedReply dropped = ScriptedReply::raw(ReturnShop::salesPath, 200, {});
    // The server handles the request first and then closes the connection. It holds the return
    // while the client has no answer, which is the case where a second attempt could create a
    // duplicate.
    dropped.afterHandling = true;
    dropped.kind = ScriptedReply::Kind::closeConnection;
    dropped.times = -1; // the client may try a dropped connection again itself
    // A success status is not enough without a usable id. In the case with an empty data object,
    // data is present and so ends the search: the id 99 beside it is not taken.
    const struct
    {
        const char *name;
        ScriptedReply reply;
    } cases[] = {
        {"a server error", scripted(500, json{{"message", "Server Error"}})},
        {"a reply that is not JSON", ScriptedReply::raw(ReturnShop::salesPath, 200, "OK")},
        {"a reply that is a list", scripted(201, json::array({1, 2}))},
        {"a reply without an id", scripted(201, json{{"success", true}})},
        {"data without an id, whatever the reply's own", scripted(201, json{{"data", json::object()}, {"id", 99}})},
        {"the connection dropped after the server made it", dropped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new shop for each case keeps a repeating script and the server's stored returns from
        // reaching the next one.
        ReturnShop shop;
        const QString tea = shop.product(u"9"_qs);
        shop.server.server().script(c.reply);
        const QString id = shop.draft(ReturnKind::sales, {ReturnShop::item(tea, 1)});
        // At least one rather than exactly one, because the client may repeat a dropped connection
        // by itself.
        ASSERT_GE(shop.requestsTo(ReturnShop::salesPath).size(), 1) << "it was posted at once";
        ReturnRecord stored = shop.record(ReturnKind::sales, id);
        EXPECT_FALSE(stored.synced);
        EXPECT_FALSE(stored.serverId.has_value());
        std::vector<SyncQueueData> rows = shop.queueOf(id);
        ASSERT_EQ(rows.size(), 1u) << "neither lost nor doubled";
        EXPECT_EQ(rows.front().status, u"pending");
        // The row must hold the return's own key, as that is what lets the server recognise the
        // later push as the same creation.
        EXPECT_EQ(rows.front().idempotencyKey, shop.storedKey(ReturnKind::sales, id));

        // Without this, the dropped connection, scripted to repeat without end, would defeat the
        // push as well.
        shop.server.server().clearScripts();
        shop.push();
        stored = shop.record(ReturnKind::sales, id);
        EXPECT_TRUE(stored.synced);
        EXPECT_TRUE(stored.serverId.has_value());
        // A set folds repeated attempts together. Comparing it with a set of one key shows that
        // the direct post and the push both used that key, however many requests there were.
        QSet<QByteArray> keys;
        for (const RecordedRequest &r : shop.requestsTo(ReturnShop::salesPath))
            keys.insert(r.header("Idempotency-Key"));
        EXPECT_EQ(keys, QSet<QByteArray>{shop.storedKey(ReturnKind::sales, id).toUtf8()})
            << "every attempt under the one key";
        // In the dropped case the server has handled the creation twice by now, and the shared key
        // must have kept it to one record.
        EXPECT_EQ(shop.server.server().pushStore().records(u"sales-return"_qs).size(), 1u) << "held once";
        // Read again because the earlier list is a snapshot from before the push. The same single
        // row is completed, with none added beside it.
        rows = shop.queueOf(id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().status, u"completed");
    }
}

// A 422 is final, unlike the 500 and the lost connection above: sending the same body again would
// not help, so the draft is removed instead of being left pending. Both kinds are tried with and
// without a message from the server.
TEST(ReturnCreate, aRefusedPostTakesTheDraftAwayAndSaysWhySoNoApprovalCanWaitBehindIt)
{
    for (const ReturnKind kind : {ReturnKind::sales, ReturnKind::purchase}) {
        for (const bool withMessage : {true, false}) {
            const bool sales = kind == ReturnKind::sales;
            SCOPED_TRACE(std::string(sales ? "sales" : "purchase") + (withMessage ? ", told why" : ", no message"));
            ReturnShop shop;
            const QString tea = shop.product(u"9"_qs, 10);
            const QString path = sales ? ReturnShop::salesPath : ReturnShop::purchasePath;
            shop.server.server().script(ScriptedReply::json(
                path, 422, withMessage ? json{{"message", "The product is unknown"}} : json::object()));
            // Stays empty if nothing is thrown, so a creation that wrongly succeeds fails the
            // comparison below.
            std::optional<QString> told;
            try {
                shop.draft(kind, {ReturnShop::item(tea, 2)});
            } catch (const ReturnValidationException &e) {
                told = e.message();
            }
            // The server's own message is passed on when there is one; otherwise the text names
            // the kind of return.
            EXPECT_EQ(told, withMessage
                                ? u"The product is unknown"_qs
                                : (sales ? u"Server rejected sales return"_qs : u"Server rejected purchase return"_qs));
            // Exactly one request: a refusal must not be tried again.
            EXPECT_EQ(shop.requestsTo(path).size(), 1);
            EXPECT_TRUE(await(shop.returns.getReturns(kind)).empty()) << "nothing left to approve";
            // The lines live in their own table, so they are checked apart from the return they
            // belonged to.
            EXPECT_EQ(count(shop.db, sales ? u"sales_return_items"_qs : u"purchase_return_items"_qs), 0);
            // The shop is new and its other rows queue nothing, so the whole queue table can be
            // expected empty.
            EXPECT_EQ(count(shop.db, u"sync_queue"_qs), 0) << "nothing left to send";
            // A draft does not move stock, so taking it away must not either: the 10 stays.
            EXPECT_EQ(shop.stock(tea), 10);
        }
    }
}

// The return, its lines and its queue row must be written as one unit. A return saved without its
// row would have nothing to carry it to the server.
TEST(ReturnCreate, aQueueThatCannotTakeTheChangeUndoesTheReturnToo)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs);
    // From here on the queue table takes no new rows, so creation fails at that step. The product
    // is set up beforehand to keep it out of the failure.
    refuseQueueInserts(shop.scope);
    // Any failure will do, so the result is compared with the empty text that stands for success
    // rather than with a particular message.
    EXPECT_NE(refusalOf(shop.returns.createReturn(
                  {ReturnKind::sales, {}, {ReturnShop::item(tea, 1)}, {}, {}, {}, u"cash"_qs, ReturnShop::march7})),
              QString());
    // Both tables are checked because undoing the return alone could still leave its lines behind.
    EXPECT_EQ(count(shop.db, u"sales_returns"_qs), 0);
    EXPECT_EQ(count(shop.db, u"sales_return_items"_qs), 0);
}
