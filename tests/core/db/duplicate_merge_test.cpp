/*
 * Checks the list of declared references between tables, and the merge that folds records stored
 * twice under one server id into a single survivor. The merge tests share a shape: lift the unique
 * index on the server id, insert the copies with the survivor first, add rows that name the
 * removed copy, merge inside a transaction, then read the tables back. Calls to fold() name the
 * survivor themselves, while mergeAll() finds the groups in a table and returns how many copies it
 * removed. Beyond plain reference columns, the tests follow document lines and the ids held in
 * queued changes, both as entity ids and inside payload and endpoint texts.
 */
#include "core/db/duplicate_merge.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"
#include "db_probe.h"
#include "duplicate_references.h"
#include "table_rows.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using DuplicateReferences::uuid;

std::string mergeText(const QString &text)
{
    return text.toStdString();
}

// Compares the names by content, since the list holds C strings whose addresses mean nothing.
// Gives nullptr for a column that is not declared, which is what the tests for columns holding
// server ids expect.
const TableReference *declared(const char *table, const char *column)
{
    for (const TableReference &r : declaredReferences())
        if (QLatin1String(r.table) == QLatin1String(table) && QLatin1String(r.column) == QLatin1String(column))
            return &r;
    return nullptr;
}

// The tables whose records can be stored twice under one server id and that something names.
std::vector<QString> mergeableTargets()
{
    // The set drops repeats, as several references can name one target, and its sorted order gives
    // each table the same number on every run.
    std::set<QString> names;
    for (const TableReference &r : declaredReferences())
        if (r.kind == TableReference::Kind::Id) {
            const TableInfo *t = declaredTable(QString::fromLatin1(r.target));
            // Without a text key or a server_id column a table cannot hold two copies of the kind
            // these tests build, so it is left out.
            if (t && t->hasTextKey() && t->column(u"server_id"))
                names.insert(t->sqlName());
        }
    return {names.begin(), names.end()};
}

} // namespace

TEST(DeclaredReferences, nameColumnsTheirTablesDeclare)
{
    for (const TableReference &r : declaredReferences()) {
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        const TableInfo *table = declaredTable(QString::fromLatin1(r.table));
        // ASSERT rather than EXPECT, because the lines below dereference the table.
        ASSERT_NE(table, nullptr);
        EXPECT_NE(table->column(QString::fromLatin1(r.column)), nullptr);
        // Which of the other fields is checked depends on the kind: an Id reference has one fixed
        // target table, while a ByEntityType reference needs a column in its own table that tells
        // what each row's id refers to.
        if (r.kind == TableReference::Kind::Id) {
            EXPECT_NE(declaredTable(QString::fromLatin1(r.target)), nullptr);
        }
        if (r.kind == TableReference::Kind::ByEntityType) {
            EXPECT_NE(table->column(QString::fromLatin1(r.typeColumn)), nullptr);
        }
    }
}

TEST(DeclaredReferences, includeTheOnesTheMergeOnceMissed)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"products", "supplier_id", "contacts"},
        {"order_items", "unit_id", "units"},
        {"purchase_order_items", "unit_id", "units"},
        {"unit_conversions", "from_unit_id", "units"},
        {"unit_conversions", "to_unit_id", "units"},
        {"tax_configurations", "input_account_id", "accounts"},
        {"tax_configurations", "output_account_id", "accounts"},
    };
    for (const auto &[table, column, target] : cases) {
        const TableReference *r = declared(table, column);
        ASSERT_NE(r, nullptr) << table << "." << column;
        EXPECT_EQ(r->kind, TableReference::Kind::Id) << table << "." << column;
        EXPECT_STREQ(r->target, target) << table << "." << column;
    }
    // The queue's entity_id can name a record of different tables from row to row, so its kind is
    // checked instead of a target.
    const TableReference *queued = declared("sync_queue", "entity_id");
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->kind, TableReference::Kind::ByEntityType);
    // Server ids in a column are not local references: a merge must leave them alone.
    EXPECT_EQ(declared("purchase_invoice_items", "purchase_order_item_id"), nullptr);
    EXPECT_EQ(declared("subscription_types", "revenue_account_id"), nullptr);
}

// For every table a reference names: a row naming the removed copy through each declared
// reference names the survivor afterwards, the copy is gone, and nothing still names it.
TEST(DuplicateMerge, everyDeclaredReferenceFollowsTheSurvivor)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const std::vector<QString> targets = mergeableTargets();
    // With no targets the loop below would run zero times and the test would pass having checked
    // nothing.
    ASSERT_FALSE(targets.empty());
    int tableNo = 0;
    for (const QString &target : targets) {
        SCOPED_TRACE(mergeText(target));
        ++tableNo;
        // All targets share one database, and rows of earlier rounds stay in it. Putting the
        // table's number in each id keeps the rounds from colliding.
        const QString survivor = uuid(tableNo, 1), other = uuid(tableNo, 2);
        // Numbers 1 and 2 are taken by the two copies, so the seeding starts from the last one
        // used.
        int n = 2;
        await(db.run([&](SqlConnection &c) {
            // Has to come before the inserts: the second row repeats the first one's server id.
            DuplicateReferences::allowTwoCopies(c, target);
            TableRows::insertRow(c, target, {{u"id"_qs, survivor}, {u"server_id"_qs, u"S-"_qs + target}});
            TableRows::insertRow(c, target, {{u"id"_qs, other}, {u"server_id"_qs, u"S-"_qs + target}});
            // Seeded before the fold, so that each reference really names the copy about to be
            // removed and has something to change.
            DuplicateReferences::seedNaming(c, target, other, tableNo, n);
            c.transaction([&] { DuplicateMerge::fold(c, target, survivor, other); });
        }));
        DuplicateReferences::expectAllFollow(db, target, other, survivor);
    }
}

// Lines are not added together. If both orders have two, the survivor keeps its own two and the
// copy's two go; if only the copy has three, those three move over. The queued changes of the
// order follow it in either case, and also when there are no lines at all.
TEST(DuplicateMerge, keepsADocumentsLinesOnceAndMovesItsQueuedChanges)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    struct Case
    {
        const char *name;
        int survivorLines;
        int otherLines;
        int linesAfter; // all on the survivor
    };
    const Case cases[] = {
        {"the survivor has lines", 2, 2, 2},
        {"only the copy has lines", 0, 3, 3},
        {"neither has lines", 0, 0, 0},
    };
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        // Each case gets its own id range, 91 to 93, because the orders of earlier cases remain in
        // the database.
        const QString survivor = uuid(90 + k, 1), other = uuid(90 + k, 2);
        // A queued change of another kind under the same text is not the order's.
        await(db.run([&](SqlConnection &conn) {
            // The unique index would refuse the second order with the same server id. IF EXISTS
            // matters from the second case on, when the index is already gone.
            conn.execute(u"DROP INDEX IF EXISTS uq_orders_server_id"_qs);
            TableRows::insertRow(conn, u"orders"_qs, {{u"id"_qs, survivor}, {u"server_id"_qs, QString::number(k)}});
            TableRows::insertRow(conn, u"orders"_qs, {{u"id"_qs, other}, {u"server_id"_qs, QString::number(k)}});
            // Runs on across both orders so that line ids stay distinct: in the first case the
            // survivor's lines get 11 and 12, the copy's 13 and 14.
            int line = 0;
            for (const auto &[order, lines] : {std::pair{survivor, c.survivorLines}, std::pair{other, c.otherLines}})
                for (int i = 0; i < lines; ++i)
                    TableRows::insertRow(conn, u"order_items"_qs,
                                         {{u"id"_qs, uuid(90 + k, 10 + ++line)}, {u"order_id"_qs, order}});
            // The two queued rows differ only in their type. That shows whether entity_id is moved
            // by type and id together or by the id alone.
            for (const char *type : {"order", "contact"})
                TableRows::insertRow(conn, u"sync_queue"_qs,
                                     {{u"entity_type"_qs, QString::fromLatin1(type)},
                                      {u"entity_id"_qs, other},
                                      {u"payload"_qs, u"{\"id\":\""_qs + other + u"\",\"note\":\"x\"}"_qs},
                                      {u"endpoint"_qs, u"/orders/%LOCAL_"_qs + other + u"%/pay"_qs}});
            DuplicateMerge::Options options;
            // One pair shares a server id, so one copy is removed. The orders left from earlier
            // cases are single by now and add nothing to the result.
            conn.transaction([&] { EXPECT_EQ(DuplicateMerge::mergeAll(conn, u"orders"_qs, options), 1); });
        }));
        EXPECT_EQ(texts(db, u"SELECT id FROM orders WHERE server_id = ?"_qs, {QString::number(k)}),
                  QStringList{survivor});
        EXPECT_EQ(count(db, u"order_items"_qs, u"order_id = ?"_qs, {survivor}), c.linesAfter);
        EXPECT_EQ(count(db, u"order_items"_qs, u"order_id = ?"_qs, {other}), 0);
        EXPECT_EQ(texts(db, u"SELECT entity_type FROM sync_queue WHERE entity_id = ? ORDER BY id"_qs, {survivor}),
                  QStringList{u"order"_qs});
        EXPECT_EQ(texts(db, u"SELECT entity_type FROM sync_queue WHERE entity_id = ? ORDER BY id"_qs, {other}),
                  QStringList{u"contact"_qs});
        // The payloads and paths carry the survivor's id now, whatever the kind: the id is the
        // order's and nothing else's.
        EXPECT_EQ(texts(db, u"SELECT payload FROM sync_queue WHERE entity_id IN (?, ?)"_qs, {survivor, other}),
                  QStringList(2, u"{\"id\":\""_qs + survivor + u"\",\"note\":\"x\"}"_qs));
        EXPECT_EQ(texts(db, u"SELECT endpoint FROM sync_queue WHERE entity_id IN (?, ?)"_qs, {survivor, other}),
                  QStringList(2, u"/orders/%LOCAL_"_qs + survivor + u"%/pay"_qs));
        // Empties the queue so that the next case starts with only its own two rows.
        execute(db, u"DELETE FROM sync_queue"_qs);
    }
}

// The copy is named from two tables, and the change to one of them is made to fail. Whatever the
// fold had already altered in the other must be undone too, whichever table it takes first.
TEST(DuplicateMerge, aFailedStatementThrowsAndTheCallersTransactionKeepsEverything)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const QString survivor = uuid(1, 1), other = uuid(1, 2);
    execute(db, u"DROP INDEX IF EXISTS uq_contacts_server_id"_qs);
    await(db.run([&](SqlConnection &c) {
        TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, survivor}, {u"server_id"_qs, u"7"_qs}});
        TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, other}, {u"server_id"_qs, u"7"_qs}});
        TableRows::insertRow(c, u"products"_qs, {{u"id"_qs, uuid(1, 3)}, {u"supplier_id"_qs, other}});
        TableRows::insertRow(c, u"orders"_qs, {{u"id"_qs, uuid(1, 4)}, {u"customer_id"_qs, other}});
    }));
    // RAISE(ABORT) undoes only the statement that set it off and leaves the transaction open.
    // Earlier statements of the fold are therefore undone only if the exception reaches the
    // caller's transaction and makes it roll back, so the fold must not swallow it.
    execute(
        db,
        u"CREATE TRIGGER refuse BEFORE UPDATE OF customer_id ON orders BEGIN SELECT RAISE(ABORT, 'locked'); END"_qs);

    EXPECT_THROW(
        await(db.transaction([&](SqlConnection &c) { DuplicateMerge::fold(c, u"contacts"_qs, survivor, other); })),
        DatabaseException);

    // Both contacts are still there and both references still name the copy: no part of the fold
    // was kept.
    EXPECT_EQ(count(db, u"contacts"_qs), 2);
    EXPECT_EQ(texts(db, u"SELECT supplier_id FROM products"_qs), QStringList{other});
    EXPECT_EQ(texts(db, u"SELECT customer_id FROM orders"_qs), QStringList{other});
}

// Many groups in one merge: each keeps the lines of its first member that has any, in the
// group's order, whichever member that is; every later copy and its lines go, and the merge
// leaves nothing of its own in the connection.
TEST(DuplicateMerge, everyGroupKeepsTheLinesOfItsFirstMemberThatHasAny)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    constexpr int kGroups = 40, kCopies = 3;
    // Group g has lines on member g % 4 (3: on none), one line per member from there on.
    const auto orderId = [](int g, int m) { return uuid(200 + g, m); };
    await(db.run([&](SqlConnection &c) {
        c.execute(u"DROP INDEX IF EXISTS uq_orders_server_id"_qs);
        for (int g = 0; g < kGroups; ++g)
            for (int m = 0; m < kCopies; ++m) {
                TableRows::insertRow(c, u"orders"_qs,
                                     {{u"id"_qs, orderId(g, m)}, {u"server_id"_qs, QStringLiteral("G%1").arg(g)}});
                // For g = 5, g % 4 is 1, so members 1 and 2 get "line-5-1" and "line-5-2" and
                // member 0 gets none. After the merge, member 0 must hold "line-5-1" alone. For g
                // = 3 the remainder exceeds the last member, 2, so the group has no lines.
                if (g % 4 <= m)
                    TableRows::insertRow(
                        c, u"order_items"_qs,
                        {{u"id"_qs, QStringLiteral("line-%1-%2").arg(g).arg(m)}, {u"order_id"_qs, orderId(g, m)}});
            }
        // An order whose server id nobody shares: it must survive and must not be counted as a
        // removed copy.
        TableRows::insertRow(c, u"orders"_qs, {{u"id"_qs, uuid(999, 1)}, {u"server_id"_qs, u"alone"_qs}});
        DuplicateMerge::Options options;
        // Each of the 40 groups loses two of its three members, so 80 copies go.
        c.transaction([&] { EXPECT_EQ(DuplicateMerge::mergeAll(c, u"orders"_qs, options), kGroups * (kCopies - 1)); });
    }));
    // One survivor for each of the 40 groups plus the order that stood alone, 41 in all.
    EXPECT_EQ(count(db, u"orders"_qs), kGroups + 1);
    for (int g = 0; g < kGroups; ++g) {
        SCOPED_TRACE(g);
        // Member 0 was inserted first and is the survivor, even in groups where its lines come
        // from a later member.
        const QStringList lines =
            texts(db, u"SELECT id FROM order_items WHERE order_id = ? ORDER BY id"_qs, {orderId(g, 0)});
        if (g % 4 == 3)
            EXPECT_TRUE(lines.isEmpty());
        else
            EXPECT_EQ(lines, QStringList{QStringLiteral("line-%1-%2").arg(g).arg(g % 4)});
    }
    // Counts over the whole table, so a line left behind on a removed order would show. Of each
    // four groups three keep one line, which gives 30; the sum holds only while kGroups is a
    // multiple of 4.
    EXPECT_EQ(count(db, u"order_items"_qs), kGroups / 4 * 3);
    // SQLite lists a connection's temporary tables, indexes and triggers here. A leftover could
    // get in the way of the next merge on the same connection.
    EXPECT_TRUE(texts(db, u"SELECT name FROM sqlite_temp_master"_qs).isEmpty());
}

// Texts naming several copies of several groups get each id replaced by its own survivor's in
// one pass; texts naming none are not written, and an id too short to be told apart from other
// text is left in the text even though its queued change moves.
TEST(DuplicateMerge, rewritesEveryRemovedIdInATextAndNothingElse)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const QString keptA = uuid(300, 1), copyA = uuid(300, 2), keptB = uuid(301, 1), copyB = uuid(301, 2);
    // Has a server id of its own, so it belongs to no group and its id must stay wherever it
    // appears.
    const QString bystander = uuid(302, 1);
    // These two are merged like the others, but their ids are too short to be searched for inside
    // a text.
    const QString keptShort = u"c-1"_qs, copyShort = u"c-2"_qs;
    await(db.run([&](SqlConnection &c) {
        c.execute(u"DROP INDEX IF EXISTS uq_contacts_server_id"_qs);
        for (const auto &[id, server] :
             {std::pair{keptA, u"A"_qs}, std::pair{copyA, u"A"_qs}, std::pair{keptB, u"B"_qs},
              std::pair{copyB, u"B"_qs}, std::pair{bystander, u"C"_qs}, std::pair{keptShort, u"D"_qs},
              std::pair{copyShort, u"D"_qs}})
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, id}, {u"server_id"_qs, server}});
        const auto queue = [&](const QString &entity, const QString &payload, const QString &endpoint) {
            TableRows::insertRow(c, u"sync_queue"_qs,
                                 {{u"entity_type"_qs, u"contact"_qs},
                                  {u"entity_id"_qs, entity},
                                  {u"payload"_qs, payload},
                                  {u"endpoint"_qs, endpoint}});
        };
        // Names copyA twice and copyB once in the payload, and both in the endpoint. This fails if
        // only the first occurrence is replaced, or only the id of the row's own entity. The
        // bystander's id in the same text must come through unchanged.
        queue(copyA,
              u"{\"a\":\""_qs + copyA + u"\",\"b\":[\""_qs + copyB + u"\",\""_qs + copyA + u"\"],\"c\":\""_qs +
                  bystander + u"\"}"_qs,
              u"/contacts/%LOCAL_"_qs + copyA + u"%/merge/%LOCAL_"_qs + copyB + u"%"_qs);
        // The note has hyphens, as an id has, but names no record, so the text must stay as it is.
        queue(bystander, u"{\"id\":\""_qs + bystander + u"\",\"note\":\"a-b-c\"}"_qs, u"/contacts"_qs);
        // The two parts of this row go different ways: entity_id is a whole value and moves from
        // c-2 to c-1, while payload and endpoint keep c-2.
        queue(copyShort, u"{\"id\":\""_qs + copyShort + u"\"}"_qs, u"/contacts/"_qs + copyShort);
        DuplicateMerge::Options options;
        // The removed copies are copyA, copyB and copyShort; the bystander has no partner.
        c.transaction([&] { EXPECT_EQ(DuplicateMerge::mergeAll(c, u"contacts"_qs, options), 3); });
    }));
    EXPECT_EQ(texts(db, u"SELECT payload FROM sync_queue ORDER BY id"_qs),
              (QStringList{u"{\"a\":\""_qs + keptA + u"\",\"b\":[\""_qs + keptB + u"\",\""_qs + keptA +
                               u"\"],\"c\":\""_qs + bystander + u"\"}"_qs,
                           u"{\"id\":\""_qs + bystander + u"\",\"note\":\"a-b-c\"}"_qs,
                           u"{\"id\":\""_qs + copyShort + u"\"}"_qs}));
    EXPECT_EQ(texts(db, u"SELECT endpoint FROM sync_queue ORDER BY id"_qs),
              (QStringList{u"/contacts/%LOCAL_"_qs + keptA + u"%/merge/%LOCAL_"_qs + keptB + u"%"_qs, u"/contacts"_qs,
                           u"/contacts/"_qs + copyShort}));
    EXPECT_EQ(texts(db, u"SELECT entity_id FROM sync_queue ORDER BY id"_qs),
              (QStringList{keptA, bystander, keptShort}));
}

// Two copies of one stock take, both with their lines, counts queued on the copy's lines: each
// count names the kept line of its product and variant afterwards, and a counted line the kept
// set lacks comes over with its count. Nothing queued names a line that is gone.
TEST(DuplicateMerge, countsQueuedOnARemovedCopysLinesFollowTheKeptLines)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    const QString kept = uuid(400, 1), copy = uuid(400, 2);
    await(db.run([&](SqlConnection &c) {
        c.execute(u"DROP INDEX IF EXISTS uq_stock_takes_server_id"_qs);
        for (const QString &take : {kept, copy})
            TableRows::insertRow(c, u"stock_takes"_qs, {{u"id"_qs, take}, {u"server_id"_qs, u"88"_qs}});
        // An empty SqlValue as the variant stores NULL, meaning the line is for the product
        // without a variant.
        const auto line = [&](const QString &id, const QString &take, const QString &product, const SqlValue &variant) {
            TableRows::insertRow(c, u"stock_take_items"_qs,
                                 {{u"id"_qs, id},
                                  {u"stock_take_id"_qs, take},
                                  {u"product_id"_qs, product},
                                  {u"variant_id"_qs, variant}});
        };
        // The copy's four lines cover the possible outcomes. copy-tea and copy-tea-large each have
        // a kept line with the same product and variant. copy-cake has none but carries a count,
        // so it moves over. copy-uncounted has neither and is dropped. The tea pair also needs
        // NULL to match NULL, which a plain = in SQL does not do.
        line(u"kept-tea"_qs, kept, u"p-tea"_qs, SqlValue());
        line(u"kept-tea-large"_qs, kept, u"p-tea"_qs, u"v-large"_qs);
        line(u"copy-tea"_qs, copy, u"p-tea"_qs, SqlValue());
        line(u"copy-tea-large"_qs, copy, u"p-tea"_qs, u"v-large"_qs);
        line(u"copy-cake"_qs, copy, u"p-cake"_qs, SqlValue());
        line(u"copy-uncounted"_qs, copy, u"p-jam"_qs, SqlValue());
        // One count already names a kept line and must stay as it is. The product change only
        // happens to share its text with a line's id.
        for (const auto &[type, id] :
             {std::pair{u"stock_take_count"_qs, u"copy-tea"_qs},
              std::pair{u"stock_take_count"_qs, u"copy-tea-large"_qs},
              std::pair{u"stock_take_count"_qs, u"copy-cake"_qs}, std::pair{u"stock_take_count"_qs, u"kept-tea"_qs},
              std::pair{u"product"_qs, u"copy-tea"_qs}})
            TableRows::insertRow(c, u"sync_queue"_qs, {{u"entity_type"_qs, type}, {u"entity_id"_qs, id}});
        DuplicateMerge::Options options;
        // The result counts removed stock takes, not their lines, so it is 1 although three lines
        // disappear as well.
        c.transaction([&] { EXPECT_EQ(DuplicateMerge::mergeAll(c, u"stock_takes"_qs, options), 1); });
    }));

    EXPECT_EQ(texts(db, u"SELECT id FROM stock_takes"_qs), QStringList{kept});
    EXPECT_EQ(texts(db, u"SELECT id FROM stock_take_items WHERE stock_take_id = ? ORDER BY rowid"_qs, {kept}),
              (QStringList{u"kept-tea"_qs, u"kept-tea-large"_qs, u"copy-cake"_qs}));
    // Taken without the stock take's id, so lines still attached to the removed copy would be
    // counted: six went in and three remain.
    EXPECT_EQ(count(db, u"stock_take_items"_qs), 3);
    // kept-tea appears twice: first for the count that named copy-tea, last for the one that named
    // it from the start. Counts that end up on the same line are not merged into one.
    EXPECT_EQ(texts(db, u"SELECT entity_id FROM sync_queue WHERE entity_type = 'stock_take_count' ORDER BY id"_qs),
              (QStringList{u"kept-tea"_qs, u"kept-tea-large"_qs, u"copy-cake"_qs, u"kept-tea"_qs}));
    EXPECT_EQ(texts(db, u"SELECT entity_id FROM sync_queue WHERE entity_type = 'product'"_qs),
              QStringList{u"copy-tea"_qs})
        << "a queued change of another kind under the same text is not the line's";
    EXPECT_EQ(count(db, u"sync_queue"_qs,
                    u"entity_type = 'stock_take_count' AND entity_id NOT IN (SELECT id FROM stock_take_items)"_qs),
              0);
}
