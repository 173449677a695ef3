/*
 * Runs the duplicate product repair against a real database and checks what is left. A test seeds
 * products, and where needed lines and queue rows, by direct inserts, then calls repair() once and
 * reads back the tables, the returned count and the log. Two kinds of duplicate are covered: an
 * unsent row that matches a product with a server id, and several rows that share one server id.
 * Seeding must be finished before repair(), which works on whatever rows are stored at that
 * moment.
 */
#include "core/sync/pull/product_duplicate_repair.h"

#include "core/auth/log_capture.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

const QString kDuplicate = u"0d0d0d0d-0000-4000-8000-00000000000d"_qs;
const QString kSurvivor = u"0c0c0c0c-0000-4000-8000-00000000000c"_qs;

// Tables whose product_id has to follow a merge. The merge test loops over this list both to seed
// and to check, so a name added here is tested without further code.
const char *const kLineTables[] = {"order_items",           "product_variants",         "stock_take_items",
                                   "purchase_order_items",  "purchase_invoice_items",   "sales_return_items",
                                   "purchase_return_items", "goods_received_note_items"};

class ProductDuplicateRepairTest : public ::testing::Test, public PullFixture
{
protected:
    // The table name and values are copied into the closure, so it doesn't depend on the caller's
    // arguments. Waiting here means that the row is stored before the next statement of the test
    // runs.
    void insert(const QString &table, std::vector<std::pair<QString, SqlValue>> values)
    {
        await(db().run([table, values](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
    }
    // Without a serverId the column is NULL, which marks the product as unsent. A missing code is
    // also stored as NULL, while an empty code stays an empty string; the matching test uses both.
    // The shared default of updatedAt leaves rows equal in age unless a test sets it.
    void product(const QString &id, std::optional<QString> serverId, const QString &name, std::optional<QString> code,
                 qint64 updatedAt = 1000)
    {
        insert(u"products"_qs, {{u"id"_qs, id},
                                {u"server_id"_qs, serverId ? SqlValue(*serverId) : SqlValue()},
                                {u"name"_qs, name},
                                {u"code"_qs, code ? SqlValue(*code) : SqlValue()},
                                {u"updated_at"_qs, updatedAt}});
    }
    // The row's id is left to the database, so ORDER BY id gives the rows back in the order they
    // were queued.
    void queued(const QString &entityType, const QString &entityId, const QString &operation, const QString &status,
                const QString &payload = u"{}"_qs)
    {
        insert(u"sync_queue"_qs, {{u"endpoint"_qs, u"/x/"_qs + entityId},
                                  {u"method"_qs, u"POST"_qs},
                                  {u"entity_type"_qs, entityType},
                                  {u"entity_id"_qs, entityId},
                                  {u"operation"_qs, operation},
                                  {u"payload"_qs, payload},
                                  {u"status"_qs, status}});
    }
    // Gives the number of rows merged away, not the number of groups: three copies of one product
    // count as 2.
    int repair() { return await(ProductDuplicateRepair::reconcileProductDuplicates(db())); }
};

} // namespace

TEST_F(ProductDuplicateRepairTest, aMergeMovesTheLinesOfEveryTableAndMendsTheQueue)
{
    product(kSurvivor, u"17"_qs, u"Tea"_qs, u"A1"_qs);
    // The names differ, so only the shared code A1 can pair this row with the survivor.
    product(kDuplicate, std::nullopt, u"Tea (mine)"_qs, u"A1"_qs);
    product(u"other"_qs, u"18"_qs, u"Coffee"_qs, u"B1"_qs);
    for (const char *table : kLineTables) {
        insert(QString::fromLatin1(table), {{u"id"_qs, u"dup-line"_qs}, {u"product_id"_qs, kDuplicate}});
        // The second line belongs to a product outside the merge. It would change too if the move
        // were not limited to the duplicate's id.
        insert(QString::fromLatin1(table), {{u"id"_qs, u"other-line"_qs}, {u"product_id"_qs, u"other"_qs}});
    }
    // The survivor already has server id 17, so sending this create would make the product a
    // second time. It is the one queue row expected to vanish.
    queued(u"product"_qs, kDuplicate, u"create"_qs, u"pending"_qs);
    // A failed row is still unsent, so it has to be mended like a pending one, both in entity_id
    // and inside the payload.
    queued(u"product"_qs, kDuplicate, u"update"_qs, u"failed"_qs, u"{\"id\":\""_qs + kDuplicate + u"\"}"_qs);
    queued(u"stock_adjustment"_qs, kDuplicate, u"update"_qs, u"pending"_qs);
    // Here the entity is the order, whose own id must stay. The duplicate's id appears only inside
    // the payload, nested in the cart.
    queued(u"order"_qs, u"order-1"_qs, u"create"_qs, u"pending"_qs,
           u"{\"cart\":[{\"id\":\""_qs + kDuplicate + u"\"}]}"_qs);
    // This row differs from the first one only in its status, which is what keeps it from being
    // dropped or rewritten.
    queued(u"product"_qs, kDuplicate, u"create"_qs, u"completed"_qs);

    LogCapture log;
    EXPECT_EQ(repair(), 1);

    for (const char *table : kLineTables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(column(u"SELECT id || '>' || product_id FROM "_qs + QLatin1String(table) + u" ORDER BY id"_qs),
                  (QStringList{u"dup-line>"_qs + kSurvivor, u"other-line>other"_qs}));
    }
    EXPECT_EQ(column(u"SELECT id FROM products ORDER BY id"_qs), (QStringList{kSurvivor, u"other"_qs}));
    EXPECT_EQ(column(u"SELECT entity_type || '|' || entity_id || '|' || operation || '|' || status || '|' || payload "
                     "FROM sync_queue ORDER BY id"_qs),
              (QStringList{u"product|"_qs + kSurvivor + u"|update|failed|{\"id\":\""_qs + kSurvivor + u"\"}"_qs,
                           u"stock_adjustment|"_qs + kSurvivor + u"|update|pending|{}"_qs,
                           u"order|order-1|create|pending|{\"cart\":[{\"id\":\""_qs + kSurvivor + u"\"}]}"_qs,
                           u"product|"_qs + kDuplicate + u"|create|completed|{}"_qs}))
        << "the unsent create is dropped, the other unsent rows name the survivor, sent ones stay";
    EXPECT_TRUE(log.contains(u"DataSync: merged duplicate product "_qs + kDuplicate + u" → "_qs + kSurvivor +
                             u" (code=A1)"_qs));
    EXPECT_TRUE(log.contains(u"DataSync: reconcileProductDuplicates merged 1 row(s)"_qs));
}

TEST_F(ProductDuplicateRepairTest, rowsSharingAServerIdFoldIntoTheLatestChanged)
{
    // With the unique index in place, the second insert with server id 17 would be refused.
    dropProductServerIdIndex();
    product(u"early"_qs, u"17"_qs, u"Tea"_qs, std::nullopt, 36000);
    // The row to be kept is neither the first nor the last inserted, so only its updated_at, 39600
    // against 36000 and 37000, can single it out.
    product(u"late"_qs, u"17"_qs, u"Tea"_qs, std::nullopt, 39600);
    product(u"middle"_qs, u"17"_qs, u"Tea"_qs, std::nullopt, 37000);
    insert(u"order_items"_qs, {{u"id"_qs, u"i1"_qs}, {u"product_id"_qs, u"early"_qs}});
    insert(u"product_variants"_qs, {{u"id"_qs, u"v1"_qs}, {u"product_id"_qs, u"middle"_qs}});
    LogCapture log;
    // Three rows share the id and one stays, so 3 - 1 = 2 are merged.
    EXPECT_EQ(repair(), 2);
    EXPECT_EQ(column(u"SELECT id FROM products"_qs), QStringList{u"late"_qs});
    EXPECT_EQ(one(u"SELECT product_id FROM order_items"_qs), u"late"_qs);
    EXPECT_EQ(one(u"SELECT product_id FROM product_variants"_qs), u"late"_qs);
    EXPECT_TRUE(log.contains(u"DataSync: merged same-serverId duplicate early → late (serverId=17)"_qs));
}

TEST_F(ProductDuplicateRepairTest, anUnsentProductMatchesByCodeThenByExactName)
{
    struct Case
    {
        const char *name;
        std::optional<QString> unsentCode;
        QString unsentName;
        bool merged;
    };
    // Each unsent row is compared with one known product, named Tea with code A1. Code Z9 belongs
    // to nobody, so the match falls through to the name: Tea merges, Coffee doesn't. The text
    // "tea" fails because the name comparison minds case.
    const Case cases[] = {
        {"same code", u"A1"_qs, u"Something else"_qs, true},
        {"empty code, same name", u""_qs, u"Tea"_qs, true},
        {"code of no product, same name", u"Z9"_qs, u"Tea"_qs, true},
        {"name in another case", std::nullopt, u"tea"_qs, false},
        {"nothing alike", u"Z9"_qs, u"Coffee"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same ids, and an unmerged case leaves its unsent row behind, which
        // would spoil the next count.
        exec(u"DELETE FROM products"_qs);
        product(u"known"_qs, u"5"_qs, u"Tea"_qs, u"A1"_qs);
        product(u"unsent"_qs, std::nullopt, c.unsentName, c.unsentCode);
        EXPECT_EQ(repair(), c.merged ? 1 : 0);
        EXPECT_EQ(one(u"SELECT COUNT(*) FROM products WHERE id = 'unsent'"_qs), c.merged ? u"0"_qs : u"1"_qs);
    }
}

TEST_F(ProductDuplicateRepairTest, aMergeThatFailsLeavesBothRowsAndTheRestGoesOn)
{
    product(u"known"_qs, u"5"_qs, u"Tea"_qs, u"A1"_qs);
    product(u"unsent"_qs, std::nullopt, u"Tea"_qs, u"A1"_qs);
    product(u"known2"_qs, u"6"_qs, u"Milk"_qs, u"M1"_qs);
    product(u"unsent2"_qs, std::nullopt, u"Milk"_qs, u"M1"_qs);
    insert(u"order_items"_qs, {{u"id"_qs, u"i1"_qs}, {u"product_id"_qs, u"unsent"_qs}});
    // The merge of the first pair fails when it deletes the duplicate; the condition on OLD.id
    // lets the second pair through. A temporary trigger exists only on the connection that created
    // it, so this works as long as the repair uses that same connection.
    exec(u"CREATE TEMP TRIGGER refuse BEFORE DELETE ON products WHEN OLD.id = 'unsent' "
         "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"_qs);
    LogCapture log;
    // Only the finished merge of unsent2 into known2 is counted, not the one that failed.
    EXPECT_EQ(repair(), 1);
    EXPECT_EQ(column(u"SELECT id FROM products ORDER BY id"_qs),
              (QStringList{u"known"_qs, u"known2"_qs, u"unsent"_qs}));
    EXPECT_EQ(one(u"SELECT product_id FROM order_items"_qs), u"unsent"_qs) << "rolled back whole";
    EXPECT_TRUE(log.contains(u"DataSync: reconcileProductDuplicates error for unsent: "_qs));
}

TEST_F(ProductDuplicateRepairTest, withoutDuplicatesNothingIsMergedOrSaid)
{
    product(u"a"_qs, u"1"_qs, u"Tea"_qs, u"A1"_qs);
    // An unsent product is not a duplicate by itself: neither its code nor its name matches the
    // known one, so it must stay out of the count.
    product(u"b"_qs, std::nullopt, u"Coffee"_qs, u"B1"_qs);
    LogCapture log;
    EXPECT_EQ(repair(), 0);
    EXPECT_FALSE(log.contains(u"reconcileProductDuplicates merged"_qs));
}
