/*
 * Checks that opening a database file of an older schema version turns it into what a new file
 * would be, with its rows kept. Most tests build a file with schema_fixtures, alter or fill it
 * through a raw SqlConnection, let that connection go, and then open the file through AppDatabase,
 * whose first operation shows whether the upgrade worked. Schemas are read back as SchemaShape and
 * compared with one new-file shape that is made once and shared. Later groups cover single steps,
 * merges of duplicates, steps that fail and roll back, files that must be refused unchanged, and
 * progress reports, some of them driving SchemaMigrator directly.
 */
#include "schema_fixtures.h"
#include "test_scope.h"

#include "core/db/schema_migrator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace schema_fixtures;
using ::testing::HasSubstr;

// Texts and lists of texts as text in failure messages.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Turns texts into std::string so that comparisons and the HasSubstr matcher work on a type that
// prints readably when an expectation fails.
std::string upgradeText(const QString &text)
{
    return text.toStdString();
}
// Null is spelled out as NULL, so a failure message shows a missing value as such.
std::string upgradeText(const SqlValue &v)
{
    return isNull(v) ? std::string("NULL") : sqlValueText(v).toStdString();
}

// A folder of its own for each test, with the file where the application would put it.
struct Folder
{
    // Must stay declared before path: members are initialised in the order of declaration, and
    // path calls dir.filePath(). The folder and the file in it are deleted when the Folder goes
    // out of scope, so it has to outlive every connection to its file.
    QTemporaryDir dir;
    QString path = dir.filePath(QString::fromLatin1(AppDatabase::fileName));
};

// Opens the file as the application does, upgrade included, and returns what fn made of the
// connection. The database object is gone when this returns, so fn must return values of its own
// and nothing that points into the connection.
template <class F> auto onOpened(const QString &path, F fn)
{
    AppDatabase db(path);
    return await(db.run(std::move(fn)));
}

// The lambda returns the shape by value, so it stays valid after the database object that read it
// is destroyed.
SchemaShape shapeAfterOpening(const QString &path)
{
    return onOpened(path, [](SqlConnection &c) { return readShape(c); });
}

// The error of the opening, or an empty text when it opened.
QString openingError(AppDatabase &db)
{
    // Runs the smallest possible statement to bring out the result of the opening. Only a
    // DatabaseException becomes text; another kind of exception passes through and fails the test.
    // Since an empty text means success, an error without a message would look like a good
    // opening.
    try {
        await(db.rawSelect(u"SELECT 1"_qs));
    } catch (const DatabaseException &e) {
        return e.message();
    }
    return {};
}

// Shortens the conversion of table names, ids and statements in the case tables below. The
// literals are read as Latin-1, so other characters do not belong in them.
QString str(const char *text)
{
    return QString::fromLatin1(text);
}

// Reads the version through a raw connection. Going through AppDatabase would start an upgrade and
// could change the very number that is asked for.
int storedVersion(const QString &path)
{
    SqlConnection raw(path);
    return raw.userVersion();
}

// The query must name its result column n and give at least one row, as only the first row is
// read. A count(*) without GROUP BY meets this even when nothing matches: it gives one row holding
// 0.
qint64 upgradeCount(SqlConnection &c, const QString &sql, const SqlArgs &args = {})
{
    return c.select(sql, args).at(0).integer(u"n");
}

bool hasColumn(SqlConnection &c, const QString &table, const QString &column)
{
    return upgradeCount(c, u"SELECT count(*) AS n FROM pragma_table_info(?) WHERE name = ?"_qs, {table, column}) > 0;
}

// sqlite_master lists tables, indexes and triggers alike, and the type is not checked here. One
// helper therefore serves for both tables and indexes.
bool hasEntity(SqlConnection &c, const QString &name)
{
    return upgradeCount(c, u"SELECT count(*) AS n FROM sqlite_master WHERE name = ?"_qs, {name}) > 0;
}

// The maps used here iterate in ascending key order, so two lists made this way can be compared
// position by position without sorting.
QStringList keysOf(const auto &map)
{
    QStringList keys;
    for (const auto &[k, v] : map)
        keys << k;
    return keys;
}

// The shape that a file gets when the application creates it, used as the yardstick for all
// upgrades.
const SchemaShape &newFileShape()
{
    // A function-local static is initialised once per process, so the many ladder tests share a
    // single new file's shape. If the opening throws, the static stays uninitialised and the next
    // caller tries again.
    static const SchemaShape shape = [] {
        Folder f;
        return shapeAfterOpening(f.path);
    }();
    return shape;
}

// An upgraded file must end with the tables and columns of a new file; the order of the columns
// and the way a default is written may differ, the stored value of each default may not. Its
// indexes are those of a new file and those only the upgrade makes.
void expectSameSchemaAsNewFile(const SchemaShape &upgraded)
{
    // An in-memory database on which sameDefault() can compare two default expressions without
    // touching either file.
    SqlConnection scratch(u":memory:"_qs);
    const SchemaShape &fresh = newFileShape();
    // Has to be an assertion and not an expectation: the at(table) below needs every table to be
    // present. A failed ASSERT leaves only this helper, so the calling test still runs on to its
    // next line.
    ASSERT_EQ(keysOf(upgraded.tables), keysOf(fresh.tables));
    for (const auto &[table, columns] : fresh.tables) {
        SCOPED_TRACE(upgradeText(table));
        // Both sides are keyed by column name because ADD COLUMN appends. A column that a new file
        // has in the middle of a table may stand at the end of an upgraded one.
        std::map<QString, ColumnShape> got;
        for (const ColumnShape &c : upgraded.tables.at(table))
            got[c.name] = c;
        std::map<QString, ColumnShape> want;
        for (const ColumnShape &c : columns)
            want[c.name] = c;
        // Stops at the first table whose column names differ, since got.at(name) below relies on
        // equal key sets.
        ASSERT_EQ(keysOf(got), keysOf(want));
        for (const auto &[name, w] : want) {
            const ColumnShape &g = got.at(name);
            EXPECT_EQ(upgradeText(g.type), upgradeText(w.type)) << upgradeText(name);
            EXPECT_EQ(g.notNull, w.notNull) << upgradeText(name);
            EXPECT_EQ(g.pk, w.pk) << upgradeText(name);
            // Compares what the defaults store and not how they are written. The two texts appear
            // only in the failure message.
            EXPECT_TRUE(sameDefault(scratch, w.type, g.defaultSql, w.defaultSql))
                << upgradeText(name) << ": " << upgradeText(g.defaultSql) << " against " << upgradeText(w.defaultSql);
        }
    }
    // Appending the upgrade-only names breaks the ascending order of the first list. The sort
    // restores it, because the list from the upgraded file comes out of a map in key order.
    auto expectedIndexes = keysOf(fresh.indexes) + upgradeOnlyIndexes();
    expectedIndexes.sort();
    EXPECT_EQ(keysOf(upgraded.indexes), expectedIndexes);
    for (const auto &[name, index] : fresh.indexes) {
        // An absent index has already failed the comparison of names above. Skipping it here keeps
        // at(name) from throwing and lets the remaining indexes be checked.
        if (!upgraded.indexes.count(name))
            continue;
        const IndexShape &g = upgraded.indexes.at(name);
        EXPECT_EQ(upgradeText(g.table), upgradeText(index.table)) << upgradeText(name);
        EXPECT_EQ(g.unique, index.unique) << upgradeText(name);
        EXPECT_EQ(g.columns, index.columns) << upgradeText(name);
        EXPECT_EQ(upgradeText(g.where), upgradeText(index.where)) << upgradeText(name);
    }
}

} // namespace

// Compares two independent constructions of a new file: want is written by the fixtures from their
// own data, got by the application. Unlike the comparison for upgraded files, this one also holds
// the columns to their positions.
TEST(NewFileSchema, hasTheDeclaredFormsAndWhatTheRawRoutinesAdd)
{
    Folder expected;
    buildExpectedNewFile(expected.path);
    SchemaShape want;
    {
        // The block ends the raw connection as soon as the shape has been copied into want.
        SqlConnection c(expected.path);
        want = readShape(c);
    }
    const SchemaShape &got = newFileShape();
    SqlConnection scratch(u":memory:"_qs);

    ASSERT_EQ(keysOf(got.tables), keysOf(want.tables));
    for (const auto &[table, columns] : want.tables) {
        SCOPED_TRACE(upgradeText(table));
        const auto &actual = got.tables.at(table);
        // The loop below indexes both vectors with the same i, so unequal lengths must stop the
        // test first.
        ASSERT_EQ(actual.size(), columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(upgradeText(actual[i].name), upgradeText(columns[i].name)) << "position " << i;
            EXPECT_EQ(upgradeText(actual[i].type), upgradeText(columns[i].type)) << upgradeText(columns[i].name);
            EXPECT_EQ(actual[i].notNull, columns[i].notNull) << upgradeText(columns[i].name);
            EXPECT_EQ(actual[i].pk, columns[i].pk) << upgradeText(columns[i].name);
            EXPECT_TRUE(sameDefault(scratch, columns[i].type, actual[i].defaultSql, columns[i].defaultSql))
                << upgradeText(columns[i].name) << ": " << upgradeText(actual[i].defaultSql) << " against "
                << upgradeText(columns[i].defaultSql);
        }
    }
    ASSERT_EQ(keysOf(got.indexes), keysOf(want.indexes));
    for (const auto &[name, index] : want.indexes) {
        const IndexShape &g = got.indexes.at(name);
        EXPECT_EQ(upgradeText(g.table), upgradeText(index.table)) << upgradeText(name);
        EXPECT_EQ(g.unique, index.unique) << upgradeText(name);
        EXPECT_EQ(g.columns, index.columns) << upgradeText(name);
        EXPECT_EQ(upgradeText(g.where), upgradeText(index.where)) << upgradeText(name);
    }
    // Goes beyond the comparison of names above: had the fixtures also put such an index into the
    // expected file, both sides would agree and only this check would fail.
    for (const QString &name : upgradeOnlyIndexes())
        EXPECT_EQ(got.indexes.count(name), 0u) << upgradeText(name) << " is made only by an upgrade";

    // The declared tables come first, in declaration order, then the raw-only ones.
    QStringList order;
    for (const TableInfo *t : declaredTables())
        order << t->sqlName();
    for (const RawTable &t : rawTables())
        order << t.table;
    Folder f;
    // Each created object adds a row to sqlite_master, so in a file where nothing was dropped the
    // rowid order is the order of creation. The LIKE pattern leaves out SQLite's internal tables.
    const SqlRows made = onOpened(f.path, [](SqlConnection &c) {
        return c.select(
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"_qs);
    });
    QStringList created;
    for (const SqlRow &r : made)
        created << r.text(u"name");
    EXPECT_EQ(created, order);
}

// Server ids are looked up on every pull and every write-back: a new file keeps them unique in
// the same tables, under the same names, as a file upgraded from before the first of them.
TEST(NewFileSchema, keepsServerIdsUniqueWhereAnUpgradedFileDoes)
{
    // Lists the unique indexes whose only column is server_id; one over several columns does not
    // count. Each is written as name, table and condition, for example "uq_orders_server_id on
    // orders where server_idisnotnull", so a single comparison covers all three.
    const auto uniqueServerIds = [](const SchemaShape &shape) {
        std::vector<std::string> found;
        for (const auto &[name, index] : shape.indexes)
            if (index.unique && index.columns == QStringList{u"server_id"_qs})
                found.push_back(upgradeText(name + u" on "_qs + index.table + u" where "_qs + index.where));
        return found;
    };
    Folder old;
    // Version 35 is the last one before step 36 adds the unique index on products, so every such
    // index in this file comes from the upgrade.
    buildAtVersion(old.path, 35);
    const std::vector<std::string> upgraded = uniqueServerIds(shapeAfterOpening(old.path));
    const std::vector<std::string> fresh = uniqueServerIds(newFileShape());
    EXPECT_EQ(fresh, upgraded);
    // Equal lists could still lack the same index on both sides, so the size is fixed too. The 22
    // are products, which gets its index in step 36, and the 21 tables of mergedTables(), which
    // get theirs in step 39.
    EXPECT_EQ(fresh.size(), 22u);
    for (const char *table : {"products", "orders", "contacts", "fixed_assets"})
        EXPECT_NE(std::find(fresh.begin(), fresh.end(),
                            std::string("uq_") + table + "_server_id on " + table + " where server_idisnotnull"),
                  fresh.end())
            << table;
}

// ---- The whole ladder, from every version a file can have ----

class UpgradeLadder : public ::testing::TestWithParam<int>
{
};

// Each version gets a file with one row per table. Because there is just one, the merging steps
// find no duplicates, and a table that ends with no row or two shows a step that lost or repeated
// data. Each column was seeded with a value of its own, so a rebuild that copied columns in the
// wrong order would show as swapped values.
TEST_P(UpgradeLadder, endsWithTheSchemaOfANewFileAndKeepsEveryRow)
{
    const int version = GetParam();
    Folder f;
    buildAtVersion(f.path, version);
    SeededRows seeded;
    {
        // The raw connection lives only in this block, so the seeding is finished and its handle
        // gone before the application opens the file.
        SqlConnection raw(f.path);
        seeded = seedOneRowEach(raw);
    }

    AppDatabase db(f.path);
    // The upgrade happens with this first use of the database; the shape is read from the same
    // opened connection.
    const SchemaShape shape = await(db.run([](SqlConnection &c) { return readShape(c); }));
    expectSameSchemaAsNewFile(shape);

    // Capturing seeded by reference is sound because await() holds this frame until the function
    // has run. The table name goes into the text as a quoted identifier, since SQL parameters can
    // stand only for values.
    const auto rows = await(db.run([&](SqlConnection &c) {
        std::map<QString, SqlRows> all;
        for (const auto &[table, values] : seeded)
            all[table] = c.select(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table)));
        return all;
    }));
    for (const auto &[table, values] : seeded) {
        SCOPED_TRACE(upgradeText(table));
        // Needed before front(), which must not be called on an empty result.
        ASSERT_EQ(rows.at(table).size(), 1u);
        const SqlRow &row = rows.at(table).front();
        // Walks the columns that existed at the old version. Those added by later steps are not in
        // seeded and are covered by the schema comparison instead.
        for (const auto &[column, value] : values)
            EXPECT_EQ(row.value(column), value)
                << upgradeText(column) << " holds " << upgradeText(row.value(column)) << ", was " << upgradeText(value);
    }

    // The typed classes read the upgraded rows by name.
    const auto products = await(db.select(db.products()));
    // Reads through the declared class as well, which a raw SELECT * does not exercise: the
    // expected texts are the table and column names that the seeding put into those columns.
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(upgradeText(products[0].name), "products.name");
    EXPECT_EQ(upgradeText(products[0].id), "products.id");
    EXPECT_EQ(products[0].sellingPrice, std::get<double>(seeded.at(u"products"_qs).at(u"selling_price"_qs)));
    // The stored version must have moved too; otherwise the next opening would run the steps
    // again.
    EXPECT_EQ(await(db.run([](SqlConnection &c) { return c.userVersion(); })), AppDatabase::schemaVersion);
}

// Range leaves out its upper end, so the last version tested is the one just before the current.
// The generated names, such as fromVersion7, use letters and digits because GoogleTest does not
// accept other punctuation or spaces in them.
INSTANTIATE_TEST_SUITE_P(EveryOldVersion, UpgradeLadder, ::testing::Range(1, AppDatabase::schemaVersion),
                         [](const auto &info) { return "fromVersion" + std::to_string(info.param); });

// ---- Single steps and their edge cases ----

namespace {

// Writes the fields that decide whether two lines are repeats and leaves other required columns to
// insertRow(). Callers rely on the order of their calls, as the line inserted first is the one
// expected to survive.
void insertVoucherLine(SqlConnection &c, const QString &id, const QString &voucher, const QString &account,
                       const SqlValue &debit, const SqlValue &credit, const SqlValue &description)
{
    insertRow(c, u"voucher_items"_qs,
              {{u"id"_qs, id},
               {u"voucher_id"_qs, voucher},
               {u"account_id"_qs, account},
               {u"debit"_qs, debit},
               {u"credit"_qs, credit},
               {u"description"_qs, description}});
}

// Ordering by rowid gives the order of insertion, so the result shows which of several equal lines
// was kept and not merely how many.
QStringList lineIds(AppDatabase &db, const QString &voucher)
{
    const SqlRows rows =
        await(db.rawSelect(u"SELECT id FROM voucher_items WHERE voucher_id = ? ORDER BY rowid"_qs, {voucher}));
    QStringList ids;
    for (const SqlRow &r : rows)
        ids << r.text(u"id");
    return ids;
}

} // namespace

// Removing repeated lines is the work of step 44. A file that already stands at 44 has that step
// behind it, so l1 and l2 must both stay although they agree in every field given here.
TEST(UpgradeSteps, fromVersion44CreatesPartnersAndKeepsRepeatedVoucherLines)
{
    Folder f;
    buildAtVersion(f.path, 44);
    {
        SqlConnection c(f.path);
        insertVoucherLine(c, u"l1"_qs, u"v1"_qs, u"cash"_qs, 10.0, 0.0, u"sale"_qs);
        insertVoucherLine(c, u"l2"_qs, u"v1"_qs, u"cash"_qs, 10.0, 0.0, u"sale"_qs);
    }
    AppDatabase db(f.path);
    EXPECT_EQ(lineIds(db, u"v1"_qs), (QStringList{u"l1"_qs, u"l2"_qs}));
    EXPECT_TRUE(await(db.run([](SqlConnection &c) { return hasEntity(c, u"partners"_qs); })));
}

// Equal lines of a voucher form a group, and repeats go only when every group occurs the same
// number of times, more than once. The first line of each group then stays. Uneven counts leave
// the voucher alone, because some of the equal lines may be genuine.
TEST(UpgradeSteps, fromVersion43RemovesRepeatsOnlyWhereTheWholeSetOfLinesWasRepeated)
{
    // The fields by which lines are compared, with an id that is not part of the comparison and
    // only tells which line survived.
    struct Line
    {
        const char *id;
        const char *account;
        SqlValue debit, credit, description;
    };
    // One voucher with its lines in the order of insertion, and the ids expected to remain in that
    // same order.
    struct Case
    {
        const char *voucher;
        std::vector<Line> lines;
        QStringList kept;
    };
    // A default-constructed SqlValue stands for SQL NULL, here a line without a description.
    const SqlValue null;
    // In "twice" cash and sales each occur two times, so a1 and b1 stay. In "one-line-repeated"
    // the counts are 2 and 1, in "unevenly" 3 and 2, so nothing goes. The "no-text-is-empty-text"
    // pair shows that a null description equals an empty one, while "different-text" shows that
    // other descriptions keep lines apart.
    const std::vector<Case> cases = {
        {"twice",
         {{"a1", "cash", 5.0, 0.0, u"x"_qs},
          {"b1", "sales", 0.0, 5.0, u"x"_qs},
          {"a2", "cash", 5.0, 0.0, u"x"_qs},
          {"b2", "sales", 0.0, 5.0, u"x"_qs}},
         {u"a1"_qs, u"b1"_qs}},
        {"three-times",
         {{"c1", "cash", 1.0, 0.0, null}, {"c2", "cash", 1.0, 0.0, null}, {"c3", "cash", 1.0, 0.0, null}},
         {u"c1"_qs}},
        {"no-text-is-empty-text", {{"d1", "cash", 0.0, 2.0, null}, {"d2", "cash", 0.0, 2.0, u""_qs}}, {u"d1"_qs}},
        {"one-line-repeated",
         {{"e1", "cash", 3.0, 0.0, null}, {"e2", "cash", 3.0, 0.0, null}, {"e3", "bank", 0.0, 3.0, null}},
         {u"e1"_qs, u"e2"_qs, u"e3"_qs}},
        {"unevenly",
         {{"f1", "cash", 3.0, 0.0, null},
          {"f2", "cash", 3.0, 0.0, null},
          {"f3", "cash", 3.0, 0.0, null},
          {"f4", "bank", 0.0, 3.0, null},
          {"f5", "bank", 0.0, 3.0, null}},
         {u"f1"_qs, u"f2"_qs, u"f3"_qs, u"f4"_qs, u"f5"_qs}},
        {"different-text",
         {{"g1", "cash", 3.0, 0.0, u"one"_qs}, {"g2", "cash", 3.0, 0.0, u"two"_qs}},
         {u"g1"_qs, u"g2"_qs}},
        {"single", {{"h1", "cash", 3.0, 0.0, null}}, {u"h1"_qs}},
    };
    Folder f;
    buildAtVersion(f.path, 43);
    {
        // All vouchers go into one file, so the step must also keep them separate from each other
        // while it counts.
        SqlConnection c(f.path);
        for (const Case &k : cases)
            for (const Line &l : k.lines)
                insertVoucherLine(c, QString::fromLatin1(l.id), QString::fromLatin1(k.voucher),
                                  QString::fromLatin1(l.account), l.debit, l.credit, l.description);
        // The same line in another voucher is no repeat.
        insertVoucherLine(c, u"h2"_qs, u"other"_qs, u"cash"_qs, 3.0, 0.0, null);
    }
    AppDatabase db(f.path);
    for (const Case &k : cases)
        EXPECT_EQ(lineIds(db, QString::fromLatin1(k.voucher)), k.kept) << k.voucher;
    // h2 equals h1 in everything but the voucher. It would be lost if lines were grouped without
    // regard to the voucher they belong to.
    EXPECT_EQ(lineIds(db, u"other"_qs), QStringList{u"h2"_qs});
    EXPECT_TRUE(await(db.run([](SqlConnection &c) { return hasEntity(c, u"partners"_qs); })));
}

// Step 40 adds idempotency_key and fills it for rows still waiting to be sent. The file mixes
// tables without the column and one that already has it, so both the addition and the filling must
// cope with a half-done state.
TEST(UpgradeSteps, fromVersion39KeysOnlyUnsyncedRowsThatHaveNone)
{
    Folder f;
    buildAtVersion(f.path, 39);
    {
        SqlConnection c(f.path);
        // An earlier build had already given orders the column, without its index.
        c.executeScript(u"ALTER TABLE orders ADD COLUMN idempotency_key TEXT"_qs);
        // The three orders cover the choices: unsynced without a key gets one, synced without a
        // key stays null, and unsynced with a key keeps the one it has.
        insertRow(c, u"orders"_qs, {{u"id"_qs, u"o-unsynced"_qs}, {u"synced"_qs, qint64(0)}});
        insertRow(c, u"orders"_qs, {{u"id"_qs, u"o-synced"_qs}, {u"synced"_qs, qint64(1)}});
        insertRow(c, u"orders"_qs,
                  {{u"id"_qs, u"o-keyed"_qs}, {u"synced"_qs, qint64(0)}, {u"idempotency_key"_qs, u"kept"_qs}});
        // These tables come to the step without the column, so here it is added first and filled
        // afterwards.
        insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c-unsynced"_qs}, {u"synced"_qs, qint64(0)}});
        insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c-synced"_qs}, {u"synced"_qs, qint64(1)}});
        insertRow(c, u"payroll_items"_qs, {{u"id"_qs, u"p-unsynced"_qs}, {u"synced"_qs, qint64(0)}});
    }
    AppDatabase db(f.path);
    // The ids differ across the three tables, so the rows can share one map. The name k from the
    // first SELECT holds for the whole union.
    const SqlRows rows = await(
        db.rawSelect(u"SELECT id, idempotency_key AS k FROM orders UNION ALL SELECT id, idempotency_key FROM contacts "
                     "UNION ALL SELECT id, idempotency_key FROM payroll_items"_qs));
    std::map<QString, SqlValue> keys;
    for (const SqlRow &r : rows)
        keys[r.text(u"id")] = r.value(u"k");
    // A generated key is exactly 32 lower-case hexadecimal digits; the anchors rule out anything
    // longer.
    const QRegularExpression hex(u"^[0-9a-f]{32}$"_qs);
    for (const char *id : {"o-unsynced", "c-unsynced", "p-unsynced"})
        EXPECT_TRUE(hex.match(sqlValueText(keys.at(QString::fromLatin1(id)))).hasMatch())
            << id << ": " << upgradeText(keys.at(QString::fromLatin1(id)));
    // Keys must be made per row. One value computed once and written everywhere would pass the
    // pattern but fail here.
    EXPECT_NE(keys.at(u"o-unsynced"_qs), keys.at(u"c-unsynced"_qs));
    EXPECT_TRUE(isNull(keys.at(u"o-synced"_qs)));
    EXPECT_TRUE(isNull(keys.at(u"c-synced"_qs)));
    EXPECT_EQ(keys.at(u"o-keyed"_qs), SqlValue(u"kept"_qs));
    // Finding the column already present must not make the step pass over the index that belongs
    // to it.
    EXPECT_TRUE(await(db.run([](SqlConnection &c) { return hasEntity(c, u"ix_orders_idempotency_key"_qs); })));
}

// Step 43 adds counted_at and can only infer whether a line was counted. A nonzero quantity or a
// nonzero variance is taken as proof: 3 with variance 0 is stamped, and so is 0 with variance -2,
// where the count found nothing. With both at 0 the time stays null.
TEST(UpgradeSteps, fromVersion42StampsCountedAtOnCountedLinesOnly)
{
    Folder f;
    buildAtVersion(f.path, 42);
    {
        SqlConnection c(f.path);
        insertRow(c, u"stock_take_items"_qs,
                  {{u"id"_qs, u"not-counted"_qs}, {u"counted_quantity"_qs, 0.0}, {u"variance"_qs, 0.0}});
        insertRow(c, u"stock_take_items"_qs,
                  {{u"id"_qs, u"counted"_qs}, {u"counted_quantity"_qs, 3.0}, {u"variance"_qs, 0.0}});
        insertRow(c, u"stock_take_items"_qs,
                  {{u"id"_qs, u"short"_qs}, {u"counted_quantity"_qs, 0.0}, {u"variance"_qs, -2.0}});
    }
    // Taken before the database object exists, so the upgrade's own clock reading must fall
    // between this value and the one read after the query. Both are whole seconds, hence
    // comparisons that allow equality.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    AppDatabase db(f.path);
    const SqlRows rows = await(db.rawSelect(u"SELECT id, counted_at FROM stock_take_items"_qs));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    std::map<QString, SqlValue> at;
    for (const SqlRow &r : rows)
        at[r.text(u"id")] = r.value(u"counted_at");
    EXPECT_TRUE(isNull(at.at(u"not-counted"_qs)));
    for (const char *id : {"counted", "short"}) {
        const SqlValue &v = at.at(QString::fromLatin1(id));
        // std::get throws when the variant holds another type, so a null or a text has to stop the
        // test here with a readable message.
        ASSERT_TRUE(std::holds_alternative<qint64>(v)) << id << ": " << upgradeText(v);
        EXPECT_GE(std::get<qint64>(v), before) << id;
        EXPECT_LE(std::get<qint64>(v), after) << id;
    }
}

// The stamping goes together with adding the column. Where the column already exists, a null in it
// is information, so the line with quantity 3 keeps its null and is not given the time of the
// upgrade.
TEST(UpgradeSteps, fromVersion42LeavesCountedAtAloneWhereTheColumnWasAlreadyThere)
{
    Folder f;
    buildAtVersion(f.path, 42);
    {
        SqlConnection c(f.path);
        c.executeScript(u"ALTER TABLE stock_take_items ADD COLUMN counted_at INTEGER"_qs);
        insertRow(c, u"stock_take_items"_qs, {{u"id"_qs, u"counted"_qs}, {u"counted_quantity"_qs, 3.0}});
    }
    AppDatabase db(f.path);
    const SqlRows rows = await(db.rawSelect(u"SELECT counted_at FROM stock_take_items"_qs));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(isNull(rows[0].value(u"counted_at")));
}

// The table normally arrives with step 34. Here it stands in the file before that step runs,
// without its indexes, so a step that skipped everything on finding the table would leave them out
// for good.
TEST(UpgradeSteps, fromVersion33GivesAnExistingSupplierPaymentsTableItsIndexes)
{
    Folder f;
    buildAtVersion(f.path, 33);
    {
        SqlConnection c(f.path);
        // As the supplier payments repository makes it when it is missing.
        createTableAtVersion(c, u"supplier_payments"_qs, 34);
        insertRow(c, u"supplier_payments"_qs,
                  {{u"id"_qs, u"pay-1"_qs}, {u"supplier_id"_qs, u"sup"_qs}, {u"amount"_qs, 12.5}});
    }
    AppDatabase db(f.path);
    const SchemaShape shape = await(db.run([](SqlConnection &c) { return readShape(c); }));
    // The counts are asserted first because at() below throws for a name that is not in the map.
    ASSERT_EQ(shape.indexes.count(u"idx_supplier_payments_supplier"_qs), 1u);
    ASSERT_EQ(shape.indexes.count(u"idx_supplier_payments_invoice"_qs), 1u);
    EXPECT_EQ(shape.indexes.at(u"idx_supplier_payments_supplier"_qs).columns, QStringList{u"supplier_id"_qs});
    EXPECT_EQ(shape.indexes.at(u"idx_supplier_payments_invoice"_qs).columns, QStringList{u"purchase_invoice_id"_qs});
    // The row written before the upgrade must still be there, which shows that the existing table
    // was kept and not made anew.
    const SqlRows rows = await(db.rawSelect(u"SELECT id, supplier_id, amount FROM supplier_payments"_qs));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(upgradeText(rows[0].text(u"supplier_id")), "sup");
    EXPECT_EQ(rows[0].real(u"amount"), 12.5);
}

// Step 33 removes queue entries that would create purchase vouchers and marks those vouchers as
// synced. An entry goes only when entity type, operation, endpoint and payload all fit, so each
// kept entry below misses exactly one of the four.
TEST(UpgradeSteps, fromVersion32DropsTheQueuedPurchaseVouchersAndMarksThemSynced)
{
    struct Queued
    {
        const char *entityType, *operation, *endpoint, *payload;
        bool kept;
    };
    // The first two go: the endpoint may carry more around "vouchers", and the payload may be a
    // list. The others stay because of, in turn, the operation, the voucher type, the endpoint and
    // the entity type.
    const std::vector<Queued> queue = {
        {"voucher", "create", "/api/vouchers", "{\"type\":\"PURCHASE_PV\"}", false},
        {"voucher", "create", "/api/v2/vouchers/batch", "[{\"type\":\"PURCHASE_PV\",\"n\":1}]", false},
        {"voucher", "update", "/api/vouchers", "{\"type\":\"PURCHASE_PV\"}", true},
        {"voucher", "create", "/api/vouchers", "{\"type\":\"SALES_RV\"}", true},
        {"voucher", "create", "/api/journal", "{\"type\":\"PURCHASE_PV\"}", true},
        {"order", "create", "/api/vouchers", "{\"type\":\"PURCHASE_PV\"}", true},
    };
    Folder f;
    buildAtVersion(f.path, 32);
    {
        SqlConnection c(f.path);
        // The index becomes the entity id, e0 to e5, so the survivors can be matched to the flags
        // in the list above.
        for (size_t i = 0; i < queue.size(); ++i)
            insertRow(c, u"sync_queue"_qs,
                      {{u"entity_id"_qs, QStringLiteral("e%1").arg(i)},
                       {u"entity_type"_qs, str(queue[i].entityType)},
                       {u"operation"_qs, str(queue[i].operation)},
                       {u"endpoint"_qs, str(queue[i].endpoint)},
                       {u"payload"_qs, str(queue[i].payload)}});
        // Neither voucher is named by a queue entry, so the marking has to go by the voucher's
        // type: pv becomes synced and rv does not.
        insertRow(c, u"vouchers"_qs,
                  {{u"id"_qs, u"pv"_qs}, {u"type"_qs, u"PURCHASE_PV"_qs}, {u"synced"_qs, qint64(0)}});
        insertRow(c, u"vouchers"_qs, {{u"id"_qs, u"rv"_qs}, {u"type"_qs, u"SALES_RV"_qs}, {u"synced"_qs, qint64(0)}});
    }
    AppDatabase db(f.path);
    QStringList kept, expected;
    for (const SqlRow &r : await(db.rawSelect(u"SELECT entity_id FROM sync_queue ORDER BY id"_qs)))
        kept << r.text(u"entity_id");
    // With the list above this gives e2, e3, e4 and e5.
    for (size_t i = 0; i < queue.size(); ++i)
        if (queue[i].kept)
            expected << QStringLiteral("e%1").arg(i);
    EXPECT_EQ(kept, expected);
    const SqlRows vouchers = await(db.rawSelect(u"SELECT id, synced FROM vouchers ORDER BY id"_qs));
    // Sorted by id, pv comes before rv; the fixed positions below depend on that and on there
    // being exactly two rows.
    ASSERT_EQ(vouchers.size(), 2u);
    EXPECT_EQ(vouchers[0].integer(u"synced"), 1) << "pv";
    EXPECT_EQ(vouchers[1].integer(u"synced"), 0) << "rv";
}

// Step 32 adds up the quantities of a document's approved returns and compares the sum with the
// quantity sold or bought. Nothing returned gives "none", less than the whole gives "partial", and
// the whole or more gives "full".
TEST(UpgradeSteps, fromVersion31SetsTheReturnStatusByTheQuantitiesReturned)
{
    // One return document: its status decides whether it counts, and its quantities are spread
    // over one line each.
    struct Return
    {
        const char *status;
        std::vector<double> quantities;
    };
    // A document with the quantities of its own lines, its returns and the status expected for it.
    struct Case
    {
        const char *id;
        std::vector<double> sold;
        std::vector<Return> returns;
        const char *status;
    };
    const std::vector<Case> cases = {
        {"all-back", {2, 3}, {{"approved", {5}}}, "full"},
        {"all-back-in-two", {4}, {{"approved", {1}}, {"approved", {3}}}, "full"},
        {"more-back-than-sold", {2}, {{"approved", {3}}}, "full"},
        {"some-back", {5}, {{"approved", {2}}}, "partial"},
        {"approved-and-draft", {5}, {{"approved", {2}}, {"draft", {3}}}, "partial"},
        {"draft-only", {5}, {{"draft", {5}}}, "none"},
        {"approved-without-lines", {5}, {{"approved", {}}}, "none"},
        {"no-return", {1}, {}, "none"},
    };
    // The same rule for sales (orders) and purchases (purchase invoices).
    struct Side
    {
        // The table and key column names by which the same cases are written for both kinds of
        // document: the document, its lines, its returns and the lines of those returns.
        QString document, lines, lineKey, returns, returnKey, returnLines, returnLineKey;
    };
    const std::vector<Side> sides = {
        {u"orders"_qs, u"order_items"_qs, u"order_id"_qs, u"sales_returns"_qs, u"order_id"_qs, u"sales_return_items"_qs,
         u"sales_return_id"_qs},
        {u"purchase_invoices"_qs, u"purchase_invoice_items"_qs, u"purchase_invoice_id"_qs, u"purchase_returns"_qs,
         u"purchase_invoice_id"_qs, u"purchase_return_items"_qs, u"purchase_return_id"_qs},
    };
    Folder f;
    buildAtVersion(f.path, 31);
    {
        SqlConnection c(f.path);
        // One counter serves lines and returns on both sides, so no generated id occurs twice. The
        // document ids repeat between the sides, which is harmless because they go into different
        // tables.
        int n = 0;
        for (const Side &side : sides) {
            for (const Case &k : cases) {
                const QString doc = QString::fromLatin1(k.id);
                insertRow(c, side.document, {{u"id"_qs, doc}});
                for (double q : k.sold)
                    insertRow(
                        c, side.lines,
                        {{u"id"_qs, QStringLiteral("line-%1").arg(++n)}, {side.lineKey, doc}, {u"quantity"_qs, q}});
                // Each return is written before its lines, as they refer to the id that was just
                // made for it.
                for (const Return &r : k.returns) {
                    const QString ret = QStringLiteral("return-%1").arg(++n);
                    insertRow(c, side.returns,
                              {{u"id"_qs, ret}, {side.returnKey, doc}, {u"status"_qs, QString::fromLatin1(r.status)}});
                    for (double q : r.quantities)
                        insertRow(c, side.returnLines,
                                  {{u"id"_qs, QStringLiteral("line-%1").arg(++n)},
                                   {side.returnLineKey, ret},
                                   {u"quantity"_qs, q}});
                }
            }
            // An approved return of no document takes no part.
            insertRow(c, side.returns,
                      {{u"id"_qs, QStringLiteral("return-%1").arg(++n)}, {u"status"_qs, u"approved"_qs}});
        }
    }
    AppDatabase db(f.path);
    for (const Side &side : sides) {
        // The table name is inserted into the text because a parameter cannot stand for it; the
        // names come from the fixed list above.
        const SqlRows rows = await(db.rawSelect(QStringLiteral("SELECT id, return_status FROM %1").arg(side.document)));
        std::map<QString, QString> status;
        for (const SqlRow &r : rows)
            status[r.text(u"id")] = r.text(u"return_status");
        for (const Case &k : cases)
            EXPECT_EQ(upgradeText(status.at(QString::fromLatin1(k.id))), k.status)
                << upgradeText(side.document) << " " << k.id;
    }
}

// ---- The merges of duplicated records ----

namespace {

// One column that holds ids of a parent table. When a duplicate parent is removed, ordinary
// references move to the survivor. For the document's own lines that holds only while the survivor
// has none; otherwise they would double its contents, so they are deleted with their parent.
struct Child
{
    const char *table;
    const char *column;
    bool lines; // the document's own lines
};

// A table whose rows are merged by server id, with the columns that must follow. An empty list
// means that no column refers to it in these tests.
struct Parent
{
    const char *table;
    std::vector<Child> children;
};

// The tables of the step-39 merge and every column that holds one of their ids.
const std::vector<Parent> &mergedTables()
{
    // Product variants are referred to from line tables only. The list must stand before parents,
    // which copies it while being initialised.
    static const std::vector<Child> variantLines = {{"order_items", "variant_id", false},
                                                    {"stock_take_items", "variant_id", false},
                                                    {"purchase_order_items", "variant_id", false},
                                                    {"purchase_invoice_items", "variant_id", false},
                                                    {"sales_return_items", "variant_id", false},
                                                    {"purchase_return_items", "variant_id", false},
                                                    {"goods_received_note_items", "variant_id", false}};
    // Both passes of the merge test walk this list and number their rows as they go, so the order
    // of entries links the inserts to the checks. Some columns point into their own table, such as
    // parent_id in accounts and categories. The rows written for them have no server id and so
    // take no part in the merge.
    static const std::vector<Parent> parents = {
        {"orders", {{"order_items", "order_id", true}, {"sales_returns", "order_id", false}}},
        {"vouchers",
         {{"voucher_items", "voucher_id", true},
          {"supplier_payments", "voucher_id", false},
          {"vouchers", "reverse_of_id", false},
          {"vouchers", "reversed_by_voucher_id", false}}},
        {"contacts",
         {{"orders", "customer_id", false},
          {"vouchers", "contact_id", false},
          {"purchase_orders", "supplier_id", false},
          {"purchase_invoices", "supplier_id", false},
          {"supplier_payments", "supplier_id", false},
          {"sales_returns", "contact_id", false},
          {"purchase_returns", "contact_id", false},
          {"goods_received_notes", "supplier_id", false},
          {"employee_salaries", "contact_id", false},
          {"attendances", "contact_id", false},
          {"payroll_items", "contact_id", false},
          {"customer_subscriptions", "contact_id", false}}},
        {"accounts",
         {{"voucher_items", "account_id", false},
          {"accounts", "parent_id", false},
          {"supplier_payments", "payment_account_id", false}}},
        {"categories", {{"products", "category_id", false}, {"categories", "parent_id", false}}},
        {"brands", {{"products", "brand_id", false}}},
        {"units", {{"products", "unit_id", false}}},
        {"currencies", {}},
        {"purchase_orders",
         {{"purchase_order_items", "purchase_order_id", true},
          {"purchase_invoices", "purchase_order_id", false},
          {"goods_received_notes", "purchase_order_id", false}}},
        {"purchase_invoices",
         {{"purchase_invoice_items", "purchase_invoice_id", true},
          {"supplier_payments", "purchase_invoice_id", false},
          {"purchase_returns", "purchase_invoice_id", false}}},
        {"supplier_payments", {}},
        {"sales_returns", {{"sales_return_items", "sales_return_id", true}}},
        {"purchase_returns", {{"purchase_return_items", "purchase_return_id", true}}},
        {"stock_takes", {{"stock_take_items", "stock_take_id", true}}},
        {"goods_received_notes",
         {{"goods_received_note_items", "goods_received_note_id", true},
          {"purchase_invoices", "goods_received_note_id", false}}},
        {"product_variants", variantLines},
        {"employee_salaries", {}},
        {"attendances", {}},
        {"payrolls", {{"payroll_items", "payroll_id", true}}},
        {"payroll_items", {}},
        {"fixed_assets", {}},
    };
    return parents;
}

} // namespace

// Fills every merged table with three rows of one server id and gives B and C a reference from
// every child column. After the upgrade only A may remain and each surviving reference must name
// it.
TEST(UpgradeMerge, step39KeepsTheFirstInsertedRowAndRepointsEveryReference)
{
    // Three rows share a server id, inserted in the order A, B, C; their ids sort the other way,
    // so a merge that picked by id would keep C.
    const auto idA = [](const QString &t) { return t + u"-z"_qs; };
    const auto idB = [](const QString &t) { return t + u"-m"_qs; };
    const auto idC = [](const QString &t) { return t + u"-a"_qs; };
    Folder f;
    buildAtVersion(f.path, 38);
    {
        SqlConnection c(f.path);
        // Numbers the child rows across all tables: to-b-1, to-c-2, to-b-3 and so on. The checks
        // below rebuild the same ids by counting in the same order.
        int n = 0;
        for (const Parent &p : mergedTables()) {
            const QString t = str(p.table);
            for (const QString &id : {idA(t), idB(t), idC(t)})
                insertRow(c, t, {{u"id"_qs, id}, {u"server_id"_qs, u"S-"_qs + t}});
            // A is given no children at all. That leaves room for B's lines to move to it when B
            // is merged, after which C's lines meet a survivor that already has some.
            for (const Child &ch : p.children) {
                insertRow(c, str(ch.table), {{u"id"_qs, QStringLiteral("to-b-%1").arg(++n)}, {str(ch.column), idB(t)}});
                insertRow(c, str(ch.table), {{u"id"_qs, QStringLiteral("to-c-%1").arg(++n)}, {str(ch.column), idC(t)}});
            }
        }
        // Rows without a server id are never duplicates.
        insertRow(c, u"contacts"_qs, {{u"id"_qs, u"walk-in-1"_qs}});
        insertRow(c, u"contacts"_qs, {{u"id"_qs, u"walk-in-2"_qs}});
        // A refund names the order it refunds.
        insertRow(c, u"orders"_qs, {{u"id"_qs, u"refund"_qs}, {u"customer_id"_qs, u"refund:"_qs + idB(u"orders"_qs)}});
    }

    AppDatabase db(f.path);
    // Restarts the count; the loops below must visit parents, children and the two kinds of row
    // exactly as the inserts did, or the rebuilt ids would name other rows.
    int n = 0;
    for (const Parent &p : mergedTables()) {
        const QString t = str(p.table);
        SCOPED_TRACE(p.table);
        const SqlRows kept =
            await(db.rawSelect(QStringLiteral("SELECT id FROM %1 WHERE server_id = ?").arg(t), {u"S-"_qs + t}));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(upgradeText(kept[0].text(u"id")), upgradeText(idA(t)));
        // The unique index can be created only once the duplicates are gone, so its presence also
        // shows that the merge came before it.
        EXPECT_EQ(await(db.rawSelect(u"SELECT count(*) AS n FROM sqlite_master WHERE name = ?"_qs,
                                     {QStringLiteral("uq_%1_server_id").arg(t)}))
                      .at(0)
                      .integer(u"n"),
                  1);
        for (const Child &ch : p.children) {
            SCOPED_TRACE(std::string(ch.table) + "." + ch.column);
            for (const char *which : {"to-b", "to-c"}) {
                const QString id = QStringLiteral("%1-%2").arg(str(which)).arg(++n);
                const SqlRows rows = await(db.rawSelect(
                    QStringLiteral("SELECT %1 AS ref FROM %2 WHERE id = ?").arg(str(ch.column), str(ch.table)), {id}));
                if (ch.lines && std::string(which) == "to-c") {
                    // By then the survivor had B's lines: C's went with C.
                    EXPECT_TRUE(rows.empty()) << which;
                } else {
                    ASSERT_EQ(rows.size(), 1u) << which;
                    EXPECT_EQ(upgradeText(rows[0].text(u"ref")), upgradeText(idA(t))) << which;
                }
            }
        }
    }
    // Both have a null server id. Treating null as one shared value would have merged them into a
    // single contact.
    const SqlRows walkIns = await(db.rawSelect(u"SELECT id FROM contacts WHERE id LIKE 'walk-in-%'"_qs));
    EXPECT_EQ(walkIns.size(), 2u);
    const SqlRows refund = await(db.rawSelect(u"SELECT customer_id FROM orders WHERE id = 'refund'"_qs));
    // The reference sits inside a longer text, so an update that looks for the bare id would miss
    // it: "refund:orders-m" has to become "refund:orders-z".
    EXPECT_EQ(upgradeText(refund.at(0).text(u"customer_id")), "refund:orders-z");
}

// For products the time of the last update decides and not the order of insertion. The two pairs
// have the later update in opposite places, so a rule of "first" or "last" inserted would fail one
// of them.
TEST(UpgradeMerge, step36KeepsTheProductUpdatedLastAndRepointsItsLines)
{
    // The columns that refer to a product. None is marked as the product's own lines, so every
    // reference must move to the survivor and no row may disappear.
    const std::vector<Child> children = {{"order_items", "product_id", false},
                                         {"product_variants", "product_id", false},
                                         {"stock_take_items", "product_id", false},
                                         {"purchase_order_items", "product_id", false},
                                         {"purchase_invoice_items", "product_id", false},
                                         {"sales_return_items", "product_id", false},
                                         {"purchase_return_items", "product_id", false},
                                         {"goods_received_note_items", "product_id", false}};
    // Two products with one server id, their update times, and the id that must remain.
    struct Pair
    {
        const char *serverId;
        const char *first, *second; // in the order of insertion
        qint64 firstUpdated, secondUpdated;
        const char *survivor;
    };
    const std::vector<Pair> pairs = {
        {"SP1", "p1-old", "p1-new", 1000, 2000, "p1-new"},
        {"SP2", "p2-old", "p2-new", 3000, 1000, "p2-old"},
    };
    Folder f;
    buildAtVersion(f.path, 35);
    {
        SqlConnection c(f.path);
        for (const Pair &p : pairs) {
            insertRow(
                c, u"products"_qs,
                {{u"id"_qs, str(p.first)}, {u"server_id"_qs, str(p.serverId)}, {u"updated_at"_qs, p.firstUpdated}});
            insertRow(
                c, u"products"_qs,
                {{u"id"_qs, str(p.second)}, {u"server_id"_qs, str(p.serverId)}, {u"updated_at"_qs, p.secondUpdated}});
            // The conversion to std::string makes this a comparison of contents; two const char
            // pointers would be compared by address.
            const char *loser = std::string(p.survivor) == p.first ? p.second : p.first;
            // All references start at the product that is to go, with ids such as order_items-SP1,
            // so each of them must be changed by the merge.
            for (const Child &ch : children)
                insertRow(c, str(ch.table),
                          {{u"id"_qs, str(ch.table) + u'-' + str(p.serverId)}, {str(ch.column), str(loser)}});
        }
    }
    AppDatabase db(f.path);
    for (const Pair &p : pairs) {
        const SqlRows kept = await(db.rawSelect(u"SELECT id FROM products WHERE server_id = ?"_qs, {str(p.serverId)}));
        ASSERT_EQ(kept.size(), 1u) << p.serverId;
        EXPECT_EQ(upgradeText(kept[0].text(u"id")), p.survivor);
        for (const Child &ch : children) {
            const SqlRows rows =
                await(db.rawSelect(QStringLiteral("SELECT product_id FROM %1 WHERE id = ?").arg(str(ch.table)),
                                   {str(ch.table) + u'-' + str(p.serverId)}));
            ASSERT_EQ(rows.size(), 1u) << ch.table;
            EXPECT_EQ(upgradeText(rows[0].text(u"product_id")), p.survivor) << ch.table;
        }
    }
    EXPECT_TRUE(await(db.run([](SqlConnection &c) { return hasEntity(c, u"uq_products_server_id"_qs); })));
}

// The routines are shared by creation and upgrade and may meet tables, columns and indexes that
// already exist. Opening has made the whole schema, so even the first round is a repetition.
TEST(RawRoutines, runningThemAgainChangesNothing)
{
    Folder f;
    AppDatabase db(f.path);
    const SchemaShape before = await(db.run([](SqlConnection &c) { return readShape(c); }));
    await(db.run([](SqlConnection &c) {
        // Gives the routines rows to work beside, and leaves a contact with a server id for the
        // merge further down.
        insertRow(c, u"contacts"_qs, {{u"id"_qs, u"c1"_qs}, {u"server_id"_qs, u"S"_qs}});
        insertRow(c, u"orders"_qs, {{u"id"_qs, u"o1"_qs}, {u"customer_id"_qs, u"c1"_qs}});
        SchemaMigrator m(c);
        for (int round = 0; round < 2; ++round) {
            m.ensureSafeDeleteColumns();
            m.ensureIdempotencyKeyColumns();
            m.ensureRejectionColumns();
            m.ensureNumberPoolTables();
            m.ensureRawOnlyTables();
            m.createAll();
        }
    }));
    const SchemaShape after = await(db.run([](SqlConnection &c) { return readShape(c); }));
    EXPECT_EQ(keysOf(after.tables), keysOf(before.tables));
    // Column names are compared in order, so a column added twice or a table rebuilt in another
    // order would show.
    for (const auto &[table, columns] : before.tables) {
        QStringList a, b;
        for (const ColumnShape &c : columns)
            b << c.name;
        for (const ColumnShape &c : after.tables.at(table))
            a << c.name;
        EXPECT_EQ(a, b) << upgradeText(table);
    }
    EXPECT_EQ(keysOf(after.indexes), keysOf(before.indexes));

    // The merge, twice: the second run finds nothing to do and the index is already there.
    await(db.run([](SqlConnection &c) {
        // Runs after the schema comparison and on its own, since this routine also changes rows.
        // The file holds a single contact with a server id, so the order must keep pointing to c1.
        SchemaMigrator m(c);
        for (int round = 0; round < 2; ++round)
            m.dedupeAndIndex(u"contacts"_qs);
    }));
    const SqlRows orders = await(db.rawSelect(u"SELECT customer_id FROM orders"_qs));
    EXPECT_EQ(upgradeText(orders.at(0).text(u"customer_id")), "c1");
    EXPECT_TRUE(await(db.run([](SqlConnection &c) { return hasEntity(c, u"uq_contacts_server_id"_qs); })));
}

// ---- A step that fails ----

namespace {

// A file that is made to fail at a known step, what must be true after the failure, and how to
// mend it. The file stops at the version just before failingStep, which may lie several steps
// after from.
struct FailingStep
{
    const char *name;
    int from;
    // These statements must leave the steps before failingStep able to finish, or the upgrade
    // would stop too early.
    std::vector<const char *> setUp; // run on the file at its old version
    int failingStep;
    int stuckAt; // the version the file keeps
    // A query (returning n) and its value on the file after the failure: what the failed step
    // began is gone.
    const char *probe;
    // Chosen as the value from before the failed step, so partial work that was committed would
    // change it.
    qint64 probeValue;
    // Run before the last opening; it must remove the obstacle completely, because that opening is
    // expected to reach the current schema.
    std::vector<const char *> repair;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the same namespace as the
// type. Failure output then shows the case name in place of raw bytes.
void PrintTo(const FailingStep &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace

class UpgradeFailure : public ::testing::TestWithParam<FailingStep>
{
};

// Takes one file through three openings: the first fails, the second fails in the same place
// because nothing was changed, and the third succeeds after the repair. Between them raw
// connections look at the file without upgrading it.
TEST_P(UpgradeFailure, leavesTheFileAtTheLastFinishedStepAndTheNextOpeningGoesOn)
{
    const FailingStep &k = GetParam();
    Folder f;
    buildAtVersion(f.path, k.from);
    {
        SqlConnection c(f.path);
        for (const char *sql : k.setUp)
            c.executeScript(str(sql));
    }

    QString error;
    {
        // The object lives only in this block, so the file is inspected below without the failed
        // database still holding it.
        AppDatabase db(f.path);
        error = openingError(db);
        ASSERT_FALSE(error.isEmpty()) << "the upgrade should have failed";
        // The message must name both the file and the step, as it is what a user or maintainer has
        // to go by.
        EXPECT_THAT(upgradeText(error), HasSubstr(upgradeText(f.path)));
        EXPECT_THAT(upgradeText(error), HasSubstr("failed at step " + std::to_string(k.failingStep)));
        // The failed opening is remembered: every later operation fails with it.
        EXPECT_EQ(upgradeText(openingError(db)), upgradeText(error));
        try {
            await(db.rawExecute(u"DELETE FROM orders"_qs));
            ADD_FAILURE() << "a write went through after a failed opening";
        } catch (const DatabaseException &e) {
            EXPECT_EQ(upgradeText(e.message()), upgradeText(error));
        }
    }
    // The steps finished before the failure stay committed, and the version says exactly how far
    // they got; the next opening starts from it.
    EXPECT_EQ(storedVersion(f.path), k.stuckAt);
    {
        SqlConnection c(f.path);
        // The version alone would not reveal half a step left behind, so the probe looks at the
        // data or schema that the step touches.
        EXPECT_EQ(upgradeCount(c, str(k.probe)), k.probeValue) << k.probe;
    }

    // Nothing mended: the next opening stops at the same place.
    {
        // A new object does not remember the failure of the earlier one and tries the upgrade
        // afresh, which is why mending the file and opening it again can work.
        AppDatabase db(f.path);
        EXPECT_THAT(upgradeText(openingError(db)), HasSubstr("failed at step " + std::to_string(k.failingStep)));
    }
    EXPECT_EQ(storedVersion(f.path), k.stuckAt);

    {
        SqlConnection c(f.path);
        for (const char *sql : k.repair)
            c.executeScript(str(sql));
    }
    // After the repair the remaining steps must give the same schema as an upgrade that never
    // failed.
    expectSameSchemaAsNewFile(shapeAfterOpening(f.path));
    EXPECT_EQ(storedVersion(f.path), AppDatabase::schemaVersion);
}

// The triggers fire per row, so each setup supplies a row for the step to touch. Two contacts
// share server id S, and the probe still finds the order on 'b', so its move to 'a' was undone.
// The unsynced order passes steps 36 to 39 and stops step 40 when its key is written. The two
// equal voucher lines make step 44 delete one. For the missing table the repair creates brands
// again without the column that step 17 adds.
INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeFailure,
    ::testing::Values(
        // A guarded column addition meets an error that is not "already there".
        FailingStep{
            "missingTable",
            16,
            {"DROP TABLE brands"},
            17,
            16,
            "SELECT count(*) AS n FROM pragma_table_info('products') WHERE name = 'version'",
            0,
            {"CREATE TABLE brands (id TEXT NOT NULL PRIMARY KEY, server_id TEXT, name TEXT NOT NULL, name_ar TEXT, "
             "active INTEGER NOT NULL DEFAULT 1, synced INTEGER NOT NULL DEFAULT 0, "
             "created_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))"}},
        FailingStep{"mergeCannotDelete",
                    38,
                    {"INSERT INTO contacts (id, server_id, name) VALUES ('a', 'S', 'A'), ('b', 'S', 'B')",
                     "INSERT INTO orders (id, order_amount, customer_id) VALUES ('o', 1, 'b')",
                     "CREATE TRIGGER keep_contacts BEFORE DELETE ON contacts BEGIN SELECT RAISE(ABORT, 'contacts are "
                     "kept'); END"},
                    39,
                    38,
                    "SELECT count(*) AS n FROM orders WHERE customer_id = 'b'",
                    1,
                    {"DROP TRIGGER keep_contacts"}},
        FailingStep{"keysCannotBeWritten",
                    35,
                    {"INSERT INTO orders (id, order_amount, synced) VALUES ('o', 1, 0)",
                     "CREATE TRIGGER frozen_orders BEFORE UPDATE ON orders BEGIN SELECT RAISE(ABORT, 'orders are "
                     "frozen'); END"},
                    40,
                    39,
                    "SELECT count(*) AS n FROM pragma_table_info('orders') WHERE name = 'idempotency_key'",
                    0,
                    {"DROP TRIGGER frozen_orders"}},
        FailingStep{"repeatsCannotBeDeleted",
                    43,
                    {"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit) VALUES "
                     "('l1', 'v', 'a', 'A', 1), ('l2', 'v', 'a', 'A', 1)",
                     "CREATE TRIGGER keep_lines BEFORE DELETE ON voucher_items BEGIN SELECT RAISE(ABORT, 'lines are "
                     "kept'); END"},
                    44,
                    43,
                    "SELECT count(*) AS n FROM sqlite_master WHERE name = 'partners'",
                    0,
                    {"DROP TRIGGER keep_lines"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Shows the two sides of a failure in one file: the steps from 36 to 39 remain in full, while
// nothing of step 40 is left.
TEST(UpgradeFailure, stepsBeforeTheFailureStayDone)
{
    Folder f;
    buildAtVersion(f.path, 35);
    {
        SqlConnection c(f.path);
        // The row has to be unsynced, because only such rows are given a key in step 40. Without
        // one the trigger would not fire and the upgrade would succeed.
        c.executeScript(u"INSERT INTO orders (id, order_amount, synced) VALUES ('o', 1, 0)"_qs);
        c.executeScript(
            u"CREATE TRIGGER frozen_orders BEFORE UPDATE ON orders BEGIN SELECT RAISE(ABORT, 'frozen'); END"_qs);
    }
    {
        AppDatabase db(f.path);
        EXPECT_FALSE(openingError(db).isEmpty());
    }
    SqlConnection c(f.path);
    EXPECT_EQ(c.userVersion(), 39);
    EXPECT_TRUE(hasEntity(c, u"uq_products_server_id"_qs)) << "step 36";
    EXPECT_TRUE(hasEntity(c, u"saved_filters"_qs)) << "step 38";
    EXPECT_TRUE(hasEntity(c, u"uq_orders_server_id"_qs)) << "step 39";
    // The trigger sits on orders alone, yet contacts must lack the column too, because all tables
    // of the step share one transaction.
    EXPECT_FALSE(hasColumn(c, u"contacts"_qs, u"idempotency_key"_qs)) << "step 40 is undone as a whole";
}

// Runs the migrator directly on a connection with a page limit, to see that running out of room is
// reported as such, rolled back, and harmless to a later opening.
TEST(UpgradeFailure, aFullDiskStopsTheStepWithItsOwnError)
{
    Folder f;
    buildAtVersion(f.path, 38);
    {
        SqlConnection c(f.path);
        // Each server id carries 120 hexadecimal digits from 60 random bytes. Over 5000 rows an
        // index on them needs more than 600,000 bytes, while two pages hold at most 131,072 even
        // at SQLite's largest page size. The ids differ, so no merge removes rows first.
        c.executeScript(u"INSERT INTO orders (id, order_amount, server_id) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                        "SELECT 'o-' || i, i, 'srv-' || i || hex(randomblob(60)) FROM n"_qs);
    }
    {
        // Room for a few pages more: the unique index of step 39 does not fit.
        SqlConnection c(f.path);
        const qint64 pages = c.select(u"PRAGMA page_count"_qs).at(0).integer(u"page_count");
        // The limit belongs to this connection and is not stored in the file. So the migration
        // must run on the same connection, and the opening at the end of the test is free of the
        // limit.
        c.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
        try {
            SchemaMigrator(c).migrate();
            ADD_FAILURE() << "the upgrade should have run out of room";
        } catch (const DatabaseException &e) {
            // The outer message names the step and must still contain SQLite's own reason.
            EXPECT_THAT(upgradeText(e.message()), HasSubstr("failed at step 39"));
            EXPECT_THAT(upgradeText(e.message()), HasSubstr("full"));
        }
        EXPECT_EQ(c.userVersion(), 38);
        // An open transaction left behind would keep the connection from starting another and hold
        // on to its locks.
        EXPECT_FALSE(c.inTransaction());
        // integrity_check gives a single row with "ok" when it finds nothing wrong.
        EXPECT_EQ(upgradeText(c.select(u"PRAGMA integrity_check"_qs).at(0).text(u"integrity_check")), "ok");
    }
    expectSameSchemaAsNewFile(shapeAfterOpening(f.path));
    EXPECT_EQ(storedVersion(f.path), AppDatabase::schemaVersion);
}

// ---- Files that are not opened ----

TEST(OpeningRefusal, aFileOfANewerVersionIsLeftUntouchedAndEveryOperationFails)
{
    // The file has real tables and a row, so a wrongly permitted operation would have something to
    // destroy. Only its version number lies beyond what this build knows.
    Folder f;
    buildAtVersion(f.path, 44);
    {
        SqlConnection c(f.path);
        insertRow(c, u"orders"_qs, {{u"id"_qs, u"o1"_qs}});
        c.setUserVersion(AppDatabase::schemaVersion + 1);
    }
    // Read after the raw connection has gone, so the setup's own writes are all included.
    const QByteArray bytes = fileBytes(f.path);
    {
        AppDatabase db(f.path);
        const QString error = openingError(db);
        EXPECT_THAT(upgradeText(error), HasSubstr("newer version"));
        EXPECT_THAT(upgradeText(error), HasSubstr(upgradeText(f.path)));
        // Raw statements, typed queries and transactions each have to report the failed opening;
        // none may reach the file by another way.
        EXPECT_THROW(await(db.rawExecute(u"DELETE FROM orders"_qs)), DatabaseException);
        EXPECT_THROW(await(db.select(db.orders())), DatabaseException);
        EXPECT_THROW(await(db.transaction([](SqlConnection &c) { return c.execute(u"DELETE FROM orders"_qs); })),
                     DatabaseException);
        EXPECT_EQ(upgradeText(openingError(db)), upgradeText(error));
    }
    {
        // A second object shows that the refusal comes from the file and not from what the first
        // one remembered.
        AppDatabase again(f.path);
        EXPECT_THAT(upgradeText(openingError(again)), HasSubstr("newer version"));
    }
    // Comparing every byte also catches a change in the file header that no query would show. The
    // version is read only afterwards, because that opens the file again.
    EXPECT_EQ(fileBytes(f.path), bytes);
    EXPECT_EQ(storedVersion(f.path), AppDatabase::schemaVersion + 1);
}

// SQLite reports version 0 for a file in which none was ever set, which is also what an empty new
// file gives. The presence of a table tells the two apart, so this file must not be filled with
// the application's schema.
TEST(OpeningRefusal, aFileWithTablesButNoVersionIsLeftUntouched)
{
    Folder f;
    {
        SqlConnection c(f.path);
        c.executeScript(u"CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me')"_qs);
    }
    const QByteArray bytes = fileBytes(f.path);
    AppDatabase db(f.path);
    EXPECT_THAT(upgradeText(openingError(db)), HasSubstr("no schema version"));
    // Closing comes before the comparison, so that anything the object might still write on
    // closing would be seen as well.
    db.close();
    EXPECT_EQ(fileBytes(f.path), bytes);
}

// The stored version is a signed number, so a negative one is possible. The tables are those of
// version 20, and the number must still not be taken as a starting point for upgrading; the
// message repeats it.
TEST(OpeningRefusal, aNegativeVersionIsLeftUntouched)
{
    Folder f;
    buildAtVersion(f.path, 20);
    {
        SqlConnection c(f.path);
        c.setUserVersion(-3);
    }
    const QByteArray bytes = fileBytes(f.path);
    AppDatabase db(f.path);
    EXPECT_THAT(upgradeText(openingError(db)), HasSubstr("schema version -3"));
    db.close();
    EXPECT_EQ(fileBytes(f.path), bytes);
}

// Three kinds of damage with their own reasons: plain text, a file shorter than a database header,
// and a real database cut in half. In each case the content must survive, as it may be the only
// copy.
TEST(OpeningRefusal, aFileThatIsNoDatabaseIsNotOverwritten)
{
    // The content is given as a function so that the costly one, which creates a whole database,
    // is built only when its turn comes.
    struct Case
    {
        const char *name;
        std::function<QByteArray()> content;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"text", [] { return QByteArray("These are my notes, not a database.\n").repeated(200); }, "not a database"},
        {"tiny", [] { return QByteArray("SQLite"); }, "not a database"},
        {"truncated",
         [] {
             // A real file whose last pages are gone.
             Folder whole;
             // 300 rows with codes of 200 characters hold 60,000 characters, so the file spans
             // many pages. The database object is gone when onOpened() returns, before the bytes
             // are read.
             onOpened(whole.path, [](SqlConnection &c) {
                 for (int i = 0; i < 300; ++i)
                     insertRow(
                         c, u"orders"_qs,
                         {{u"id"_qs, QStringLiteral("order-%1").arg(i)}, {u"coupon_code"_qs, QString(200, u'x')}});
             });
             const QByteArray bytes = fileBytes(whole.path);
             // The first half keeps a valid header, so the file is recognised as a database and
             // the damage is found only by noticing that pages are absent.
             return bytes.left(bytes.size() / 2);
         },
         "malformed"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Folder f;
        // Kept in a variable because the same bytes are written now and compared at the end; the
        // function is not called a second time.
        const QByteArray content = k.content();
        {
            // The end of the block closes the QFile, which writes out its buffer before the
            // database looks at the file.
            QFile out(f.path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        AppDatabase db(f.path);
        const QString error = openingError(db);
        EXPECT_THAT(upgradeText(error), HasSubstr(k.reason));
        EXPECT_THAT(upgradeText(error), HasSubstr(upgradeText(f.path)));
        EXPECT_THAT(upgradeText(error), HasSubstr("left untouched"));
        db.close();
        EXPECT_EQ(fileBytes(f.path), content);
    }
}

// Covers two paths that cannot be created: one below a plain file that stands where a folder
// should, and one in a folder that does not exist. The second also shows that opening does not
// make the missing folder.
TEST(OpeningRefusal, aFolderWhereNoFileCanBeMadeGivesAClearError)
{
    Folder f;
    {
        // Creates an empty ordinary file; the block closes it at once.
        QFile plain(f.dir.filePath(u"plain"_qs));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    for (const QString &path :
         {f.dir.filePath(u"plain/veltano_pos.db"_qs), f.dir.filePath(u"missing/veltano_pos.db"_qs)}) {
        SCOPED_TRACE(upgradeText(path));
        AppDatabase db(path);
        const QString error = openingError(db);
        EXPECT_THAT(upgradeText(error), HasSubstr("Cannot open the database file"));
        EXPECT_THAT(upgradeText(error), HasSubstr(upgradeText(path)));
        EXPECT_EQ(upgradeText(openingError(db)), upgradeText(error)) << "the failed opening is not retried";
    }
}

// ---- Progress of an upgrade ----

TEST(UpgradeProgress, reportsTheStepsDoneOutOfAllToDo)
{
    // A starting version, statements that prepare the file, and the exact sequence of
    // finished-step counts that the migrator must report.
    struct Case
    {
        const char *what;
        int from;
        std::vector<const char *> setUp;
        std::vector<int> done; // each report, in order
        bool fails;
    };
    const int last = AppDatabase::schemaVersion;
    // Version 44 is never reported alone: it commits with 45.
    std::vector<int> fromFirst;
    // The count is relative to the start, so reaching version v from version 1 reports v - 1, and
    // v = 1 gives the initial 0. Around the pair the sequence runs 42, 44: version 43, then 45.
    for (int v = 1; v <= last; ++v)
        if (v != 44)
            fromFirst.push_back(v - 1);
    // From 43: the pair, then one report for each later step.
    std::vector<int> fromPair = {0, 2};
    // After the pair has reported 2, version 46 would report 3, and so on up to the current
    // version.
    for (int v = 46; v <= last; ++v)
        fromPair.push_back(v - 43);
    // Each sequence begins with 0, reported before a step has finished. The failing case ends
    // there too: step 39 is the first one to do and is rolled back, so it must not be counted as
    // done.
    const Case cases[] = {
        {"every step from the first version", 1, {}, fromFirst, false},
        // Steps 44 and 45 commit together, so the count moves by two.
        {"the pair that commits together", 43, {}, fromPair, false},
        {"the last step", last - 1, {}, {0, 1}, false},
        {"a step that fails",
         38,
         {"INSERT INTO contacts (id, server_id, name) VALUES ('a', 'S', 'A'), ('b', 'S', 'B')",
          "CREATE TRIGGER keep_contacts BEFORE DELETE ON contacts BEGIN SELECT RAISE(ABORT, 'kept'); END"},
         {0},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        buildAtVersion(f.path, c.from);
        SqlConnection conn(f.path);
        for (const char *sql : c.setUp)
            conn.executeScript(str(sql));
        std::vector<int> done;
        // The total is the number of steps still to do for this file, not the number of the last
        // version, and it must be the same in every report.
        const int total = last - c.from;
        SchemaMigrator migrator(conn, [&](int d, int t) {
            EXPECT_EQ(t, total);
            done.push_back(d);
        });
        // The reports collected up to the exception stay in done, so the sequence is compared for
        // the failing case as well.
        if (c.fails)
            EXPECT_THROW(migrator.migrate(), DatabaseException);
        else
            migrator.migrate();
        EXPECT_EQ(done, c.done);
    }
}

// The first pass creates the schema in an empty file, the second finds it current. Neither is an
// upgrade, so a caller that shows progress on the first report shows nothing.
TEST(UpgradeProgress, aFileThatNeedsNoUpgradeReportsNothing)
{
    Folder f;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "a new file" : "a file of this version");
        // A new connection in each pass, on the same file, so the second pass starts from what the
        // first one left stored.
        SqlConnection conn(f.path);
        int reports = 0;
        SchemaMigrator(conn, [&](int, int) { ++reports; }).migrate();
        EXPECT_EQ(reports, 0);
    }
}

// The reports cross from the worker to the database object's thread, each before the opening's
// own answer.
TEST(UpgradeProgress, reachesTheDatabasesThreadBeforeTheOpeningAnswers)
{
    Folder f;
    buildAtVersion(f.path, 40);
    AppDatabase db(f.path);
    std::vector<std::pair<int, int>> seen;
    // With db as the context object the function runs in db's thread, queued when the signal comes
    // from another. The vector therefore needs no lock, as it is filled and read in the same
    // thread.
    QObject::connect(&db, &AppDatabase::upgradeProgress, &db, [&](int done, int total) {
        EXPECT_EQ(QThread::currentThread(), db.thread());
        seen.emplace_back(done, total);
    });
    // Nothing processes events after this returns, so a report that arrived later than the answer
    // would be missing from the vector below.
    await(db.open());
    const int total = AppDatabase::schemaVersion - 40;
    // An empty vector has no front() or back(), so the test must stop here if no report came.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(0, total));
    // The final report has to be there too: all steps done out of all, received before the
    // opening's answer.
    EXPECT_EQ(seen.back(), std::make_pair(total, total));
}
