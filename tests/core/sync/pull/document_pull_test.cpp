/*
 * Tests the general document pull through one sample declaration, which says where documents are
 * listed, how their keys map to columns, how their lines are stored and which cursor rule applies.
 * The tests queue replies made with doc, run the declaration and check rows, lines, outcome counts
 * and cursor. SetUp stores the one contact and the one product that the sample documents refer to,
 * so any other supplier or product is an unknown reference.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace PullFields;

namespace {

// A purchase-order-like document with lines, as an entity states it.
DocumentPull::Declaration documents(EntityPull::Cursor cursor = EntityPull::Cursor::deviceTime)
{
    DocumentPull::Declaration d;
    d.entity = u"test_docs"_qs;
    d.mapper = u"syncTestDocs"_qs;
    d.words = u"test docs"_qs;
    d.endpoint = u"/test/docs"_qs;
    d.listKey = "docs";
    // Two documents already fill a page. Replies holding two therefore state a total where no
    // further request is wanted.
    d.pageSize = 2;
    d.cursor = cursor;
    d.table = u"purchase_orders"_qs;
    // Each field names its column and then the record keys it may be read from. The supplier
    // arrives as a server id and is stored as a local id; if it is unknown, the whole document is
    // held back instead of being stored without a supplier.
    d.fields = {text("po_number", {"po_number"}, u""_qs),
                reference("supplier_id", {"supplier_id", "supplier"}, &PullIdMaps::contacts, Missing::blockRecord),
                text("status", {"status"}, u"draft"_qs), date("date", {"date"}, qint64(0)),
                real("total_amount", {"total_amount", "total"})};
    // Lets a pulled document take over an unconfirmed local row that carries the same number.
    d.claims.numberColumn = "po_number";
    d.claims.numberKeys = {"po_number"};
    // Supplier and product ids are resolved through these two maps. The tests write contacts and
    // products straight into their tables and never fill the maps, so each map is named together
    // with its table.
    d.reads = {{&PullIdMaps::contacts, u"contacts"_qs}, {&PullIdMaps::products, u"products"_qs}};
    d.mirror = true;
    DocumentPull::Lines lines;
    lines.keys = {"items"};
    lines.table = u"purchase_order_items"_qs;
    // Ties a line to its document's row.
    lines.documentColumn = "purchase_order_id";
    // An unknown product holds back the document the line belongs to, in the same way as an
    // unknown supplier.
    lines.fields = {reference("product_id", {"product_id"}, &PullIdMaps::products, Missing::blockRecord),
                    real("quantity", {"quantity"}), real("unit_price", {"unit_price"}), real("total", {"total"})};
    d.lines = {lines};
    return d;
}

// By default the supplier is 7, the contact stored in SetUp, so a document is complete unless a
// test changes it. The total is sent as text, and updated_at matters to the cursor rule that
// follows the newest change.
json doc(int id, const char *number, json items = json::array(), const char *updated = "2026-01-01T00:00:00Z")
{
    return {{"id", id},
            {"po_number", number},
            {"supplier_id", 7},
            {"status", "ordered"},
            {"date", "2026-03-01"},
            {"total_amount", "12.5"},
            {"updated_at", updated},
            {"items", std::move(items)}};
}

class DocumentPullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Server id 7 becomes the local contact c7 and server id 3 the local product p3. These
        // local ids are what the stored rows are compared with.
        await(f.db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, u"p3"_qs}, {u"server_id"_qs, u"3"_qs}});
        }));
    }
    // Each call gets a new context, while the database and the stored cursor stay in the fixture.
    // That is how a second pull becomes a delta.
    EntityPull::Outcome pull(const DocumentPull::Declaration &d)
    {
        PullContext ctx = f.context();
        return await(DocumentPull::run(ctx, d, f.clock()));
    }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"test_docs"_qs); }

    PullFixture f;
};

TEST_F(DocumentPullTest, writesDocumentsWithTheirLinesAndReplacesTheLinesOnTheNextPull)
{
    f.reply(u"/test/docs"_qs,
            {{"docs",
              json::array({doc(
                  1, "PO-1", json::array({{{"product_id", 3}, {"quantity", 2}, {"unit_price", 4}, {"total", 8}}}))})}});
    EntityPull::Outcome first = pull(documents());
    EXPECT_TRUE(first.complete);
    // The supplier's server id 7 has turned into the local id c7, and the text "12.5" into a
    // number.
    EXPECT_EQ(f.one(u"SELECT po_number || '/' || supplier_id || '/' || total_amount || '/' || synced FROM "
                    "purchase_orders WHERE server_id = '1'"_qs),
              u"PO-1/c7/12.5/1"_qs);
    // The declared fallback for the date is 0, so a value above zero shows that "2026-03-01" was
    // really read.
    EXPECT_EQ(f.one(u"SELECT date FROM purchase_orders"_qs).toLongLong() > 0, true);
    EXPECT_EQ(f.column(u"SELECT product_id || ':' || quantity FROM purchase_order_items"_qs),
              QStringList{u"p3:2.0"_qs});
    EXPECT_EQ(cursor(), PullFixture::notedText());

    f.reply(
        u"/test/docs"_qs,
        {{"docs",
          json::array({doc(1, "PO-1",
                           json::array({{{"product_id", 3}, {"quantity", 5}, {"unit_price", 4}, {"total", 20}}}))})}});
    pull(documents());
    // One line with quantity 5 remains. Had the new lines been added to the old ones, p3:2.0 would
    // still be there.
    EXPECT_EQ(f.column(u"SELECT product_id || ':' || quantity FROM purchase_order_items"_qs),
              QStringList{u"p3:5.0"_qs});
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_orders"_qs), u"1"_qs);
    // The "-" stands for a first request without updated_since. The second carries the cursor, so
    // lines are replaced in a delta as well.
    EXPECT_EQ(f.sent(u"/test/docs"_qs, u"updated_since"_qs), (QStringList{u"-"_qs, PullFixture::notedText()}));
}

TEST_F(DocumentPullTest, claimsAnUnconfirmedRowByItsNumberOnce)
{
    f.exec(u"INSERT INTO purchase_orders (id, po_number, supplier_id, date) VALUES ('mine', 'PO-9', 'c7', 0)"_qs);
    // Both documents carry the number of the local row. The total of 2 ends the listing although
    // the page is full.
    f.reply(u"/test/docs"_qs, {{"docs", json::array({doc(1, "PO-9"), doc(2, "PO-9")})}, {"total", 2}});
    pull(documents());
    // The first record in the reply gets the row. Once it has server id 1 it is no longer open to
    // a claim, so document 2 cannot take it over.
    EXPECT_EQ(f.column(u"SELECT id || '=' || server_id FROM purchase_orders ORDER BY server_id"_qs).first(),
              u"mine=1"_qs);
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_orders"_qs), u"2"_qs) << "the second takes a row of its own";
}

TEST_F(DocumentPullTest, aRecordOrLineWaitingForAnUnknownReferenceKeepsTheCursor)
{
    struct Case
    {
        const char *name;
        json record;
    };
    // Contact 99 is not stored, so this document has to wait. In the other case the supplier is
    // known and the line's product 404 is what is missing.
    json unknownSupplier = doc(1, "PO-1");
    unknownSupplier["supplier_id"] = 99;
    const std::vector<Case> cases{
        {"document", unknownSupplier},
        {"line", doc(2, "PO-2", json::array({{{"product_id", 404}, {"quantity", 1}}}))},
    };
    for (const Case &c : cases) {
        SyncTimestamps::clear(f.scope.preferences(), u"test_docs"_qs);
        f.reply(u"/test/docs"_qs, {{"docs", json::array({c.record})}});
        const EntityPull::Outcome outcome = pull(documents());
        EXPECT_EQ(outcome.blocked, 1) << c.name;
        // If the cursor moved, the next delta would not list the waiting record again and it would
        // be lost, even once its reference had arrived.
        EXPECT_FALSE(cursor()) << c.name;
    }
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_orders WHERE server_id = '1'"_qs), u"0"_qs);
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_order_items"_qs), u"0"_qs);
}

TEST_F(DocumentPullTest, theCursorRulesMoveOnlyAfterACompleteListing)
{
    struct Case
    {
        const char *name;
        EntityPull::Cursor rule;
        json firstPage;
        QByteArray secondPage; // empty: no second page asked
        std::optional<QString> cursor;
    };
    // The two change times are written in different styles. The later one belongs to the second
    // document and is expected back exactly as sent, not rewritten.
    const json two = json::array(
        {doc(1, "A", json::array(), "2026-02-01T10:00:00.000000Z"), doc(2, "B", json::array(), "2026-02-03 09:00:00")});
    // The total may be a number or a text, and the server time is found beside the list inside
    // "data". An empty listing has no newest change to note, so no cursor is set. The last case
    // gives no total, so its full page of two leads to a second request, and the HTML answer
    // leaves the listing incomplete.
    const std::vector<Case> cases{
        {"device time", EntityPull::Cursor::deviceTime, {{"docs", two}, {"total", 2}}, {}, PullFixture::notedText()},
        {"newest change",
         EntityPull::Cursor::newestChangeTime,
         {{"docs", two}, {"total", "2"}},
         {},
         u"2026-02-03 09:00:00"_qs},
        {"server time",
         EntityPull::Cursor::replyServerTime,
         {{"data", {{"docs", two}, {"server_time", "2026-02-04T00:00:00Z"}}}, {"total", 2}},
         {},
         u"2026-02-04T00:00:00Z"_qs},
        {"none", EntityPull::Cursor::none, {{"docs", two}, {"total", 2}}, {}, std::nullopt},
        {"newest change, nothing listed",
         EntityPull::Cursor::newestChangeTime,
         {{"docs", json::array()}},
         {},
         std::nullopt},
        {"incomplete", EntityPull::Cursor::deviceTime, {{"docs", two}}, QByteArray("<html>busy</html>"), std::nullopt},
    };
    for (const Case &c : cases) {
        // Each case must show the cursor its own rule sets, not one left by the case before.
        SyncTimestamps::clear(f.scope.preferences(), u"test_docs"_qs);
        f.reply(u"/test/docs"_qs, c.firstPage);
        if (!c.secondPage.isEmpty())
            f.replyRaw(u"/test/docs"_qs, c.secondPage);
        pull(documents(c.rule));
        EXPECT_EQ(cursor(), c.cursor) << c.name;
    }
    // Documents 1 and 2 came again in several cases and were found by their server ids, so no
    // copies were added.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_orders"_qs), u"2"_qs) << "what came was written once";
}

TEST_F(DocumentPullTest, aCompleteFullListingRemovesWhatTheServerNoLongerListsWithItsLines)
{
    f.reply(u"/test/docs"_qs,
            {{"docs", json::array({doc(1, "A", json::array({{{"product_id", 3}, {"quantity", 1}}})), doc(2, "B")})},
             {"total", 2}});
    pull(documents());
    // This row has no server id. It is missing from the next listing too, but only because the
    // server has never been given it, so it must stay.
    f.exec(u"INSERT INTO purchase_orders (id, po_number, supplier_id, date) VALUES ('unsent', 'C', 'c7', 0)"_qs);
    // Makes the second pull a full listing again. The first one stored a cursor, and a delta says
    // nothing about documents it leaves out.
    SyncTimestamps::clear(f.scope.preferences(), u"test_docs"_qs);
    f.reply(u"/test/docs"_qs, {{"docs", json::array({doc(2, "B")})}, {"total", 1}});
    const EntityPull::Outcome outcome = pull(documents());
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_EQ(f.column(u"SELECT po_number FROM purchase_orders ORDER BY po_number"_qs),
              (QStringList{u"B"_qs, u"C"_qs}));
    // Document A held the only line, and it has to go with its document instead of staying behind
    // without one.
    EXPECT_EQ(f.one(u"SELECT count(*) FROM purchase_order_items"_qs), u"0"_qs);
}

TEST_F(DocumentPullTest, styleBLogsAFailedRequestAndCompletes)
{
    DocumentPull::Declaration d = documents();
    // With this setting an HTTP error is caught and logged, so the caller can carry on with other
    // work.
    d.failures = DocumentPull::Failures::catchHttp;
    f.reply(u"/test/docs"_qs, {{"message", "no"}}, 403);
    LogCapture log;
    EXPECT_NO_THROW(pull(d));
    // The words "test docs" in the message come from the declaration, so the log tells which
    // entity failed.
    EXPECT_FALSE(log.lines().filter(u"DataSync: test docs sync failed: "_qs).isEmpty());
    // The same 403 now has to reach the caller, which shows that the setting decides and not the
    // kind of reply.
    d.failures = DocumentPull::Failures::raise;
    f.reply(u"/test/docs"_qs, {{"message", "no"}}, 403);
    EXPECT_ANY_THROW(pull(d));
}

} // namespace
