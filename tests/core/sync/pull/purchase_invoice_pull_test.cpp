/*
 * Runs the purchase invoice pull against scripted replies and checks the rows, the cursor and the
 * log it leaves. A test queues replies, calls pull(), which blocks until the walk is over, and
 * then reads the tables back as text joined with bars. The tests lean on the supplier, product and
 * variant that SetUp inserts, whose server ids the replies refer to. The cursor is the measure of
 * success: it may appear only when a listing was read to its end with no line left waiting.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kInvoices = u"/purchase/invoice/list"_qs;

// Binds the invoice pull to the shared fixture and turns stored rows into comparable text. Server
// ids 7, 3 and 5 are known here; 404 and 99 in the replies stand for a product or supplier and a
// variant the device doesn't have.
class PurchaseInvoicePullTest : public ::testing::Test, public PullFixture
{
protected:
    void SetUp() override
    {
        ctx.emplace(context());
        // The contact, product and variant go in before a pull runs, so the pull can map server
        // ids 7, 3 and 5 to the local ids sup7, p3 and v5.
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
            TableRows::insertRow(c, u"product_variants"_qs,
                                 {{u"id"_qs, u"v5"_qs}, {u"server_id"_qs, u"5"_qs}, {u"product_id"_qs, u"p3"_qs}});
        }));
    }
    EntityPull::Outcome pull() { return await(PurchasePulls::purchaseInvoices(*ctx, clock())); }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"purchase_invoices"_qs); }
    // Joins the header into one text so that a case compares the whole row at once. Columns that
    // may be NULL need IFNULL, because in SQL || with a NULL operand gives NULL and would blank
    // the entire text.
    QString invoice(const QString &serverId)
    {
        return one(u"SELECT invoice_number || '|' || IFNULL(supplier_invoice_number, 'NULL') || '|' || "
                   "IFNULL(supplier_id, 'NULL') || '|' || status || '|' || return_status || '|' || "
                   "IFNULL(returned_at, 'NULL') || '|' || subtotal || '|' || tax_amount || '|' || discount || '|' || "
                   "total || '|' || paid_amount || '|' || IFNULL(notes, 'NULL') || '|' || IFNULL(due_date, 'NULL') || "
                   "'|' || version || '|' || source_type || '|' || IFNULL(purchase_order_id, 'NULL') || '|' || synced "
                   "FROM purchase_invoices WHERE server_id = ?"_qs,
                   {serverId});
    }
    // Ordering by rowid gives the lines in the order they were written, which the tests compare
    // with their order in the reply.
    QStringList linesOf(const QString &serverId)
    {
        return column(u"SELECT i.product_id || '|' || IFNULL(i.variant_id, 'NULL') || '|' || "
                      "IFNULL(i.purchase_order_item_id, 'NULL') || '|' || i.quantity || '|' || i.unit_price || '|' || "
                      "i.tax_rate || '|' || i.discount || '|' || i.total || '|' || i.version FROM "
                      "purchase_invoice_items i JOIN purchase_invoices p ON p.id = i.purchase_invoice_id WHERE "
                      "p.server_id = ? ORDER BY i.rowid"_qs,
                      {serverId});
    }

    std::optional<PullContext> ctx;
};

TEST_F(PurchaseInvoicePullTest, anInvoiceIsReadByItsKeyToColumnTable)
{
    struct Case
    {
        const char *name;
        json record;
        QString row;
    };
    // The first row shows two keys that are not taken from the reply: source_type "purchase_order"
    // is stored as direct, and purchase_order_id 12 as NULL. The others show the fallbacks: no
    // number gives the server id, an unreadable amount gives 0.0, an unknown supplier gives NULL,
    // and version accepts "3" but turns 3.5 into 1.
    const std::vector<Case> cases{
        {"every key",
         {{"id", 1},
          {"invoice_number", "PI-1"},
          {"supplier_invoice_number", "S-77"},
          {"supplier_id", 7},
          {"status", "paid"},
          {"return_status", "partial"},
          {"returned_at", "2026-03-01T10:00:00Z"},
          {"subtotal", "100"},
          {"tax", 15},
          {"discount", 5.5},
          {"total", 109.5},
          {"paid_amount", "50"},
          {"notes", "net 30"},
          {"due_date", "2026-04-01T00:00:00Z"},
          {"version", 3},
          {"purchase_order_id", 12},
          {"source_type", "purchase_order"}},
         u"PI-1|S-77|sup7|paid|partial|1772359200|100.0|15.0|5.5|109.5|50.0|net 30|1775001600|3|direct|NULL|1"_qs},
        {"defaults", {{"id", 2}}, u"2|NULL|NULL|approved|none|NULL|0.0|0.0|0.0|0.0|0.0|NULL|NULL|1|direct|NULL|1"_qs},
        {"texts that are no numbers",
         {{"id", 3}, {"total", "lots"}, {"version", "3"}, {"supplier_id", 404}},
         u"3|NULL|NULL|approved|none|NULL|0.0|0.0|0.0|0.0|0.0|NULL|NULL|3|direct|NULL|1"_qs},
        {"a version that is not whole",
         {{"id", 4}, {"version", 3.5}},
         u"4|NULL|NULL|approved|none|NULL|0.0|0.0|0.0|0.0|0.0|NULL|NULL|1|direct|NULL|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    // An entry that is not an object must be passed over without stopping the page; the row count
    // at the end shows that it added nothing.
    list.push_back(42);
    reply(kInvoices, {{"invoices", list}});
    pull();
    for (const Case &c : cases)
        EXPECT_EQ(invoice(PullReaders::idText(c.record).value()), c.row) << c.name;
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_invoices"_qs), QString::number(cases.size()));
}

TEST_F(PurchaseInvoicePullTest, theInvoiceDateIsItsDateElseCreatedAtElseNow)
{
    // The order of choice is invoice_date, then created_at, then the device's clock.
    // 2026-03-01T10:00:00Z is stored as 1772359200, in seconds. The third invoice can only be
    // bounded from below, by a time taken before the pull.
    reply(kInvoices, {{"data",
                       {{{"id", 1}, {"invoice_date", "2026-03-01T10:00:00Z"}},
                        {{"id", 2}, {"created_at", "2026-02-01T00:00:00Z"}},
                        {{"id", 3}}}}});
    const qint64 before = DateTime::now().toUnixSeconds();
    pull();
    EXPECT_EQ(column(u"SELECT invoice_date FROM purchase_invoices WHERE server_id IN ('1', '2') ORDER BY server_id"_qs),
              (QStringList{u"1772359200"_qs, u"1769904000"_qs}));
    EXPECT_GE(one(u"SELECT invoice_date FROM purchase_invoices WHERE server_id = '3'"_qs).toLongLong(), before);
}

TEST_F(PurchaseInvoicePullTest, linesAreReplacedWhenListedAndAnUnknownProductKeepsTheCursor)
{
    reply(kInvoices, {{"invoices",
                       {{{"id", 1},
                         {"items",
                          {{{"product_id", 3},
                            {"variant_id", 5},
                            {"purchase_order_item_id", 901},
                            {"quantity", "2"},
                            {"unit_price", 10},
                            {"tax_rate", 15},
                            {"total", 23},
                            {"version", "2"}},
                           {{"product_id", 3}, {"variant_id", "null"}},
                           {{"product_id", 3}, {"variant_id", 99}, {"quantity", "two"}},
                           {{"product_id", 404}, {"quantity", 1}},
                           "not a line"}}},
                        {{"id", 2}, {"items", {{{"product_id", 3}, {"quantity", 1}}}}}}}});
    LogCapture log;
    // Only the line with product 404 counts as blocked. The text entry is dropped without
    // counting, and the unknown variant 99 costs its line just the variant. A quantity that is
    // missing or unreadable becomes 0.0 here.
    EXPECT_EQ(pull().blocked, 1);
    EXPECT_EQ(linesOf(u"1"_qs),
              (QStringList{u"p3|v5|901|2.0|10.0|15.0|0.0|23.0|2"_qs, u"p3|NULL|NULL|0.0|0.0|0.0|0.0|0.0|1"_qs,
                           u"p3|NULL|NULL|0.0|0.0|0.0|0.0|0.0|1"_qs}));
    EXPECT_TRUE(log.contains(u"syncPurchaseInvoices: skip item — product 404 not yet synced"_qs));
    EXPECT_FALSE(cursor()) << "the invoice waiting for its product comes again";

    // The two invoices tell an empty list from an absent one: [] is an instruction to remove the
    // lines, while a missing key says nothing about them.
    reply(kInvoices, {{"invoices", {{{"id", 1}, {"items", json::array()}}, {{"id", 2}, {"status", "paid"}}}}});
    pull();
    EXPECT_TRUE(linesOf(u"1"_qs).isEmpty()) << "an empty list leaves the invoice without lines";
    EXPECT_EQ(linesOf(u"2"_qs).size(), 1) << "no list: the stored lines stay";
    EXPECT_EQ(cursor(), notedText());
}

TEST_F(PurchaseInvoicePullTest, anUnconfirmedInvoiceIsClaimedByItsNumberOrItsServerId)
{
    // None of these rows has a server_id yet, which makes them open to a claim. 'posted' shares
    // the number PI-9 with server invoice 30. 'byId' carries the number 31, and the reply's
    // invoice 31 has no number of its own, so its server id is what matches. 'other' is not listed
    // and must stay as it is.
    exec(u"INSERT INTO purchase_invoices (id, invoice_number, supplier_id, purchase_order_id, source_type, notes) "
         "VALUES ('posted', 'PI-9', 'sup7', NULL, 'purchase_order', 'mine'), ('byId', '31', NULL, NULL, 'direct', "
         "NULL), ('other', 'PI-10', NULL, NULL, 'direct', NULL)"_qs);
    exec(u"INSERT INTO purchase_invoice_items (id, purchase_invoice_id, product_id, quantity, unit_price, total) "
         "VALUES ('old-line', 'posted', 'p3', 9, 1, 9)"_qs);
    reply(kInvoices, {{"invoices",
                       {{{"id", 30},
                         {"invoice_number", "PI-9"},
                         {"status", "paid"},
                         {"items", {{{"product_id", 3}, {"quantity", 1}}}}},
                        {{"id", 31}}}}});
    pull();
    EXPECT_EQ(column(u"SELECT id || '=' || IFNULL(server_id, 'NULL') FROM purchase_invoices ORDER BY id"_qs),
              (QStringList{u"byId=31"_qs, u"other=NULL"_qs, u"posted=30"_qs}));
    EXPECT_EQ(invoice(u"30"_qs),
              u"PI-9|NULL|sup7|paid|none|NULL|0.0|0.0|0.0|0.0|0.0|mine|NULL|1|purchase_order|NULL|1"_qs)
        << "the server's header where it gives one, the device's source";
    EXPECT_EQ(linesOf(u"30"_qs), QStringList{u"p3|NULL|NULL|1.0|0.0|0.0|0.0|0.0|1"_qs});
}

TEST_F(PurchaseInvoicePullTest, everyPageIsPulled)
{
    json first = json::array();
    for (int i = 1; i <= 200; ++i)
        first.push_back({{"id", i}});
    // The total comes as text on purpose; "250" with 200 rows on the first page must lead to a
    // second request.
    reply(kInvoices, {{"invoices", first}, {"total", "250"}});
    json second = json::array();
    for (int i = 201; i <= 250; ++i)
        second.push_back({{"id", i}});
    reply(kInvoices, {{"invoices", second}, {"total", "250"}});
    LogCapture log;
    pull();
    // The parameter is called offset but counts pages: 1 and 2, not 0 and 200.
    EXPECT_EQ(sent(kInvoices, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_invoices"_qs), u"250"_qs);
    EXPECT_TRUE(log.contains(u"DataSync: synced 250 purchase invoices (delta=false)"_qs));
}

TEST_F(PurchaseInvoicePullTest, noFailureLeavesThePullAndNoneMovesTheCursor)
{
    struct Case
    {
        const char *name;
        std::function<void()> script;
        const char *logged;
    };
    // The order matters: the last case drops a table that later cases would need. Where logged is
    // null, only the absence of an exception and of a cursor is checked.
    const std::vector<Case> cases{
        {"HTML", [&] { replyRaw(kInvoices, "<html><body>Bad gateway</body></html>"); }, nullptr},
        {"plain text", [&] { replyRaw(kInvoices, "maintenance"); }, nullptr},
        {"forbidden",
         [&] {
             reply(kInvoices, {{"message", "no"}}, 403);
         },
         "DataSync: purchase invoice sync failed: "},
        {"lost connection", [&] { dropConnection(kInvoices); }, "DataSync: purchase invoice sync failed: "},
        {"a database failure",
         [&] {
             exec(u"DROP TABLE purchase_invoice_items"_qs);
             reply(kInvoices, {{"invoices", {{{"id", 1}, {"items", {{{"product_id", 3}}}}}}}});
         },
         "DataSync: purchase invoice sync error: "},
    };
    for (const Case &c : cases) {
        c.script();
        QStringList failures;
        // The hook refers to this turn's own list, so it has to be set again for each case before
        // the pull.
        ctx->caughtFailure = [&](QString error) { failures << error; };
        LogCapture log;
        EXPECT_NO_THROW(pull()) << c.name;
        EXPECT_FALSE(cursor()) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.name;
            EXPECT_EQ(failures.size(), 1) << c.name << ": the activity log still sees the failure";
        }
    }
    EXPECT_EQ(one(u"SELECT count(*) FROM purchase_invoices"_qs), u"0"_qs) << "the failed page rolled back";
}

TEST_F(PurchaseInvoicePullTest, anInvoicePulledAloneAfterTheMapsWereEmptiedFindsItsReferencesInTheTables)
{
    // With the in-memory id maps emptied, supplier 7, product 3 and variant 5 can only be resolved
    // from the rows SetUp wrote. A pull must not depend on an earlier pull having filled the maps.
    maps.clearForFullPull();
    maps.variants.clear();
    reply(kInvoices,
          {{"invoices", {{{"id", 1}, {"supplier_id", 7}, {"items", {{{"product_id", 3}, {"variant_id", 5}}}}}}}});
    pull();
    EXPECT_EQ(one(u"SELECT supplier_id FROM purchase_invoices"_qs), u"sup7"_qs);
    EXPECT_EQ(linesOf(u"1"_qs), QStringList{u"p3|v5|NULL|0.0|0.0|0.0|0.0|0.0|1"_qs});
}

} // namespace
