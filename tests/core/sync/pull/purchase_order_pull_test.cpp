/*
 * Runs the purchase order pull and the goods received note pull against scripted replies and
 * checks rows, lines, cursors, log and returned outcome. A test may first write rows as the device
 * would, then queues replies in page order, pulls, and reads the tables back as joined text. Both
 * pulls share the fixture's id maps and preferences but have separate cursors, and a stored cursor
 * turns the next pull into a delta. The two differ in their rules: an order's lines follow the
 * server and an unknown product holds the cursor back, while a known note keeps its stored lines
 * and an unknown product doesn't hold it.
 */
#include "core/auth/log_capture.h"
#include "core/db/date_time.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kOrders = u"/purchase/order/list"_qs;
const QString kNotes = u"/purchase/grn/list"_qs;

// Serves both orders and notes, because a note refers to an order and some tests need the two
// together. It knows two suppliers, so a test can tell which of two competing references was used.
class PurchaseOrderPullTest : public ::testing::Test, public PullFixture
{
protected:
    void SetUp() override
    {
        ctx.emplace(context());
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup8"_qs}, {u"server_id"_qs, u"8"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
            TableRows::insertRow(c, u"product_variants"_qs,
                                 {{u"id"_qs, u"v5"_qs}, {u"server_id"_qs, u"5"_qs}, {u"product_id"_qs, u"p3"_qs}});
        }));
    }
    EntityPull::Outcome pullOrders() { return await(PurchasePulls::purchaseOrders(*ctx, clock())); }
    EntityPull::Outcome pullNotes() { return await(PurchasePulls::goodsReceivedNotes(*ctx, clock())); }
    // Takes the key as an argument since orders and notes each note their progress under their own
    // name. An empty result means that no complete listing has been noted, so the next pull is a
    // full one.
    std::optional<QString> cursor(const char *key)
    {
        return SyncTimestamps::get(scope.preferences(), QLatin1String(key));
    }
    // supplier_id is joined without IFNULL on purpose: an unknown supplier is stored as the empty
    // text, which shows as two bars side by side. A NULL there would turn the whole text into NULL
    // and fail the comparison.
    QString order(const QString &serverId)
    {
        return one(u"SELECT po_number || '|' || supplier_id || '|' || status || '|' || invoice_status || '|' || "
                   "IFNULL(notes, 'NULL') || '|' || total_amount || '|' || synced FROM purchase_orders "
                   "WHERE server_id = ?"_qs,
                   {serverId});
    }
    // Joins through the order's server_id, so it finds the lines whatever local id the order has.
    // The rowid order is the order in which they were written.
    QStringList linesOf(const QString &serverId)
    {
        return column(u"SELECT i.product_id || '|' || IFNULL(i.variant_id, 'NULL') || '|' || i.quantity || '|' || "
                      "i.unit_price || '|' || i.total || '|' || i.received_quantity || '|' || i.qty_invoiced || '|' || "
                      "i.version FROM purchase_order_items i JOIN purchase_orders o ON o.id = i.purchase_order_id "
                      "WHERE o.server_id = ? ORDER BY i.rowid"_qs,
                      {serverId});
    }
    // Leaves the total key out altogether when none is given. That matters for paging: with a
    // total the walk knows where to end, without one it goes on while pages come back full.
    static json orders(json list, std::optional<int> total = {})
    {
        json reply{{"purchase_orders", std::move(list)}};
        if (total)
            reply["total"] = *total;
        return reply;
    }

    // Optional because the context is built in SetUp, for each test anew.
    std::optional<PullContext> ctx;
};

TEST_F(PurchaseOrderPullTest, anOrderIsReadByItsKeyToColumnTable)
{
    struct Case
    {
        const char *name;
        json record;
        QString row;
    };
    // The rows fix which key wins. total beats total_amount (120.5, not 99), and total_amount
    // serves when total is missing. The number is po_number, else reference_no, else the server
    // id. A supplier object with an id beats supplier_id, but one whose id is null gives way to
    // it. An unreadable total is stored as 0.0.
    const std::vector<Case> cases{
        {"every key",
         {{"id", 1},
          {"po_number", "PO-1"},
          {"supplier_id", 8},
          {"status", "sent"},
          {"invoice_status", "partial"},
          {"notes", "rush"},
          {"total", "120.5"},
          {"total_amount", 99}},
         u"PO-1|sup8|sent|partial|rush|120.5|1"_qs},
        {"reference and defaults",
         {{"id", 2}, {"reference_no", "REF-2"}, {"total_amount", 40}},
         u"REF-2||draft|no|NULL|40.0|1"_qs},
        {"no number: the server id", {{"id", "3"}, {"total", "a lot"}}, u"3||draft|no|NULL|0.0|1"_qs},
        {"supplier object wins",
         {{"id", 4}, {"supplier", {{"id", 7}}}, {"supplier_id", 8}},
         u"4|sup7|draft|no|NULL|0.0|1"_qs},
        {"supplier object without id",
         {{"id", 5}, {"supplier", {{"id", nullptr}}}, {"supplier_id", 8}},
         u"5|sup8|draft|no|NULL|0.0|1"_qs},
        {"unknown supplier", {{"id", 6}, {"supplier_id", 404}}, u"6||draft|no|NULL|0.0|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    // A text among the orders must be skipped without disturbing its neighbours; the count below
    // shows that no row came of it.
    list.push_back("not an object");
    reply(kOrders, orders(list));
    pullOrders();
    for (const Case &c : cases)
        EXPECT_EQ(order(PullReaders::idText(c.record).value()), c.row) << c.name;
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_orders"_qs), QString::number(cases.size()));
}

TEST_F(PurchaseOrderPullTest, theOrderDateIsItsDateElseCreatedAtElseNow)
{
    // Order 1 has both dates, and the created_at of 2020 must lose. Order 3 has a date that can't
    // be read, and its valid created_at is still not used: the fallback depends on the key being
    // absent, not on the date failing to parse.
    reply(kOrders, orders({{{"id", 1}, {"date", "2026-03-01T10:00:00Z"}, {"created_at", "2020-01-01"}},
                           {{"id", 2}, {"created_at", "2026-02-01T00:00:00Z"}},
                           {{"id", 3}, {"date", "soon"}, {"created_at", "2026-02-01T00:00:00Z"}}}));
    // Taken before the pull and in whole seconds like the column, so the time written for order 3
    // can't be smaller.
    const qint64 before = DateTime::now().toUnixSeconds();
    pullOrders();
    EXPECT_EQ(one(u"SELECT date FROM purchase_orders WHERE server_id = '1'"_qs), u"1772359200"_qs);
    EXPECT_EQ(one(u"SELECT date FROM purchase_orders WHERE server_id = '2'"_qs), u"1769904000"_qs);
    EXPECT_GE(one(u"SELECT date FROM purchase_orders WHERE server_id = '3'"_qs).toLongLong(), before)
        << "a date that does not parse is the device's time, not the creation time";
}

TEST_F(PurchaseOrderPullTest, linesAreReadLenientlyAndAnUnknownProductKeepsTheCursor)
{
    // A missing or unreadable quantity counts as 1 here. A missing total is quantity times price,
    // 2 * 4.5 = 9.0, while a given one is kept even if it disagrees: 5 stands against 1 * 6.
    // Version takes "3", but 2.5, "two" and 1e300 fall back to 1. The text "null" means no
    // variant.
    reply(kOrders, orders({{{"id", 1},
                            {"items",
                             {{{"product_id", 3}, {"quantity", "2"}, {"unit_price", 4.5}},
                              {{"product_id", 3}, {"unit_price", 6}, {"total", 5}, {"variant_id", 5}, {"version", "3"}},
                              {{"product_id", 3},
                               {"variant_id", "null"},
                               {"version", 2.5},
                               {"received_quantity", "1.5"},
                               {"qty_invoiced", 1}},
                              {{"product_id", 3}, {"variant_id", 99}, {"version", "two"}, {"quantity", "many"}},
                              {{"product_id", 3}, {"version", 1e300}},
                              {{"product_id", 404}, {"quantity", 1}},
                              {{"quantity", 1}},
                              "a text line"}}}}));
    LogCapture log;
    const EntityPull::Outcome outcome = pullOrders();
    EXPECT_EQ(linesOf(u"1"_qs), (QStringList{u"p3|NULL|2.0|4.5|9.0|0.0|0.0|1"_qs, u"p3|v5|1.0|6.0|5.0|0.0|0.0|3"_qs,
                                             u"p3|NULL|1.0|0.0|0.0|1.5|1.0|1"_qs, u"p3|NULL|1.0|0.0|0.0|0.0|0.0|1"_qs,
                                             u"p3|NULL|1.0|0.0|0.0|0.0|0.0|1"_qs}));
    EXPECT_TRUE(log.contains(u"syncPurchaseOrders: skip item — product 404 not yet synced"_qs));
    EXPECT_TRUE(log.contains(u"syncPurchaseOrders: variant 99 not in local map — item will lose variant FK "
                             "(product_variants not yet synced?)"_qs));
    // Only product 404 counts, since it may still arrive. The line without a product_id and the
    // text line are dropped for good, and waiting for them would hold the cursor forever.
    EXPECT_EQ(outcome.blocked, 1);
    EXPECT_FALSE(cursor("purchase_orders")) << "the line waiting for its product comes again";

    // Once the product is here, the same listing completes the order and moves the cursor.
    await(db().transaction([](SqlConnection &c) {
        TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p404"_qs}, {u"server_id"_qs, u"404"_qs}});
    }));
    // The first pull worked without product 404. Emptying the product map makes the next one look
    // in the products table, where 404 now stands.
    maps.products.clear();
    reply(kOrders, orders({{{"id", 1}, {"items", {{{"product_id", 404}, {"quantity", 2}}}}}}));
    pullOrders();
    EXPECT_EQ(linesOf(u"1"_qs), QStringList{u"p404|NULL|2.0|0.0|0.0|0.0|0.0|1"_qs});
    EXPECT_EQ(cursor("purchase_orders"), notedText());
}

TEST_F(PurchaseOrderPullTest, linesAreReplacedWhenListedAndKeptWhenNot)
{
    // The three replies name the line list differently: items, details and purchase_order_items.
    // They must be read alike, including the empty list in the second pull, which clears the line
    // that came under details.
    reply(kOrders, orders({{{"id", 1}, {"items", {{{"product_id", 3}, {"quantity", 1}}}}},
                           {{"id", 2}, {"details", {{{"product_id", 3}, {"quantity", 2}}}}}}));
    pullOrders();
    reply(kOrders, orders({{{"id", 1}, {"status", "received"}}, {{"id", 2}, {"purchase_order_items", json::array()}}}));
    pullOrders();
    EXPECT_EQ(linesOf(u"1"_qs).size(), 1) << "no line list: the stored lines stay";
    EXPECT_TRUE(linesOf(u"2"_qs).isEmpty()) << "an empty list leaves the order without lines";
    EXPECT_EQ(order(u"1"_qs), u"1||received|no|NULL|0.0|1"_qs);
}

TEST_F(PurchaseOrderPullTest, aLineKeepsTheUnitAndVariantTheDeviceGaveItWhenTheServerLeavesThemOut)
{
    // Only the carton has a server id, so a reply can name it as unit 4. The box, like the variant
    // v-local below, is known to the device alone, and a reply has no way to refer to it.
    exec(u"INSERT INTO units (id, name, server_id) VALUES ('ctn', 'Carton', '4'), ('box', 'Box', NULL)"_qs);
    exec(u"INSERT INTO product_variants (id, product_id, name, server_id) VALUES ('v-local', 'p3', 'Mint', NULL)"_qs);
    // The order already has server_id 1, so the reply updates this row and does not create a
    // second one.
    exec(u"INSERT INTO purchase_orders (id, po_number, supplier_id, date, server_id) VALUES "
         "('mine', 'PO-0001', 'sup7', 0, '1')"_qs);
    // Bought in boxes of a variant the server did not know when the order went out, and in cartons.
    exec(u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, variant_id, quantity, unit_price, "
         "total, unit_id, unit_quantity, conversion_factor) VALUES "
         "('a', 'mine', 'p3', 'v-local', 2, 5, 10, 'box', 24, 12), "
         "('b', 'mine', 'p3', NULL, 1, 50, 50, 'ctn', 24, 24)"_qs);
    // The first line repeats the device's product, quantity and price but names neither variant
    // nor unit. The second names unit 4 itself. Order 2 is new to the device, so what its line
    // stores must come from the reply: 3 cartons of 24 make a unit_quantity of 72.
    reply(kOrders, orders({{{"id", 1},
                            {"po_number", "PO-0001"},
                            {"status", "approved"},
                            {"items",
                             {{{"product_id", 3}, {"quantity", 2}, {"unit_price", 5}},
                              {{"product_id", 3},
                               {"quantity", 1},
                               {"unit_price", 50},
                               {"unit_id", 4},
                               {"unit_quantity", 24},
                               {"conversion_factor", 24}}}}},
                           {{"id", 2},
                            {"po_number", "PO-0002"},
                            {"items",
                             {{{"product_id", 3},
                               {"variant_id", 5},
                               {"quantity", 3},
                               {"unit_id", 4},
                               {"conversion_factor", 24},
                               {"unit_quantity", 72}}}}}}));
    pullOrders();
    // Shows the variant with the three unit columns, which linesOf leaves out. Line 'a' keeps its
    // box values, 2 * 12 = 24 with a factor of 12, although the line list was written anew.
    const auto units = [this](const QString &serverId) {
        return column(u"SELECT IFNULL(i.variant_id, 'NULL') || '|' || IFNULL(i.unit_id, 'NULL') || '|' || "
                      "IFNULL(i.unit_quantity, 'NULL') || '|' || IFNULL(i.conversion_factor, 'NULL') FROM "
                      "purchase_order_items i JOIN purchase_orders o ON o.id = i.purchase_order_id "
                      "WHERE o.server_id = ? ORDER BY i.rowid"_qs,
                      {serverId});
    };
    EXPECT_EQ(units(u"1"_qs), (QStringList{u"v-local|box|24.0|12.0"_qs, u"NULL|ctn|24.0|24.0"_qs}))
        << "what the server left out stays as the device wrote it";
    EXPECT_EQ(units(u"2"_qs), QStringList{u"v5|ctn|72.0|24.0"_qs}) << "what it sends is mapped";
}

TEST_F(PurchaseOrderPullTest, anUnconfirmedOrderIsClaimedByItsKeyThenByItsNumber)
{
    // 'byKey' has a number that differs from the reply's PO-1, so only the key can match it.
    // 'byNumber' has no key and can be found by PO-9 alone.
    exec(u"INSERT INTO purchase_orders (id, po_number, supplier_id, date, idempotency_key) VALUES "
         "('byKey', 'PO-LOCAL', 'sup7', 0, 'key-1'), ('byNumber', 'PO-9', 'sup7', 0, NULL), "
         "('confirmed', 'PO-10', 'sup7', 0, NULL)"_qs);
    // The server_id 77 turns this row into a confirmed order. Server order 3 brings the same
    // number PO-10, but must not take over a row that already belongs to another server order.
    exec(u"UPDATE purchase_orders SET server_id = '77' WHERE id = 'confirmed'"_qs);
    // A delta pull: the confirmed order it does not list stays.
    SyncTimestamps::touch(scope.preferences(), u"purchase_orders"_qs, u"2026-01-01T00:00:00Z"_qs);
    exec(u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, unit_price, total) "
         "VALUES ('local-line', 'byKey', 'p3', 1, 1, 1)"_qs);
    reply(kOrders, orders({{{"id", 1},
                            {"po_number", "PO-1"},
                            {"idempotency_key", "key-1"},
                            {"items", {{{"product_id", 3}, {"quantity", 4}}}}},
                           {{"id", 2}, {"po_number", "PO-9"}},
                           {{"id", 3}, {"po_number", "PO-10"}}}));
    LogCapture log;
    pullOrders();
    EXPECT_EQ(column(u"SELECT id || '=' || server_id FROM purchase_orders WHERE id IN ('byKey', 'byNumber') "
                     "ORDER BY id"_qs),
              (QStringList{u"byKey=1"_qs, u"byNumber=2"_qs}));
    // The claimed row takes the server's header: PO-LOCAL becomes PO-1, and as the reply names no
    // supplier, sup7 is replaced by the empty text.
    EXPECT_EQ(order(u"1"_qs), u"PO-1||draft|no|NULL|0.0|1"_qs);
    EXPECT_EQ(linesOf(u"1"_qs), QStringList{u"p3|NULL|4.0|0.0|0.0|0.0|0.0|1"_qs}) << "the server's lines replace";
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_orders WHERE po_number = 'PO-10'"_qs), u"2"_qs)
        << "a confirmed order is no one's to claim";
    // Four rows: the two claimed ones, the confirmed one, and a new one for server order 3.
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_orders"_qs), u"4"_qs);
    EXPECT_TRUE(log.contains(u"syncPurchaseOrders: claimed by idempotency_key purchase_orders byKey → server_id=1"_qs));
}

TEST_F(PurchaseOrderPullTest, thePagesAreWalkedByTotalElseByFullPages)
{
    const auto page = [](int first, int count) {
        json list = json::array();
        for (int i = first; i < first + count; ++i)
            list.push_back({{"id", i}});
        return list;
    };
    // 200 + 200 + 50 reaches the total of 450, so the third page is the last and no fourth request
    // may follow.
    reply(kOrders, orders(page(1, 200), 450));
    reply(kOrders, orders(page(201, 200), 450));
    reply(kOrders, orders(page(401, 50), 450));
    pullOrders();
    EXPECT_EQ(sent(kOrders, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    EXPECT_EQ(sent(kOrders, u"limit"_qs), (QStringList{u"200"_qs, u"200"_qs, u"200"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_orders"_qs), u"450"_qs);

    // Forgets the first walk's requests, so the checks below see only the second walk.
    server().clearRequests();
    // No total this time. A page of 200 rows is full and may have a successor, so the walk needs
    // the empty third page to learn that it is done.
    reply(kOrders, orders(page(1, 200)));
    reply(kOrders, orders(page(201, 200)));
    reply(kOrders, orders(json::array()));
    pullOrders();
    EXPECT_EQ(sent(kOrders, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
    // The first walk noted a cursor, which makes the second a delta. The same value goes with all
    // three pages; a cursor that moved between pages would change the listing while it is being
    // walked.
    EXPECT_EQ(sent(kOrders, u"updated_since"_qs), (QStringList{notedText(), notedText(), notedText()}));
}

TEST_F(PurchaseOrderPullTest, theCursorMovesOnlyAfterACompleteListing)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> pages;
        bool moved;
    };
    // Two rows under a total of 400 tell the pull that more is to come, so it asks for page 2,
    // where the HTML case then breaks the walk.
    const QByteArray full = QByteArray::fromStdString(orders(json::array({{{"id", 1}}, {{"id", 2}}}), 400).dump());
    // An empty list is a complete listing and moves the cursor. A reply in which no list can be
    // found does not, even with status 200: taking it for "nothing new" would skip changes for
    // good.
    const std::vector<Case> cases{
        {"empty", {R"({"purchase_orders": []})"}, true},
        {"complete", {R"({"purchase_orders": [{"id": 1}], "total": "1"})"}, true},
        {"HTML on page 2", {full, "<html><body>Bad gateway</body></html>"}, false},
        {"a bare list", {"[]"}, false},
        {"no list", {R"({"message": "ok"})"}, false},
    };
    for (const Case &c : cases) {
        // Without this, the cursor set by a case that succeeds would still be there in the next
        // one and hide its result.
        SyncTimestamps::clear(scope.preferences(), u"purchase_orders"_qs);
        for (const QByteArray &body : c.pages)
            replyRaw(kOrders, body);
        pullOrders();
        EXPECT_EQ(cursor("purchase_orders").has_value(), c.moved) << c.name;
    }
}

TEST_F(PurchaseOrderPullTest, aCompleteFullPullRemovesOrdersTheServerNoLongerLists)
{
    reply(kOrders, orders({{{"id", 1}}, {{"id", 2}}, {{"id", 3}, {"items", {{{"product_id", 3}, {"quantity", 1}}}}}}));
    pullOrders();
    // This order has no server_id, so its absence from a listing says nothing about it and it must
    // survive the removal below.
    exec(u"INSERT INTO purchase_orders (id, po_number, supplier_id, date) VALUES ('unsent', 'PO-U', 'sup7', 0)"_qs);

    // A delta pull removes nothing.
    reply(kOrders, orders({{{"id", 1}}, {{"id", 2}}}));
    EXPECT_EQ(pullOrders().removed, 0);

    // Nor does a full pull cut short.
    SyncTimestamps::clear(scope.preferences(), u"purchase_orders"_qs);
    // The total of 400 makes the pull ask for another page, and the HTML reply ends the walk
    // early. Order 3 might have been on the page that never came, so its absence proves nothing.
    reply(kOrders, orders({{{"id", 1}}, {{"id", 2}}}, 400));
    replyRaw(kOrders, "<html>busy</html>");
    EXPECT_EQ(pullOrders().removed, 0);

    // No clearing is needed first: the broken walk noted no cursor, so this is again a full pull,
    // and the first to end complete without order 3.
    reply(kOrders, orders({{{"id", 1}}, {{"id", 2}}}));
    EXPECT_EQ(pullOrders().removed, 1);
    EXPECT_EQ(column(u"SELECT IFNULL(server_id, id) FROM purchase_orders ORDER BY 1"_qs),
              (QStringList{u"1"_qs, u"2"_qs, u"unsent"_qs}));
    // The removed order's line has to go with it, or it would stay behind pointing at an order
    // that no longer exists.
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_order_items"_qs), u"0"_qs);
}

TEST_F(PurchaseOrderPullTest, aFailedRequestReachesTheCaller)
{
    reply(kOrders, {{"message", "down"}}, 500);
    // Orders let a failed request out as an exception. The note pull below logs its failure and
    // returns, so a caller can't treat the two alike.
    EXPECT_ANY_THROW(pullOrders());
    EXPECT_FALSE(cursor("purchase_orders"));
}

// Gives a note's header as one text. The order and supplier need no IFNULL, because an unknown
// link is stored as the empty text and not as NULL.
QString note(PullFixture &f, const char *serverId)
{
    return f.one(u"SELECT grn_number || '|' || purchase_order_id || '|' || supplier_id || '|' || status || '|' || "
                 "IFNULL(notes, 'NULL') || '|' || received_date || '|' || synced FROM goods_received_notes "
                 "WHERE server_id = ?"_qs,
                 {QString::fromLatin1(serverId)});
}

TEST_F(PurchaseOrderPullTest, aNoteIsReadByItsKeyToColumnTableWithItsLines)
{
    exec(u"INSERT INTO purchase_orders (id, server_id, po_number, supplier_id, date) VALUES "
         "('po1', '11', 'PO-11', 'sup7', 0)"_qs);
    // Quantities in notes are whole and cut toward zero: 4.9 gives 4 and -2.5 gives -2, while
    // "many" and 1e300 give 0. The number 778 is stored as a text batch number. The second note
    // keeps its lines under grn_items and has no received_date, so created_at takes its place. The
    // 17 and the text entry are passed over.
    reply(kNotes, {{"data",
                    {{{"id", 1},
                      {"grn_number", "GRN-1"},
                      {"purchase_order_id", 11},
                      {"supplier_id", "7"},
                      {"status", "confirmed"},
                      {"notes", "dock 2"},
                      {"received_date", "2026-03-01T10:00:00Z"},
                      {"items",
                       {{{"product_id", 3},
                         {"variant_id", 5},
                         {"quantity_received", 4.9},
                         {"quantity_rejected", "1"},
                         {"batch_number", 778},
                         {"expiry_date", "2027-01-31"},
                         {"version", 2}},
                        {{"product_id", 404}, {"variant_id", "null"}, {"quantity_received", "many"}},
                        {{"product_id", 3}, {"quantity_received", 1e300}, {"quantity_rejected", -2.5}},
                        17}}},
                     {{"id", 2},
                      {"purchase_order_id", 999},
                      {"supplier_id", 404},
                      {"created_at", "2026-02-01T00:00:00Z"},
                      {"grn_items", {{{"product_id", 3}, {"quantity_received", 2}}}}},
                     "not a note"}}});
    LogCapture log;
    const EntityPull::Outcome outcome = pullNotes();
    // A date without a time is the start of that day on the device.
    const qint64 localMidnight = QDateTime(QDate(2027, 1, 31), QTime(0, 0)).toSecsSinceEpoch();
    EXPECT_EQ(note(*this, "1"), u"GRN-1|po1|sup7|confirmed|dock 2|1772359200|1"_qs);
    EXPECT_EQ(note(*this, "2"), u"2|||draft|NULL|1769904000|1"_qs) << "unknown links are the empty text";
    // Sorted by note and then by writing order, so the three lines of note 1 come before the one
    // of note 2. The second starts with a bar because product 404 is unknown and its id is left
    // empty.
    EXPECT_EQ(
        column(u"SELECT i.product_id || '|' || IFNULL(i.variant_id, 'NULL') || '|' || i.quantity_received || "
               "'|' || i.quantity_rejected || '|' || IFNULL(i.batch_number, 'NULL') || '|' || "
               "IFNULL(i.expiry_date, 'NULL') || '|' || i.version FROM goods_received_note_items i JOIN "
               "goods_received_notes n ON n.id = i.goods_received_note_id ORDER BY n.server_id, i.rowid"_qs),
        (QStringList{u"p3|v5|4|1|778|"_qs + QString::number(localMidnight) + u"|2"_qs, u"|NULL|0|0|NULL|NULL|1"_qs,
                     u"p3|NULL|0|-2|NULL|NULL|1"_qs, u"p3|NULL|2|0|NULL|NULL|1"_qs}));
    EXPECT_EQ(outcome.blocked, 0) << "a note's line with an unknown product is still written";
    EXPECT_EQ(cursor("goods_received_notes"), notedText());
    EXPECT_TRUE(log.contains(u"DataSync: synced 2 GRNs (delta=false)"_qs));
}

TEST_F(PurchaseOrderPullTest, aKnownNoteGetsTheServerHeaderAndKeepsItsLines)
{
    const json first{
        {"data", {{{"id", 1}, {"grn_number", "GRN-1"}, {"items", {{{"product_id", 3}, {"quantity_received", 1}}}}}}}};
    reply(kNotes, first);
    pullNotes();
    // The second reply uses the key grns in place of data and lists two lines, one with quantity
    // 9. The header must change to GRN-1b, while the single stored line keeps its quantity of 1.
    reply(kNotes, {{"grns",
                    {{{"id", 1},
                      {"grn_number", "GRN-1b"},
                      {"status", "confirmed"},
                      {"items", {{{"product_id", 3}, {"quantity_received", 9}}, {{"product_id", 3}}}}}}}});
    LogCapture log;
    pullNotes();
    EXPECT_EQ(one(u"SELECT grn_number || '|' || status FROM goods_received_notes"_qs), u"GRN-1b|confirmed"_qs);
    EXPECT_EQ(column(u"SELECT quantity_received FROM goods_received_note_items"_qs), QStringList{u"1"_qs});
    // The delta flag is true because the first pull noted a cursor.
    EXPECT_TRUE(log.contains(u"DataSync: synced 1 GRNs (delta=true)"_qs));
}

TEST_F(PurchaseOrderPullTest, anUnconfirmedNoteIsClaimedByItsKeyThenByItsNumber)
{
    // 'byKey' can only be matched by k-1, since its number GRN-L is not the reply's GRN-1.
    // 'byNumber' has no key, so GRN-2 decides.
    exec(u"INSERT INTO goods_received_notes (id, grn_number, purchase_order_id, supplier_id, received_date, "
         "idempotency_key) VALUES ('byKey', 'GRN-L', '', 'sup7', 0, 'k-1'), ('byNumber', 'GRN-2', '', 'sup7', 0, "
         "NULL)"_qs);
    exec(u"INSERT INTO goods_received_note_items (id, goods_received_note_id, product_id, quantity_received) "
         "VALUES ('mine', 'byKey', 'p3', 5)"_qs);
    reply(kNotes, {{"data",
                    {{{"id", 1},
                      {"grn_number", "GRN-1"},
                      {"idempotency_key", "k-1"},
                      {"items", {{{"product_id", 3}, {"quantity_received", 1}}}}},
                     {{"id", 2}, {"grn_number", "GRN-2"}}}}});
    pullNotes();
    EXPECT_EQ(column(u"SELECT id || '=' || server_id || '=' || grn_number FROM goods_received_notes ORDER BY id"_qs),
              (QStringList{u"byKey=1=GRN-1"_qs, u"byNumber=2=GRN-2"_qs}));
    EXPECT_EQ(column(u"SELECT id FROM goods_received_note_items"_qs), QStringList{u"mine"_qs})
        << "a claimed note keeps the lines the device wrote";
}

TEST_F(PurchaseOrderPullTest, theNotesCursorMovesOnAnEmptyListButNotOnAFailure)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        bool moved;
    };
    // The last case answers page 1 properly, but one row under a total of 300 calls for a second
    // page. A status of 200 is thus not enough to move the cursor.
    const std::vector<Case> cases{
        {"empty list", R"({"data": []})", 200, true},
        {"HTML", "<html><body>Bad gateway</body></html>", 200, false},
        {"forbidden", R"({"message": "no"})", 403, false},
        {"second page HTML", QByteArray::fromStdString(json{{"data", {{{"id", 1}}}}, {"total", 300}}.dump()), 200,
         false},
    };
    for (const Case &c : cases) {
        SyncTimestamps::clear(scope.preferences(), u"goods_received_notes"_qs);
        replyRaw(kNotes, c.body, c.status);
        // Only that case reaches a second request, so only it gets a second reply. The case is
        // picked by its name, which must go on starting with "second".
        if (QByteArray(c.name).startsWith("second"))
            replyRaw(kNotes, "<html>busy</html>");
        LogCapture log;
        EXPECT_NO_THROW(pullNotes()) << c.name;
        EXPECT_EQ(cursor("goods_received_notes").has_value(), c.moved) << c.name;
        // A log line is demanded for the refused request alone; for the HTML replies only the
        // unmoved cursor is checked.
        if (c.status != 200) {
            EXPECT_TRUE(log.contains(u"DataSync: GRN sync failed: "_qs)) << c.name;
        }
    }
}

TEST_F(PurchaseOrderPullTest, aNotePulledAloneAfterTheMapsWereEmptiedFindsItsReferencesInTheTables)
{
    exec(u"INSERT INTO purchase_orders (id, server_id, po_number, supplier_id, date) VALUES "
         "('po1', '11', 'PO-11', 'sup7', 0)"_qs);
    // This pull resolves order 11 before the maps are emptied, so the note pull must find po1
    // again in the table. The note names supplier 8 while the order has 7, which shows that the
    // stored supplier comes from the note itself.
    reply(kOrders, orders({{{"id", 11}, {"supplier_id", 7}}}));
    pullOrders();
    maps.clearForFullPull();
    maps.variants.clear();
    reply(kNotes, {{"data",
                    {{{"id", 1},
                      {"purchase_order_id", 11},
                      {"supplier_id", 8},
                      {"items", {{{"product_id", 3}, {"variant_id", 5}, {"quantity_received", 1}}}}}}}});
    pullNotes();
    EXPECT_EQ(one(u"SELECT purchase_order_id || '|' || supplier_id FROM goods_received_notes"_qs), u"po1|sup8"_qs);
    EXPECT_EQ(one(u"SELECT product_id || '|' || variant_id FROM goods_received_note_items"_qs), u"p3|v5"_qs);
}

} // namespace
