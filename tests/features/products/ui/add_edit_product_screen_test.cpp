#include "features/products/ui/screens/add_edit_product_screen.h"

#include "add_edit_product_form_input.h"
#include "app/catalogue/catalogue_routes.h"
#include "catalogue_writes.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "core/utils/local_days.h"
#include "features/products/ui/widgets/product_form_choice.h"
#include "features/products/ui/widgets/product_form_values.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Reads day and time in the machine's own time zone, so the stored instant differs between zones
// while the local calendar day stays the one asked for.
DateTime localDateTime(const QDate &day, const QTime &time = QTime(0, 0))
{
    return DateTime::fromMSecs(QDateTime(day, time).toMSecsSinceEpoch());
}

// The form as a user meets it: inside a router that opened it over the product list, in a window.
class AddEditProductScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Signing in comes first, before a test seeds rows or builds a form from this scope.
        signInOffline(scope);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(900, 1100);
    }

    // Seeds rows in contrasting pairs: Coffee has an Arabic name and Tea has none, Box has a short
    // name and Kilogram has none. Tests that call this rely on these exact texts when they compare
    // the entries of a choice.
    void seedChoices()
    {
        // Tea goes in before Coffee, yet the tests expect Coffee first, so the expected order
        // comes from the names and not from insertion.
        await(db().insert(CategoriesCompanion::insert(u"cat-tea"_qs, u"Tea"_qs)));
        auto coffee = CategoriesCompanion::insert(u"cat-coffee"_qs, u"Coffee"_qs);
        coffee.nameAr = u"قهوة"_qs;
        await(db().insert(coffee));
        auto gone = CategoriesCompanion::insert(u"cat-gone"_qs, u"Gone"_qs);
        // An inactive category must not be offered: the expected lists hold Coffee and Tea but no
        // Gone.
        gone.active = false;
        await(db().insert(gone));
        await(db().insert(BrandsCompanion::insert(u"brand-a"_qs, u"Alpha"_qs)));
        auto box = UnitsCompanion::insert(u"unit-box"_qs, u"Box"_qs);
        box.shortName = u"bx"_qs;
        await(db().insert(box));
        await(db().insert(UnitsCompanion::insert(u"unit-kg"_qs, u"Kilogram"_qs)));
    }

    // Opens the route over a list page, so closing it has somewhere to go back to.
    void open(const QString &location)
    {
        // A test may open the form several times, as the table of refused inputs does, so what the
        // previous call built is torn down first.
        if (router) {
            // Adding the view to the window's layout made it a child of the window. Deleting it
            // here takes it out of both, otherwise the old view would stay beside the new one.
            delete router->view();
            pushed.reset();
            router.reset();
        }
        RouteTable table;
        AppScope &app = scope.appScope();
        // The lambda holds the scope by reference and the route table keeps it, so the scope has
        // to outlive the router. The order of the fixture's members sees to that.
        auto form = [&app](const RouteState &state) { return CatalogueRoutes::productForm(app, state); };
        table.routes = {
            {u"/products"_qs, u"products"_qs, u"ProductListScreen"_qs,
             [](const RouteState &) {
                 auto *list = new QWidget;
                 list->setObjectName(u"productListStandIn"_qs);
                 return list;
             }},
            {u"/products/add"_qs, u"product-add"_qs, u"AddEditProductScreen"_qs, form},
            {u"/products/edit/:id"_qs, u"product-edit"_qs, u"AddEditProductScreen"_qs, form},
        };
        router = std::make_unique<Router>(std::move(table));
        window.layout()->addWidget(router->view());
        // The list has to be the current page before the form is pushed, because closed()
        // recognises a closed form by the path going back to /products.
        router->go(u"/products"_qs);
        // The task is kept, not awaited, since it finishes only when the form closes. It then
        // carries the form's result: true after a save, an invalid QVariant after going back.
        pushed.emplace(router->push(location));
        window.show();
        screen = qobject_cast<AddEditProductScreen *>(router->currentPage());
        ASSERT_TRUE(screen);
        // Adding and editing share this wait, so on return an edited row has been read or found
        // missing. A test that needs the loading state itself has to build the form without
        // open().
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        settle();
    }
    // Runs what is already queued. A plain processEvents() can leave deleteLater() objects alive,
    // so their deferred deletes are sent explicitly, and the second pass handles events those
    // deletions caused. It does not wait for work that has yet to be queued; use waitUntil for
    // that.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The choices read their lists asynchronously.
    void waitForChoices()
    {
        // Entries compared or picked before these three lists have arrived could be incomplete, so
        // tests that seed choices call this right after open().
        ASSERT_TRUE(waitUntil([&] {
            return !choice(u"productCategoryChoice"_qs)->isReading() &&
                   !choice(u"productBrandChoice"_qs)->isReading() && !choice(u"productUnitChoice"_qs)->isReading();
        }));
    }

    AppDatabase &db() { return scope.database(); }
    // Finds the field by object name at any depth below the form, and gives null when no field has
    // that name.
    VTextField *field(const QString &name) { return screen->findChild<VTextField *>(name); }
    ProductFormChoice *choice(const QString &name) { return screen->findChild<ProductFormChoice *>(name); }
    void type(const QString &name, const QString &text)
    {
        VTextField *f = field(name);
        // The shared typing helper dereferences the field at once, so a misspelt name has to stop
        // here, with the name in the message.
        ASSERT_TRUE(f) << name.toStdString();
        ProductFormInput::type(f, text);
    }
    // Picks an entry by its whole visible text, for example "Box (bx)" and not "Box".
    void pick(const QString &choiceName, const QString &text)
    {
        QComboBox *box = choice(choiceName)->box();
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // QComboBox emits activated only when a user chooses, not on setCurrentIndex, so the
        // signal is sent by hand to make this count as a user's choice.
        emit box->activated(index);
    }
    // Includes the leading entry that stands for no choice, such as "-- Brand --", so expected
    // lists have to name it too.
    QStringList entries(const QString &choiceName)
    {
        QStringList texts;
        QComboBox *box = choice(choiceName)->box();
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    void pressSave() { QTest::mouseClick(screen->findChild<VButton *>(u"productSaveButton"_qs), Qt::LeftButton); }
    bool closed() { return router->currentPath() == u"/products"_qs; }
    std::vector<Product> products() { return await(db().select(db().products(), {}, {}, u"name"_qs)); }
    std::optional<Product> product(const QString &id)
    {
        const auto rows = await(db().select(db().products(), u"id = ?"_qs, {id}));
        return rows.empty() ? std::nullopt : std::optional<Product>(rows.front());
    }
    // Searches the window and not the form, so the success toast can still be read after the form
    // has closed.
    QStringList toasts() { return ProductFormInput::toasts(window); }
    QString error(const QString &name) { return ProductFormInput::error(field(name)); }

    AppMotion::Override motionOff;
    // Members are destroyed in reverse order: the task, the router, then the window with its
    // pages, and the scope after them. Moving the scope below the window would take the database
    // away while widgets may still use it.
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
    // Awaiting the result moves the task out, so a test can take it once for each open().
    std::optional<QCoro::Task<QVariant>> pushed;
    // A QPointer turns null when the page is destroyed, so a closed form does not leave a dangling
    // pointer behind.
    QPointer<AddEditProductScreen> screen;
};

} // namespace

TEST_F(AddEditProductScreenTest, refusesWhatCannotBeSavedAndWritesNothing)
{
    // A figure that cannot be read gets the same message as a missing name, so one expected text
    // serves all refused cases.
    const QString required = u"This field is required"_qs;
    struct Case
    {
        const char *field;
        QString text;
        bool refused;
    };
    // Each case types one text into one field of a fresh form. A decimal point is read and a
    // decimal comma is not: "2.5" is accepted and "2,5" refused. Arabic digits with the Arabic
    // decimal separator are accepted, as are surrounding spaces and an empty price.
    const Case cases[] = {
        {"productNameField", u""_qs, true},
        {"productNameField", u"   "_qs, true},
        {"productSellingPriceField", u"-1"_qs, true},
        {"productSellingPriceField", u"abc"_qs, true},
        {"productSellingPriceField", u"12abc"_qs, true},
        // An unreadable figure is refused rather than saved as 0.
        {"productPurchasePriceField", u"abc"_qs, true},
        {"productQuantityField", u"2,5"_qs, true},
        {"productTaxField", u"1.2.3"_qs, true},
        {"productDiscountField", u"five"_qs, true},
        // A level too long to be a number is no number either.
        {"productReorderLevelField", u"99999999999999999999"_qs, true},
        {"productSellingPriceField", u""_qs, false},
        {"productSellingPriceField", u"0"_qs, false},
        {"productSellingPriceField", u" 12.5 "_qs, false},
        {"productSellingPriceField", u"٣٫٥"_qs, false},
        {"productQuantityField", u"2.5"_qs, false},
        {"productPurchasePriceField", u""_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = '" + c.text.toStdString() + "'");
        open(u"/products/add"_qs);
        const QString name = QString::fromLatin1(c.field);
        // Every other field is tested with a valid name in place, so a refusal can only come from
        // the field under test.
        if (name != u"productNameField")
            type(u"productNameField"_qs, u"Green tea"_qs);
        type(name, c.text);
        pressSave();
        if (c.refused) {
            // Runs the queued events first, so a write or a close that was wrongly queued would
            // show up in the checks below.
            settle();
            EXPECT_EQ(error(name), required);
            EXPECT_FALSE(screen->isSaving());
            EXPECT_TRUE(products().empty());
            EXPECT_FALSE(closed());
        } else {
            // Read straight after the press, while the form still exists; once it has closed there
            // may be no field left to ask.
            EXPECT_EQ(error(name), QString());
            ASSERT_TRUE(waitUntil([&] { return closed(); }));
            ASSERT_EQ(products().size(), 1u);
            // Empties the table for the next case, since the refused cases expect no rows and the
            // accepted ones exactly one.
            await(db().rawExecute(u"DELETE FROM products"_qs));
        }
    }
}

TEST_F(AddEditProductScreenTest, addsAProductFromEveryFieldAndClosesWithTrue)
{
    seedChoices();
    open(u"/products/add"_qs);
    waitForChoices();
    EXPECT_EQ(screen->findChild<VText *>(u"productFormTitle"_qs)->text(), u"Add Product"_qs);
    // Unfiltered lists of active rows; units by name with their short name.
    EXPECT_EQ(entries(u"productCategoryChoice"_qs), (QStringList{u"All"_qs, u"Coffee"_qs, u"Tea"_qs}));
    EXPECT_EQ(entries(u"productBrandChoice"_qs), (QStringList{u"-- Brand --"_qs, u"Alpha"_qs}));
    EXPECT_EQ(entries(u"productUnitChoice"_qs), (QStringList{u"-- Unit --"_qs, u"Box (bx)"_qs, u"Kilogram"_qs}));

    // The outer spaces must be gone from the stored row, which is expected to read "Green tea".
    type(u"productNameField"_qs, u"  Green tea  "_qs);
    type(u"productNameArField"_qs, u"شاي أخضر"_qs);
    // The leading zeros show that a code is kept as text; read as a number it would come back as
    // 123.
    type(u"productCodeField"_qs, u"00123"_qs);
    type(u"productSellingPriceField"_qs, u"12.5"_qs);
    type(u"productPurchasePriceField"_qs, u"8"_qs);
    type(u"productQuantityField"_qs, u"2.5"_qs);
    type(u"productTaxField"_qs, u"15"_qs);
    // The letter is dropped while typing, so "1a2" leaves "12" in the field and 12 in the saved
    // reorder level.
    type(u"productReorderLevelField"_qs, u"1a2"_qs);
    EXPECT_EQ(field(u"productReorderLevelField"_qs)->text(), u"12"_qs) << "digits only";
    type(u"productAlertDaysField"_qs, u"7"_qs);
    type(u"productDiscountField"_qs, u"1.5"_qs);
    // The visible label and the stored value differ: "Percentage" is saved as "percent".
    pick(u"productDiscountTypeChoice"_qs, u"Percentage"_qs);
    pick(u"productCategoryChoice"_qs, u"Coffee"_qs);
    pick(u"productBrandChoice"_qs, u"Alpha"_qs);
    pick(u"productUnitChoice"_qs, u"Box (bx)"_qs);
    QTest::mouseClick(screen->findChild<QCheckBox *>(u"productMultiUnitSwitch"_qs), Qt::LeftButton);

    // The expiry picker opens a month ahead; the day picked is kept as its own local day.
    QTest::mouseClick(field(u"productExpiryField"_qs)->lineEdit(), Qt::LeftButton);
    // The picker is looked up under the window, not the form, and only after a wait because it
    // need not exist right after the click.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() != nullptr; }));
    auto *picker = window.findChild<VDatePicker *>();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(picker->calendar()->selectedDate(), today.addDays(30));
    EXPECT_EQ(picker->calendar()->minimumDate(), today);
    EXPECT_EQ(picker->calendar()->maximumDate(), today.addDays(3650));
    // A day 100 days ahead lies within the 3650 offered and differs from the suggested 30, so
    // finding it in the row proves the pick was used.
    const QDate day = today.addDays(100);
    picker->calendar()->setSelectedDate(day);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return field(u"productExpiryField"_qs)->text() == day.toString(u"yyyy-MM-dd"_qs); }));

    pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_TRUE(toasts().contains(u"Product saved successfully"_qs));
    ASSERT_TRUE(pushed);
    // The path can change before the pushed task has finished, so the result gets a wait of its
    // own.
    ASSERT_TRUE(waitUntil([&] { return pushed->isReady(); }));
    EXPECT_EQ(await(std::move(*pushed)), QVariant(true));

    const std::vector<Product> rows = products();
    ASSERT_EQ(rows.size(), 1u);
    const Product &p = rows.front();
    EXPECT_EQ(p.name, u"Green tea"_qs);
    EXPECT_EQ(p.nameAr, u"شاي أخضر"_qs);
    EXPECT_EQ(p.code, u"00123"_qs);
    EXPECT_DOUBLE_EQ(p.sellingPrice, 12.5);
    EXPECT_DOUBLE_EQ(p.purchasePrice, 8.0);
    EXPECT_DOUBLE_EQ(p.quantity, 2.5);
    EXPECT_DOUBLE_EQ(p.tax, 15.0);
    EXPECT_DOUBLE_EQ(p.discount, 1.5);
    EXPECT_EQ(p.discountType, u"percent"_qs);
    EXPECT_EQ(p.reorderLevel, 12);
    EXPECT_EQ(p.expiryAlertDays, 7);
    EXPECT_TRUE(p.multiUnitEnabled);
    EXPECT_EQ(p.categoryId, u"cat-coffee"_qs);
    EXPECT_EQ(p.brandId, u"brand-a"_qs);
    EXPECT_EQ(p.unitId, u"unit-box"_qs);
    ASSERT_TRUE(p.expiryDate);
    // Compares calendar days, not instants, so the check does not depend on the time of day stored
    // with the date.
    EXPECT_EQ(LocalDays::calendarDay(*p.expiryDate), day);
}

// Saves through the bottom button, where the other tests use the upper one. Figures left empty are
// stored as 0, while texts, choices, expiry date and alert days left empty are stored as no value,
// not as empty strings.
TEST_F(AddEditProductScreenTest, aNameAloneGivesAProductOfDefaults)
{
    open(u"/products/add"_qs);
    type(u"productNameField"_qs, u"Salt"_qs);
    QTest::mouseClick(screen->findChild<VButton *>(u"productSaveBottomButton"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const std::vector<Product> rows = products();
    ASSERT_EQ(rows.size(), 1u);
    const Product &p = rows.front();
    EXPECT_EQ(p.name, u"Salt"_qs);
    EXPECT_EQ(p.nameAr, std::nullopt);
    EXPECT_EQ(p.code, std::nullopt);
    for (double figure : {p.sellingPrice, p.purchasePrice, p.quantity, p.tax, p.discount})
        EXPECT_EQ(figure, 0.0);
    EXPECT_EQ(p.discountType, u"flat"_qs);
    EXPECT_EQ(p.reorderLevel, 0);
    EXPECT_EQ(p.expiryDate, std::nullopt);
    EXPECT_EQ(p.expiryAlertDays, std::nullopt);
    EXPECT_FALSE(p.multiUnitEnabled);
    EXPECT_EQ(p.categoryId, std::nullopt);
    EXPECT_EQ(p.brandId, std::nullopt);
    EXPECT_EQ(p.unitId, std::nullopt);
}

TEST_F(AddEditProductScreenTest, leavingWithoutSavingWritesNothing)
{
    open(u"/products/add"_qs);
    type(u"productNameField"_qs, u"Salt"_qs);
    type(u"productSellingPriceField"_qs, u"3"_qs);
    QTest::mouseClick(screen->findChild<VIconButton *>(u"productFormBackButton"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_TRUE(waitUntil([&] { return pushed->isReady(); }));
    // An invalid QVariant tells the opener that nothing was saved, as opposed to the true that
    // follows a save.
    EXPECT_FALSE(await(std::move(*pushed)).isValid());
    settle();
    EXPECT_TRUE(products().empty());
}

TEST_F(AddEditProductScreenTest, editFillsTheFormFromTheRowAndSavesTheChanges)
{
    seedChoices();
    // Half an hour before midnight exposes a mix-up of local and UTC days: at UTC-5 this instant
    // is 04:30 on 16 March in UTC, while the form must still show 2031-03-15.
    const DateTime expiry = localDateTime(QDate(2031, 3, 15), QTime(23, 30));
    // The last argument is the selling price, shown below as "12.0". The brand is left unset on
    // purpose, so its choice has to show "-- Brand --".
    auto row = ProductsCompanion::insert(u"p-1"_qs, u"Black tea"_qs, 12);
    row.nameAr = u"شاي أسود"_qs;
    row.code = u"BT-1"_qs;
    row.purchasePrice = 7.25;
    row.quantity = 3;
    row.tax = 15;
    row.discount = 2;
    row.discountType = u"percent"_qs;
    row.reorderLevel = 4;
    row.expiryDate = expiry;
    row.expiryAlertDays = 10;
    row.multiUnitEnabled = true;
    row.categoryId = u"cat-tea"_qs;
    row.unitId = u"unit-kg"_qs;
    await(db().insert(row));

    open(u"/products/edit/p-1"_qs);
    // The selected entry's text comes from lists that arrive on their own, so a loaded product
    // alone is not enough for the choice checks below.
    waitForChoices();
    EXPECT_EQ(screen->findChild<VText *>(u"productFormTitle"_qs)->text(), u"Edit Product"_qs);
    // Prices, quantity, tax and discount show at least one decimal, so 3 reads "3.0", while the
    // whole-number fields read plainly as "4" and "10".
    const struct
    {
        const char *field;
        QString text;
    } shown[] = {
        {"productNameField", u"Black tea"_qs},
        {"productNameArField", u"شاي أسود"_qs},
        {"productCodeField", u"BT-1"_qs},
        {"productSellingPriceField", u"12.0"_qs},
        {"productPurchasePriceField", u"7.25"_qs},
        {"productQuantityField", u"3.0"_qs},
        {"productTaxField", u"15.0"_qs},
        {"productDiscountField", u"2.0"_qs},
        {"productReorderLevelField", u"4"_qs},
        {"productAlertDaysField", u"10"_qs},
        // Its own local day, whatever the hour it was stored at.
        {"productExpiryField", u"2031-03-15"_qs},
    };
    for (const auto &s : shown)
        EXPECT_EQ(field(QString::fromLatin1(s.field))->text(), s.text) << s.field;
    EXPECT_EQ(choice(u"productDiscountTypeChoice"_qs)->box()->currentText(), u"Percentage"_qs);
    EXPECT_EQ(choice(u"productCategoryChoice"_qs)->box()->currentText(), u"Tea"_qs);
    EXPECT_EQ(choice(u"productBrandChoice"_qs)->box()->currentText(), u"-- Brand --"_qs);
    EXPECT_EQ(choice(u"productUnitChoice"_qs)->box()->currentText(), u"Kilogram"_qs);
    EXPECT_TRUE(screen->findChild<QCheckBox *>(u"productMultiUnitSwitch"_qs)->isChecked());

    type(u"productNameField"_qs, u"Black tea 250g"_qs);
    type(u"productSellingPriceField"_qs, u"13.5"_qs);
    // Typing an empty text still selects and deletes what was there, so this is how a user empties
    // the field.
    type(u"productNameArField"_qs, u""_qs);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_TRUE(toasts().contains(u"Product saved successfully"_qs));

    const std::vector<Product> rows = products();
    ASSERT_EQ(rows.size(), 1u) << "an edit creates nothing";
    const Product &p = rows.front();
    EXPECT_EQ(p.name, u"Black tea 250g"_qs);
    EXPECT_DOUBLE_EQ(p.sellingPrice, 13.5);
    EXPECT_DOUBLE_EQ(p.purchasePrice, 7.25);
    EXPECT_DOUBLE_EQ(p.quantity, 3.0);
    // The Arabic name the user emptied is cleared; an untouched expiry date stays as stored.
    EXPECT_EQ(p.nameAr, std::nullopt);
    EXPECT_EQ(p.code, u"BT-1"_qs);
    // The full instant is compared, so 23:30 must survive; rebuilding the date from the shown day
    // would lose the hour.
    EXPECT_EQ(p.expiryDate, expiry);
}

TEST_F(AddEditProductScreenTest, anIdWithoutARowShowsNoDataAndNeverCreatesOne)
{
    // open() returns once the read has ended, so the missing state is already decided here.
    open(u"/products/edit/no-such-product"_qs);
    EXPECT_TRUE(screen->isMissing());
    auto *missing = screen->findChild<VEmptyState *>(u"productFormMissing"_qs);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->title(), u"No data available"_qs);
    for (const char *name : {"productSaveButton", "productSaveBottomButton"})
        EXPECT_FALSE(screen->findChild<VButton *>(QString::fromLatin1(name))->isVisible()) << name;

    // Even a save asked for in code has no row to write to.
    await(screen->save());
    settle();
    EXPECT_TRUE(products().empty());
    EXPECT_FALSE(closed());
}

// Builds the page straight from the route's factory, because open() waits for loading to end and
// this test has to look at the form before that.
TEST_F(AddEditProductScreenTest, saveWaitsForTheRowOfAnEdit)
{
    await(db().insert(ProductsCompanion::insert(u"p-1"_qs, u"Black tea"_qs, 12)));
    RouteState state;
    // Fills in by hand the id that the router would take from /products/edit/:id; with it the form
    // is in editing mode.
    state.pathParameters.insert(u"id"_qs, u"p-1"_qs);
    auto *form = static_cast<AddEditProductScreen *>(CatalogueRoutes::productForm(scope.appScope(), state));
    window.layout()->addWidget(form);
    window.show();
    ASSERT_TRUE(form->isEditing());
    // The row is being read: Save takes no press yet, so an empty form cannot become a product.
    ASSERT_TRUE(form->isLoading());
    auto *save = form->findChild<VButton *>(u"productSaveButton"_qs);
    EXPECT_FALSE(save->isEnabled());
    // A save asked for in code must do nothing while the row is being read. Had it written the
    // still empty form, the row checked at the end would no longer be named "Black tea".
    await(form->save());
    ASSERT_TRUE(waitUntil([&] { return !form->isLoading(); }));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(form->values().name, u"Black tea"_qs);
    const std::vector<Product> rows = products();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, u"Black tea"_qs);
}

TEST_F(AddEditProductScreenTest, aFailedWriteSaysWhyAndKeepsTheEntries)
{
    // The trigger makes SQLite abort each insert into products with a known text, which the toast
    // must then pass on. Updates are not affected.
    await(db().rawExecute(
        u"CREATE TRIGGER refuse_products BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disk is full'); END"_qs));
    open(u"/products/add"_qs);
    type(u"productNameField"_qs, u"Salt"_qs);
    type(u"productSellingPriceField"_qs, u"3"_qs);
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }));
    // The toast may appear before the saving state is cleared, so both are waited for before the
    // button is checked.
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
    const QStringList shown = toasts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(u"Error: "_qs)) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(u"disk is full"_qs)) << shown.front().toStdString();
    EXPECT_FALSE(closed());
    EXPECT_EQ(field(u"productNameField"_qs)->text(), u"Salt"_qs);
    EXPECT_TRUE(screen->findChild<VButton *>(u"productSaveButton"_qs)->isEnabled()) << "saving is cleared";
}

TEST_F(AddEditProductScreenTest, theExpiryPickerReachesBackToAPassedDateAndTheClearButtonRemovesIt)
{
    const QDate today = QDate::currentDate();
    // On a new product the picker starts at today. A stored date 40 days back has to move that
    // lower limit, or the calendar could not select it.
    const QDate passed = today.addDays(-40);
    auto row = ProductsCompanion::insert(u"p-1"_qs, u"Old milk"_qs, 2);
    row.expiryDate = localDateTime(passed);
    await(db().insert(row));
    open(u"/products/edit/p-1"_qs);

    QTest::mouseClick(field(u"productExpiryField"_qs)->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() != nullptr; }));
    auto *picker = window.findChild<VDatePicker *>();
    EXPECT_EQ(picker->calendar()->selectedDate(), passed);
    EXPECT_EQ(picker->calendar()->minimumDate(), passed);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // The picker may outlive the click that cancels it, so the test waits until it has left the
    // window.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<VDatePicker *>() == nullptr; }));
    EXPECT_EQ(field(u"productExpiryField"_qs)->text(), passed.toString(u"yyyy-MM-dd"_qs)) << "cancel keeps it";

    auto *clear = screen->findChild<VIconButton *>(u"productExpiryClearButton"_qs);
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(field(u"productExpiryField"_qs)->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    // Nothing is saved here; the changes are computed against the loaded product. An absent date
    // alone would mean no change, so the removal is carried by the separate clearExpiryDate flag.
    const ProductChanges changes = screen->values().toChanges(*screen->loadedProduct());
    EXPECT_TRUE(changes.clearExpiryDate);
    EXPECT_EQ(changes.expiryDate, std::nullopt);
}

TEST_F(AddEditProductScreenTest, theArabicFormNamesChoicesInArabic)
{
    seedChoices();
    // The route builds its page before the page has a window, so the application's direction
    // is the one that counts, as it is when the Arabic interface is chosen.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction belongs to the whole application, so the destructor puts it back on every way
    // out, including a failed ASSERT that returns early. Without it later tests would see the
    // Arabic form.
    struct Restore
    {
        ~Restore() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    open(u"/products/add"_qs);
    waitForChoices();
    EXPECT_EQ(screen->findChild<VText *>(u"productFormTitle"_qs)->text(), u"إضافة منتج"_qs);
    // Coffee has an Arabic name, Tea has none.
    EXPECT_EQ(entries(u"productCategoryChoice"_qs), (QStringList{u"الكل"_qs, u"قهوة"_qs, u"Tea"_qs}));
    EXPECT_EQ(entries(u"productBrandChoice"_qs).front(), u"-- العلامة التجارية --"_qs);
    // The form is saved untouched, so the empty name is what triggers the Arabic message.
    pressSave();
    EXPECT_EQ(error(u"productNameField"_qs), u"هذا الحقل مطلوب"_qs);
}

// The Arabic name and the code the user empties are cleared; a figures-only edit of a product
// that has them sends them as they are.
TEST(ProductFormValues, anEditClearsTheTextsTheUserEmptied)
{
    Product loaded;
    loaded.id = u"p-1"_qs;
    loaded.name = u"Tea"_qs;
    loaded.nameAr = u"شاي"_qs;
    loaded.code = u"00123"_qs;
    // Follows the path of a real edit: the product fills the form values, the user changes some,
    // and toChanges compares them with the same loaded product.
    ProductFormValues emptied = ProductFormValues::fromProduct(loaded);
    emptied.nameAr = u" "_qs;
    emptied.code = QString();
    const ProductChanges cleared = emptied.toChanges(loaded);
    // An empty string here means the stored text is to be cleared, while nullopt would leave it
    // alone. The single space typed for the Arabic name counts as empty after trimming.
    EXPECT_EQ(cleared.nameAr, QString());
    EXPECT_EQ(cleared.code, QString());

    ProductFormValues figures = ProductFormValues::fromProduct(loaded);
    figures.sellingPrice = u"9"_qs;
    const ProductChanges kept = figures.toChanges(loaded);
    EXPECT_EQ(kept.nameAr, u"شاي"_qs);
    EXPECT_EQ(kept.code, u"00123"_qs);
}

TEST(ProductFormValues, anEditKeepsWhatTheFormLeavesEmpty)
{
    // This product has neither an Arabic name nor a code, so emptying those fields has nothing to
    // clear and must give nullopt, not the empty string expected in the test above.
    Product loaded;
    loaded.id = u"p-1"_qs;
    loaded.expiryDate = DateTime::fromUnixSeconds(1'900'000'000);
    loaded.expiryAlertDays = 14;
    // Pairs an edit of the form values with a check of the changes it leads to; the loop below
    // runs both on values freshly filled from the loaded product.
    struct Case
    {
        const char *what;
        std::function<void(ProductFormValues &)> edit;
        std::function<void(const ProductChanges &)> expect;
    };
    const Case cases[] = {
        {"emptied texts are not sent",
         [](ProductFormValues &v) {
             v.nameAr = u"  "_qs;
             v.code = QString();
             v.expiryAlertDays = QString();
         },
         [](const ProductChanges &c) {
             EXPECT_EQ(c.nameAr, std::nullopt);
             EXPECT_EQ(c.code, std::nullopt);
             EXPECT_EQ(c.expiryAlertDays, std::nullopt);
         }},
        {"texts are trimmed and figures read",
         [](ProductFormValues &v) {
             v.name = u" Tea "_qs;
             v.code = u" 00123 "_qs;
             v.sellingPrice = u" 12.5 "_qs;
             v.quantity = u"2.5"_qs;
             // The leading zero is ignored for a level, so "07" becomes 7, while the code " 00123
             // " loses only its spaces.
             v.reorderLevel = u"07"_qs;
         },
         [](const ProductChanges &c) {
             EXPECT_EQ(c.name, u"Tea"_qs);
             EXPECT_EQ(c.code, u"00123"_qs);
             EXPECT_EQ(c.sellingPrice, 12.5);
             EXPECT_EQ(c.quantity, 2.5);
             EXPECT_EQ(c.reorderLevel, 7);
         }},
        {"a choice at none keeps the stored one", [](ProductFormValues &v) { v.categoryId = std::nullopt; },
         [](const ProductChanges &c) { EXPECT_EQ(c.categoryId, std::nullopt); }},
        {"a kept expiry date is no clearing", [&loaded](ProductFormValues &v) { v.expiryDate = loaded.expiryDate; },
         [&loaded](const ProductChanges &c) {
             EXPECT_EQ(c.expiryDate, loaded.expiryDate);
             EXPECT_FALSE(c.clearExpiryDate);
         }},
        {"a removed expiry date clears it", [](ProductFormValues &v) { v.expiryDate = std::nullopt; },
         [](const ProductChanges &c) { EXPECT_TRUE(c.clearExpiryDate); }},
        {"kept alert days are no clearing", [](ProductFormValues &) {},
         [](const ProductChanges &c) {
             // Untouched alert days are sent again as 14, with the clear flag off.
             EXPECT_EQ(c.expiryAlertDays, 14);
             EXPECT_FALSE(c.clearExpiryAlertDays);
         }},
        // The next pull would bring back alert days that were only left out.
        {"removed alert days clear them", [](ProductFormValues &v) { v.expiryAlertDays = u" "_qs; },
         [](const ProductChanges &c) {
             // The value is absent both here and when nothing is to be sent, so the flag is what
             // makes the removal known.
             EXPECT_EQ(c.expiryAlertDays, std::nullopt);
             EXPECT_TRUE(c.clearExpiryAlertDays);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from new values, so an edit cannot leak into the next case.
        ProductFormValues values = ProductFormValues::fromProduct(loaded);
        c.edit(values);
        c.expect(values.toChanges(loaded));
    }

    // A product that never had an expiry date is not told to clear one.
    Product undated;
    ProductFormValues values = ProductFormValues::fromProduct(undated);
    EXPECT_FALSE(values.toChanges(undated).clearExpiryDate);
    EXPECT_FALSE(values.toChanges(undated).clearExpiryAlertDays);
}

TEST(ProductFormValues, thePickerOpensInsideTheDaysItOffers)
{
    // A fixed day keeps the cases independent of the clock. With no date set, the picker opens 30
    // days later, on 2027-01-15. The stored 2027-05-01 is opened as it is, and the passed
    // 2026-01-02 becomes both the first and the opening day.
    const QDate today(2026, 12, 16);
    const struct
    {
        std::optional<QDate> current;
        QDate first, initial, last;
    } cases[] = {
        {std::nullopt, today, today.addDays(30), today.addDays(3650)},
        {QDate(2027, 5, 1), today, QDate(2027, 5, 1), today.addDays(3650)},
        {QDate(2026, 1, 2), QDate(2026, 1, 2), QDate(2026, 1, 2), today.addDays(3650)},
    };
    for (const auto &c : cases) {
        const auto range = AddEditProductScreen::pickerRange(c.current, today);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.initial, c.initial);
        EXPECT_EQ(range.last, c.last);
        // The opening day has to lie within the offered range, since a calendar cannot select a
        // day outside its limits.
        EXPECT_LE(range.first, range.initial);
        EXPECT_LE(range.initial, range.last);
    }
}
