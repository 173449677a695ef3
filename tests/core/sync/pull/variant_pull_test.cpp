/*
 * Runs the variant pull against queued replies and checks how server records become
 * product_variants rows, how rows made on the device are matched to them, and when the cursor
 * moves. The two products stored by SetUp let a variant's product_id resolve; a variant of an
 * unknown product is skipped and holds the cursor back. Order lines and queue entries point at
 * variants by local id, so a merge has to carry them along. The cursor takes the server_time text
 * of a reply.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/variant_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class VariantPullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        insert(u"products"_qs, {{u"id"_qs, u"p1"_qs}, {u"server_id"_qs, u"1"_qs}});
        insert(u"products"_qs, {{u"id"_qs, u"p2"_qs}, {u"server_id"_qs, u"2"_qs}});
    }
    void insert(const QString &table, std::vector<std::pair<QString, SqlValue>> values)
    {
        await(f.db().transaction([=](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
    }
    void addVariant(const QString &id, const SqlValue &serverId, const QString &product, const QString &name,
                    double quantity = 0)
    {
        insert(u"product_variants"_qs, {{u"id"_qs, id},
                                        {u"server_id"_qs, serverId},
                                        {u"product_id"_qs, product},
                                        {u"name"_qs, name},
                                        {u"quantity"_qs, quantity}});
    }
    // A sale line on the variant, in an order sent or not.
    void sell(const QString &variant, bool orderSynced)
    {
        // The id tells variant and state apart: an unsent sale of "older" gives order
        // o-older-unsent and line i-o-older-unsent, so one variant can have a sent and an unsent
        // sale without a clash.
        const QString order = u"o-"_qs + variant + (orderSynced ? u"-sent"_qs : u"-unsent"_qs);
        insert(u"orders"_qs, {{u"id"_qs, order}, {u"synced"_qs, qint64(orderSynced ? 1 : 0)}});
        insert(u"order_items"_qs, {{u"id"_qs, u"i-"_qs + order}, {u"order_id"_qs, order}, {u"variant_id"_qs, variant}});
    }
    void pull(PullContext ctx) { await(VariantPull::run(ctx, f.clock())); }
    void pull() { pull(f.context()); }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"product_variants"_qs); }
    static json variant(int id, int product, const char *name, json more = json::object())
    {
        json v{{"id", id}, {"product_id", product}, {"name", name}};
        // Keys in more win over the three set above.
        v.update(more);
        return v;
    }

    PullFixture f;
};

TEST_F(VariantPullTest, eachVariantBecomesItsColumns)
{
    struct Case
    {
        json record;
        QString row;
    };
    const char *columns = "product_id || '|' || name || '|' || coalesce(code, '-') || '|' || coalesce(barcode, '-') "
                          "|| '|' || selling_price || '|' || purchase_price || '|' || quantity || '|' || "
                          "discount_type || '|' || coalesce(image, '-') || '|' || reorder_level || '|' || version || "
                          "'|' || active || '|' || coalesce(variant_attributes, '-') || '|' || synced";
    // A variant is active only when status is 1 or true; the text "1", 0 and a missing status give
    // 0. Numbers may come as text, but "cheap" becomes 0.0 and version "x" becomes 1.
    // image_fullpath wins over image. Attributes given as an object are stored as compact JSON,
    // while a text is kept as it is.
    const std::vector<Case> cases{
        {variant(10, 1, "Red",
                 {{"product_code", "R1"},
                  {"barcode", "123"},
                  {"selling_price", "12.5"},
                  {"purchase_price", 8},
                  {"quantity", 4},
                  {"status", true}}),
         u"p1|Red|R1|123|12.5|8.0|4.0|flat|-|0|1|1|-|1"_qs},
        {variant(11, 2, "Big",
                 {{"status", 1},
                  {"discount_type", "percent"},
                  {"reorder_level", "5"},
                  {"version", "x"},
                  {"selling_price", "cheap"}}),
         u"p2|Big|-|-|0.0|0.0|0.0|percent|-|5|1|1|-|1"_qs},
        {variant(12, 1, "A",
                 {{"status", "1"},
                  {"image_fullpath", "http://x/a.png"},
                  {"image", "a.png"},
                  {"variant_attributes", {{"color", "red"}}}}),
         u"p1|A|-|-|0.0|0.0|0.0|flat|http://x/a.png|0|1|0|{\"color\":\"red\"}|1"_qs},
        {variant(13, 1, "B", {{"status", 0}, {"image", "b.png"}, {"variant_attributes", "size=L"}, {"version", 4}}),
         u"p1|B|-|-|0.0|0.0|0.0|flat|b.png|0|4|0|size=L|1"_qs},
        {{{"id", 14}, {"product_id", "2"}}, u"p2||-|-|0.0|0.0|0.0|flat|-|0|1|0|-|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    list.push_back(42);
    f.reply(u"/product-variant/list"_qs, {{"variants", list}, {"server_time", "2026-06-01 10:00:00"}});
    pull();
    for (const Case &c : cases)
        EXPECT_EQ(f.one(u"SELECT "_qs + QLatin1String(columns) + u" FROM product_variants WHERE server_id = ?"_qs,
                        {QString::number(c.record["id"].get<int>())}),
                  c.row)
            << c.record.dump();
    EXPECT_EQ(f.maps.variants.size(), qsizetype(cases.size()));
    // The time is stored as the server wrote it, with no change of format.
    EXPECT_EQ(cursor(), u"2026-06-01 10:00:00"_qs);
}

TEST_F(VariantPullTest, aVariantMadeOnTheDeviceIsTakenOverAndItsDuplicateFoldedWithItsSaleLines)
{
    // Two device rows match the server's variant 5. The one inserted later, newer, takes the
    // server id; older is folded into it and deleted, and its sale line then names newer. Blue has
    // no counterpart in the reply and stays unclaimed.
    addVariant(u"older"_qs, SqlValue(), u"p1"_qs, u"Red"_qs);
    addVariant(u"newer"_qs, SqlValue(), u"p1"_qs, u"Red"_qs);
    addVariant(u"blue"_qs, SqlValue(), u"p1"_qs, u"Blue"_qs);
    sell(u"older"_qs, false);
    // Of older's queue entries the create goes, since the variant now has a server id, while the
    // update is moved to newer. Blue's create stays, as the server still does not know that
    // variant.
    f.exec(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method) VALUES "
           "('product_variant', 'older', 'create', '{}', '/product-variant/store', 'POST'), "
           "('product_variant', 'older', 'update', '{}', '/product-variant/update', 'POST'), "
           "('product_variant', 'blue', 'create', '{}', '/product-variant/store', 'POST')"_qs);
    f.reply(u"/product-variant/list"_qs,
            {{"variants", json::array({variant(5, 1, "Red", {{"selling_price", 9}})})}, {"server_time", "T1"}});
    LogCapture log;
    pull();
    EXPECT_EQ(f.column(u"SELECT id || '=' || coalesce(server_id, '-') FROM product_variants ORDER BY id"_qs),
              (QStringList{u"blue=-"_qs, u"newer=5"_qs}));
    EXPECT_EQ(f.one(u"SELECT selling_price FROM product_variants WHERE id = 'newer'"_qs), u"9.0"_qs);
    EXPECT_EQ(f.column(u"SELECT variant_id FROM order_items"_qs), QStringList{u"newer"_qs});
    EXPECT_EQ(f.column(u"SELECT entity_id || ':' || operation FROM sync_queue ORDER BY id"_qs),
              (QStringList{u"newer:update"_qs, u"blue:create"_qs}));
    EXPECT_TRUE(log.contains(u"DataSync: variant 5 matched orphan by name \"Red\""_qs));
    EXPECT_TRUE(log.contains(u"DataSync: cleaned 1 orphan variant duplicates"_qs));
}

TEST_F(VariantPullTest, anUnsentSaleKeepsTheLocalStockOfItsVariant)
{
    addVariant(u"held"_qs, u"7"_qs, u"p1"_qs, u"S"_qs, 3);
    addVariant(u"sold"_qs, u"8"_qs, u"p1"_qs, u"M"_qs, 3);
    addVariant(u"mine"_qs, SqlValue(), u"p1"_qs, u"L"_qs, 2);
    // The server has not seen an unsent sale, so its quantity of 10 must not replace the 3 of
    // held; the price still comes in as 5. The order of sold is sent, so that row takes 10. The
    // row mine is claimed by name in this same pull and still keeps its 2.
    sell(u"held"_qs, false);
    sell(u"sold"_qs, true);
    sell(u"mine"_qs, false);
    f.reply(
        u"/product-variant/list"_qs,
        {{"variants", json::array({variant(7, 1, "S", {{"quantity", 10}, {"selling_price", 5}}),
                                   variant(8, 1, "M", {{"quantity", 10}}), variant(9, 1, "L", {{"quantity", 10}})})},
         {"server_time", "T1"}});
    pull();
    EXPECT_EQ(f.column(u"SELECT id || ':' || quantity || ':' || selling_price FROM product_variants ORDER BY id"_qs),
              (QStringList{u"held:3.0:5.0"_qs, u"mine:2.0:0.0"_qs, u"sold:10.0:0.0"_qs}));
}

TEST_F(VariantPullTest, theCursorTakesTheServerTimeOnlyAfterACompleteWalkWithNothingSkipped)
{
    struct Case
    {
        const char *name;
        std::vector<QByteArray> pages;
        std::optional<QString> cursor;
    };
    json full = json::array();
    for (int i = 1; i <= 200; ++i)
        full.push_back(variant(100 + i, 1, "V"));
    const QByteArray fullPage = QByteArray::fromStdString(json{{"variants", full}, {"server_time", "T2"}}.dump());
    // With two pages the cursor takes T2 from the first, not T3 from the last. HTML on page two
    // leaves page one's rows but no cursor. Product 404 is not stored, so its variant is skipped
    // and no cursor is set, which would otherwise mark that variant as already pulled.
    const std::vector<Case> cases{
        {"empty with time", {R"({"variants": [], "server_time": "T0"})"}, u"T0"_qs},
        {"empty without time", {R"({"variants": null})"}, std::nullopt},
        {"two pages",
         {fullPage, R"({"variants": [{"id": 1, "product_id": 2, "name": "X"}], "server_time": "T3"})"},
         u"T2"_qs},
        {"html mid-walk", {fullPage, "<html>"}, std::nullopt},
        {"unknown product",
         {R"({"variants": [{"id": 2, "product_id": 404, "name": "Y"}], "server_time": "T4"})"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        // The cursor is reset for each case but the rows stay. The full page is read in two cases,
        // so the final count of 201 (ids 101 to 300, plus id 1) also shows that a second reading
        // adds nothing.
        SyncTimestamps::clear(f.scope.preferences(), u"product_variants"_qs);
        for (const QByteArray &page : c.pages)
            f.replyRaw(u"/product-variant/list"_qs, page);
        pull();
        EXPECT_EQ(cursor(), c.cursor) << c.name;
    }
    EXPECT_EQ(f.one(u"SELECT count(*) FROM product_variants"_qs), u"201"_qs) << "written once, the unknown one not";
    // mid(2, 2) skips the one request sent by each of the two empty cases, leaving the two pages
    // of the third.
    EXPECT_EQ(f.sent(u"/product-variant/list"_qs, u"offset"_qs).mid(2, 2), (QStringList{u"1"_qs, u"2"_qs}));

    // Once its product is here the skipped variant comes again and is stored.
    insert(u"products"_qs, {{u"id"_qs, u"p404"_qs}, {u"server_id"_qs, u"404"_qs}});
    // The product went straight into the table, past the id map; emptying the map makes the pull
    // look at the table again.
    f.maps.products.clear();
    f.replyRaw(u"/product-variant/list"_qs,
               R"({"variants": [{"id": 2, "product_id": 404, "name": "Y"}], "server_time": "T5"})");
    pull();
    EXPECT_EQ(f.one(u"SELECT product_id FROM product_variants WHERE server_id = '2'"_qs), u"p404"_qs);
    EXPECT_EQ(cursor(), u"T5"_qs);
}

TEST_F(VariantPullTest, aFailedRequestIsLoggedAndTheStepCompletes)
{
    f.reply(u"/product-variant/list"_qs, {{"message", "gone"}}, 404);
    LogCapture log;
    QStringList caught;
    PullContext ctx = f.context();
    // The step catches the 404 itself and pull() returns normally, so this callback is how the
    // failure reaches the test. It holds the list by reference, which outlives the wait inside
    // pull().
    ctx.caughtFailure = [&](const QString &error) { caught << error; };
    pull(ctx);
    EXPECT_TRUE(log.contains(u"DataSync: variant sync failed: "_qs));
    EXPECT_EQ(caught.size(), 1);
    EXPECT_FALSE(cursor());
}

} // namespace
