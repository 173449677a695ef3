/*
 * Puts a real cart panel in a window on top of a test scope and checks that the panel and the cart
 * stay in step. Changes go in from both sides: some tests change the CartNotifier directly and
 * read the widgets, others press buttons and dialogs and read the cart's lines. Rows are built
 * with a delay, so widgets inside a row are fetched through helpers that wait for the tile. Row
 * numbers follow the order in which products were added and shift when a line goes. The cart and
 * the currency live in the scope and are shared by panel and test.
 */
#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/ui/widgets/cart_discount_dialog.h"
#include "features/pos/ui/widgets/cart_item_tile.h"
#include "features/pos/ui/widgets/cart_line_edit_dialog.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/cart_summary.h"
#include "features/pos/ui/widgets/cart_unit_chip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

namespace {

// Builds a product in memory without storing it, which is enough for the cart. The id also serves
// as the key of its cart line, and the discount is an amount off one unit, not a percentage.
Product product(const char *id, double stock, double price = 10, double discount = 0)
{
    Product p;
    p.id = QString::fromUtf8(id);
    p.name = u"Item "_qs + p.id;
    p.sellingPrice = price;
    p.purchasePrice = price / 2;
    p.quantity = stock;
    p.discount = discount;
    p.discountType = u"flat"_qs;
    return p;
}

class CartPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::setActive(u"en"_qs);
        using json = nlohmann::ordered_json;
        // The default currency is loaded before the panel is built. Its symbol ends in a blank,
        // which is where the gap in "SAR 10.00" comes from.
        scope.appScope().service<CurrencyRepository>()->loadFromServer(
            {json{{"id", 1}, {"code", "SAR"}, {"symbol", "SAR "}, {"is_default", true}}});
        window.resize(420, 900);
        panel = new CartPanel(scope.appScope(), &window);
        panel->setGeometry(0, 0, 420, 900);
        window.show();
    }
    void TearDown() override { AppLocalizations::clearActive(); }

    CartNotifier &cart() { return scope.appScope().service<CartNotifier>(); }
    // The line of a key, or none once it is gone.
    std::optional<CartItem> line(const QString &key)
    {
        // Hands back a copy, so a line fetched before a change does not show the change; the tests
        // fetch it again after each step.
        for (const CartItem &item : cart().state().items)
            if (item.cartKey() == key)
                return item;
        return std::nullopt;
    }
    // Waits for the row's tile, since the list may build it only once events run. If it does not
    // appear in time the result is null.
    CartItemTile *tile(int row)
    {
        CartItemTile *built = nullptr;
        waitUntil([&] {
            built = panel->tileAt(row);
            return built != nullptr;
        });
        return built;
    }
    // Finds a named widget inside one row, as the same names occur in every row. The result is
    // null when the tile or the widget is not there, and a caller that reads from it at once
    // counts on both.
    template <class W> W *part(int row, const char *name)
    {
        CartItemTile *t = tile(row);
        return t ? t->findChild<W *>(QString::fromUtf8(name)) : nullptr;
    }
    void tap(int row, const char *name)
    {
        auto *button = part<QAbstractButton>(row, name);
        // A failed assertion here leaves this helper alone; the test that called it carries on and
        // fails at its own next check.
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Finds the dialog now waiting for an answer. An answered dialog can remain among the window's
    // children until it is deleted, so those are passed over; otherwise a second dialog in the
    // same test could be mistaken for the first.
    VConfirmDialog *openDialog()
    {
        VConfirmDialog *dialog = nullptr;
        waitUntil([&] {
            for (auto *d : window.findChildren<VConfirmDialog *>())
                if (!d->isAnswered())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }
    bool shown(const char *name) { return panel->findChild<QWidget *>(QString::fromUtf8(name))->isVisible(); }

    // Members are destroyed in reverse order: the window goes first and takes the panel with it
    // while the scope's services still exist. Moving the scope below the window would leave the
    // panel with a dead scope.
    TestScope scope;
    QWidget window;
    CartPanel *panel = nullptr;
};

} // namespace

TEST_F(CartPanelTest, theHeaderCountsWholeItemsAndAnEmptyCartShowsOnlyItsEmptyState)
{
    EXPECT_TRUE(panel->findChild<VEmptyState *>(u"cartEmpty"_qs)->isVisible());
    EXPECT_FALSE(panel->countBadge()->isVisible());
    EXPECT_FALSE(panel->clearButton()->isVisible());
    EXPECT_FALSE(panel->summary()->isVisible());

    cart().addProduct(product("a", 10));
    cart().addProduct(product("b", 10));
    // 2.5 of one product and 1 of the other make 3.5 units, and the header rounds that down to "3
    // items".
    cart().updateQuantity(u"a"_qs, 2.5);
    EXPECT_TRUE(panel->countBadge()->isVisible());
    EXPECT_EQ(panel->countBadge()->label(), u"3 items"_qs);
    EXPECT_TRUE(panel->clearButton()->isVisible());
    EXPECT_TRUE(panel->lineList()->isVisible());

    // Half a unit in all counts as none: no count and no clear button, but the line and totals.
    cart().removeItem(u"b"_qs);
    cart().updateQuantity(u"a"_qs, 0.5);
    EXPECT_FALSE(panel->countBadge()->isVisible());
    EXPECT_FALSE(panel->clearButton()->isVisible());
    EXPECT_TRUE(panel->summary()->isVisible());
    ASSERT_TRUE(tile(0));
    EXPECT_EQ(part<VText>(0, "cartItemPriceText")->text(), u"SAR 10.00 x 0.50"_qs);
    EXPECT_EQ(part<VText>(0, "cartItemQuantity")->text(), u"0.50"_qs);
}

TEST_F(CartPanelTest, theStepperMovesByOneWithinTheStockAndMinusTakesTheLastUnitAway)
{
    cart().addProduct(product("three", 10));
    cart().updateQuantity(u"three"_qs, 3);
    cart().addProduct(product("one", 10));
    // Adding the same product twice raises one line to 2 instead of making a second line. That is
    // also its whole stock, so its plus button has nowhere left to go. The rows are now three, one
    // and full.
    cart().addProduct(product("full", 2));
    cart().addProduct(product("full", 2));

    tap(0, "cartItemMinus");
    EXPECT_EQ(line(u"three"_qs)->quantity, 2);
    tap(0, "cartItemPlus");
    tap(0, "cartItemPlus");
    EXPECT_EQ(line(u"three"_qs)->quantity, 4);
    EXPECT_EQ(part<VText>(0, "cartItemQuantity")->text(), u"4"_qs);

    // The stock is 2 and the line already holds 2, so the press must change nothing.
    tap(2, "cartItemPlus");
    EXPECT_EQ(line(u"full"_qs)->quantity, 2);

    // Taking 1 from a quantity of 1 removes the line instead of leaving it at 0, and the rows
    // below move up.
    tap(1, "cartItemMinus");
    EXPECT_FALSE(line(u"one"_qs).has_value());
    ASSERT_EQ(cart().state().items.size(), 2u);
    // The list follows: the full line is second now.
    EXPECT_EQ(tile(1)->line().productId, u"full"_qs);

    // The remove button takes the whole line away, although it still holds 2 units.
    tap(1, "cartItemRemove");
    EXPECT_FALSE(line(u"full"_qs).has_value());
}

TEST_F(CartPanelTest, clearingTheCartTakesAConfirmedAnswer)
{
    cart().addProduct(product("a", 10));
    cart().addProduct(product("b", 10));
    // The confirmed answer has to come last, because it empties the cart that the two rounds
    // before it need in full.
    for (const char *answer : {"cancel", "escape", "confirm"}) {
        SCOPED_TRACE(answer);
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        VConfirmDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), u"Confirm"_qs);
        EXPECT_EQ(dialog->message(), u"Clear Cart"_qs);
        EXPECT_TRUE(dialog->isDestructive());
        EXPECT_EQ(dialog->confirmButton()->label(), VConfirmDialog::defaultConfirmLabel());
        const QString chosen = QString::fromUtf8(answer);
        if (chosen == u"cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (chosen == u"escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        if (chosen == u"confirm") {
            EXPECT_TRUE(waitUntil([&] { return cart().state().isEmpty(); }));
            EXPECT_TRUE(panel->findChild<VEmptyState *>(u"cartEmpty"_qs)->isVisible());
        } else {
            // Nothing should happen here, so there is no condition to wait for; the short pause
            // gives a late clearing the chance to show itself.
            QTest::qWait(20);
            EXPECT_EQ(cart().state().items.size(), 2u);
        }
    }
}

TEST_F(CartPanelTest, theSummaryShowsTheDiscountOnlyWhileALineHasOne)
{
    Product taxed = product("taxed", 10, 20);
    // The tax is a percentage: 2 x 20 = 40.00, and 25 percent of that is 10.00, which makes 50.00.
    taxed.tax = 25;
    cart().addProduct(taxed);
    cart().updateQuantity(u"taxed"_qs, 2);
    auto amount = [&](const char *name) {
        return panel->summary()->findChild<VText *>(QString::fromUtf8(name))->text();
    };
    EXPECT_FALSE(panel->summary()->findChild<QWidget *>(u"cartSummaryDiscount"_qs)->isVisible());
    EXPECT_EQ(amount("cartSummarySubtotalAmount"), u"40.00"_qs);
    EXPECT_EQ(amount("cartSummaryGrandTotal"), u"50.00"_qs);

    // The discount counts per unit, so 4 on a quantity of 2 takes off 8. That leaves a subtotal of
    // 32.00, on which the tax is 8.00.
    cart().updateItemDiscount(u"taxed"_qs, 4);
    EXPECT_TRUE(panel->summary()->findChild<QWidget *>(u"cartSummaryDiscount"_qs)->isVisible());
    EXPECT_EQ(amount("cartSummarySubtotalAmount"), u"32.00"_qs);
    EXPECT_EQ(amount("cartSummaryTaxAmount"), u"8.00"_qs);
    EXPECT_EQ(amount("cartSummaryDiscountAmount"), u"-8.00"_qs);
    // Subtotal and tax: the discount is not taken off twice.
    EXPECT_EQ(amount("cartSummaryGrandTotal"), u"40.00"_qs);
    // The tile keeps the amount before the discount, 2 x 20, and names the discount of a single
    // unit, where the summary gives the discount of the whole line.
    EXPECT_EQ(part<VText>(0, "cartItemGross")->text(), u"SAR 40.00"_qs);
    EXPECT_EQ(part<VText>(0, "cartItemDiscountText")->text(), u"Item Discount: -SAR 4.00"_qs);
    EXPECT_TRUE(panel->summary()->checkoutButton()->isEnabled());
    EXPECT_EQ(panel->summary()->checkoutButton()->label(), u"F9 · Proceed to Checkout"_qs);
}

TEST_F(CartPanelTest, theDiscountTextOpensTheDiscountDialogAndNoDiscountHidesIt)
{
    cart().addProduct(product("d", 10, 10, 2));
    tap(0, "cartItemDiscount");
    VConfirmDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<VTextField *>(u"cartDiscountField"_qs);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), u"2.00"_qs);
    // Typing without selecting first still replaces "2.00", because the dialog opens with its
    // amount selected. The 15 is then cut to the price of 10.
    QTest::keyClicks(field->lineEdit(), u"15"_qs);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(line(u"d"_qs)->discount, 10);

    tap(0, "cartItemDiscount");
    // The first dialog may not be deleted yet; openDialog() skips it because it has been answered.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    field = dialog->findChild<VTextField *>(u"cartDiscountField"_qs);
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(line(u"d"_qs)->discount, 0);
    // part() also returns null when there is no tile, so the tile has to be confirmed first for
    // the next check to mean that the discount text is gone.
    ASSERT_TRUE(tile(0));
    EXPECT_FALSE(part<QWidget>(0, "cartItemDiscount"));
}

TEST_F(CartPanelTest, thePriceLineEditsTheQuantityWithinTheStock)
{
    cart().addProduct(product("e", 5));
    tap(0, "cartItemPriceLine");
    VConfirmDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *form = dialog->findChild<CartLineEditDialog *>();
    ASSERT_TRUE(form);
    form->quantityField()->lineEdit()->selectAll();
    // 20 is more than the stock of 5, so the line ends at 5. The price must stay as it was, since
    // the form works out quantities and not prices.
    QTest::keyClicks(form->quantityField()->lineEdit(), u"20"_qs);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(line(u"e"_qs)->quantity, 5);
    EXPECT_EQ(line(u"e"_qs)->price, 10);
}

TEST_F(CartPanelTest, aProductSoldInSeveralUnitsGetsTheChipOnceItsUnitsArriveAndAUnitKeepsThePrice)
{
    // The units and their conversion are read from the database, so they are stored before the
    // products reach the cart. One box holds 12 pieces.
    AppDatabase &db = scope.database();
    await(db.insert(UnitsCompanion::insert(u"piece"_qs, u"piece"_qs)));
    await(db.insert(UnitsCompanion::insert(u"box"_qs, u"box"_qs)));
    await(db.insert(UnitConversionsCompanion::insert(u"piece"_qs, u"box"_qs, 12)));
    Product soap = product("soap", 100);
    soap.unitId = u"piece"_qs;
    soap.multiUnitEnabled = true;
    // Has the same unit as the soap but is not marked as sold in several, so its row must get no
    // chip.
    Product single = product("single", 100);
    single.unitId = u"piece"_qs;
    for (const Product &p : {soap, single}) {
        ProductsCompanion row = ProductsCompanion::insert(p.id, p.name, p.sellingPrice);
        row.unitId = p.unitId;
        row.multiUnitEnabled = p.multiUnitEnabled;
        await(db.insert(row));
    }
    cart().addProduct(soap);
    cart().addProduct(single);
    cart().updateQuantity(u"soap"_qs, 2);

    // The chip appears only after the units have been read, and the tile may be built anew for it.
    // The tile is therefore looked up afresh on each try instead of being kept in a pointer.
    ASSERT_TRUE(waitUntil([&] { return panel->tileAt(0) && panel->tileAt(0)->findChild<CartUnitChip *>(); }));
    EXPECT_FALSE(part<CartUnitChip>(1, "cartUnitChip"));
    // Kept to compare with after the change of unit: both texts have to come out exactly the same.
    const QString priceLine = part<VText>(0, "cartItemPriceText")->text();
    const QString gross = part<VText>(0, "cartItemGross")->text();
    EXPECT_EQ(part<CartUnitChip>(0, "cartUnitChip")->label(), u"Base Unit"_qs);

    QTest::mouseClick(part<CartUnitChip>(0, "cartUnitChip"), Qt::LeftButton);
    auto *sheet = window.findChild<CartUnitSheet *>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rowCount(), 2);
    // The base unit is in the first row and the box in the second.
    QTest::mouseClick(sheet->row(1), Qt::LeftButton);

    ASSERT_TRUE(line(u"soap"_qs).has_value());
    EXPECT_EQ(line(u"soap"_qs)->unitName, u"box"_qs);
    EXPECT_EQ(line(u"soap"_qs)->conversionFactor, 12);
    EXPECT_EQ(line(u"soap"_qs)->price, 10);
    // Choosing the box changes the unit and its factor, while 2 stays 2 and the price stays 10;
    // neither is multiplied by 12.
    EXPECT_EQ(line(u"soap"_qs)->quantity, 2);
    EXPECT_TRUE(waitUntil([&] {
        auto *chip = panel->tileAt(0) ? panel->tileAt(0)->findChild<CartUnitChip *>() : nullptr;
        return chip && chip->label() == u"box";
    }));
    EXPECT_EQ(part<VText>(0, "cartItemPriceText")->text(), priceLine);
    EXPECT_EQ(part<VText>(0, "cartItemGross")->text(), gross);
}

TEST_F(CartPanelTest, theBadgeWritesUpToNinetyNineAndThenNinetyNinePlus)
{
    const std::pair<int, const char *> cases[] = {{0, "0"}, {3, "3"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(CartBadge::text(count), QString::fromUtf8(text)) << count;
    CartBadge badge;
    // The cut at 99 affects only the text: the badge still knows that the count is 100.
    badge.setCount(100);
    EXPECT_EQ(badge.count(), 100);
    EXPECT_EQ(badge.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(CartPanel::itemCount(CartState{}), 0);
}

// A tile built again (the currency changed) takes its line's place at once: the one it replaces is
// deleted later, and shows nowhere meanwhile.
TEST_F(CartPanelTest, aTileBuiltAgainLeavesNoOldTileShowing)
{
    cart().addProduct(product("milk", 10));
    cart().addProduct(product("bread", 10));
    // Both tiles must exist before the currency changes, or there would be no old tile to replace
    // and the test would prove nothing.
    ASSERT_TRUE(tile(0) && tile(1));
    using json = nlohmann::ordered_json;
    scope.appScope().service<CurrencyRepository>()->loadFromServer(
        {json{{"id", 2}, {"code", "USD"}, {"symbol", "$"}, {"is_default", true}}});
    QList<CartItemTile *> showing;
    // The search also returns replaced tiles that still await deletion, which is what makes it
    // useful here. No events are run in between, so a tile left showing for even a moment is
    // caught.
    for (CartItemTile *t : panel->findChildren<CartItemTile *>())
        if (t->isVisibleTo(panel))
            showing << t;
    EXPECT_EQ(showing.size(), 2);
    EXPECT_TRUE(showing.contains(panel->tileAt(0)) && showing.contains(panel->tileAt(1)));
}
