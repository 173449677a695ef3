// Catalogue figures on a catalogue of 100,000 products, each with one variant:
//  - a product page at offset 50,000 (ProductRepository::getPage), against the same statement
//    stepped through bare SQLite on the same connection;
//  - a product search over products and variants (ProductRepository::watchAll, until its first
//    result arrives), against the same statement stepped bare;
//  - 10,000 product CSV lines imported, against 10,000 bare ProductRepository::create calls with
//    the same values (each one transaction with its queued change, as the import makes them).
// Measured and baseline runs alternate, so both see the machine in the same state.
#include "bench_statements.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "features/products/data/product_csv.h"
#include "features/products/data/product_import_service.h"
#include "features/products/data/product_repository.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// Also the modulus in productName() and, halved, the offset in benchPage(), so changing it moves
// the names and the page as well as the size.
constexpr int kProducts = 100000;
constexpr int kRounds = 5;
constexpr int kImportLines = 10000;
// Must divide kImportLines evenly: 10,000 lines over 4 rounds are 2,500 each, and a remainder
// would be left out while the printed figures still name all the lines.
constexpr int kImportRounds = 4;
constexpr int kCategories = 10;

using Bench = OfflineBenchScope;

// 7919 shares no factor with 100,000, so the remainders are a permutation and no two products
// share a name. Product 1 becomes "Product 007919" and product 13 (102,947 less 100,000) "Product
// 002947", which sorts before it.
QString productName(int i)
{
    // Spread over the alphabet, so the name order is not the insertion order.
    return u"Product %1"_qs.arg((qint64(i) * 7919) % kProducts, 6, 10, QLatin1Char('0'));
}

void seed(Bench &b)
{
    // One transaction holds all 200,010 inserts, so they share a single commit. The categories go
    // in first, since the products refer to them by id.
    auto seeded = b.db().transaction([](SqlConnection &c) {
        for (int i = 0; i < kCategories; ++i)
            c.execute(u"INSERT INTO categories (id, name) VALUES (?, ?)"_qs,
                      {u"cat-%1"_qs.arg(i), u"Category %1"_qs.arg(i)});
        for (int i = 0; i < kProducts; ++i) {
            const QString id = u"p-%1"_qs.arg(i);
            c.execute(u"INSERT INTO products (id, name, code, name_ar, selling_price, category_id, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"_qs,
                      {id, productName(i), u"C%1"_qs.arg(i), u"منتج %1"_qs.arg(i), double(i % 500) + 0.5,
                       u"cat-%1"_qs.arg(i % kCategories), qint64(1700000000 + i)});
            // The index is padded to eight digits behind "62", so variant 4242 has the barcode
            // 6200004242 and is among the rows that the search for 4242 can meet.
            c.execute(u"INSERT INTO product_variants (id, product_id, name, code, barcode) VALUES (?, ?, ?, ?, ?)"_qs,
                      {u"v-%1"_qs.arg(i), id, u"Size %1"_qs.arg(i % 7), u"VC%1"_qs.arg(i),
                       u"62%1"_qs.arg(i, 8, 10, QLatin1Char('0'))});
        }
    });
    QCoro::waitFor(seeded);
}

// Steps the statement through SQLite's own API, reading every column as the typed reads do.
qint64 bareRows(SqlConnection &c, const QString &sql, const SqlArgs &args)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(c.handle()));
    BenchStatements::bindAll(stmt, args);
    // Holds two figures in one number: each row adds 1,000,000, and each column read adds at most
    // 1. The low part gives every decoded value a use, and the final division drops it while it
    // stays under 1,000,000. Fifty rows of 12 columns give at most 50,000,600, which comes back as
    // 50.
    qint64 seen = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < columns; ++col) {
            switch (sqlite3_column_type(stmt, col)) {
            case SQLITE_INTEGER:
                seen += sqlite3_column_int64(stmt, col) & 1;
                break;
            case SQLITE_FLOAT:
                seen += sqlite3_column_double(stmt, col) > 0;
                break;
            case SQLITE_TEXT:
                seen += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col))
                            .size() &
                        1;
                break;
            // NULL and blob columns add nothing; for them only the type is looked up.
            default:
                break;
            }
        }
        seen += 1000000;
    }
    sqlite3_finalize(stmt);
    return seen / 1000000;
}

// The time covers the whole trip through run() and back, with the statement prepared, bound,
// stepped and finalized anew on each call, not the stepping alone. The row count goes out through
// rows, so that callers can hold it against the repository's answer.
qint64 timeBare(Bench &b, const QString &sql, const SqlArgs &args, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = QCoro::waitFor(b.db().run([sql, args](SqlConnection &c) { return bareRows(c, sql, args); }));
    return t.nsecsElapsed();
}

// Sums of nanoseconds over all rounds, so value() is a ratio of totals and slow rounds weigh more.
// Bare rounds of 10 and 30 with measured ones of 12 and 33 give 45 / 40 = 1.125, not the mean of
// 1.2 and 1.1. At least one bare round must be added before value() means anything.
struct Ratio
{
    qint64 measured = 0;
    qint64 bare = 0;
    double value() const { return double(measured) / double(bare); }
};

Ratio benchPage(Bench &b)
{
    ProductRepository &products = b.scope->service<ProductRepository>();
    ProductPageQuery query;
    query.offset = kProducts / 2;
    // The statement and its values come from the repository itself, so the baseline runs the SQL
    // for this very query and not a copy that could drift from it.
    const auto [sql, args] = ProductRepository::pageStatement(query);
    Ratio r;
    qint64 rows = 0;
    // Warm-up: pages of the file in the cache, statements prepared.
    timeBare(b, sql, args, &rows);
    QCoro::waitFor(products.getPage(query));
    for (int round = 0; round < kRounds; ++round) {
        r.bare += timeBare(b, sql, args, &rows);
        QElapsedTimer t;
        t.start();
        const std::vector<Product> page = QCoro::waitFor(products.getPage(query));
        r.measured += t.nsecsElapsed();
        // Both roads must return the same number of rows, and a full page; otherwise the ratio
        // would compare unequal work.
        if (qint64(page.size()) != rows || page.size() != size_t(ProductRepository::pageSize))
            qFatal("the page holds %d rows, the bare statement %lld", int(page.size()), rows);
    }
    return r;
}

Ratio benchSearch(Bench &b)
{
    ProductRepository &products = b.scope->service<ProductRepository>();
    const QString search = u"4242"_qs;
    const QString pattern = u"%"_qs + search + u"%"_qs;
    // Parentheses make seven copies of the pattern, bound as ?1 to ?7; braces would make a list of
    // two values, 7 and the pattern. The count has to follow the placeholders in
    // watchAllSearchSql().
    const SqlArgs args(7, pattern);
    const QString sql = ProductRepository::watchAllSearchSql();
    const auto watched = [&products, &search]() -> size_t {
        // Empty until the first result arrives, which keeps "no answer yet" apart from a result of
        // no rows. It is declared before the watch, so the watch is destroyed first and its
        // callback does not outlive the variable it writes to.
        std::optional<size_t> found;
        auto watch = products.watchAll(search, [&found](const std::vector<Product> &rows) { found = rows.size(); });
        // The callback is delivered while this thread's events are processed; WaitForMoreEvents
        // sleeps between events instead of spinning.
        while (!found)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return *found;
    };
    Ratio r;
    qint64 rows = 0;
    timeBare(b, sql, args, &rows);
    watched();
    for (int round = 0; round < kRounds; ++round) {
        r.bare += timeBare(b, sql, args, &rows);
        QElapsedTimer t;
        t.start();
        const size_t found = watched();
        // Includes setting up the watch and dropping it again, as both happen inside watched().
        r.measured += t.nsecsElapsed();
        // Zero matches fail too, because two empty results would agree without having tested the
        // search.
        if (qint64(found) != rows || found == 0)
            qFatal("the search found %d products, the bare statement %lld", int(found), rows);
    }
    std::printf("search \"%s\": %lld products\n", qPrintable(search), rows);
    return r;
}

// Line k of the import file, and the product it stands for.
QStringList importLine(int k)
{
    // The fields stand in the column order of ProductCsv::header(), and their values must stay
    // equal to those in importedProduct(). The category is given by name here and by id there: for
    // k = 23, "Category 3" and cat-3, which seed() pairs.
    return {u"IMP%1"_qs.arg(k),
            u"Imported %1"_qs.arg(k),
            u"مستورد %1"_qs.arg(k),
            u"12.5"_qs,
            u"7.25"_qs,
            u"3"_qs,
            u"15"_qs,
            u"0"_qs,
            u"flat"_qs,
            u"Category %1"_qs.arg(k % kCategories),
            QString(),
            QString()};
}

NewProduct importedProduct(int k)
{
    NewProduct p;
    p.code = u"IMP%1"_qs.arg(k);
    p.name = u"Imported %1"_qs.arg(k);
    p.nameAr = u"مستورد %1"_qs.arg(k);
    p.sellingPrice = 12.5;
    p.purchasePrice = 7.25;
    p.quantity = 3;
    p.tax = 15;
    p.discount = 0;
    p.categoryId = u"cat-%1"_qs.arg(k % kCategories);
    return p;
}

// Creates the products from `from` up to, but not including, from + count, each awaited before the
// next starts, so no two creates overlap. The repository is held by reference and must outlive the
// task.
QCoro::Task<void> createAll(ProductRepository &products, int from, int count)
{
    for (int k = from; k < from + count; ++k) {
        auto created = products.create(importedProduct(k));
        co_await created;
    }
}

Ratio benchImport(Bench &b)
{
    ProductRepository &products = b.scope->service<ProductRepository>();
    ProductImportService &importer = b.scope->service<ProductImportService>();
    const int perRound = kImportLines / kImportRounds;
    // Writes the header and the lines to a file named after its first index, so each round has its
    // own. The file is closed when the lambda returns, which puts its bytes on disk before the
    // importer opens it.
    const auto fileOf = [&](int from, int count) {
        std::vector<QStringList> lines{ProductCsv::header()};
        for (int k = from; k < from + count; ++k)
            lines.push_back(importLine(k));
        const QString path = b.dir.filePath(u"import-%1.csv"_qs.arg(from));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ProductCsv::write(lines)) < 0)
            qFatal("the import file could not be written");
        return path;
    };
    // Warm-up of both roads.
    QCoro::waitFor(createAll(products, -100, 50));
    // The warm-up uses indices -100 to -51 for the creates and -50 to -1 for the file, below those
    // of the timed rounds, so no product code is made twice.
    QCoro::waitFor(importer.importFromCsv(fileOf(-50, 50)));

    Ratio r;
    for (int round = 0; round < kImportRounds; ++round) {
        const int from = round * perRound;
        // Written before the timer starts, so making the file is not counted as import time.
        const QString path = fileOf(from, perRound);
        QElapsedTimer t;
        t.start();
        // The bare creates take indices from 10,000 up, clear of the imported ones: in round 2 the
        // file holds 5,000 to 7,499 and the creates make 15,000 to 17,499.
        QCoro::waitFor(createAll(products, kImportLines + from, perRound));
        r.bare += t.nsecsElapsed();
        t.restart();
        const ImportResult result = QCoro::waitFor(importer.importFromCsv(path));
        r.measured += t.nsecsElapsed();
        // A skipped or failed line would make the import look faster than it is, so the run ends
        // unless every line became a product.
        if (result.imported != perRound || result.errorCount != 0)
            qFatal("the import made %d products with %d errors", result.imported, result.errorCount);
    }
    return r;
}

// Turns summed nanoseconds into milliseconds per run, so runs must be the number of rounds added
// into r. For the import one run is 2,500 products. The target is only printed; missing it does
// not change the exit code.
void report(const char *what, const Ratio &r, int runs, double target)
{
    std::printf("%s: %.2f ms against bare %.2f ms per run: ratio %.2f (target at most %.2f)\n", what,
                double(r.measured) / 1e6 / runs, double(r.bare) / 1e6 / runs, r.value(), target);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Debug, info and warning messages are formatted to empty text; critical and fatal ones keep
    // theirs, so the qFatal checks still say what went wrong.
    qSetMessagePattern(u"%{if-critical}%{message}%{endif}%{if-fatal}%{message}%{endif}"_qs);
    Bench b;
    QElapsedTimer t;
    t.start();
    seed(b);
    std::printf("seeded %d products and %d variants in %lld ms\n", kProducts, kProducts, t.elapsed());

    // The page and the search come before the import, which adds over 20,000 products and would
    // leave them a larger catalogue than the one described.
    report("getPage at offset 50,000", benchPage(b), kRounds, 1.3);
    report("watchAll search", benchSearch(b), kRounds, 1.3);
    const Ratio import = benchImport(b);
    std::printf("import: %d lines in %.0f ms, %d bare creates in %.0f ms\n", kImportLines,
                double(import.measured) / 1e6, kImportLines, double(import.bare) / 1e6);
    report("import of 10,000 CSV lines", import, kImportRounds, 1.25);
    return 0;
}
