/*
 * Tests product export to CSV and import from it, with the database and the files of a TestScope.
 * An import test writes its bytes to a file, awaits the import service, then compares two flat
 * texts: the products read back with SQL and the errors of the result. The export tests fill the
 * tables directly and compare the file byte for byte. The last test joins both directions,
 * carrying a file from one scope to a second one. Tests that import sign in offline first, and the
 * queue entries they leave are checked as well.
 */
#include "features/products/data/product_export_service.h"
#include "features/products/data/product_import_service.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "std_text.h"
#include "test_scope.h"

#include "core/db/app_database.h"
#include "core/utils/number_text.h"
#include "features/products/data/product_csv.h"
#include "features/products/data/product_repository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The UTF-8 byte-order mark: exports and the template start with it, while imports are tried both
// with and without it.
const QByteArray bom("\xEF\xBB\xBF");
// Twelve columns in a fixed order, so a data line needs at least eleven separating commas.
const QByteArray headerLine("Code,Name (EN),Name (AR),Selling Price,Purchase Price,Quantity,Tax%,Discount,"
                            "Discount Type,Category,Brand,Unit");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has a result. After a failed open the comparison in the caller sees empty
    // bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << s(path);
    return file.readAll();
}

// The default name is reused, and opening for writing truncates, so a second import in the same
// scope replaces the first file. The QFile closes on return, which puts the bytes on disk before
// the importer opens the path.
QString writeFile(TestScope &scope, const QByteArray &bytes, const QString &name = u"in.csv"_qs)
{
    const QString path = scope.dataDir() + u"/"_qs + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Every product, oldest first, as one line: its texts, its figures as the file writes them and
// the names of its category, brand and unit.
QStringList productLines(TestScope &scope)
{
    QStringList out;
    // LEFT JOIN keeps products that have no category, brand or unit; an inner join would drop them
    // from the comparison without a trace.
    const SqlRows rows = await(scope.database().rawSelect(
        u"SELECT p.code, p.name, p.name_ar, p.selling_price, p.purchase_price, p.quantity, p.tax, p.discount, "
        "p.discount_type, c.name AS category, b.name AS brand, u.name AS unit FROM products p "
        "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN brands b ON b.id = p.brand_id "
        "LEFT JOIN units u ON u.id = p.unit_id ORDER BY p.rowid"_qs));
    for (const SqlRow &r : rows) {
        // A NULL code or name is shown as <null>, so that it differs from an empty text. The names
        // joined in at the end get no such mark: a missing one leaves its place empty, as in
        // "flat|||".
        QStringList cells;
        for (const char *text : {"code", "name", "name_ar"})
            cells << (isNull(r.value(QString::fromLatin1(text))) ? u"<null>"_qs : r.text(QString::fromLatin1(text)));
        for (const char *figure : {"selling_price", "purchase_price", "quantity", "tax", "discount"})
            cells << NumberText::write(r.real(QString::fromLatin1(figure)));
        for (const char *text : {"discount_type", "category", "brand", "unit"})
            cells << r.text(QString::fromLatin1(text));
        out << cells.join(u"|"_qs);
    }
    return out;
}

// Gives texts such as "2 Code: already_exists", where the header is row 1 and the first data line
// row 2. Field and message go into one arg() call, which fills both places in a single pass, so a
// percent sign in the field name "Tax%" cannot be taken for a place of its own.
QString errorsOf(const ImportResult &result)
{
    QStringList out;
    for (const ImportError &e : result.errors)
        out << u"%1 %2: %3"_qs.arg(e.row).arg(e.field, e.message);
    return out.join(u"; "_qs);
}

// The callback holds only the pointer, so the vector has to live until the import ends; await sees
// to that by returning after the last call. A failed import throws out of this helper.
ImportResult importBytes(TestScope &scope, const QByteArray &bytes, std::vector<double> *progress = nullptr)
{
    const QString path = writeFile(scope, bytes);
    return await(scope.appScope().service<ProductImportService>().importFromCsv(path, [progress](double value) {
        if (progress)
            progress->push_back(value);
    }));
}

} // namespace

TEST(ProductExport, theFileHoldsTheActiveProductsByNameInTheFixedLayout)
{
    TestScope scope;
    signInOffline(scope);
    execute(scope.database(),
            u"INSERT INTO categories (id, name, active) VALUES ('c1', 'Drinks', 1), ('c2', 'Old', 0)"_qs);
    execute(scope.database(), u"INSERT INTO brands (id, name) VALUES ('b1', 'Acme')"_qs);
    execute(scope.database(), u"INSERT INTO units (id, name) VALUES ('u1', 'Box')"_qs);
    // Inserted as Tea, Bread, Archived, but the file is ordered by name and leaves out the
    // inactive p3. Bread points to an inactive category and to a brand id with no row, to show
    // that both give an empty cell.
    execute(scope.database(),
            u"INSERT INTO products (id, code, name, name_ar, selling_price, purchase_price, quantity, tax, discount, "
            "discount_type, category_id, brand_id, unit_id, active) VALUES "
            "('p1', '00123', 'Tea, \"green\"', 'شاي', 10, 6.5, 2.25, 15, 0.1, 'percent', 'c1', 'b1', 'u1', 1), "
            "('p2', NULL, 'Bread', NULL, 10, 0, 0, 0, 0, 'flat', 'c2', 'gone', NULL, 1), "
            "('p3', NULL, 'Archived', NULL, 1, 0, 0, 0, 0, 'flat', NULL, NULL, NULL, 0)"_qs);

    ProductExportService &exporter = scope.appScope().service<ProductExportService>();
    // A fixed clock makes the file name predictable, since the name carries the clock's value.
    exporter.setClock([] { return qint64(1765000000123); });
    const ExportResult result = await(exporter.exportToCsv());

    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.filePath, scope.dataDir() + u"/products_export_1765000000123.csv"_qs);
    // Line ends stand between lines only, with none after the last. Whole figures keep one
    // decimal, so 10 is written as 10.0, and NULL texts become empty cells.
    EXPECT_EQ(contentOf(result.filePath), bom + headerLine + "\r\n" + ",Bread,,10.0,0.0,0.0,0.0,0.0,flat,,,\r\n" +
                                              u"00123,\"Tea, \"\"green\"\"\",شاي,10.0,6.5,2.25,15.0,0.1,percent,"
                                              "Drinks,Acme,Box"_qs.toUtf8());
}

TEST(ProductExport, withNoActiveProductNothingIsWrittenAndTheTemplateIsTheHeaderAlone)
{
    TestScope scope;
    execute(scope.database(), u"INSERT INTO products (id, name, selling_price, active) VALUES ('p', 'Gone', 1, 0)"_qs);
    ProductExportService &exporter = scope.appScope().service<ProductExportService>();
    EXPECT_THROW(await(exporter.exportToCsv()), ProductExportService::NoProducts);
    EXPECT_TRUE(QDir(scope.dataDir()).entryList({u"products_export_*"_qs}).isEmpty());

    // The template has a fixed name, so the second round shows that it is replaced and not added
    // to.
    for (int twice = 0; twice < 2; ++twice) {
        const QString path = await(exporter.generateTemplate());
        EXPECT_EQ(path, scope.dataDir() + u"/products_import_template.csv"_qs);
        EXPECT_EQ(contentOf(path), bom + headerLine);
    }
}

TEST(ProductImport, eachLineIsCheckedAndAValidOneCreatesItsProductWithItsValuesAsWritten)
{
    struct Case
    {
        const char *name;
        QByteArray lines; // after the header
        // The text errorsOf() gives, in the order the checks run: tax and discount are reported
        // before quantity, although the quantity column comes first.
        QString errors;
        // The lines productLines() gives, in the order of the file, because rows are created in
        // that order.
        QStringList products;
    };
    // A blank selling price is refused, while a blank in the other figure columns is taken as 0
    // and a blank discount type as flat. Negative figures get the same message as text that is no
    // number. In the case of too few cells, the empty lines count as rows with 1 column, so B, the
    // third data line, is row 4 and the empty line after it is row 5.
    const std::vector<Case> cases{
        {"codes stay as written and quantities are reals, quoted or not",
         "00123,Tea,,5,,,,,,,,\r\n\"1.50\",Bread,خبز,1.5,1,\"2.9\",0,0,,,,\r\n1.50,Milk,, 2 ,,2.9,,,,,,",
         "",
         {u"00123|Tea|<null>|5.0|0.0|0.0|0.0|0.0|flat|||"_qs, u"1.50|Bread|خبز|1.5|1.0|2.9|0.0|0.0|flat|||"_qs,
          u"1.50|Milk|<null>|2.0|0.0|2.9|0.0|0.0|flat|||"_qs}},
        {"a figure that is no number is refused, never read as 0",
         ",Cake,,3,abc,,,,,,,\r\n,Pie,,3,,,x,,,,,\r\n,Jam,,3,,-1,,,,,,\r\n,Oil,,3,,,,1O,,,,\r\n,Salt,,,,,,,,,,",
         "2 Purchase Price: invalid_number; 3 Tax%: invalid_number; 4 Quantity: invalid_number; "
         "5 Discount: invalid_number; 6 Selling Price: invalid_number",
         {}},
        {"every problem of a line, in order, and nothing made for it",
         ",,,-5,-1,-2,-3,-4,fixed,New,New,New",
         "2 Name (EN): required; 2 Selling Price: invalid_number; 2 Purchase Price: invalid_number; "
         "2 Tax%: invalid_number; 2 Discount: invalid_number; 2 Quantity: invalid_number; "
         "2 Discount Type: invalid_discount_type",
         {}},
        {"the discount type in any case, blanks around it",
         "A,Soap,,2,,,,1,Percent,,,\r\nB,Rice,,2,,,,1, FLAT ,,,",
         "",
         {u"A|Soap|<null>|2.0|0.0|0.0|0.0|1.0|percent|||"_qs, u"B|Rice|<null>|2.0|0.0|0.0|0.0|1.0|flat|||"_qs}},
        {"too few cells, an empty line, extra cells ignored",
         "A,Soap,,2,,,,,,,\r\n\r\nB,Rice,,2,,,,,,,,,ignored\r\n\r\n",
         "2 -: Row has 11 columns, expected 12; 3 -: Row has 1 columns, expected 12; "
         "5 -: Row has 1 columns, expected 12",
         {u"B|Rice|<null>|2.0|0.0|0.0|0.0|0.0|flat|||"_qs}},
        {"a quoted line end stays in the name",
         "C,\"Two\r\nlines\",,1,,,,,,,,",
         "",
         {u"C|Two\r\nlines|<null>|1.0|0.0|0.0|0.0|0.0|flat|||"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scope for each case keeps codes and names made by one from being found by the
        // next.
        TestScope scope;
        signInOffline(scope);
        const ImportResult result = importBytes(scope, bom + headerLine + "\r\n" + c.lines);
        EXPECT_EQ(s(errorsOf(result)), s(c.errors));
        EXPECT_EQ(result.errorCount, int(result.errors.size()));
        EXPECT_EQ(result.imported, int(c.products.size()));
        EXPECT_EQ(s(productLines(scope).join(u"\n"_qs)), s(c.products.join(u"\n"_qs)));
        // Each created product leaves one entry in the sync queue, and a refused line leaves none.
        EXPECT_EQ(count(scope.database(), u"sync_queue"_qs, u"endpoint = '/product/store'"_qs),
                  qint64(c.products.size()));
        // One refused line names a new category, brand and unit, so zero rows here prove that the
        // checks run before missing records are made.
        if (c.products.empty()) {
            EXPECT_EQ(count(scope.database(), u"categories"_qs) + count(scope.database(), u"brands"_qs) +
                          count(scope.database(), u"units"_qs),
                      0)
                << "a refused line writes nothing";
        }
    }
}

TEST(ProductImport, namesFindTheActiveRecordsWhateverTheirCaseAndAMissingOneIsMadeOnce)
{
    TestScope scope;
    signInOffline(scope);
    execute(scope.database(),
            u"INSERT INTO categories (id, name, active) VALUES ('c1', 'Drinks', 1), ('c2', 'Snacks', 0)"_qs);
    std::vector<double> progress;
    // The first line finds Drinks and makes Acme and box; ACME and Box on later lines find those
    // two, so the spelling used first is the one stored. " Snacks " is trimmed before it is looked
    // up and stored.
    const ImportResult result = importBytes(scope,
                                            headerLine + "\n,Cola,,1,,,,,,drinks,Acme,box\n"
                                                         ",Chips,,1,,,,,, Snacks ,ACME,\n"
                                                         ",Nuts,,1,,,,,,snacks,,Box",
                                            &progress);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(s(errorsOf(result)), "");
    // One report per line, as lines done over lines in total, so the second of three gives exactly
    // 2.0 / 3. The total has to be known before the first line is imported.
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(s(productLines(scope).join(u"\n"_qs)), "<null>|Cola|<null>|1.0|0.0|0.0|0.0|0.0|flat|Drinks|Acme|box\n"
                                                     "<null>|Chips|<null>|1.0|0.0|0.0|0.0|0.0|flat|Snacks|Acme|\n"
                                                     "<null>|Nuts|<null>|1.0|0.0|0.0|0.0|0.0|flat|Snacks||box");
    EXPECT_EQ(count(scope.database(), u"categories"_qs, u"name = 'Snacks' AND active = 1"_qs), 1)
        << "the inactive one is not matched; the new one is made once";
    EXPECT_EQ(count(scope.database(), u"brands"_qs), 1);
    EXPECT_EQ(count(scope.database(), u"units"_qs), 1);

    const ImportResult again = importBytes(scope, headerLine + "\n,Cola,,1,,,,,,drinks,Acme,box");
    EXPECT_EQ(again.imported, 1);
    EXPECT_EQ(count(scope.database(), u"products"_qs, u"name = 'Cola'"_qs), 2)
        << "never matched to an existing product";
}

TEST(ProductImport, aFileWithoutDataLinesImportsNothingAndOneThatCannotBeReadFailsWhole)
{
    TestScope scope;
    signInOffline(scope);
    // No bytes at all, only the mark, and a header with or without its line end are files with
    // nothing to import, which is a result of zero and not an error.
    for (const QByteArray &bytes : {QByteArray(), bom, bom + headerLine, headerLine + "\r\n"}) {
        const ImportResult result = importBytes(scope, bytes);
        EXPECT_EQ(result.imported, 0);
        EXPECT_EQ(result.errorCount, 0);
        EXPECT_TRUE(result.errors.empty());
    }

    // The byte E9 followed by a comma is not valid UTF-8, and this refuses the whole file instead
    // of reporting one line.
    EXPECT_THROW(importBytes(scope, headerLine + "\r\n,Caf\xE9,,1,,,,,,,,"), ProductCsv::ReadError);
    EXPECT_THROW(
        await(scope.appScope().service<ProductImportService>().importFromCsv(scope.dataDir() + u"/none.csv"_qs)),
        std::runtime_error);
    EXPECT_EQ(count(scope.database(), u"products"_qs), 0);
}

TEST(ProductImport, aProductThatCannotBeWrittenIsReportedAndTheImportGoesOn)
{
    TestScope scope;
    signInOffline(scope);
    refuseQueueInserts(scope);
    // Only the queue insert is refused, yet no product may remain: the product and its queue entry
    // stand or fall together. The field is "-" because the error belongs to the line and not to
    // one column, and row 3 shows that the second line was still tried.
    const ImportResult result = importBytes(scope, headerLine + "\r\n,Tea,,1,,,,,,,,\r\n,Milk,,2,,,,,,,,");
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[1].row, 3);
    EXPECT_EQ(result.errors[1].field, u"-");
    EXPECT_TRUE(result.errors[1].message.contains(u"queue refused"_qs)) << s(result.errors[1].message);
    EXPECT_EQ(count(scope.database(), u"products"_qs), 0);
}

TEST(ProductImport, aLineWhoseCodeAnActiveProductHadIsNotMadeAgain)
{
    TestScope scope;
    signInOffline(scope);
    execute(scope.database(), u"INSERT INTO products (id, name, code, selling_price, active) VALUES "
                              "('p1', 'Tea', 'T1', 1, 1), ('p2', 'Old', 'O1', 1, 0)"_qs);
    // Of seven lines only the first is refused. Codes are compared exactly after trimming, only
    // against products that were active before the import, so both N1 lines pass. Blank codes are
    // not compared with each other.
    const ImportResult result = importBytes(scope, headerLine + "\n T1 ,Tea again,,1,,,,,,,,\n" // held, as trimmed
                                                                "t1,Lower case,,1,,,,,,,,\n"    // another code
                                                                "O1,Old again,,1,,,,,,,,\n"     // only deleted
                                                                "N1,New,,1,,,,,,,,\nN1,New too,,1,,,,,,,,\n"
                                                                ",No code,,1,,,,,,,,\n,No code,,1,,,,,,,,");
    EXPECT_EQ(s(errorsOf(result)), "2 Code: already_exists");
    EXPECT_EQ(result.imported, 6);
    EXPECT_EQ(count(scope.database(), u"products"_qs, u"code = 'T1'"_qs), 1);
    EXPECT_EQ(count(scope.database(), u"products"_qs, u"code = 'N1'"_qs), 2) << "the file's own lines all count";
}

TEST(ProductImport, aFileOfBadLinesKeepsTheFirstErrorsAndCountsEveryOne)
{
    TestScope scope;
    signInOffline(scope);
    // Twice this number has to exceed keptErrors, or the list would not reach its limit and the
    // checks on its size and last row would fail.
    constexpr int bad = 300;
    QByteArray file = headerLine;
    for (int i = 0; i < bad; ++i)
        file += "\r\n,,,x,,,,,,,,";
    const ImportResult result = importBytes(scope, file + "\r\n,Tea,,1,,,,,,,,");
    // The valid line comes after the bad ones, so it shows that a full error list does not stop
    // the import.
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.errorCount, 2 * bad) << "two problems a line";
    ASSERT_EQ(result.errors.size(), size_t(ProductImportService::keptErrors));
    EXPECT_EQ(result.errors.front(), (ImportError{2, u"Name (EN)"_qs, u"required"_qs}));
    // Two errors a line mean that keptErrors / 2 lines fit, and the first of them is row 2. A
    // limit of 10, for example, would end with the fifth line, which is row 6.
    EXPECT_EQ(result.errors.back().row, ProductImportService::keptErrors / 2 + 1);
}

TEST(ProductCsvRoundTrip, anExportImportedOnAnotherDeviceGivesTheSameProductsAndTheSameFile)
{
    TestScope first;
    signInOffline(first);
    execute(first.database(), u"INSERT INTO categories (id, name) VALUES ('c1', 'Drinks')"_qs);
    execute(first.database(), u"INSERT INTO brands (id, name) VALUES ('b1', 'Acme, Inc.')"_qs);
    execute(first.database(), u"INSERT INTO units (id, name) VALUES ('u1', 'Box')"_qs);
    ProductRepository &products = first.appScope().service<ProductRepository>();
    // Waiting for each create before the next makes the row order follow the calls. The products
    // have to be added in name order, Tea before Two, because the import creates them in the order
    // of the exported file and productLines() sorts by row.
    const auto add = [&](NewProduct p) { await(products.create(std::move(p))); };
    NewProduct a;
    a.name = u"Tea \"Gold\", loose"_qs;
    a.nameAr = u"شاي"_qs;
    a.code = u"00123"_qs;
    a.sellingPrice = 0.1;
    // A very small figure, a fraction with no exact binary form and a large price below have to
    // come back as the same doubles after passing through text.
    a.purchasePrice = 1e-7;
    a.quantity = 2.9;
    a.tax = 15;
    a.discount = 2.5;
    a.discountType = u"percent"_qs;
    a.categoryId = u"c1"_qs;
    a.brandId = u"b1"_qs;
    a.unitId = u"u1"_qs;
    add(a);
    NewProduct b;
    b.name = u"Two\r\nlines"_qs;
    b.code = u"1.50"_qs;
    b.sellingPrice = 123456789.125;
    add(b);

    ProductExportService &exporter = first.appScope().service<ProductExportService>();
    const ExportResult exported = await(exporter.exportToCsv());

    // The first scope has to stay alive here, because the exported file lies in its data
    // directory.
    TestScope second;
    signInOffline(second);
    const ImportResult imported =
        await(second.appScope().service<ProductImportService>().importFromCsv(exported.filePath));
    EXPECT_EQ(imported.imported, 2);
    EXPECT_EQ(s(errorsOf(imported)), "");
    // The second database starts without the category, brand and unit, so they are made from the
    // names in the file. The comparison therefore uses names and not ids.
    EXPECT_EQ(productLines(second), productLines(first));

    ProductExportService &again = second.appScope().service<ProductExportService>();
    // Only the contents are compared, since the two paths differ by directory and time.
    EXPECT_EQ(contentOf(await(again.exportToCsv()).filePath), contentOf(exported.filePath));
}
