/*
 * Exercises the pickers for products, orders and contacts, and the quantity dialog, partly through
 * their static text and line rules and partly through real clicks and keys. In the interactive
 * tests a coroutine opens the sheet over the fixture's window and stays pending while the test
 * acts on it; `QCoro::waitFor` then collects the answer, which is empty when the user backs out.
 * The task has to be started before the sheet is looked up, and awaited after the tap or key that
 * completes it. `product` and `order` supply records whose fixed values the expected numbers rest
 * on.
 */
#include "features/returns/ui/widgets/return_contact_picker_sheet.h"
#include "features/returns/ui/widgets/return_order_picker_sheet.h"
#include "features/returns/ui/widgets/return_product_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"

#include "test_scope.h"
#include "wait_until.h"

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_field.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The sheets and the dialog the return forms pick their lines, party and order with, driven as
// a user does: typing into the search, tapping rows, pressing Add.

namespace {

// The purchase price is half the selling price and the tax is 1.5, so expected amounts can be
// worked out from the selling price: 12.5 gives a cost of 6.25.
Product product(QString id, QString name, std::optional<QString> code, double selling, double quantity = 5)
{
    Product p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.code = std::move(code);
    p.sellingPrice = selling;
    p.purchasePrice = selling / 2;
    p.quantity = quantity;
    p.tax = 1.5;
    p.active = true;
    return p;
}

// Every order is completed and has the same amount and time, so tests tell orders apart by their
// ids and return status.
Order order(QString id, std::optional<QString> serverId, QString returnStatus = u"none"_qs)
{
    Order o;
    o.id = std::move(id);
    o.serverId = std::move(serverId);
    o.returnStatus = std::move(returnStatus);
    o.orderStatus = u"completed"_qs;
    o.orderAmount = 80;
    o.createdAt = DateTime::fromUnixSeconds(1'780'000'000);
    return o;
}

// Gives the names in the order shown, which lets one comparison check both the filter and the
// order.
QStringList names(const ReturnProductPickerSheet &sheet)
{
    QStringList shown;
    for (int row = 0; row < sheet.rowCount(); ++row)
        shown << sheet.productAt(row).name;
    return shown;
}

// A window to open the sheets over, and the answer of the last pick.
struct ReturnPickersTest : ::testing::Test
{
    QWidget window;

    ReturnPickersTest()
    {
        // The window must be shown, because a child sheet counts as visible only when its parents
        // are.
        window.resize(420, 800);
        window.show();
    }
    // The layout direction belongs to the whole application, so a test that turns it right-to-left
    // would affect those after it without this reset.
    ~ReturnPickersTest() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // Looks the sheet up by type among the window's descendants, again on each try, since it may
    // not exist yet when the wait starts. The result is null when none is found, so callers assert
    // on it.
    template <class Sheet> Sheet *openSheet()
    {
        Sheet *sheet = nullptr;
        waitUntil([&] { return (sheet = window.findChild<Sheet *>()) && sheet->isVisible(); });
        return sheet;
    }
    void tap(QListView *list, int row)
    {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Tests whether a sheet object exists, not whether it is visible, so it stays true until a
    // closing sheet has been deleted.
    bool sheetOpen() { return window.findChild<VSheet *>() != nullptr; }
};

} // namespace

TEST_F(ReturnPickersTest, TheProductSearchMatchesNameOrCodeInAnyCaseAndKeepsTheOrderGiven)
{
    // The second product has no code, so the search must cope with a missing one, and the third
    // matches "tea" by its code alone.
    const std::vector<Product> products = {product(u"p1"_qs, u"Green Tea"_qs, u"GT-01"_qs, 12.5),
                                           product(u"p2"_qs, u"Coffee Beans"_qs, std::nullopt, 30),
                                           product(u"p3"_qs, u"شاي أخضر"_qs, u"ar-TEA"_qs, 9)};
    struct Case
    {
        QString search;
        QStringList shown;
    };
    const Case cases[] = {
        {QString(), {u"Green Tea"_qs, u"Coffee Beans"_qs, u"شاي أخضر"_qs}},
        {u"TEA"_qs, {u"Green Tea"_qs, u"شاي أخضر"_qs}}, // the name of one, the code of the other
        {u"gt-0"_qs, {u"Green Tea"_qs}},
        {u"beans"_qs, {u"Coffee Beans"_qs}},
        {u"أخضر"_qs, {u"شاي أخضر"_qs}},
        {u" tea"_qs, {u"Green Tea"_qs}}, // not trimmed: the space must be there
        {u"milk"_qs, {}},
    };
    // The task starts at once and is kept so that it can be awaited later. Awaiting it here would
    // block, as nobody would have tapped a row yet.
    auto picking = std::make_shared<QCoro::Task<std::optional<Product>>>(
        ReturnProductPickerSheet::pick(&window, products, ReturnKind::sales));
    ReturnProductPickerSheet *sheet = openSheet<ReturnProductPickerSheet>();
    ASSERT_TRUE(sheet);
    for (const Case &c : cases) {
        sheet->searchField()->setText(c.search);
        EXPECT_EQ(names(*sheet), c.shown) << c.search.toStdString();
        // The empty notice must follow the filter both ways, hidden as long as a row is left.
        EXPECT_EQ(sheet->showsEmpty(), c.shown.isEmpty()) << c.search.toStdString();
    }
    EXPECT_EQ(sheet->emptyLabel()->text(), u"No products found"_qs);

    // A tap on a filtered row gives that product.
    sheet->searchField()->setText(u"coffee"_qs);
    // Under this filter row 0 is the coffee, while in the full list it is the tea, so the id p2
    // shows that the tap is resolved against the filtered rows.
    tap(sheet->list(), 0);
    const std::optional<Product> picked = QCoro::waitFor(*picking);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, u"p2"_qs);
    // The answer can arrive before the sheet is gone, so its removal is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return !sheetOpen(); }));
}

TEST_F(ReturnPickersTest, TheTwoCopiesPriceAtSellingOrCostAndOnlySalesShowsStock)
{
    const Product tea = product(u"p1"_qs, u"Green Tea"_qs, u"GT-01"_qs, 12.5, 0);
    const Product beans = product(u"p2"_qs, u"Coffee Beans"_qs, std::nullopt, 30, 7.6);
    // Sales show the selling price of 12.50, purchases the cost of 6.25. A product without a code
    // keeps the separator, with nothing in front of it.
    EXPECT_EQ(ReturnProductPickerSheet::detailText(tea, ReturnKind::sales), u"GT-01 - 12.50"_qs);
    EXPECT_EQ(ReturnProductPickerSheet::detailText(tea, ReturnKind::purchase), u"GT-01 - 6.25"_qs);
    EXPECT_EQ(ReturnProductPickerSheet::detailText(beans, ReturnKind::sales), u" - 30.00"_qs);
    // The stock is shown as a rounded whole number, so 7.6 reads as 8. The flag picks English or
    // Arabic.
    EXPECT_EQ(ReturnProductPickerSheet::stockText(beans, true), u"8 In Stock"_qs);
    EXPECT_EQ(ReturnProductPickerSheet::stockText(tea, false), u"0 متوفر"_qs);

    // Nothing in stock is still a product one can take back.
    auto picking = std::make_shared<QCoro::Task<std::optional<Product>>>(
        ReturnProductPickerSheet::pick(&window, {tea}, ReturnKind::sales));
    ReturnProductPickerSheet *sheet = openSheet<ReturnProductPickerSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isRowEnabled(0));
    tap(sheet->list(), 0);
    const std::optional<Product> picked = QCoro::waitFor(*picking);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, u"p1"_qs);
}

TEST_F(ReturnPickersTest, TheOrderSearchRespectsCaseOnServerAndLocalIds)
{
    const std::vector<Order> orders = {order(u"11111111-0000-4000-8000-000000000001"_qs, u"INV-77"_qs),
                                       order(u"abcdef12-0000-4000-8000-000000000002"_qs, std::nullopt)};
    // Built directly, without `pick`, because only the filter and texts are checked and no answer
    // is awaited.
    ReturnOrderPickerSheet sheet(orders, &window);
    struct Case
    {
        QString search;
        int shown;
    };
    // "0000-4000" lies in both local ids and finds two, so an order with a server id can still be
    // found by its local one. The same letters in the other case find nothing, unlike in the
    // product search.
    const Case cases[] = {{QString(), 2}, {u"INV"_qs, 1}, {u"inv"_qs, 0}, {u"abcdef"_qs, 1},
                          {u"ABCDEF"_qs, 0}, {u"0000-4000"_qs, 2}, {u"77"_qs, 1}};
    for (const Case &c : cases) {
        sheet.searchField()->setText(c.search);
        EXPECT_EQ(sheet.rowCount(), c.shown) << c.search.toStdString();
    }
    sheet.searchField()->setText(u"zzz"_qs);
    EXPECT_TRUE(sheet.showsEmpty());
    EXPECT_EQ(sheet.emptyLabel()->text(), u"No data available"_qs);
    // Without a server id an order is named by its local id's first eight characters.
    EXPECT_EQ(ReturnOrderPickerSheet::titleText(orders[1], true), u"Orders #abcdef12"_qs);
    EXPECT_EQ(ReturnOrderPickerSheet::titleText(orders[0], false), u"الطلبات #INV-77"_qs);
}

TEST_F(ReturnPickersTest, AFullyReturnedOrderIsListedMarkedAndCannotBeChosen)
{
    // One order for each return status; the third relies on the helper's default, `none`.
    const std::vector<Order> orders = {order(u"full-0000"_qs, u"901"_qs, u"full"_qs),
                                       order(u"part-0000"_qs, u"902"_qs, u"partial"_qs),
                                       order(u"none-0000"_qs, u"903"_qs)};
    EXPECT_EQ(ReturnOrderPickerSheet::badgeText(orders[0]), u"تم الارتجاع"_qs);
    EXPECT_EQ(ReturnOrderPickerSheet::badgeText(orders[1]), u"ارتجاع جزئي"_qs);
    EXPECT_EQ(ReturnOrderPickerSheet::badgeText(orders[2]), QString());

    auto picking =
        std::make_shared<QCoro::Task<std::optional<Order>>>(ReturnOrderPickerSheet::pick(&window, orders));
    ReturnOrderPickerSheet *sheet = openSheet<ReturnOrderPickerSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rowCount(), 3);
    // Only a full return disables the row. A partly returned order still has goods to give back.
    EXPECT_FALSE(sheet->isRowEnabled(0));
    EXPECT_TRUE(sheet->isRowEnabled(1));
    EXPECT_TRUE(sheet->isRowEnabled(2));

    // Tapping the full row, or asking for it, leaves the sheet open with nothing chosen.
    tap(sheet->list(), 0);
    // Asks for the row directly as well, so the rule has to hold in `pickRow` itself and not just
    // in the list's handling of clicks.
    sheet->pickRow(0);
    // Gives a wrongly accepted choice the chance to close the sheet before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(sheet->chosen());

    // The refused attempts must not have used up the pick: the same pending task now answers with
    // the partial order.
    tap(sheet->list(), 1);
    const std::optional<Order> picked = QCoro::waitFor(*picking);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, u"part-0000"_qs);
}

TEST_F(ReturnPickersTest, AnEmptyContactListShowsOnlyTheTextGivenAndClosesWithNothing)
{
    auto picking = std::make_shared<QCoro::Task<std::optional<Contact>>>(
        ReturnContactPickerSheet::pick(&window, {}, u"Select Supplier"_qs, u"No suppliers found"_qs));
    ReturnContactPickerSheet *sheet = openSheet<ReturnContactPickerSheet>();
    ASSERT_TRUE(sheet);
    // With no contacts at all there is nothing to search, so the field is not created.
    EXPECT_FALSE(sheet->searchField());
    EXPECT_TRUE(sheet->showsEmpty());
    EXPECT_EQ(sheet->emptyLabel()->text(), u"No suppliers found"_qs);
    // The key goes to the surrounding `VSheet`, not to the picker inside it. Closing this way
    // completes the task with no contact.
    QTest::keyClick(window.findChild<VSheet *>(), Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(*picking));
}

TEST_F(ReturnPickersTest, AContactIsPickedByATapOnItsRow)
{
    Contact mona;
    mona.id = u"c1"_qs;
    mona.name = u"Mona Salem"_qs;
    mona.phone = u"0500000001"_qs;
    Contact omar;
    omar.id = u"c2"_qs;
    omar.name = u"عمر"_qs;
    auto picking = std::make_shared<QCoro::Task<std::optional<Contact>>>(
        ReturnContactPickerSheet::pick(&window, {mona, omar}, u"Select Customer"_qs, u"No customers found"_qs));
    ReturnContactPickerSheet *sheet = openSheet<ReturnContactPickerSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 2);
    // Takes the second row, so an answer that simply gave the first contact would fail. This
    // contact also has no phone set.
    tap(sheet->list(), 1);
    const std::optional<Contact> picked = QCoro::waitFor(*picking);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, u"c2"_qs);
}

// Needs no window: `lineFor` turns the typed texts into a line, or into nothing when either one is
// not a usable number above zero.
TEST(ReturnQuantityDialogRules, TheLineNeedsAQuantityAndAPriceAboveZero)
{
    const Product tea = product(u"p1"_qs, u"Tea"_qs, std::nullopt, 10);
    struct Case
    {
        ReturnKind kind;
        QString quantity;
        QString price;
        std::optional<double> tax; // none: nothing is added
    };
    const Case cases[] = {
        {ReturnKind::sales, u"2"_qs, u"10.00"_qs, 3.0}, // the product's tax for each unit
        {ReturnKind::purchase, u"2"_qs, u"5.00"_qs, 0.0},
        {ReturnKind::sales, u"1.5"_qs, u" 4.25 "_qs, 2.25},
        {ReturnKind::sales, u"0"_qs, u"10"_qs, std::nullopt},
        {ReturnKind::sales, u"1"_qs, u"0.00"_qs, std::nullopt}, // a product without a price
        {ReturnKind::sales, u"1,5"_qs, u"10"_qs, std::nullopt}, // a comma is no decimal sign
        {ReturnKind::sales, u"1"_qs, u"1,000"_qs, std::nullopt},
        {ReturnKind::sales, u"-2"_qs, u"10"_qs, std::nullopt},
        {ReturnKind::sales, u"two"_qs, u"10"_qs, std::nullopt},
        {ReturnKind::sales, QString(), u"10"_qs, std::nullopt},
        {ReturnKind::sales, u"1e999"_qs, u"10"_qs, std::nullopt}, // no endless quantity reaches the stock
    };
    for (const Case &c : cases) {
        const std::optional<ReturnItemInput> line = ReturnQuantityDialog::lineFor(tea, c.kind, c.quantity, c.price);
        // A missing tax stands for a refused line. Asserting that both are present or both absent
        // makes it valid to dereference the two below.
        ASSERT_EQ(line.has_value(), c.tax.has_value()) << c.quantity.toStdString() << " / " << c.price.toStdString();
        if (!line)
            continue;
        EXPECT_EQ(line->productId, u"p1"_qs);
        EXPECT_EQ(line->productName, u"Tea"_qs);
        EXPECT_DOUBLE_EQ(line->quantity, c.quantity.toDouble());
        EXPECT_DOUBLE_EQ(line->unitPrice, c.price.trimmed().toDouble());
        // The cost comes from the product, 10 / 2 = 5, whatever price was typed and for either
        // kind.
        EXPECT_DOUBLE_EQ(line->purchasePrice, 5.0);
        EXPECT_DOUBLE_EQ(line->tax, *c.tax);
        EXPECT_DOUBLE_EQ(line->discount, 0.0);
    }
}

TEST_F(ReturnPickersTest, AddDoesNothingUntilThePriceIsAboveZeroAndCancelGivesNothing)
{
    // A selling price of 0 fills the price field with 0.00, which makes the line invalid before
    // anything is typed.
    const Product free = product(u"p9"_qs, u"Sample"_qs, std::nullopt, 0);
    auto asking = std::make_shared<QCoro::Task<std::optional<ReturnItemInput>>>(
        ReturnQuantityDialog::ask(&window, free, ReturnKind::sales));
    VConfirmDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<VConfirmDialog *>()) != nullptr; }));
    EXPECT_EQ(dialog->title(), u"Sample"_qs);
    EXPECT_EQ(dialog->confirmButton()->label(), u"Add"_qs);
    auto *form = window.findChild<ReturnQuantityDialog *>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->quantityField()->text(), u"1"_qs);
    EXPECT_EQ(form->priceField()->text(), u"0.00"_qs);

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Comparing the pointer shows that the very same dialog survived the click, rather than a new
    // one having been opened.
    ASSERT_EQ(window.findChild<VConfirmDialog *>(), dialog); // still open, no message

    QLineEdit *price = form->priceField()->lineEdit();
    // Selecting the text first makes the typed keys replace the prefilled 0.00 instead of being
    // added to it. The quantity field is handled the same way.
    price->selectAll();
    QTest::keyClicks(price, u"4.5"_qs);
    QLineEdit *quantity = form->quantityField()->lineEdit();
    quantity->selectAll();
    QTest::keyClicks(quantity, u"3"_qs);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    const std::optional<ReturnItemInput> line = QCoro::waitFor(*asking);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->quantity, 3);
    EXPECT_DOUBLE_EQ(line->unitPrice, 4.5);
    // This is 3 units × 1.5 tax. That it equals the unit price of 4.5 is a coincidence of the
    // numbers.
    EXPECT_DOUBLE_EQ(line->tax, 4.5);

    auto cancelled = std::make_shared<QCoro::Task<std::optional<ReturnItemInput>>>(
        ReturnQuantityDialog::ask(&window, free, ReturnKind::purchase));
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<VConfirmDialog *>()) != nullptr; }));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Cancelling completes the task with no line, even though the dialog was opened with a
    // product.
    EXPECT_FALSE(QCoro::waitFor(*cancelled));
}

TEST_F(ReturnPickersTest, TheArabicInterfaceNamesThePickersInArabic)
{
    // The direction is set before the sheets are built, since it is what selects their Arabic
    // texts here; no language is passed to them. The fixture's destructor sets it back.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    ReturnProductPickerSheet products({}, ReturnKind::purchase, &window);
    EXPECT_EQ(products.emptyLabel()->text(), u"لا توجد منتجات"_qs);
    EXPECT_EQ(products.searchField()->placeholderText(), u"بحث"_qs);
    ReturnOrderPickerSheet orders({}, &window);
    EXPECT_EQ(orders.emptyLabel()->text(), u"لا توجد بيانات"_qs);
}
