/*
 * Runs StockTakePull against scripted server replies and reads the outcome back from the database,
 * the stored cursor and the log. SetUp gives every test a product p1 (server id 1) and its variant
 * v9 (server id 9), so that pulled lines have local ids to link to. A test queues its replies on
 * /stock-take/list, calls pull() and compares what was stored, often flattened into one text per
 * row. Replies on the same path are served in the order they were queued, so they must be scripted
 * before the pull that needs them.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/stock_take_pull.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

class StockTakePullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        insert(u"products"_qs, {{u"id"_qs, u"p1"_qs}, {u"server_id"_qs, u"1"_qs}});
        insert(u"product_variants"_qs,
               {{u"id"_qs, u"v9"_qs}, {u"server_id"_qs, u"9"_qs}, {u"product_id"_qs, u"p1"_qs}});
    }
    // The lambda captures by copy, so the transaction works on its own table name and values and
    // not on references into the caller.
    void insert(const QString &table, std::vector<std::pair<QString, SqlValue>> values)
    {
        await(f.db().transaction([=](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
    }
    void pull(PullContext ctx) { await(StockTakePull::run(ctx, f.clock())); }
    void pull() { pull(f.context()); }
    std::optional<QString> cursor() { return SyncTimestamps::get(f.scope.preferences(), u"stock_takes"_qs); }
    // In SQL a NULL operand turns a whole || chain into NULL. The variant is legitimately NULL for
    // some lines, so it is coalesced to '-'. Sorting by rowid gives the lines in the order they
    // were first stored, which the expected lists rely on.
    QStringList lines(const char *serverId)
    {
        return f.column(u"SELECT i.product_id || '|' || coalesce(i.variant_id, '-') || '|' || i.product_name || '|' || "
                        "i.system_quantity || '|' || i.counted_quantity || '|' || i.variance || '|' || i.synced FROM "
                        "stock_take_items i JOIN stock_takes t ON t.id = i.stock_take_id WHERE t.server_id = ? ORDER "
                        "BY i.rowid"_qs,
                        {QString::fromLatin1(serverId)});
    }

    PullFixture f;
};

TEST_F(StockTakePullTest, eachStockTakeBecomesItsColumns)
{
    struct Case
    {
        json record;
        QString row;
    };
    // The first record shows reference_number winning over reference. The second falls back to
    // reference and created_at: 13:00 at +03:00 is 10:00 UTC, so both give 1772359200. The third
    // has neither reference, so its id "3" is used, and its unreadable start becomes the time of
    // the run.
    const std::vector<Case> cases{
        {{{"id", 1},
          {"reference_number", "ST-1"},
          {"reference", "other"},
          {"status", "completed"},
          {"scope_type", "category"},
          {"scope_value", 4},
          {"notes", "yearly"},
          {"started_at", "2026-03-01T10:00:00Z"}},
         u"ST-1|completed|category|4|yearly|1772359200|1"_qs},
        {{{"id", 2}, {"reference", "R-2"}, {"created_at", "2026-03-01T13:00:00+03:00"}},
         u"R-2|in_progress|full|-|-|1772359200|1"_qs},
        {{{"id", 3}, {"started_at", "soon"}}, u"3|in_progress|full|-|-|now|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    f.reply(u"/stock-take/list"_qs, {{"stock_takes", list}, {"total", "3"}});
    LogCapture log;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    pull();
    for (const Case &c : cases) {
        const QStringList row =
            f.one(u"SELECT reference || '|' || status || '|' || scope_type || '|' || coalesce(scope_value, '-') || "
                  "'|' || coalesce(notes, '-') || '|' || date || '|' || synced FROM stock_takes WHERE server_id = ?"_qs,
                  {QString::number(c.record["id"].get<int>())})
                .split(u'|');
        QStringList expected = c.row.split(u'|');
        // The run's time cannot be written into the table of cases, so column 5, the date, is
        // checked against the time taken before the pull. It is then copied into the expected row,
        // which lets the remaining columns be compared as usual.
        if (expected[5] == u"now") {
            EXPECT_GE(row[5].toLongLong(), before) << "the run's time";
            expected[5] = row[5];
        }
        EXPECT_EQ(row, expected) << c.record.dump();
    }
    EXPECT_TRUE(log.contains(u"DataSync: synced 3 stock takes (delta=false)"_qs));
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

TEST_F(StockTakePullTest, aStockTakeMadeOnTheDeviceIsTakenOverByKeyElseByReference)
{
    insert(u"stock_takes"_qs, {{u"id"_qs, u"keyed"_qs}, {u"reference"_qs, u"LOCAL-1"_qs}});
    f.exec(u"UPDATE stock_takes SET idempotency_key = 'k-1', rejected_at = 5 WHERE id = 'keyed'"_qs);
    insert(u"stock_takes"_qs, {{u"id"_qs, u"byRef"_qs}, {u"reference"_qs, u"ST-2"_qs}});
    insert(u"stock_takes"_qs,
           {{u"id"_qs, u"confirmed"_qs}, {u"reference"_qs, u"ST-3"_qs}, {u"server_id"_qs, u"77"_qs}});
    // Record 1 matches 'keyed' by its key although the references differ, and LOCAL-1 becomes
    // ST-1. Record 2 has a key that no row holds, so its reference ST-2 decides. Record 3 shares
    // its reference with 'confirmed', but that row already has server id 77, so a new row is made.
    f.reply(u"/stock-take/list"_qs,
            {{"stock_takes", json::array({{{"id", 1}, {"reference", "ST-1"}, {"idempotency_key", "k-1"}},
                                          {{"id", 2}, {"reference", "ST-2"}, {"idempotency_key", "unknown"}},
                                          {{"id", 3}, {"reference", "ST-3"}}})}});
    LogCapture log;
    pull();
    EXPECT_EQ(f.column(u"SELECT CASE WHEN id IN ('keyed', 'byRef', 'confirmed') THEN id ELSE 'new' END || '=' || "
                       "server_id || '/' || reference FROM stock_takes ORDER BY server_id"_qs),
              (QStringList{u"keyed=1/ST-1"_qs, u"byRef=2/ST-2"_qs, u"new=3/ST-3"_qs, u"confirmed=77/ST-3"_qs}));
    EXPECT_EQ(f.one(u"SELECT count(*) FROM stock_takes"_qs), u"4"_qs) << "a confirmed row is never claimed";
    // Taking a row over fills in the server's values but leaves the local rejected_at as it was.
    EXPECT_EQ(f.one(u"SELECT rejected_at FROM stock_takes WHERE id = 'keyed'"_qs), u"5"_qs);
    EXPECT_TRUE(log.contains(u"syncStockTakes: reclaimed orphan by idempotency_key → server_id=1"_qs));
    EXPECT_TRUE(log.contains(u"syncStockTakes: reclaimed orphan reference=ST-2 → server_id=2"_qs));
}

TEST_F(StockTakePullTest, pulledLinesUpdateTheStoredLineOfTheirProductAndVariant)
{
    const json items =
        json::array({{{"product_id", 1},
                      {"product", {{"name", "Tea"}}},
                      {"variant", {{"name", "Large"}}},
                      {"variant_id", 9},
                      {"system_quantity", 10},
                      {"physical_quantity", "8"}},
                     {{"product_id", 55},
                      {"product_name", "Unknown here"},
                      {"system_quantity", 1},
                      {"physical_quantity", 1},
                      {"variance", 0.5}},
                     {{"product_id", 1}, {"name", "Plain tea"}, {"variant", json::object()}, {"system_quantity", "x"}},
                     "not a line"});
    // The maps start empty, as after a full pull cleared them: products and variants are read.
    f.reply(u"/stock-take/list"_qs, {{"stock_takes", json::array({{{"id", 1}, {"items", items}}})}});
    pull();
    EXPECT_EQ(lines("1"), (QStringList{u"p1|v9|Tea - Large|10.0|8.0|-2.0|1"_qs, u"55|-|Unknown here|1.0|1.0|0.5|1"_qs,
                                       u"p1|-|Plain tea|0.0|0.0|0.0|1"_qs}));

    // The same lines again update the stored ones; an empty name keeps the stored name.
    json again = items;
    // The new count makes the variance 12 - 10 = 2, so it has to be worked out again on an update.
    // There must still be three lines afterwards, not six.
    again[0]["physical_quantity"] = 12;
    again[1].erase("product_name");
    f.reply(u"/stock-take/list"_qs, {{"stock_takes", json::array({{{"id", 1}, {"items", again}}})}});
    pull();
    EXPECT_EQ(lines("1"), (QStringList{u"p1|v9|Tea - Large|10.0|12.0|2.0|1"_qs, u"55|-|Unknown here|1.0|1.0|0.5|1"_qs,
                                       u"p1|-|Plain tea|0.0|0.0|0.0|1"_qs}));
}

TEST_F(StockTakePullTest, aLineMatchingSeveralStoredLinesUpdatesTheOneWithoutVariant)
{
    insert(u"stock_takes"_qs, {{u"id"_qs, u"st"_qs}, {u"server_id"_qs, u"1"_qs}, {u"reference"_qs, u"ST"_qs}});
    // All three stored lines belong to p1, and the pulled variant 404 is not known locally, so the
    // variant cannot pick one. The first line without a variant takes the count of 6;
    // 'withVariant' and 'plain2' stay at 0.
    const std::vector<std::pair<QString, SqlValue>> stored{
        {u"withVariant"_qs, u"v9"_qs}, {u"plain"_qs, SqlValue()}, {u"plain2"_qs, SqlValue()}};
    for (const auto &[id, variant] : stored)
        insert(u"stock_take_items"_qs, {{u"id"_qs, id},
                                        {u"stock_take_id"_qs, u"st"_qs},
                                        {u"product_id"_qs, u"p1"_qs},
                                        {u"variant_id"_qs, variant},
                                        {u"product_name"_qs, u"Old"_qs},
                                        {u"counted_quantity"_qs, 0.0}});
    f.reply(u"/stock-take/list"_qs,
            {{"stock_takes",
              json::array(
                  {{{"id", 1},
                    {"items", json::array({{{"product_id", 1}, {"variant_id", 404}, {"physical_quantity", 6}}})}}})}});
    pull();
    EXPECT_EQ(f.column(u"SELECT id || ':' || counted_quantity FROM stock_take_items ORDER BY rowid"_qs),
              (QStringList{u"withVariant:0.0"_qs, u"plain:6.0"_qs, u"plain2:0.0"_qs}));
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

TEST_F(StockTakePullTest, theCursorWaitsForTheLastPageAndAFailedRequestIsLogged)
{
    json full = json::array();
    for (int i = 1; i <= 200; ++i)
        full.push_back({{"id", i}});
    // 200 records against a total of 201 make the pull ask for a second page, and that request is
    // the one that fails.
    f.reply(u"/stock-take/list"_qs, {{"stock_takes", full}, {"total", 201}});
    f.reply(u"/stock-take/list"_qs, {{"message", "busy"}}, 404);
    LogCapture log;
    QStringList caught;
    PullContext ctx = f.context();
    ctx.caughtFailure = [&](const QString &error) { caught << error; };
    pull(ctx);
    EXPECT_TRUE(log.contains(u"DataSync: stock takes sync failed: "_qs));
    EXPECT_EQ(caught.size(), 1);
    // Moving the cursor after page 1 would let the next delta pull pass over record 201, so a run
    // that breaks off leaves it unset.
    EXPECT_FALSE(cursor());
    EXPECT_EQ(f.sent(u"/stock-take/list"_qs, u"offset"_qs), (QStringList{u"1"_qs, u"2"_qs}));

    f.reply(u"/stock-take/list"_qs, {{"stock_takes", full}, {"total", 201}});
    // The last page wraps its list in "data", a shape the pull has to accept as well. Records 1 to
    // 200 are sent a second time in this run, and the count of 201 shows that they did not become
    // new rows.
    f.reply(u"/stock-take/list"_qs, {{"data", {{"stock_takes", json::array({{{"id", 201}}})}}}});
    pull();
    EXPECT_EQ(f.one(u"SELECT count(*) FROM stock_takes"_qs), u"201"_qs);
    EXPECT_EQ(cursor(), PullFixture::notedText());
}

} // namespace
