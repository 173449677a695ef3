/*
 * Checks that SyncedMarks flips the synced column of the right local rows and stores server
 * versions, with a new TestScope and its database wherever rows must not mix. The tests insert
 * rows through MinimalRows, await the call under test, then read the columns back as text, so "0"
 * is an unmarked row and "1" a marked one. They depend on inserted rows starting with synced at 0
 * and, unless a test sets it, version at 1. The calls return normally even when their statement
 * fails, so failures are seen through LogCapture alone.
 */
#include "core/sync/synced_marks.h"

#include "core/auth/log_capture.h"
#include "core/db/app_database.h"
#include "minimal_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

// Returns once the statement has finished, so a table dropped or a row added here is already in
// force when the call under test runs.
void markExec(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    await(db.rawExecute(sql, std::move(args)));
}

// Gives the first column of the first row as text. A missing row and an SQL NULL both come back as
// "<NULL>", so a wrong id shows up as a failed comparison.
QString markText(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    const SqlRows rows = await(db.rawSelect(sql, std::move(args)));
    // The empty check has to come first: front() needs a row to be there.
    if (rows.empty() || isNull(rows.front().at(0)))
        return u"<NULL>"_qs;
    return sqlValueText(rows.front().at(0));
}

// The synced column is left out of the insert, so a new line starts from the table's default. The
// order id is bound separately from the line id because the purchase order test needs lines under
// two orders.
void addOrderLine(AppDatabase &db, const QString &id, const QString &orderId)
{
    markExec(db,
         u"INSERT INTO purchase_order_items (id, purchase_order_id, product_id, quantity, unit_price, total) "
         u"VALUES (?, ?, 'p', 1, 2, 2)"_qs,
         {id, orderId});
}

// A placeholder can bind a value but not a table name, so the table is joined into the SQL text
// and must come from the test's own constants; the id is bound.
QString synced(AppDatabase &db, const QString &table, const QString &id)
{
    return markText(db, u"SELECT synced FROM "_qs + table + u" WHERE id = ?"_qs, {id});
}

} // namespace

TEST(SyncedMarks, marksTheRowThatTheTypeNames)
{
    struct Case
    {
        const char *type;
        const char *table;
    };
    const Case cases[] = {
        {"order", "orders"},
        {"product", "products"},
        {"voucher", "vouchers"},
        {"unit", "units"},
        {"product_variant", "product_variants"},
        {"purchase_invoice", "purchase_invoices"},
        {"supplier_payment", "supplier_payments"},
        {"grn", "goods_received_notes"},
        {"goods_received_note", "goods_received_notes"},
        {"stock_take", "stock_takes"},
        // A stock adjustment is queued under its product; a count under its counted line.
        {"stock_adjustment", "products"},
        {"stock_take_count", "stock_take_items"},
    };
    for (const Case &c : cases) {
        // Every case needs its own database: "product" and "stock_adjustment" both mark products,
        // so in a shared one "mine" would already exist, with synced at 1, when the later case
        // began.
        TestScope scope;
        AppDatabase &db = scope.database();
        const QString table = QString::fromLatin1(c.table);
        MinimalRows::insert(db, table, u"mine"_qs);
        // The second row catches an update that forgets its id condition, as that would turn
        // "other" to 1 too.
        MinimalRows::insert(db, table, u"other"_qs);
        await(SyncedMarks::markEntitySynced(db, QString::fromLatin1(c.type), u"mine"_qs));
        EXPECT_EQ(synced(db, table, u"mine"_qs), u"1"_qs) << c.type;
        EXPECT_EQ(synced(db, table, u"other"_qs), u"0"_qs) << c.type;
    }
}

TEST(SyncedMarks, aStockTakeCountMarksOnlyItsLine)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"stock_takes"_qs, u"st"_qs);
    // The line is tied to its stock take, so an update that climbed to the parent would be seen in
    // the last check.
    MinimalRows::insert(db, u"stock_take_items"_qs, u"line"_qs, {{u"stock_take_id"_qs, u"st"_qs}});
    await(SyncedMarks::markEntitySynced(db, u"stock_take_count"_qs, u"line"_qs));
    EXPECT_EQ(synced(db, u"stock_take_items"_qs, u"line"_qs), u"1"_qs);
    EXPECT_EQ(synced(db, u"stock_takes"_qs, u"st"_qs), u"0"_qs);
}

TEST(SyncedMarks, aPurchaseOrderMarksItsLinesAndNoOtherOrders)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"purchase_orders"_qs, u"X"_qs);
    MinimalRows::insert(db, u"purchase_orders"_qs, u"Y"_qs);
    addOrderLine(db, u"x1"_qs, u"X"_qs);
    addOrderLine(db, u"x2"_qs, u"X"_qs);
    addOrderLine(db, u"y1"_qs, u"Y"_qs);
    await(SyncedMarks::markEntitySynced(db, u"purchase_order"_qs, u"X"_qs));
    EXPECT_EQ(synced(db, u"purchase_orders"_qs, u"X"_qs), u"1"_qs);
    // The inner ORDER BY hands the lines over by id, and one joined string checks all three
    // together: x1 and x2 of order X are marked, y1 of order Y is not.
    EXPECT_EQ(
        markText(db, u"SELECT GROUP_CONCAT(id || '=' || synced) FROM (SELECT * FROM purchase_order_items ORDER BY id)"_qs),
        u"x1=1,x2=1,y1=0"_qs);
    EXPECT_EQ(synced(db, u"purchase_orders"_qs, u"Y"_qs), u"0"_qs);
}

TEST(SyncedMarks, typesWithoutARowToMarkOnlyLog)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // The product has the same id as the entities below, so a type that wrongly fell through to
    // this table would mark it.
    MinimalRows::insert(db, u"products"_qs, u"r1"_qs);
    for (const QString &type : {u"refund"_qs, u"unit_conversion"_qs, u"cost_center"_qs, u"transfer"_qs}) {
        // A new capture for each type keeps earlier lines out, and comparing the whole list also
        // rules out any extra line.
        LogCapture log;
        await(SyncedMarks::markEntitySynced(db, type, u"r1"_qs));
        EXPECT_EQ(log.lines(), QStringList{u"SyncEngine._markEntitySynced: "_qs + type +
                                           u"/r1 marked (no local table update needed)"_qs});
    }
    {
        LogCapture log;
        await(SyncedMarks::markEntitySynced(db, u"gizmo"_qs, u"r1"_qs));
        EXPECT_EQ(log.lines(), QStringList{u"SyncEngine._markEntitySynced: unknown type gizmo"_qs});
    }
    EXPECT_EQ(synced(db, u"products"_qs, u"r1"_qs), u"0"_qs);
}

TEST(SyncedMarks, aFailedMarkIsLoggedAndSwallowed)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Without its table the update fails, which is the simplest way to reach the error path.
    markExec(db, u"DROP TABLE orders"_qs);
    {
        LogCapture log;
        await(SyncedMarks::markEntitySynced(db, u"order"_qs, u"o1"_qs));
        ASSERT_EQ(log.lines().size(), 1);
        // Only the prefix is compared, because the database's own error text follows it.
        EXPECT_TRUE(log.lines().front().startsWith(u"SyncEngine._markEntitySynced [order/o1]: "_qs))
            << log.lines().front().toStdString();
    }
    // The order and its lines are two statements: the order stays marked when the lines fail.
    MinimalRows::insert(db, u"purchase_orders"_qs, u"X"_qs);
    markExec(db, u"DROP TABLE purchase_order_items"_qs);
    {
        LogCapture log;
        await(SyncedMarks::markEntitySynced(db, u"purchase_order"_qs, u"X"_qs));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().front().startsWith(u"SyncEngine._markEntitySynced [purchase_order/X]: "_qs));
    }
    EXPECT_EQ(synced(db, u"purchase_orders"_qs, u"X"_qs), u"1"_qs);
}

TEST(SyncedMarks, aMarkIsAnnouncedToTheTablesWatchers)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"products"_qs, u"p1"_qs);
    // Starts empty, so "the watcher has not reported yet" differs from a count of 0.
    std::optional<qint64> unsynced;
    auto watch = db.watch<qint64>(
        {u"products"_qs},
        [](SqlConnection &c) {
            // COUNT gives one row even for an empty table, so the result can be dereferenced
            // without a check.
            return c.selectFirst(u"SELECT COUNT(*) AS n FROM products WHERE synced = 0"_qs)->integer(u"n");
        },
        [&](const qint64 &n) { unsynced = n; });
    // The first report must arrive before the mark. Otherwise the watcher's very first run could
    // already see 0 and would prove nothing about an announcement.
    ASSERT_TRUE(waitUntil([&] { return unsynced == 1; }));
    await(SyncedMarks::markEntitySynced(db, u"product"_qs, u"p1"_qs));
    EXPECT_TRUE(waitUntil([&] { return unsynced == 0; }));
}

TEST(SyncedMarks, versionsReplaceTheLocalOneForVersionedRecords)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    MinimalRows::insert(db, u"vouchers"_qs, u"v1"_qs, {{u"version"_qs, qint64(9)}});
    MinimalRows::insert(db, u"products"_qs, u"p1"_qs);
    MinimalRows::insert(db, u"purchase_orders"_qs, u"po1"_qs);
    MinimalRows::insert(db, u"product_variants"_qs, u"pv1"_qs);
    // Joins both columns, as in "7/0": the version is 7 and the row is still unmarked, so storing
    // a version must not count as syncing.
    const auto version = [&](const QString &table, const QString &id) {
        return markText(db, u"SELECT version || '/' || synced FROM "_qs + table + u" WHERE id = ?"_qs, {id});
    };
    {
        LogCapture log;
        await(SyncedMarks::updateLocalVersion(db, u"voucher"_qs, u"v1"_qs, 7));
        await(SyncedMarks::updateLocalVersion(db, u"product"_qs, u"p1"_qs, 12));
        await(SyncedMarks::updateLocalVersion(db, u"purchase_order"_qs, u"po1"_qs, 5));
        await(SyncedMarks::updateLocalVersion(db, u"product_variant"_qs, u"pv1"_qs, 5));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    }
    EXPECT_EQ(version(u"vouchers"_qs, u"v1"_qs), u"7/0"_qs) << "a lower server version still wins";
    EXPECT_EQ(version(u"products"_qs, u"p1"_qs), u"12/0"_qs);
    // Purchase orders and product variants keep version 1 although 5 was passed, and the empty log
    // above shows that they are skipped without a message.
    EXPECT_EQ(version(u"purchase_orders"_qs, u"po1"_qs), u"1/0"_qs);
    EXPECT_EQ(version(u"product_variants"_qs, u"pv1"_qs), u"1/0"_qs);

    markExec(db, u"DROP TABLE products"_qs);
    LogCapture failed;
    await(SyncedMarks::updateLocalVersion(db, u"product"_qs, u"p1"_qs, 13));
    ASSERT_EQ(failed.lines().size(), 1);
    EXPECT_TRUE(failed.lines().front().startsWith(u"SyncEngine._updateLocalVersion [product/p1]: "_qs));
}
