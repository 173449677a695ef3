/*
 * Exercises the database layer from opening to closing: jobs run on a worker thread, callers await
 * their results, and committed writes are announced by table name, which also wakes watched
 * queries. Many tests take the database of a fresh TestScope and work on a real file; those about
 * refused files prepare a file first and open it with an AppDatabase of their own. The entity
 * table tests only look up names and need no database.
 */
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/entity_tables.h"
#include "schema_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Columns that are not passed are left to their defaults, such as the quantity of 0 that the
// update test counts on.
ProductsCompanion product(const QString &id, const QString &name = QStringLiteral("Tea"))
{
    return ProductsCompanion::insert(id, name, 2.5);
}

std::vector<Product> allProducts(AppDatabase &db)
{
    // Sorted by name, so the result does not depend on the order of inserting: Coffee comes before
    // Tea.
    return await(db.select(db.products(), {}, {}, QStringLiteral("name")));
}

} // namespace

TEST(AppDatabase, firstQueryCreatesTheFileAtTheCurrentVersion)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    EXPECT_FALSE(QFile::exists(scope.databasePath())) << "nothing is opened before the first query";
    // This first job is what opens and creates the file, so the version it reads is the one the
    // fresh schema was given.
    EXPECT_EQ(await(db.run([](SqlConnection &c) { return c.userVersion(); })), AppDatabase::schemaVersion);
    EXPECT_TRUE(QFile::exists(scope.databasePath()));
    EXPECT_EQ(QFileInfo(scope.databasePath()).fileName(), QStringLiteral("veltano_pos.db"));
}

TEST(AppDatabase, writesAheadInALogAndSyncsEveryCommitInFull)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Asks on the database's own connection. In SQLite the synchronous setting belongs to a
    // connection and is not stored in the file, so a second connection could not tell what this
    // one uses.
    const auto pragma = [&](const char *name) {
        return await(db.run([name](SqlConnection &c) {
            return c.select(u"PRAGMA "_qs + QLatin1String(name)).at(0).text(QString::fromLatin1(name));
        }));
    };
    EXPECT_EQ(pragma("journal_mode"), u"wal"_qs);
    EXPECT_EQ(pragma("synchronous"), u"2"_qs) << "full: a confirmed commit survives a power loss";

    // A commit is whole for any other reader of the file at once, before any checkpoint.
    await(db.insert(product(QStringLiteral("p1"))));
    // A second connection to the same file while the first is still open; it finds the row through
    // the write-ahead log.
    SqlConnection other(scope.databasePath());
    EXPECT_EQ(other.select(u"SELECT count(*) AS n FROM products"_qs).at(0).integer(u"n"_qs), 1);
}

TEST(AppDatabase, statementsRunOnOneWorkerThreadNotTheCaller)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Each job returns the address of the thread it ran on. The addresses are only compared, never
    // followed.
    QThread *first = await(db.run([](SqlConnection &) { return QThread::currentThread(); }));
    QThread *second = await(db.run([](SqlConnection &) { return QThread::currentThread(); }));
    EXPECT_NE(first, QThread::currentThread());
    EXPECT_EQ(first, second);
}

TEST(AppDatabase, aDocumentAndItsLinesCommitTogetherOrNotAtAll)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Attached before the failing transaction, so an announcement of the undone write would be
    // counted as well.
    QSignalSpy announced(&db, &AppDatabase::tablesChanged);

    // The order and its first line are already inserted when the third insert throws. The
    // exception leaving the job is what undoes them, and it reaches the awaiter with its own type.
    EXPECT_THROW(await(db.transaction([](SqlConnection &c) {
                     c.insert(OrdersCompanion::insert(QStringLiteral("o1"), 10.0));
                     c.insert(OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"),
                                                          QStringLiteral("p1"), QStringLiteral("Tea"), 1.0, 10.0));
                     // The second line lacks its product: the whole sale is refused.
                     OrderItemsCompanion bad;
                     bad.id = QStringLiteral("i2");
                     bad.orderId = QStringLiteral("o1");
                     c.insert(bad);
                 })),
                 InvalidDataException);
    EXPECT_TRUE(await(db.select(db.orders())).empty());
    EXPECT_TRUE(await(db.select(db.orderItems())).empty());

    await(db.transaction([](SqlConnection &c) {
        c.insert(OrdersCompanion::insert(QStringLiteral("o1"), 10.0));
        c.insert(OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), QStringLiteral("p1"),
                                             QStringLiteral("Tea"), 1.0, 10.0));
    }));
    EXPECT_EQ(await(db.select(db.orderItems())).size(), 1u);
    // The announcement may arrive after the await has returned, so the event loop must run before
    // the signals are counted.
    ASSERT_TRUE(waitUntil([&] { return announced.count() >= 1; }));
    // Only the committed write is announced, once, with both tables.
    ASSERT_EQ(announced.count(), 1);
    // The first argument of the first signal: one set naming both tables, not one signal for each
    // insert.
    const auto tables = announced.at(0).at(0).value<QSet<QString>>();
    EXPECT_EQ(tables, (QSet<QString>{QStringLiteral("orders"), QStringLiteral("order_items")}));
}

TEST(AppDatabase, errorsOfAJobReachTheAwaiterAndTheNextJobStillRuns)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // An SQL error arrives as DatabaseException, while an exception thrown by the job itself keeps
    // its type. The last query shows that neither of them stops the worker.
    EXPECT_THROW(await(db.rawSelect(QStringLiteral("SELECT * FROM no_such_table"))), DatabaseException);
    EXPECT_THROW(await(db.run([](SqlConnection &) -> int { throw std::runtime_error("boom"); })), std::runtime_error);
    EXPECT_EQ(await(db.rawSelect(QStringLiteral("SELECT 1 AS one"))).at(0).integer(u"one"), 1);
}

TEST(AppDatabase, rawSqlBindsValuesSoTextCannotChangeTheStatement)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.insert(product(QStringLiteral("p1"))));
    // Pasted into the statement, this text would make the condition true for every row and return
    // p1. Bound as a value it is merely a name no product has, so the result is empty.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_TRUE(await(db.rawSelect(QStringLiteral("SELECT id FROM products WHERE name = ?"), {hostile})).empty());
    // A text holding two statements is refused as a whole; the product count below shows that the
    // table is still there.
    EXPECT_THROW(await(db.rawSelect(QStringLiteral("SELECT 1; DROP TABLE products"))), DatabaseException);
    EXPECT_EQ(allProducts(db).size(), 1u);
}

TEST(AppDatabase, watchedQueryRerunsAfterTypedWritesAndMarkedRawWritesOnly)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // The length tells how often the watch has delivered, and the last entry is the newest count
    // of active products.
    std::vector<size_t> deliveries;
    // The first argument names the tables whose writes wake the watch, the second is the query to
    // rerun and the third receives each result. The watch lasts as long as the returned handle.
    auto watch = db.watch<size_t>(
        {QStringLiteral("products")},
        [](SqlConnection &c) { return c.select<ProductsTable>(QStringLiteral("active = 1")).size(); },
        [&](const size_t &n) { deliveries.push_back(n); });
    // The first delivery comes without any write, so a new watch starts with the current result.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries.back(), 0u);

    await(db.insert(product(QStringLiteral("p1"))));
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    EXPECT_EQ(deliveries.back(), 1u);

    // A write to another table does not wake the watch.
    await(db.insert(UnitsCompanion::insert(QStringLiteral("u1"), QStringLiteral("Piece"))));
    // A raw write refreshes only when the writer names the table.
    await(db.rawExecute(QStringLiteral("UPDATE products SET active = 0")));
    // There is no event to wait for when nothing should happen, so the loop runs for a while to
    // let a wrong delivery show itself.
    QTest::qWait(50);
    EXPECT_EQ(deliveries.size(), 2u);
    // The same statement as before, now naming its table. The watch had last delivered 1, as the
    // unnamed update went unnoticed, and only this rerun finds 0 active products.
    await(db.rawExecute(QStringLiteral("UPDATE products SET active = 0"), {}, {QStringLiteral("products")}));
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 3; }));
    EXPECT_EQ(deliveries.back(), 0u);

    // Dropping the handle ends the watch; the insert that follows would otherwise bring a fourth
    // delivery.
    watch.reset();
    await(db.insert(product(QStringLiteral("p2"))));
    QTest::qWait(50);
    EXPECT_EQ(deliveries.size(), 3u) << "a destroyed watch delivers nothing";
}

TEST(AppDatabase, watchFoldsABurstOfWritesIntoFewRuns)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    int runs = 0;
    size_t last = 0;
    auto watch = db.watch<size_t>(
        {QStringLiteral("products")}, [](SqlConnection &c) { return c.select<ProductsTable>().size(); },
        [&](const size_t &n) {
            ++runs;
            last = n;
        });
    // The writes are all started first and awaited afterwards. Awaiting each one in turn would
    // give the watch time to rerun between them, and there would be no burst to fold.
    std::vector<QCoro::Task<qint64>> writes;
    for (int i = 0; i < 50; ++i)
        writes.push_back(db.insert(product(QStringLiteral("p%1").arg(i))));
    for (auto &w : writes)
        await(std::move(w));
    // Folding may skip counts in between but not the final one, so the last delivery has to be 50.
    // The number of runs, the initial one included, must still be lower than the number of writes.
    ASSERT_TRUE(waitUntil([&] { return last == 50; }));
    EXPECT_LT(runs, 50);
}

TEST(AppDatabase, aFailedOpeningFailsEveryLaterOperationWithTheSameError)
{
    TestScope scope;
    // An ordinary file stands where the path needs a folder, so opening fails for every user,
    // whatever rights the account has.
    const QString blocker = QDir(scope.dataDir()).filePath(QStringLiteral("not-a-folder"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AppDatabase db(QDir(blocker).filePath(QStringLiteral("veltano_pos.db")));
    QString first, second;
    try {
        await(db.rawSelect(QStringLiteral("SELECT 1")));
    } catch (const DatabaseException &e) {
        first = e.message();
    }
    // The second attempt has to give the text of the first failure again, not a follow-up error
    // that would hide the cause.
    try {
        await(db.rawSelect(QStringLiteral("SELECT 1")));
    } catch (const DatabaseException &e) {
        second = e.message();
    }
    EXPECT_TRUE(first.contains(QStringLiteral("Cannot open the database file"))) << first.toStdString();
    EXPECT_EQ(first, second);
}

TEST(AppDatabase, aClosedDatabaseCannotBeReopened)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.insert(product(QStringLiteral("p1"))));
    db.close();
    try {
        await(db.rawSelect(QStringLiteral("SELECT 1")));
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below does not swallow it.
        FAIL() << "a closed database answered";
    } catch (const DatabaseException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("closed")));
    }
}

TEST(AppDatabase, closingFinishesTheWorkAlreadyAskedForAndAnswersItsCallers)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // Makes sure the database is open, so that the rest is about closing with work pending and not
    // about opening.
    await(db.rawSelect(QStringLiteral("SELECT 1")));
    // Asked for and not awaited, as a screen closing with the application would leave it.
    QCoro::Task<qint64> write = db.insert(product(QStringLiteral("late")));
    db.close();
    // Delivers by hand what was posted to db, so the answer of the pending write can arrive
    // although the database is already closed.
    QCoreApplication::sendPostedEvents(&db);
    EXPECT_NO_THROW(await(std::move(write)));
    // Reading from the reopened file shows that the row was really stored and that its caller was
    // not merely told so.
    scope.reopenDatabase();
    const SqlRows rows = await(scope.database().rawSelect(QStringLiteral("SELECT id FROM products")));
    ASSERT_EQ(rows.size(), 1u);
}

TEST(AppDatabase, typedUpdateAndDeleteTouchOnlyMatchingRows)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    await(db.insert(product(QStringLiteral("p1"), QStringLiteral("Tea"))));
    await(db.insert(product(QStringLiteral("p2"), QStringLiteral("Coffee"))));
    // An update writes only the fields that were set, which is why the name Tea is still there
    // afterwards.
    ProductsCompanion change;
    change.quantity = 7.0;
    change.synced = true;
    EXPECT_EQ(await(db.update(change, QStringLiteral("id = ?"), {QStringLiteral("p1")})), 1);
    ProductsCompanion fromExpression;
    // SQLite works this out from the stored value, with no read beforehand: the 7 written above
    // becomes 7 - 2 = 5.
    fromExpression.quantity = Value<double>::sqlExpression(QStringLiteral("quantity - 2"));
    EXPECT_EQ(await(db.update(fromExpression, QStringLiteral("id = ?"), {QStringLiteral("p1")})), 1);
    const auto rows = allProducts(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(rows[1].quantity, 5.0);
    EXPECT_TRUE(rows[1].synced);
    // Coffee is first because of the sorting by name, and its quantity is still the default, as
    // the condition matched only p1.
    EXPECT_DOUBLE_EQ(rows[0].quantity, 0.0);
    // Like update, this returns the number of rows affected.
    EXPECT_EQ(await(db.deleteWhere(db.products(), QStringLiteral("id = ?"), {QStringLiteral("p2")})), 1);
    EXPECT_EQ(allProducts(db).size(), 1u);
}

TEST(EntityTables, knownTypesMapToTheirTablesAndUnknownOnesAreRefused)
{
    // Two types may lead to the same table, as grn and goods_received_note do, and plurals such as
    // employee_salaries are not formed by just adding an s.
    const std::pair<const char *, const char *> cases[] = {{"product", "products"},
                                                           {"grn", "goods_received_notes"},
                                                           {"goods_received_note", "goods_received_notes"},
                                                           {"employee_salary", "employee_salaries"},
                                                           {"unit_conversion", "unit_conversions"}};
    for (const auto &[type, table] : cases) {
        const TableInfo *t = EntityTables::tableFor(QString::fromLatin1(type));
        ASSERT_NE(t, nullptr) << type;
        EXPECT_EQ(t->sqlName(), QString::fromLatin1(table));
    }
    // Names must match exactly, so a capital letter is enough to find nothing. tableFor reports
    // this with a null pointer, while requireTable throws.
    for (const char *unknown : {"products; DROP TABLE orders", "Product", "", "sync_queue"})
        EXPECT_EQ(EntityTables::tableFor(QString::fromLatin1(unknown)), nullptr) << unknown;
    EXPECT_THROW(EntityTables::requireTable(u"refundz"), DatabaseException);
}

TEST(EntityTables, kindsQueuedUnderAnotherRecordHaveNoTableOfTheirOwnButMoveWithIt)
{
    // A stock adjustment is queued under its product's id, a count under its line's: they are
    // marked on that row, never written back as records of their own, and a merge of the row
    // takes their queued changes along.
    for (const char *borrowed : {"stock_adjustment", "stock_take_count"}) {
        EXPECT_EQ(EntityTables::tableFor(QString::fromLatin1(borrowed)), nullptr) << borrowed;
        // A null from tableFor alone does not mean that the type is unknown. The entry tells the
        // two apart, as a borrowed kind has one with its row marked Borrowed.
        const EntityTables::Entry *e = EntityTables::entry(QString::fromLatin1(borrowed));
        ASSERT_NE(e, nullptr) << borrowed;
        EXPECT_EQ(e->row, EntityTables::Row::Borrowed) << borrowed;
    }
    // The reverse lookup, from a table to the types queued under its rows. It includes borrowed
    // kinds, so products gives stock_adjustment too, while order_items has none.
    EXPECT_EQ(EntityTables::typesNaming(u"products"), (QStringList{u"product"_qs, u"stock_adjustment"_qs}));
    EXPECT_EQ(EntityTables::typesNaming(u"goods_received_notes"), (QStringList{u"goods_received_note"_qs, u"grn"_qs}));
    EXPECT_TRUE(EntityTables::typesNaming(u"order_items").isEmpty());

    // Lookup names are a set of their own in camel case. Below, the table name stock_takes and the
    // entity type grn are both refused, though each is valid in its own place.
    const std::pair<const char *, const char *> lookups[] = {
        {"stockTakes", "stock_takes"}, {"goodsReceivedNotes", "goods_received_notes"}, {"contacts", "contacts"}};
    for (const auto &[name, table] : lookups) {
        const TableInfo *t = EntityTables::tableForLookupName(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->sqlName(), QString::fromLatin1(table));
    }
    for (const char *unknown : {"stock_takes", "supplierPayments", "grn", ""})
        EXPECT_EQ(EntityTables::tableForLookupName(QString::fromLatin1(unknown)), nullptr) << unknown;
}

TEST(AppDatabase, manyDistinctStatementTextsStillRunAndReadBack)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    // More distinct texts than the connection keeps prepared: each still runs correctly.
    const int total = await(db.run([](SqlConnection &c) {
        // All 600 statements run in one job on the same connection, and each returns its own
        // number. A prepared statement used for the wrong text would change the sum of 0 to 599,
        // which is 179700.
        int sum = 0;
        for (int i = 0; i < 600; ++i)
            sum += int(c.select(QStringLiteral("SELECT %1 AS v").arg(i)).at(0).integer(u"v"));
        return sum;
    }));
    EXPECT_EQ(total, 599 * 600 / 2);
}

namespace {

// Opening for writing empties the file first, so it ends up with exactly these bytes. A failed
// ASSERT returns only from this helper, not from the test that called it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file this build made and left closed, at the current version.
void makeCurrentFile(const QString &path)
{
    // The database goes out of scope on return, so the callers can change the file's bytes while
    // it is not in use.
    AppDatabase db(path);
    await(db.open());
}

} // namespace

TEST(AppDatabase, aFileThatCannotBeUsedIsRefusedWithItsReasonAndLeftAsItIs)
{
    struct Case
    {
        const char *name;
        // Prepares the file at the given path. The field says holds a piece of text that the
        // refusal must contain, next to the path itself.
        std::function<void(const QString &)> make;
        DatabaseFileProblem problem;
        const char *says;
    };
    const Case cases[] = {
        {"not SQLite",
         [](const QString &path) { writeBytes(path, QByteArray("Shop notes, not a database.\n").repeated(100)); },
         DatabaseFileProblem::notADatabase, "not a database"},
        {"from a newer build",
         [](const QString &path) {
             makeCurrentFile(path);
             // The temporary connection ends with this statement, so the file is closed again
             // before the test opens it.
             SqlConnection(path).setUserVersion(AppDatabase::schemaVersion + 1);
         },
         DatabaseFileProblem::newerVersion, "newer version"},
        // SQLite may read but not write a file whose header asks for a newer writer; this is what
        // a write-protected file looks like to it, and it holds for every user (root included).
        {"read-only at the current version",
         [](const QString &path) {
             makeCurrentFile(path);
             QByteArray bytes = schema_fixtures::fileBytes(path);
             // Offset 18 of the SQLite header holds the write version. The format defines 1 and 2,
             // so 3 leaves the file readable but not writable.
             bytes[18] = 3;
             writeBytes(path, bytes);
         },
         DatabaseFileProblem::readOnly, "can be read but not written"},
        {"read-only at an older version",
         [](const QString &path) {
             makeCurrentFile(path);
             // Opening an older version calls for an upgrade, which has to write, so this case
             // meets the write protection by another way and expects another wording.
             SqlConnection(path).setUserVersion(AppDatabase::schemaVersion - 1);
             QByteArray bytes = schema_fixtures::fileBytes(path);
             bytes[18] = 3;
             writeBytes(path, bytes);
         },
         DatabaseFileProblem::readOnly, "readonly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no file or log is left over from the one before; it is
        // deleted at the end of the round.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("veltano_pos.db"));
        c.make(path);
        // Taken once the case is prepared but before the database is created, so the comparison at
        // the end covers everything that opening does.
        const QByteArray before = schema_fixtures::fileBytes(path);
        AppDatabase db(path);
        std::optional<DatabaseException> refused;
        try {
            await(db.open());
        } catch (const DatabaseException &e) {
            // Copied out, because e ends with the handler and the checks below still need its
            // problem and message.
            refused = e;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->fileProblem(), c.problem);
        EXPECT_TRUE(refused->message().contains(QString::fromLatin1(c.says))) << refused->message().toStdString();
        EXPECT_TRUE(refused->message().contains(path)) << refused->message().toStdString();
        // Every later operation fails alike: nothing can report a save that never happened.
        EXPECT_THROW(await(db.insert(product(QStringLiteral("p1")))), DatabaseException);
        // Closed before the bytes are read again, so that anything written while closing would
        // show up as a difference too.
        db.close();
        EXPECT_EQ(schema_fixtures::fileBytes(path), before);
    }
}

TEST(AppDatabase, aFileThatCanBeUsedOpensWithNoProblem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltano_pos.db"));
    // The counterpart of the refused files: one database creates the file and a second one opens
    // it, and the insert shows that it can also be written.
    makeCurrentFile(path);
    AppDatabase db(path);
    await(db.open());
    await(db.insert(product(QStringLiteral("p1"))));
    EXPECT_EQ(allProducts(db).size(), 1u);
}
