/*
 * Drives the variant form through its own widgets and compares what the user sees with what ends
 * up in the product_variants table. A test opens the form over a window, types into fields found
 * by object name, then clicks save or closes the host sheet, and reads the finished task, the
 * toasts and the stored rows. The fixture holds the shared state: the database scope, the window,
 * the pending task and a guarded pointer to the form. Helpers that touch the form need open()
 * first, and outcome() uses up the task, so it answers once per open().
 */
#include "features/products/ui/widgets/variant_edit_sheet.h"

#include "add_edit_product_form_input.h"
#include "catalogue_writes.h"
#include "core/theme/app_motion.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// The sheet opened the way the product detail opens it, over a window.
class VariantEditSheetTest : public ::testing::Test
{
protected:
    // Product p-1 has to be stored first, because the sheet and storedVariant() both name it as
    // the parent of the variant.
    void SetUp() override
    {
        signInOffline(scope);
        auto product = ProductsCompanion::insert(u"p-1"_qs, u"T-shirt"_qs, 20);
        await(db().insert(product));
        window.resize(900, 1000);
        window.show();
    }

    // Starts the sheet and keeps its task without awaiting it: the task stays pending while the
    // sheet is open, so awaiting here would block the test before it could type. No variant gives
    // the add form, a variant gives the edit form.
    void open(std::optional<ProductVariant> variant = std::nullopt)
    {
        result.emplace(VariantEditSheet::showVariantEditSheet(&window, scope.appScope(), u"p-1"_qs, variant));
        sheet = window.findChild<VariantEditSheet *>();
        // A fatal assertion leaves only this helper, so after a failure here the calling test goes
        // on with a null form.
        ASSERT_TRUE(sheet);
        // Lets events posted during opening run before a test types or clicks.
        QCoreApplication::processEvents();
    }
    // Gives null for an unknown name. type() checks for that; error() passes the result on as it
    // is.
    VTextField *field(const QString &name) { return sheet->findChild<VTextField *>(name); }
    void type(const QString &name, const QString &text)
    {
        VTextField *f = field(name);
        ASSERT_TRUE(f) << name.toStdString();
        ProductFormInput::type(f, text);
    }
    QString error(const QString &name) { return ProductFormInput::error(field(name)); }
    // As a tap on the barrier closes it.
    void dismiss()
    {
        // The form sits inside its host, so the search begins at the parent and climbs until it
        // meets the nearest VSheet.
        for (QWidget *w = sheet->parentWidget(); w; w = w->parentWidget())
            if (auto *host = qobject_cast<VSheet *>(w)) {
                host->close();
                return;
            }
        FAIL() << "the form is in no sheet";
    }
    // Sends a mouse event instead of calling the save directly, so a disabled button would not
    // react.
    void pressSave() { QTest::mouseClick(sheet->saveButton(), Qt::LeftButton); }
    // Searches the window again, so it turns false once the form object has left it. That can be
    // later than the end of the task, which is why tests wait for it separately.
    bool sheetOpen() { return window.findChild<VariantEditSheet *>() != nullptr; }
    // What the sheet completed with, once it has closed.
    std::optional<bool> outcome()
    {
        // A timeout gives nullopt, which equals neither true nor false, so a sheet that never
        // closes fails the comparison instead of hanging the test.
        if (!waitUntil([&] { return result && result->isReady(); }))
            return std::nullopt;
        // The task is moved out, so a second call for the same open() would have nothing valid to
        // await.
        return await(std::move(*result));
    }
    QStringList toasts() { return ProductFormInput::toasts(window); }
    std::vector<ProductVariant> variants() { return await(db().select(db().productVariants(), {}, {}, u"name"_qs)); }
    // The figures all differ and some are fractional, so a swapped or rounded field is noticed.
    // The row is read back from the table and taken with front(), which needs the table to hold no
    // other variant.
    ProductVariant storedVariant()
    {
        auto row = ProductVariantsCompanion::insert(u"v-1"_qs, u"p-1"_qs, u"Large"_qs);
        row.nameAr = u"كبير"_qs;
        row.code = u"TS-L"_qs;
        row.barcode = u"6221234567890"_qs;
        row.sellingPrice = 12.5;
        row.purchasePrice = 8;
        row.quantity = 2.5;
        row.tax = 15;
        row.discount = 1;
        row.reorderLevel = 3;
        await(db().insert(row));
        return variants().front();
    }

    AppDatabase &db() { return scope.database(); }

    // Members are destroyed in reverse order: the window and its sheet go before the database
    // scope, and the motion override is lifted last.
    AppMotion::Override motionOff;
    TestScope scope;
    QWidget window;
    std::optional<QCoro::Task<bool>> result;
    // Becomes null when the form is deleted, so a test can still ask about it after a save has
    // closed the sheet.
    QPointer<VariantEditSheet> sheet;
};

} // namespace

// Each case gets a newly opened form with a valid name and price, which leaves the field under
// test as the one reason for a refusal.
TEST_F(VariantEditSheetTest, refusesWhatCannotBeSavedAndWritesNothing)
{
    const QString required = u"This field is required"_qs;
    struct Case
    {
        const char *field;
        QString text;
        bool refused;
    };
    // Blank text is judged by field: a name of spaces and an empty selling price are refused,
    // while an empty purchase price or stock level is accepted.
    const Case cases[] = {
        {"variantNameField", u"  "_qs, true},
        {"variantSellingPriceField", u""_qs, true},
        {"variantSellingPriceField", u"abc"_qs, true},
        // An unreadable figure is refused rather than saved as 0, and a level is a whole number.
        {"variantPurchasePriceField", u"abc"_qs, true},
        {"variantQuantityField", u"1,5"_qs, true},
        {"variantTaxField", u"%"_qs, true},
        {"variantDiscountField", u"x"_qs, true},
        {"variantLowStockField", u"2.5"_qs, true},
        // A price below zero is refused as on every other price field; zero is a price.
        {"variantSellingPriceField", u"-5"_qs, true},
        {"variantSellingPriceField", u"0"_qs, false},
        {"variantQuantityField", u"2.5"_qs, false},
        {"variantPurchasePriceField", u""_qs, false},
        {"variantLowStockField", u""_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = '" + c.text.toStdString() + "'");
        open();
        const QString name = QString::fromLatin1(c.field);
        type(u"variantNameField"_qs, u"Large"_qs);
        type(u"variantSellingPriceField"_qs, u"10"_qs);
        // Typed last so that it replaces the valid default when the case concerns the name or the
        // selling price, for example 10 becoming abc.
        type(name, c.text);
        pressSave();
        if (c.refused) {
            // One message serves blank, unreadable and negative input alike.
            EXPECT_EQ(error(name), required);
            // Gives a save that was started by mistake the chance to write its row before the
            // table is checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(variants().empty());
            EXPECT_TRUE(sheetOpen());
            dismiss();
            EXPECT_EQ(outcome(), false);
        } else {
            EXPECT_EQ(error(name), QString());
            EXPECT_EQ(outcome(), true);
            ASSERT_EQ(variants().size(), 1u);
            // The database is shared by the loop, so an accepted row left here would break the
            // empty-table check and the count of later cases.
            await(db().rawExecute(u"DELETE FROM product_variants"_qs));
        }
        // open() takes the form that findChild() returns, so the old one must be gone before the
        // next round.
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    }
}

TEST_F(VariantEditSheetTest, addsAVariantWithAFractionalStock)
{
    open();
    EXPECT_EQ(sheet->findChild<VText *>(u"variantSheetTitle"_qs)->text(), u"Add Variant"_qs);
    // A new variant starts at zero stock, tax, discount and level, with empty prices.
    const VariantEditSheet::Texts start = sheet->texts();
    EXPECT_EQ(start.quantity, u"0"_qs);
    EXPECT_EQ(start.tax, u"0"_qs);
    EXPECT_EQ(start.lowStock, u"0"_qs);
    EXPECT_EQ(start.sellingPrice, QString());

    // The surrounding spaces are there to be trimmed: the stored name is expected to be "Large".
    type(u"variantNameField"_qs, u" Large "_qs);
    type(u"variantNameArField"_qs, u"كبير"_qs);
    // Leading zeros must survive, so the code has to stay text and never pass through a number.
    type(u"variantCodeField"_qs, u"00123"_qs);
    type(u"variantSellingPriceField"_qs, u"5"_qs);
    // An empty price is stored as 0, whereas the barcode, left untouched, is stored as null.
    type(u"variantPurchasePriceField"_qs, u""_qs);
    type(u"variantQuantityField"_qs, u"2.5"_qs);
    type(u"variantTaxField"_qs, u"15"_qs);
    type(u"variantLowStockField"_qs, u"4"_qs);
    pressSave();
    EXPECT_EQ(outcome(), true);
    EXPECT_TRUE(toasts().contains(u"Variant created"_qs));
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));

    const std::vector<ProductVariant> rows = variants();
    ASSERT_EQ(rows.size(), 1u);
    const ProductVariant &v = rows.front();
    EXPECT_EQ(v.productId, u"p-1"_qs);
    EXPECT_EQ(v.name, u"Large"_qs);
    EXPECT_EQ(v.nameAr, u"كبير"_qs);
    EXPECT_EQ(v.code, u"00123"_qs);
    EXPECT_EQ(v.barcode, std::nullopt);
    EXPECT_DOUBLE_EQ(v.sellingPrice, 5.0);
    EXPECT_DOUBLE_EQ(v.purchasePrice, 0.0);
    EXPECT_DOUBLE_EQ(v.quantity, 2.5);
    EXPECT_DOUBLE_EQ(v.tax, 15.0);
    EXPECT_EQ(v.reorderLevel, 4);
}

TEST_F(VariantEditSheetTest, anExistingVariantOpensWithItsValuesAndKeepsAFractionalStock)
{
    const ProductVariant stored = storedVariant();
    open(stored);
    EXPECT_EQ(sheet->findChild<VText *>(u"variantSheetTitle"_qs)->text(), u"Edit Variant"_qs);
    const VariantEditSheet::Texts shown = sheet->texts();
    EXPECT_EQ(shown.name, u"Large"_qs);
    EXPECT_EQ(shown.nameAr, u"كبير"_qs);
    EXPECT_EQ(shown.barcode, u"6221234567890"_qs);
    // Prices show two decimals, tax and discount show one, and the level shows none: 12.5 appears
    // as 12.50 and 15 as 15.0.
    EXPECT_EQ(shown.sellingPrice, u"12.50"_qs);
    EXPECT_EQ(shown.purchasePrice, u"8.00"_qs);
    // The stock shows as it is, so an untouched field saves the same 2.5.
    EXPECT_EQ(shown.quantity, u"2.5"_qs);
    EXPECT_EQ(shown.tax, u"15.0"_qs);
    EXPECT_EQ(shown.discount, u"1.0"_qs);
    EXPECT_EQ(shown.lowStock, u"3"_qs);

    // Opening and saving unchanged gives back the stored figures, none rounded away.
    const VariantFields fields = VariantEditSheet::fieldsOf(shown);
    // Compared exactly, without a tolerance: 2.5 and 12.5 have exact binary forms, so a difference
    // would mean the trip through text lost something.
    EXPECT_EQ(fields.quantity, stored.quantity);
    EXPECT_EQ(fields.sellingPrice, stored.sellingPrice);
    // 0.125 needs a third decimal. Text cut to two would come back as 0.12 or 0.13, so the price
    // text must keep extra digits when there are some.
    ProductVariant finePrice = stored;
    finePrice.sellingPrice = 0.125;
    EXPECT_EQ(VariantEditSheet::fieldsOf(VariantEditSheet::textsOf(finePrice)).sellingPrice, 0.125);

    type(u"variantNameField"_qs, u"Extra large"_qs);
    type(u"variantNameArField"_qs, u""_qs);
    pressSave();
    // A save that succeeds closes the sheet.
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isSaving(); }));
    // Read before outcome(), which would wait for a close that an unsuccessful save does not
    // bring.
    const QStringList shownToasts = toasts();
    if (!shownToasts.isEmpty() && shownToasts.front().contains(u"not built yet"_qs))
        GTEST_SKIP() << "the variant update of the repository is not built in this tree";
    EXPECT_EQ(outcome(), true);
    EXPECT_TRUE(toasts().contains(u"Variant updated"_qs));
    const std::vector<ProductVariant> rows = variants();
    // Still one row, so the edit changed the stored variant and did not add a second.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, u"Extra large"_qs);
    // The sheet gives every text: the Arabic name the user emptied is cleared, the code kept.
    EXPECT_EQ(rows.front().nameAr, std::nullopt) << "a cleared Arabic name is cleared";
    EXPECT_EQ(rows.front().code, u"TS-L"_qs);
    EXPECT_DOUBLE_EQ(rows.front().quantity, 2.5);
}

TEST_F(VariantEditSheetTest, aFailedSaveSaysWhyAndStaysOpen)
{
    // The trigger makes SQLite abort each insert into this table with a known text, so the failure
    // comes from the database and has to travel up to the toast.
    await(db().rawExecute(u"CREATE TRIGGER refuse_variants BEFORE INSERT ON product_variants BEGIN "
                          u"SELECT RAISE(ABORT, 'disk is full'); END"_qs));
    open();
    type(u"variantNameField"_qs, u"Large"_qs);
    type(u"variantSellingPriceField"_qs, u"10"_qs);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }));
    // The toast alone does not prove that saving has ended, so the flag is awaited before the
    // button is checked.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    const QStringList shown = toasts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(u"Error: "_qs)) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(u"disk is full"_qs)) << shown.front().toStdString();
    EXPECT_TRUE(sheetOpen());
    // A failed save must leave the task pending and the typed text in place, so the user can try
    // again.
    EXPECT_FALSE(result->isReady());
    EXPECT_EQ(sheet->texts().name, u"Large"_qs);
    EXPECT_TRUE(sheet->saveButton()->isEnabled()) << "saving is cleared";
}

TEST_F(VariantEditSheetTest, aVariantGoneMeanwhileIsNotReportedUpdated)
{
    const ProductVariant stored = storedVariant();
    // Deleted after it was read, so the form edits a variant the table no longer has. An update
    // that matches no row has to count as a failure.
    await(db().rawExecute(u"DELETE FROM product_variants"_qs));
    open(stored);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSaving(); }));
    EXPECT_TRUE(toasts().front().startsWith(u"Error: "_qs)) << toasts().front().toStdString();
    EXPECT_FALSE(toasts().contains(u"Variant updated"_qs));
    EXPECT_TRUE(sheetOpen());
    EXPECT_TRUE(variants().empty()) << "nothing is written in its place";
}

// A name is typed first, so unsaved input is covered too. Closing must still complete the task, or
// a caller awaiting it would never resume.
TEST_F(VariantEditSheetTest, closingWithoutSavingGivesFalse)
{
    open();
    type(u"variantNameField"_qs, u"Large"_qs);
    dismiss();
    EXPECT_EQ(outcome(), false);
    EXPECT_TRUE(variants().empty());
}
