/*
 * Drives the product import screen with real CSV files and checks its labels, its counters and the
 * rows that reach the database. A test opens the screen through the fixture, which swaps the file
 * dialog for a lambda returning `picked`. importFile then writes the bytes to disk, presses the
 * file area and the import button, and waits for the import to end. The remaining test presses the
 * template button and compares the written file with the same header that the import files start
 * with.
 */
#include "features/products/ui/screens/product_import_screen.h"

#include "product_file_screens_fixture.h"
#include "std_text.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_toast.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QByteArray header("Code,Name (EN),Name (AR),Selling Price,Purchase Price,Quantity,Tax%,Discount,"
                        "Discount Type,Category,Brand,Unit\r\n");

// Rewrites the file on each call, so a second import in one test replaces the first stock.csv. The
// QFile closes as the function returns, which puts the bytes on disk before the screen opens the
// path. EXPECT is used because ASSERT cannot stand in a function that returns a value.
QString fileWith(TestScope &scope, const QByteArray &bytes, const QString &name = u"stock.csv"_qs)
{
    const QString path = scope.dataDir() + u"/"_qs + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

struct ImportFixture : ProductFileScreenFixture<ProductImportScreen>
{
    using ProductFileScreenFixture::ProductFileScreenFixture;
    // Empty stands for a cancelled dialog. The picker reads it at the moment of the press, so a
    // test may set it after the screen is open.
    std::optional<QString> picked;
    int picks = 0;

    ProductImportScreen &openWithPicker()
    {
        ProductImportScreen &s = open();
        s.setFilePicker([this](QWidget *) {
            ++picks;
            return picked;
        });
        return s;
    }
    // The path has to be in `picked` before fileArea is pressed, and the import button works once
    // a file is chosen. A failed wait leaves this method but not the calling test.
    void importFile(const QByteArray &bytes)
    {
        picked = fileWith(scope, bytes);
        press("fileArea");
        press("importButton");
        ASSERT_TRUE(waitUntil([&] { return !screen->isImporting(); }));
        settle();
    }
};

} // namespace

TEST(ProductImportScreen, choosingAFileAndImportingShowsWhatWasMadeAndWhatWasWrong)
{
    ImportFixture f;
    ProductImportScreen &screen = f.openWithPicker();
    auto *importButton = screen.findChild<VButton *>(u"importButton"_qs);
    EXPECT_EQ(s(f.text("fileAreaTitle")), "Choose CSV File");
    EXPECT_FALSE(importButton->isEnabled()) << "no file chosen yet";

    f.press("fileArea"); // cancelled
    EXPECT_EQ(f.picks, 1);
    EXPECT_FALSE(importButton->isEnabled());

    // The header is row 1, so the bad line is row 3. It gives two errors, a missing name and the
    // price "abc", while the lines around it are still imported. Both good lines name Drinks,
    // which must end as one category.
    f.importFile(header + "A1,Tea,,10,,,,,,Drinks,,\r\n,,,abc,,,,,,,,\r\nA3,Milk,,2,,1.5,,,,Drinks,,");
    EXPECT_EQ(s(f.text("fileAreaTitle")), "File Selected");
    EXPECT_EQ(s(f.text("fileName")), "stock.csv");
    EXPECT_EQ(screen.progress(), 1.0);
    EXPECT_FALSE(f.shown("importProgress"));
    EXPECT_EQ(s(f.text("importedCount")), "2 Imported");
    EXPECT_EQ(s(f.text("errorCount")), "2 Errors");
    EXPECT_EQ(s(f.text("errorRow0")), "3");
    EXPECT_EQ(s(f.text("errorMessage0")), "This field is required");
    EXPECT_EQ(s(f.text("errorMessage1")), "Must be a valid number (>= 0)");
    EXPECT_FALSE(f.shown("moreErrors"));
    EXPECT_EQ(count(f.scope.database(), u"products"_qs), 2);
    EXPECT_EQ(count(f.scope.database(), u"categories"_qs), 1);
    EXPECT_TRUE(importButton->isEnabled()) << "the same file may be imported again";
}

TEST(ProductImportScreen, aCleanFileShowsNoErrorFigureAndManyErrorsListOnlyTheFirstFifty)
{
    ImportFixture f;
    f.openWithPicker();
    f.importFile(header + ",Tea,,10,,,,,,,,");
    EXPECT_EQ(s(f.text("importedCount")), "1 Imported");
    EXPECT_FALSE(f.shown("errorCount"));
    EXPECT_FALSE(f.shown("importErrors"));

    QByteArray bad = header;
    // Every line fails on its price of -1 alone, so 53 lines give 53 errors. They sit in rows 2 to
    // 54: the fiftieth, errorRow49, is row 51, and 53 - 50 leaves the +3.
    for (int i = 0; i < 53; ++i)
        bad += ",x,,-1,,,,,,,,\r\n";
    f.importFile(bad);
    EXPECT_EQ(s(f.text("importedCount")), "0 Imported");
    EXPECT_EQ(s(f.text("errorCount")), "53 Errors");
    EXPECT_EQ(s(f.text("errorRow49")), "51");
    EXPECT_EQ(f.text("errorRow50"), u"<hidden>");
    EXPECT_EQ(s(f.text("moreErrors")), "... +3");
}

TEST(ProductImportScreen, aFileThatCannotBeReadShowsWhyInTheErrorCard)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        const char *message;
    };
    for (const Case &c : {Case{Qt::LeftToRight, "Error: The file is not UTF-8 text."},
                          Case{Qt::RightToLeft, "خطأ: الملف ليس نصاً بترميز UTF-8."}}) {
        SCOPED_TRACE(c.message);
        ImportFixture f(c.direction);
        ProductImportScreen &screen = f.openWithPicker();
        // In UTF-8 the byte E9 opens a three-byte sequence, and the comma after it cannot continue
        // one. The whole file is refused, so there is no result to show.
        f.importFile(header + ",Caf\xE9,,1,,,,,,,,");
        EXPECT_EQ(s(f.text("importErrorText")), c.message);
        EXPECT_FALSE(screen.result().has_value());
        EXPECT_FALSE(f.shown("importResult"));
    }
}

TEST(ProductImportScreen, theTemplateActionWritesTheTemplateAndHandsItOver)
{
    ImportFixture f;
    ProductImportScreen &screen = f.openWithPicker();
    QStringList shared;
    screen.setShareAction([&](const QString &path) { shared << path; });
    f.press("templateButton");
    ASSERT_TRUE(waitUntil([&] { return !shared.isEmpty(); }));
    const QString path = f.scope.dataDir() + u"/products_import_template.csv"_qs;
    EXPECT_EQ(shared, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The template starts with a UTF-8 byte order mark and has no line end after the header, hence
    // the two bytes chopped off.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + header.chopped(2));
    auto *toast = f.window.findChild<VToast *>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(s(toast->message()), s(u"Template: "_qs + path));
}
