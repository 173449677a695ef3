/*
 * Drives the quick add and quick edit product sheets through their own widgets, then compares what
 * the user sees with what reaches the products table and the sync queue. The fixture opens a sheet
 * over a plain window and keeps both the task it returns and a guarded pointer to its content.
 * Saving is asynchronous, so a test types, presses, and then waits for the sheet to disappear or
 * stop saving before it reads the database. One database serves a whole test, so tests that loop
 * over cases clear the earlier rows before opening the next sheet.
 */
#include "features/products/ui/widgets/quick_product_sheets.h"

#include "add_edit_product_form_input.h"
#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "core/theme/app_motion.h"
#include "features/products/data/product_repository.h"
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

#include <map>

namespace {

enum class Sheet { add, edit };

// The sheets opened over a phone-wide window, as the product list opens them, against a signed-in
// tenant where nothing answers.
class QuickProductSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signInOffline(scope);
        window.resize(400, 800);
        // The window has to be visible because two tests check which field has the keyboard focus,
        // and a widget in a hidden window cannot hold it.
        window.show();
    }

    // "Tea" at 5, bought at 3.25, 12 in stock, tax 15.
    Product storedTea(std::optional<QString> nameAr = std::nullopt)
    {
        ProductsCompanion row = ProductsCompanion::insert(u"p-tea"_qs, u"Tea"_qs, 5);
        row.nameAr = nameAr;
        row.purchasePrice = 3.25;
        row.quantity = 12;
        row.tax = 15;
        // Inserted straight into the table, which adds nothing to the sync queue. The tests rely
        // on this when they count queued changes after an edit.
        await(db().insert(row));
        // Read back through the repository, so the sheet receives the row as stored, including
        // columns the insert left out.
        return *await(repository().getById(u"p-tea"_qs));
    }

    // Opening the edit sheet also inserts the "p-tea" row, so a loop must delete the products
    // before calling this again. The ASSERT leaves only this helper, not the test that called it.
    void open(Sheet sheet)
    {
        if (sheet == Sheet::add)
            added.emplace(QuickProductSheets::showQuickAddProduct(&window, scope.appScope()));
        else
            edited.emplace(QuickProductSheets::showQuickEditProduct(&window, scope.appScope(), storedTea()));
        content = window.findChild<QuickProductSheetContent *>();
        ASSERT_TRUE(content);
        QCoreApplication::processEvents();
    }
    // Looks inside the current content, so it may be called only while the sheet still exists.
    VTextField *field(const QString &name) { return content->findChild<VTextField *>(name); }
    void type(const QString &name, const QString &text)
    {
        VTextField *f = field(name);
        ASSERT_TRUE(f) << name.toStdString();
        ProductFormInput::type(f, text);
    }
    QString error(const QString &name) { return ProductFormInput::error(field(name)); }
    QString text(const QString &name) { return field(name)->text(); }
    void pressSave() { QTest::mouseClick(content->saveButton(), Qt::LeftButton); }
    // The keyboard's done action on the sheet's last field.
    void pressDone(const QString &name) { QTest::keyClick(field(name)->lineEdit(), Qt::Key_Return); }
    // Climbs from the content through its parents to the first VSheet. Returns null once the
    // content is gone or when no ancestor is a sheet.
    VSheet *host()
    {
        for (QWidget *w = content ? content->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto *sheet = qobject_cast<VSheet *>(w))
                return sheet;
        return nullptr;
    }
    // As a tap on the barrier closes it.
    void dismiss()
    {
        VSheet *sheet = host();
        ASSERT_TRUE(sheet);
        sheet->close();
        // The content may outlive close() for a while. Waiting until the guarded pointer clears
        // ensures that the next open() cannot find the old sheet's content in the window.
        ASSERT_TRUE(waitUntil([&] { return !content; }));
    }
    // Searches the window afresh instead of using the stored pointer, so it also answers for a
    // sheet that the fixture has not recorded.
    bool sheetOpen() { return window.findChild<QuickProductSheetContent *>() != nullptr; }
    void waitSaved()
    {
        // A sheet that has closed counts as finished too, so this ends after either a successful
        // or a failed save.
        ASSERT_TRUE(waitUntil([&] { return !content || !content->isSaving(); }));
    }
    // Returns a copy of the pointers, so a caller can delete the toasts while looping over the
    // result.
    std::vector<VToast *> toasts()
    {
        const QList<VToast *> shown = window.findChildren<VToast *>();
        return {shown.begin(), shown.end()};
    }
    QStringList toastTexts() { return ProductFormInput::toasts(window); }
    std::vector<Product> products() { return await(db().select(db().products(), {}, {}, u"name"_qs)); }
    // Every column of the stored row, by name.
    std::map<QString, SqlValue> storedRow(const QString &id)
    {
        const SqlRows rows = await(db().rawSelect(u"SELECT * FROM products WHERE id = ?"_qs, {id}));
        std::map<QString, SqlValue> columns;
        if (rows.empty())
            return columns;
        // The names and the values share one index, so columns[names[i]] receives the value at
        // position i.
        const QStringList &names = rows.front().columns().names();
        for (int i = 0; i < names.size(); ++i)
            columns[names[i]] = rows.front().at(i);
        return columns;
    }
    ProductRepository &repository() { return scope.appScope().service<ProductRepository>(); }
    AppDatabase &db() { return scope.database(); }

    // Members are destroyed in reverse order, so this one, declared first, stays in force until
    // the scope and the window are gone.
    AppMotion::Override motionOff;
    TestScope scope;
    // Declared after the scope so that the window, with any sheet still in it, is destroyed while
    // the services and database still exist.
    QWidget window;
    // Ends with the new product's id, or with nothing when the sheet closes before its save has
    // finished.
    std::optional<QCoro::Task<std::optional<QString>>> added;
    std::optional<QCoro::Task<std::optional<Product>>> edited;
    // Becomes null by itself when the sheet destroys its content, which is how the waiting helpers
    // notice that the sheet has closed.
    QPointer<QuickProductSheetContent> content;
};

} // namespace

TEST_F(QuickProductSheetsTest, refusesWhatCannotBeSavedAndWritesNothing)
{
    const QString required = u"This field is required"_qs;
    struct Case
    {
        Sheet sheet;
        const char *field;
        QString text;
        bool refused;
    };
    // Each case spoils or zeroes one field and leaves the others valid. Zero is an accepted price,
    // while blank, negative and unreadable prices are refused. "1,5" is refused as a quantity
    // because a comma does not read as a decimal point.
    const Case cases[] = {
        {Sheet::add, "quickAddNameField", u"   "_qs, true},
        {Sheet::add, "quickAddPriceField", u""_qs, true},
        {Sheet::add, "quickAddPriceField", u"-1"_qs, true},
        {Sheet::add, "quickAddPriceField", u"abc"_qs, true},
        {Sheet::add, "quickAddPriceField", u"0"_qs, false},
        {Sheet::edit, "quickEditSellingPriceField", u" "_qs, true},
        {Sheet::edit, "quickEditSellingPriceField", u"-1"_qs, true},
        {Sheet::edit, "quickEditSellingPriceField", u"abc"_qs, true},
        {Sheet::edit, "quickEditSellingPriceField", u"0"_qs, false},
        // A typed figure that does not read must not go in as 0; an empty one is 0.
        {Sheet::edit, "quickEditPurchasePriceField", u"abc"_qs, true},
        {Sheet::edit, "quickEditQuantityField", u"1,5"_qs, true},
        {Sheet::edit, "quickEditTaxField", u"%"_qs, true},
        {Sheet::edit, "quickEditPurchasePriceField", u""_qs, false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.field);
        SCOPED_TRACE(name.toStdString() + " = '" + c.text.toStdString() + "'");
        await(db().rawExecute(u"DELETE FROM products"_qs));
        // The queue is emptied as well, so that the count of one below covers this case's save
        // alone.
        await(db().rawExecute(u"DELETE FROM sync_queue"_qs));
        open(c.sheet);
        // The add sheet starts from valid input, so only the field under test can cause a refusal.
        // The case's text then replaces it: typing "0" over "10" must store 0, not 100.
        if (c.sheet == Sheet::add) {
            type(u"quickAddNameField"_qs, u"Tea"_qs);
            type(u"quickAddPriceField"_qs, u"10"_qs);
        }
        type(name, c.text);
        pressSave();
        if (c.refused) {
            EXPECT_EQ(error(name), required);
            // Gives a save that was wrongly started the chance to run before the checks that
            // nothing was written.
            QCoreApplication::processEvents();
            EXPECT_FALSE(content->isSaving());
            EXPECT_TRUE(queuedChanges(scope).empty());
            // The edit sheet's single row is the one open() inserted, so a refused save leaves one
            // product there and none for the add sheet.
            EXPECT_EQ(products().size(), c.sheet == Sheet::add ? 0u : 1u);
            EXPECT_TRUE(sheetOpen());
            dismiss();
            continue;
        }
        // Read before waiting, because the field disappears together with the sheet.
        EXPECT_EQ(error(name), QString());
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
        EXPECT_EQ(queuedChanges(scope).size(), 1u);
        const std::vector<Product> rows = products();
        ASSERT_EQ(rows.size(), 1u);
        // The edited row began with a selling price of 5 and a purchase price of 3.25, so a zero
        // here proves that the typed or emptied figure was written, not skipped.
        if (c.sheet == Sheet::add)
            EXPECT_DOUBLE_EQ(rows.front().sellingPrice, 0.0);
        else if (name == u"quickEditSellingPriceField"_qs)
            EXPECT_DOUBLE_EQ(rows.front().sellingPrice, 0.0);
        else
            EXPECT_DOUBLE_EQ(rows.front().purchasePrice, 0.0);
    }
}

TEST_F(QuickProductSheetsTest, theKeyboardsDoneActionSavesOnceWhilePressedTwice)
{
    struct Case
    {
        Sheet sheet;
        const char *lastField;
        std::size_t products;
    };
    for (const Case c : {Case{Sheet::add, "quickAddCodeField", 1}, Case{Sheet::edit, "quickEditTaxField", 1}}) {
        SCOPED_TRACE(c.lastField);
        await(db().rawExecute(u"DELETE FROM products"_qs));
        await(db().rawExecute(u"DELETE FROM sync_queue"_qs));
        open(c.sheet);
        if (c.sheet == Sheet::add) {
            type(u"quickAddNameField"_qs, u"Tea"_qs);
            type(u"quickAddPriceField"_qs, u"5"_qs);
        }
        const QString last = QString::fromLatin1(c.lastField);
        pressDone(last);
        // The save starts inside the key press itself, so the sheet is already busy before any
        // event is processed.
        EXPECT_TRUE(content->isSaving());
        EXPECT_FALSE(content->saveButton()->isEnabled());
        // The second press lands while the first save is still writing.
        pressDone(last);
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
        EXPECT_EQ(products().size(), c.products);
        // For the edit sheet this is the check that counts, since a second save would still leave
        // one product but would queue a second change.
        EXPECT_EQ(queuedChanges(scope).size(), 1u);
    }
}

TEST_F(QuickProductSheetsTest, aQuickAddTrimsItsTextsAndLeavesAnEmptyArabicNameAndCodeNull)
{
    open(Sheet::add);
    EXPECT_EQ(content->findChild<VText *>(u"quickSheetTitle"_qs)->text(), u"Quick Add Product"_qs);
    EXPECT_EQ(content->findChild<VText *>(u"quickSheetSubtitle"_qs)->text(), u"Add Product"_qs);
    EXPECT_TRUE(field(u"quickAddNameField"_qs)->lineEdit()->hasFocus());
    type(u"quickAddNameField"_qs, u"  Green tea "_qs);
    // Trimming leaves nothing of the two spaces, so the column must hold null and not an empty
    // string.
    type(u"quickAddNameArField"_qs, u"  "_qs);
    type(u"quickAddPriceField"_qs, u" 2.5 "_qs);
    type(u"quickAddCodeField"_qs, u""_qs);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    EXPECT_TRUE(toastTexts().contains(u"Product created successfully"_qs)) << toastTexts().join(u'|').toStdString();

    const std::vector<Product> rows = products();
    ASSERT_EQ(rows.size(), 1u);
    const Product &made = rows.front();
    EXPECT_EQ(made.name, u"Green tea"_qs);
    EXPECT_EQ(made.nameAr, std::nullopt);
    EXPECT_EQ(made.code, std::nullopt);
    EXPECT_DOUBLE_EQ(made.sellingPrice, 2.5);
    EXPECT_DOUBLE_EQ(made.purchasePrice, 0.0);
    EXPECT_DOUBLE_EQ(made.quantity, 0.0);
    EXPECT_EQ(made.discountType, u"flat"_qs);
    EXPECT_EQ(made.categoryId, std::nullopt);
    EXPECT_FALSE(made.synced);
    // The sheet's disappearance does not prove that its task has finished, so the task is awaited
    // separately. It is moved out because a QCoro task cannot be copied.
    ASSERT_TRUE(waitUntil([&] { return added->isReady(); }));
    EXPECT_EQ(await(std::move(*added)), made.id);
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().endpoint, u"/product/store"_qs);
}

TEST_F(QuickProductSheetsTest, theQuickEditNamesTheProductInTheLanguageOfTheLayout)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        std::optional<QString> nameAr;
        QString title;
        QString second;
    };
    // The Arabic name is used only in a right-to-left layout, and only when it has visible text. A
    // missing name or one of two spaces falls back to "Tea".
    const Case cases[] = {
        {Qt::RightToLeft, u"شاي"_qs, u"تعديل منتج سريع"_qs, u"شاي"_qs},
        {Qt::RightToLeft, std::nullopt, u"تعديل منتج سريع"_qs, u"Tea"_qs},
        {Qt::RightToLeft, u"  "_qs, u"تعديل منتج سريع"_qs, u"Tea"_qs},
        {Qt::LeftToRight, u"شاي"_qs, u"Quick Edit Product"_qs, u"Tea"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        await(db().rawExecute(u"DELETE FROM products"_qs));
        // Set before the sheet opens, so that the sheet is built in the direction under test.
        window.setLayoutDirection(c.direction);
        const Product tea = storedTea(c.nameAr);
        edited.emplace(QuickProductSheets::showQuickEditProduct(&window, scope.appScope(), tea));
        content = window.findChild<QuickProductSheetContent *>();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->findChild<VText *>(u"quickSheetTitle"_qs)->text(), c.title);
        EXPECT_EQ(content->findChild<VText *>(u"quickSheetSubtitle"_qs)->text(), c.second);
        dismiss();
        ASSERT_TRUE(waitUntil([&] { return edited->isReady(); }));
        EXPECT_EQ(await(std::move(*edited)), std::nullopt) << "closed without saving";
    }
}

TEST_F(QuickProductSheetsTest, aFailedWriteSaysWhyAndKeepsTheSheetWithItsInput)
{
    // From here on each insert into the sync queue fails, and the text "queue refused" reaches the
    // toast. The product must not be stored without its queue entry.
    refuseQueueInserts(scope);
    struct Case
    {
        Sheet sheet;
        Qt::LayoutDirection direction;
        const char *field;
        QString typed;
        QString prefix;
    };
    const Case cases[] = {
        {Sheet::add, Qt::LeftToRight, "quickAddNameField", u"Tea"_qs, u"Error: "_qs},
        {Sheet::edit, Qt::RightToLeft, "quickEditSellingPriceField", u"7.5"_qs, u"خطأ: "_qs},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.field);
        SCOPED_TRACE(name.toStdString());
        await(db().rawExecute(u"DELETE FROM products"_qs));
        // Toasts belong to the window and outlast the sheet, so the previous case's toast would
        // break the count of one below.
        for (VToast *toast : toasts())
            delete toast;
        window.setLayoutDirection(c.direction);
        open(c.sheet);
        // Taken after open(), since that is what inserts the row. The add case has no row to
        // compare.
        const auto before = c.sheet == Sheet::edit ? storedRow(u"p-tea"_qs) : std::map<QString, SqlValue>{};
        type(name, c.typed);
        if (c.sheet == Sheet::add)
            type(u"quickAddPriceField"_qs, u"5"_qs);
        pressSave();
        waitSaved();
        ASSERT_TRUE(waitUntil([&] { return !toasts().empty(); }));
        const std::vector<VToast *> shown = toasts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown.front()->message().startsWith(c.prefix)) << shown.front()->message().toStdString();
        EXPECT_TRUE(shown.front()->message().contains(u"queue refused"_qs)) << shown.front()->message().toStdString();
        EXPECT_EQ(shown.front()->kind(), VToastKind::danger);
        EXPECT_TRUE(sheetOpen());
        EXPECT_EQ(text(name), c.typed);
        EXPECT_TRUE(content->saveButton()->isEnabled()) << "the user may press Save again";
        if (c.sheet == Sheet::add)
            EXPECT_TRUE(products().empty());
        else
            EXPECT_EQ(storedRow(u"p-tea"_qs), before);
        dismiss();
    }
}

TEST_F(QuickProductSheetsTest, aQuickEditChangesTheFourFiguresAndNothingElse)
{
    await(db().insert(CategoriesCompanion::insert(u"c-1"_qs, u"Drinks"_qs)));
    storedTea(u"شاي"_qs);
    // Every other column holds something a careless write would lose.
    await(db().rawExecute(u"UPDATE products SET server_id = '77', code = 'TEA-1', discount = 1.5, "
                          u"discount_type = 'percent', category_id = 'c-1', image = 'tea.png', reorder_level = 3, "
                          u"expiry_date = 1900000000, expiry_alert_days = 7, has_variants = 1, "
                          u"multi_unit_enabled = 1, version = 4, synced = 1, last_synced = 1000, "
                          u"created_at = 1000, updated_at = 1000 WHERE id = 'p-tea'"_qs));
    // Loaded after the update, so the sheet is handed the filled-in columns. It is opened directly
    // because open() would insert a second "p-tea".
    const Product loaded = *await(repository().getById(u"p-tea"_qs));
    const auto before = storedRow(u"p-tea"_qs);
    edited.emplace(QuickProductSheets::showQuickEditProduct(&window, scope.appScope(), loaded));
    content = window.findChild<QuickProductSheetContent *>();
    ASSERT_TRUE(content);

    // The stored figures, each with a decimal.
    EXPECT_EQ(text(u"quickEditSellingPriceField"_qs), u"5.0"_qs);
    EXPECT_EQ(text(u"quickEditPurchasePriceField"_qs), u"3.25"_qs);
    EXPECT_EQ(text(u"quickEditQuantityField"_qs), u"12.0"_qs);
    EXPECT_EQ(text(u"quickEditTaxField"_qs), u"15.0"_qs);
    EXPECT_TRUE(field(u"quickEditSellingPriceField"_qs)->lineEdit()->hasFocus());

    type(u"quickEditSellingPriceField"_qs, u" 6.75 "_qs);
    type(u"quickEditPurchasePriceField"_qs, u""_qs);
    type(u"quickEditQuantityField"_qs, u"2.5"_qs);
    type(u"quickEditTaxField"_qs, u"0"_qs);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    EXPECT_TRUE(toastTexts().contains(u"Product saved successfully"_qs)) << toastTexts().join(u'|').toStdString();

    auto after = storedRow(u"p-tea"_qs);
    EXPECT_EQ(after[u"selling_price"_qs], SqlValue(6.75));
    EXPECT_EQ(after[u"purchase_price"_qs], SqlValue(0.0));
    EXPECT_EQ(after[u"quantity"_qs], SqlValue(2.5));
    EXPECT_EQ(after[u"tax"_qs], SqlValue(0.0));
    EXPECT_EQ(after[u"synced"_qs], SqlValue(qint64(0)));
    // The update set this to 1000, so a save that left the time alone would be caught.
    EXPECT_NE(after[u"updated_at"_qs], before.at(u"updated_at"_qs));
    // Takes the row by value, so the caller's map stays whole. With the four figures and the two
    // bookkeeping columns removed, the rest must match exactly; version, for example, must still
    // be 4.
    auto unchanged = [](std::map<QString, SqlValue> row) {
        for (const char *changed : {"selling_price", "purchase_price", "quantity", "tax", "synced", "updated_at"})
            row.erase(QString::fromLatin1(changed));
        return row;
    };
    EXPECT_EQ(unchanged(after), unchanged(before));

    // The sheet hands back the row as it is stored now.
    ASSERT_TRUE(waitUntil([&] { return edited->isReady(); }));
    const std::optional<Product> handed = await(std::move(*edited));
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, *await(repository().getById(u"p-tea"_qs)));
    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().endpoint, u"/product/update"_qs);
}

TEST_F(QuickProductSheetsTest, aSaveThatEndsAfterTheSheetClosedGoesOnUnreported)
{
    open(Sheet::add);
    type(u"quickAddNameField"_qs, u"Tea"_qs);
    type(u"quickAddPriceField"_qs, u"5"_qs);
    pressSave();
    // The save must already be under way when the sheet is dismissed, otherwise the test would
    // only cover closing an idle sheet.
    ASSERT_TRUE(content->isSaving());
    dismiss();
    ASSERT_TRUE(waitUntil([&] { return added->isReady(); }));
    // The caller gets nothing although the product is stored, because the sheet closed before the
    // save could hand back an id.
    EXPECT_EQ(await(std::move(*added)), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return products().size() == 1u; }));
    // A late toast would need the event loop to appear, so a few rounds are run before checking
    // that there is none.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(u'|').toStdString();
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
}
