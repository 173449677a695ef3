/*
 * Drives the product pull against scripted server replies and checks the rows, the id map, the
 * saved cursor and the log it leaves. Existing rows and replies have to be set up before the pull
 * starts. The table-driven walk test looks at paging: which pages are asked for, when the cursor
 * may move and when stale rows may go. The tests after it look at single records: how fields are
 * read, how a record finds its local row, and how far a failure reaches.
 */
#include "core/sync/pull/product_pull.h"

#include "core/auth/log_capture.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// The tenant path only; the fixture puts the API prefix in front of it.
const QString kProductList = u"/product/list"_qs;

// Server products with ids from first on: "P<id>" named, priced id.
json products(int first, int count)
{
    // Starting from an explicit array makes a count of 0 give an empty list. A default json value
    // would be null, which is not a listing.
    json list = json::array();
    // For example, products(201, 200) holds the ids 201 to 400, so consecutive pages don't
    // overlap.
    for (int i = first; i < first + count; ++i)
        list.push_back(
            {{"id", i}, {"name", QStringLiteral("P%1").arg(i).toStdString()}, {"selling_price", i}, {"quantity", 10}});
    return list;
}

class ProductPullTest : public ::testing::Test, public PullFixture
{
protected:
    void pull() { await(ProductPull::run(*ctx, clock())); }
    // The context is built once the fixture's scope and server exist. Tests read maps after the
    // pull, so the context has to work on the fixture's own maps.
    void SetUp() override { ctx.emplace(context()); }
    std::optional<PullContext> ctx;
};

} // namespace

// Each listing: what the pages were, then what must hold after the pull.
TEST(ProductPullWalk, theCursorMovesAndStaleRowsGoOnlyAfterACompleteListing)
{
    // Only list is a proper page. The others are ways for a listing to break off, of which dropped
    // alone gives no answer at all.
    enum class Page { list, html, jsonList, dropped, noList };
    struct Step
    {
        Page kind;
        int first = 0;
        int count = 0;
        // Kept as json so that a case can send the total as a number or as text; null means that
        // the field is left out.
        json total = nullptr;
    };
    struct Case
    {
        const char *name;
        // Without a cursor the pull asks for the full list; with one it asks only for what changed
        // since.
        std::optional<QString> cursor;
        std::vector<Step> pages;
        bool throws;
        int stored;       // pulled rows stored
        bool cursorMoves; // to the noted time
        bool staleRemoved;
    };
    // With pages of 200, 450 products take 200 + 200 + 50, so three requests. Without a total, the
    // short page of 50 ends the walk. If the last page is full as well, as with 400 products,
    // nothing shows the end until an empty third page comes. A delta moves the cursor when
    // complete but never removes stale rows, since a product missing from it may simply be
    // unchanged.
    const Case cases[] = {
        {"full, total 450",
         {},
         {{Page::list, 1, 200, 450}, {Page::list, 201, 200, 450}, {Page::list, 401, 50, 450}},
         false,
         450,
         true,
         true},
        {"full, total as text",
         {},
         {{Page::list, 1, 200, "450"}, {Page::list, 201, 200, "450"}, {Page::list, 401, 50, "450"}},
         false,
         450,
         true,
         true},
        {"full, no total",
         {},
         {{Page::list, 1, 200}, {Page::list, 201, 200}, {Page::list, 401, 50}},
         false,
         450,
         true,
         true},
        {"full, no total, last page full",
         {},
         {{Page::list, 1, 200}, {Page::list, 201, 200}, {Page::list, 0, 0}},
         false,
         400,
         true,
         true},
        {"full, empty", {}, {{Page::list, 0, 0}}, false, 0, true, true},
        {"full, HTML on page 2", {}, {{Page::list, 1, 200}, {Page::html}}, false, 200, false, false},
        {"full, a JSON list on page 2", {}, {{Page::list, 1, 200}, {Page::jsonList}}, false, 200, false, false},
        {"full, no list on page 2", {}, {{Page::list, 1, 200}, {Page::noList}}, false, 200, false, false},
        {"full, dropped on page 2", {}, {{Page::list, 1, 200}, {Page::dropped}}, true, 200, false, false},
        {"delta, complete",
         u"2026-04-01T09:00:00+03:00"_qs,
         {{Page::list, 1, 200, 201}, {Page::list, 201, 1, 201}},
         false,
         201,
         true,
         false},
        {"delta, HTML on page 2",
         u"2026-04-01T09:00:00+03:00"_qs,
         {{Page::list, 1, 200}, {Page::html}},
         false,
         200,
         false,
         false},
        {"delta, empty", u"2026-04-01T09:00:00+03:00"_qs, {{Page::list, 0, 0}}, false, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so rows, cursor, scripted replies and recorded requests
        // don't carry over.
        PullFixture f;
        PullContext context = f.context();
        // No scripted page lists id 9999, so this row counts as gone from the server once a full
        // listing is complete.
        f.exec(
            u"INSERT INTO products (id, server_id, name, selling_price, synced) VALUES ('stale', '9999', 'Gone', 1, 1)"_qs);
        // With no server id this row can't appear in a listing either, yet its absence must not
        // get it removed.
        f.exec(
            u"INSERT INTO products (id, server_id, name, selling_price, synced) VALUES ('mine', NULL, 'Mine', 1, 0)"_qs);
        if (c.cursor)
            SyncTimestamps::touch(f.scope.preferences(), u"products"_qs, *c.cursor);
        for (const Step &step : c.pages) {
            switch (step.kind) {
            case Page::list: {
                json body = {{"products", products(step.first, step.count)}};
                // An absent total is not the same as one sent as null, so the field is added only
                // when the case has one.
                if (!step.total.is_null())
                    body["total"] = step.total;
                f.reply(kProductList, body);
                break;
            }
            case Page::html:
                // Sent with status 200, so the pull has to notice from the body, not from the
                // status, that this is no listing.
                f.replyRaw(kProductList, "<html><body>Bad gateway</body></html>");
                break;
            case Page::jsonList:
                // The products are well formed but not wrapped in an object, so the page must be
                // rejected: ids 9000 and 9001 would raise the stored count above 200.
                f.reply(kProductList, products(9000, 2));
                break;
            case Page::noList:
                f.reply(kProductList, json{{"message", "ok"}});
                break;
            case Page::dropped:
                f.dropConnection(kProductList);
                break;
            }
        }

        bool threw = false;
        try {
            await(ProductPull::run(context, f.clock()));
        } catch (const HttpError &) {
            threw = true;
        }

        EXPECT_EQ(threw, c.throws);
        // The counter starts at -1, so 0 also proves that the clock was read. With the time taken
        // first, a change made on the server during the walk falls after the cursor and isn't lost
        // to the next delta.
        EXPECT_EQ(f.requestsWhenNoted, 0) << "the time is noted before the first request";
        // The offset parameter carries page numbers counted from 1, so three pages send 1, 2, 3
        // and not 0, 200, 400.
        QStringList pages;
        for (size_t i = 1; i <= c.pages.size(); ++i)
            pages << QString::number(i);
        // The network layer sends a request again, once, when a kept-alive connection closes
        // without an answer.
        QStringList offsets = f.sent(kProductList, u"offset"_qs);
        // A page asked for twice, as in 1, 2, 2, becomes 1, 2.
        offsets.removeDuplicates();
        EXPECT_EQ(offsets, pages);
        for (const QString &limit : f.sent(kProductList, u"limit"_qs))
            EXPECT_EQ(limit, u"200"_qs);
        // The fixture gives "-" for a parameter that was not sent, so a full listing must leave
        // updated_since out.
        for (const QString &since : f.sent(kProductList, u"updated_since"_qs))
            EXPECT_EQ(since, c.cursor.value_or(u"-"_qs));
        // Leaves out the two seeded rows. In the broken listings the 200 rows of page 1 are still
        // there, so a later failure doesn't undo a page already stored.
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM products WHERE server_id IS NOT NULL AND server_id <> '9999'"_qs),
                  QString::number(c.stored));
        // When the cursor must not move, the old value is expected, or none at all for a full
        // listing, so the next pull covers the same span again.
        EXPECT_EQ(SyncTimestamps::get(f.scope.preferences(), u"products"_qs),
                  c.cursorMoves ? std::optional<QString>(PullFixture::notedText()) : c.cursor);
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM products WHERE id = 'stale'"_qs), c.staleRemoved ? u"0"_qs : u"1"_qs);
        EXPECT_EQ(f.one(u"SELECT COUNT(*) FROM products WHERE id = 'mine'"_qs), u"1"_qs) << "never sent: stays";
    }
}

TEST_F(ProductPullTest, everyQueryValueIsPercentEncoded)
{
    // The offset +03:00 matters here: a bare plus sign in a query is commonly decoded as a space,
    // which would garble the time.
    SyncTimestamps::touch(scope.preferences(), u"products"_qs, u"2026-04-01T09:00:00+03:00"_qs);
    reply(kProductList, json{{"products", json::array()}});
    pull();
    const QList<RecordedRequest> sent = requests(kProductList);
    // Stops the test here if nothing was sent, because front() on an empty list is undefined.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.front().query.contains(u"%2B03"_qs)) << sent.front().query.toStdString();
    EXPECT_FALSE(sent.front().query.contains(u'+')) << sent.front().query.toStdString();
}

TEST_F(ProductPullTest, aRecordIsReadWithTheLenientReaders)
{
    // A record names its category, brand and supplier by server id. These rows let the pull turn
    // those ids into local ones.
    exec(u"INSERT INTO categories (id, server_id, name) VALUES ('cat4', '4', 'Four'), ('cat9', '9', 'Nine')"_qs);
    exec(u"INSERT INTO brands (id, server_id, name) VALUES ('brand3', '3', 'Three')"_qs);
    exec(u"INSERT INTO contacts (id, server_id, name) VALUES ('sup8', '8', 'Supplier')"_qs);
    // The first record mixes types on purpose: numbers as text, a list as JSON text, a brand as an
    // object. The second leaves out or spoils fields to show what stands in for them.
    reply(
        kProductList,
        json{
            {"products",
             {{{"id", 17},
               {"title", {{"en", "Tea"}, {"ar", "شاي"}}},
               {"name", "Chai"},
               {"product_code", "P-17"},
               {"selling_price", "12.5"},
               {"purchase_price", "n/a"},
               {"quantity", 3},
               {"reorder_level", 5.0},
               {"expiry_alert_days", "7"},
               {"version", "3"},
               {"category_ids", R"([{"id": 4, "position": 0}, {"id": 9, "position": 1}])"},
               {"brand", {{"id", 3}}},
               {"supplier_id", 8},
               {"has_variants", 1},
               {"expiry_date", "2027-01-31"}},
              {{"id", "18"}, {"name", "Chai"}, {"reorder_level", "7"}, {"category_ids", "not json"}, {"brand", 77}}}}});
    pull();

    const SqlRows tea = rows(u"SELECT * FROM products WHERE server_id = '17'"_qs);
    ASSERT_EQ(tea.size(), 1u);
    const SqlRow &t = tea.front();
    // The translated title wins over the plain name, which says Chai.
    EXPECT_EQ(t.text(u"name"), u"Tea"_qs);
    EXPECT_EQ(t.text(u"name_ar"), u"شاي"_qs);
    EXPECT_EQ(t.text(u"code"), u"P-17"_qs);
    EXPECT_DOUBLE_EQ(t.real(u"selling_price"), 12.5);
    EXPECT_DOUBLE_EQ(t.real(u"purchase_price"), 0.0) << "a text that is not a number is absent";
    EXPECT_EQ(t.integer(u"reorder_level"), 0) << "5.0 is not a whole number's text";
    EXPECT_EQ(t.integer(u"expiry_alert_days"), 7);
    EXPECT_EQ(t.integer(u"version"), 3);
    // Two categories are listed and both are known; the one at position 1, server id 9, is taken
    // over the one at position 0.
    EXPECT_EQ(t.text(u"category_id"), u"cat9"_qs);
    EXPECT_EQ(t.text(u"brand_id"), u"brand3"_qs);
    EXPECT_EQ(t.text(u"supplier_id"), u"sup8"_qs);
    EXPECT_EQ(t.integer(u"has_variants"), 1);
    // The record has no discount_type or product_type, so these are the values for absent fields.
    EXPECT_EQ(t.text(u"discount_type"), u"flat"_qs);
    EXPECT_EQ(t.text(u"product_type"), u"product"_qs);
    EXPECT_EQ(t.integer(u"synced"), 1);
    EXPECT_FALSE(isNull(t.value(u"expiry_date")));

    const SqlRows chai = rows(u"SELECT * FROM products WHERE server_id = '18'"_qs);
    ASSERT_EQ(chai.size(), 1u);
    // With no title given, the plain name is used.
    EXPECT_EQ(chai.front().text(u"name"), u"Chai"_qs);
    EXPECT_TRUE(isNull(chai.front().value(u"name_ar")));
    EXPECT_EQ(chai.front().integer(u"reorder_level"), 7);
    // Category text that can't be parsed leaves the column empty and doesn't cost the record its
    // other fields.
    EXPECT_TRUE(isNull(chai.front().value(u"category_id")));
    EXPECT_TRUE(isNull(chai.front().value(u"brand_id"))) << "a brand not known locally";
    // The version was not sent and starts at 1.
    EXPECT_EQ(chai.front().integer(u"version"), 1);
    // The map leads from the server id, as text, to the local row id.
    EXPECT_EQ(maps.products.value(u"17"_qs), t.text(u"id"));
}

TEST_F(ProductPullTest, theSecondChoiceCategoryStandsInWhenTheFirstIsNotKnown)
{
    // Category 9 is left out, so the preferred choice of the first record can't be resolved and it
    // falls back to 4. The second record has only a category object, which leads to the same row.
    exec(u"INSERT INTO categories (id, server_id, name) VALUES ('cat4', '4', 'Four')"_qs);
    reply(
        kProductList,
        json{{"products",
              {{{"id", 1}, {"name", "A"}, {"category_ids", R"([{"id": 4, "position": 0}, {"id": 9, "position": 1}])"}},
               {{"id", 2}, {"name", "B"}, {"category", {{"id", 4}}}}}}});
    pull();
    EXPECT_EQ(column(u"SELECT category_id FROM products ORDER BY server_id"_qs), (QStringList{u"cat4"_qs, u"cat4"_qs}));
}

TEST_F(ProductPullTest, aKnownRowIsOverwrittenButStockHeldByAnUnsentSaleStays)
{
    // Both rows start alike with quantity 4. Only the unsent order below, with its line on 'held',
    // sets them apart.
    exec(u"INSERT INTO products (id, server_id, name, selling_price, quantity, synced) VALUES "
         "('held', '1', 'Old', 1, 4, 0), ('free', '2', 'Old', 1, 4, 0)"_qs);
    exec(u"INSERT INTO orders (id, order_amount, synced) VALUES ('o1', 10, 0)"_qs);
    exec(u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) VALUES "
         "('i1', 'o1', 'held', 'Old', 1, 10)"_qs);
    reply(kProductList, json{{"products",
                       {{{"id", 1}, {"name", "New"}, {"selling_price", 20}, {"quantity", 50}},
                        {{"id", 2}, {"name", "New"}, {"selling_price", 20}, {"quantity", 50}}}}});
    LogCapture log;
    pull();
    // The server sends 50 for both. The held row takes the new name and price but keeps 4, because
    // the server's figure doesn't yet include the unsent sale. Both end up as synced.
    EXPECT_EQ(
        column(u"SELECT name || '|' || selling_price || '|' || quantity || '|' || synced FROM products ORDER BY id"_qs),
        (QStringList{u"New|20.0|50.0|1"_qs, u"New|20.0|4.0|1"_qs}))
        << "free first, then the held one";
    EXPECT_TRUE(log.contains(u"DataSyncService: protecting stock for 1 products with pending offline orders"_qs));
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM products"_qs), u"2"_qs) << "no second row";
}

TEST_F(ProductPullTest, anUnsentProductIsClaimedByCodeThenByName)
{
    // Neither row has a server id. The first shares only its code with a server record, the second
    // only its name.
    exec(u"INSERT INTO products (id, name, code, selling_price) VALUES ('bycode', 'Local name', 'P-100', 1), "
         "('byname', 'Tea', NULL, 1)"_qs);
    LogCapture log;
    reply(kProductList,
          json{{"products",
                {{{"id", 40}, {"name", "Server name"}, {"product_code", "P-100"}}, {{"id", 41}, {"name", "Tea"}}}}});
    pull();
    // The rows keep their local ids and just gain a server id, so lines that already point at them
    // stay valid. Two rows in the result also show that no copies were inserted.
    EXPECT_EQ(column(u"SELECT id || '=' || server_id FROM products ORDER BY id"_qs),
              (QStringList{u"bycode=40"_qs, u"byname=41"_qs}));
    EXPECT_TRUE(log.contains(u"DataSync: claimed orphan product bycode → serverId=40 (code=P-100)"_qs));
    EXPECT_EQ(maps.products.value(u"41"_qs), u"byname"_qs);
}

TEST_F(ProductPullTest, anInsertTheUniqueIndexRefusesFallsBackAndThePageGoesOn)
{
    indexProductServerIds();
    // The row holding the id is looked for just before the insert, so only another writer can
    // slip in between; the refusal it would cause is played by a trigger.
    exec(u"CREATE TEMP TRIGGER late_writer BEFORE INSERT ON products WHEN NEW.server_id = '5' "
         "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: products.server_id'); END"_qs);
    LogCapture log;
    reply(kProductList, json{{"products", {{{"id", 5}, {"name", "Server"}}, {{"id", 6}, {"name", "Next"}}}}});
    pull();
    // The fallback update finds no row with server id 5, since the trigger only plays the other
    // writer, so nothing is stored for it. Record 6 shows that the page went on.
    EXPECT_EQ(column(u"SELECT server_id FROM products"_qs), QStringList{u"6"_qs});
    EXPECT_TRUE(log.contains(
        u"DataSync: INSERT rejected (likely uq_products_server_id); falling back to UPDATE for serverId=5: "_qs));
    // An entry here would lead to a local row that doesn't exist.
    EXPECT_FALSE(maps.products.contains(u"5"_qs));
}

TEST_F(ProductPullTest, aFailingRecordIsSkippedAloneItsMapEntryWithdrawnAndStillCountsAsListed)
{
    indexProductServerIds();
    // Makes record 2 an update, while record 3 has no local row and becomes an insert. That is why
    // two triggers are needed.
    exec(u"INSERT INTO products (id, server_id, name, selling_price, synced) VALUES ('kept', '2', 'Kept', 1, 1)"_qs);
    // A write the database refuses, for two of the records.
    exec(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON products WHEN NEW.name = 'Bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"_qs);
    exec(u"CREATE TEMP TRIGGER refuse_update BEFORE UPDATE ON products WHEN NEW.name = 'Bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"_qs);
    LogCapture log;
    reply(kProductList, json{{"products",
                       {{{"id", 1}, {"name", "Good"}},
                        {{"id", 2}, {"name", "Bad"}},
                        {{"id", 3}, {"name", "Bad"}},
                        {{"id", 4}, {"name", "Good too"}}}}});
    pull();
    // Row 2 keeps its old name and survives the removal of stale rows, because what counts is that
    // the server listed its id, not that it was stored.
    EXPECT_EQ(column(u"SELECT server_id || '|' || name FROM products ORDER BY server_id"_qs),
              (QStringList{u"1|Good"_qs, u"2|Kept"_qs, u"4|Good too"_qs}))
        << "the failing update leaves its row, listed, in place";
    EXPECT_FALSE(maps.products.contains(u"3"_qs)) << "the rolled-back insert's entry is withdrawn";
    EXPECT_TRUE(maps.products.contains(u"4"_qs));
    EXPECT_TRUE(log.contains(u"_upsertProduct error for id=3: "_qs));
    // One bad record doesn't hold back the cursor; the listing itself was complete.
    EXPECT_EQ(SyncTimestamps::get(scope.preferences(), u"products"_qs), std::optional<QString>(notedText()));
}

TEST_F(ProductPullTest, aPageWhoseTransactionFailsLeavesNoRowAndNoMapEntryAndTheCursorStays)
{
    // The commit itself is refused: a deferred foreign key that the page breaks.
    exec(u"CREATE TABLE known (id TEXT PRIMARY KEY)"_qs);
    // Being deferred, the broken reference is not reported by the insert but only at commit, after
    // both records seemed to succeed.
    exec(u"CREATE TABLE guard (known_id TEXT REFERENCES known(id) DEFERRABLE INITIALLY DEFERRED)"_qs);
    // SQLite ignores this setting inside a transaction, so it has to be made before the pull opens
    // one.
    exec(u"PRAGMA foreign_keys = ON"_qs);
    // Product 2 brings in a guard row that points at nothing, as the known table is empty.
    exec(u"CREATE TEMP TRIGGER dangling AFTER INSERT ON products WHEN NEW.server_id = '2' "
         "BEGIN INSERT INTO guard VALUES ('nothing'); END"_qs);
    reply(kProductList, json{{"products", {{{"id", 1}, {"name", "A"}}, {{"id", 2}, {"name", "B"}}}}});
    bool threw = false;
    try {
        pull();
    } catch (const std::exception &) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // Product 1 was fine by itself but shares the transaction, so it goes too.
    EXPECT_EQ(one(u"SELECT COUNT(*) FROM products"_qs), u"0"_qs);
    // The map lives outside the database and isn't rolled back with it, so its entries have to be
    // withdrawn separately.
    EXPECT_TRUE(maps.products.isEmpty());
    EXPECT_FALSE(SyncTimestamps::get(scope.preferences(), u"products"_qs));
}
