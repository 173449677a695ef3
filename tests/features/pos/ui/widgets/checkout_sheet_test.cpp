/*
 * Runs the checkout sheet against a test shop with a real database and a scripted server, from
 * opening the sheet to the stored order. A typical test fills the cart, opens the sheet, changes
 * payment, customer, coupon or amounts, then places the order and waits. The outcome is read from
 * several sides: the database, the posts the server got, the snack bar, the cart and the
 * CheckoutSelections. Those selections and the cart belong to the scope and outlive a sheet, so
 * loops over several cases have to reset what the previous case left. Placing goes on after the
 * button press has returned, so tests wait for isPlacingOrder() to drop before they look.
 */
#include "features/pos/ui/widgets/checkout_sheet.h"

#include "core/auth/log_capture.h"
#include "features/pos/data/order_test_shop.h"
#include "features/pos/data/print_service.h"
#include "features/pos/providers/checkout_provider.h"
#include "features/pos/ui/widgets/payment_method_selector.h"
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/settings_providers.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"

#include "fake_print_host.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The till of the placement tests, with a few more things a checkout meets: a shelf of Rice
// that holds 20 bags, Honey priced to the half, and two customers, one of them the shop's cash
// customer. The engine runs unpaused until checkout pauses it.
class CheckoutSheetTest : public ::testing::Test
{
public:
    // The members are public because the case tables hold lambdas that reach them through a
    // CheckoutSheetTest reference; protected members could not be used that way, not even from
    // inside a test.
    void SetUp() override
    {
        shop.scope.appScope().syncEngine().resume();
        execute(shop.scope.database(), u"UPDATE products SET quantity = 20 WHERE id = 'pc'"_qs);
        // The server id matters: a product without one cannot be ordered, as a later test shows.
        execute(shop.scope.database(),
                u"INSERT INTO products (id, server_id, name, selling_price, purchase_price, quantity, tax, discount) "
                u"VALUES ('ph', '504', 'Honey', 43.25, 30, 10, 0, 0)"_qs);
        execute(shop.scope.database(), u"INSERT INTO contacts (id, name, is_customer) VALUES "
                                       u"('ahmed', 'Ahmed', 1), ('walkin', 'Cash Customer', 1)"_qs);
        window.resize(420, 900);
        window.show();
    }
    void TearDown() override
    {
        // A placement still running would outlive the scope.
        EXPECT_TRUE(waitUntil([&] { return !selections().isPlacingOrder(); }));
        VSnackBar::clear(&window);
    }

    // These are the same service objects the sheet works with, so a test can set up a choice
    // before opening and read back what the sheet made of it.
    CartNotifier &cart() { return shop.scope.appScope().service<CartNotifier>(); }
    CheckoutSelections &selections() { return shop.scope.appScope().service<CheckoutSelections>(); }

    // Adds the line first and then sets its quantity outright. The second call works on a line
    // that exists, and the product's id is its key.
    void addRice(double quantity)
    {
        cart().addProduct(shop.product(u"pc"_qs));
        cart().updateQuantity(u"pc"_qs, quantity);
    }
    void addHoney(double quantity)
    {
        cart().addProduct(shop.product(u"ph"_qs));
        cart().updateQuantity(u"ph"_qs, quantity);
    }

    // Opens checkout and lets its first frame run: the paid field filled, the cash customer chosen.
    void openSheet()
    {
        // Opening returns before the sheet has filled itself in. Typing before the wait is over
        // could be overwritten by the first frame, and a customer set too early would keep the
        // cash customer from being chosen.
        sheet = CheckoutSheet::open(&window, shop.scope.appScope());
        ASSERT_TRUE(waitUntil([&] {
            return selections().selectedCustomerId().has_value() && !input("checkoutPaidField")->text().isEmpty();
        }));
    }
    // A closed sheet may live on for a while before it is deleted, so both states count as not
    // open.
    bool sheetOpen() const { return sheet && !sheet->isClosed(); }

    // Reports a name that is not found as a failure but still returns null. The short helpers
    // below use the result straight away and so need a sheet that is there.
    template <class W> W *find(const char *name)
    {
        W *found = sheet ? sheet->findChild<W *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char *name) { return find<VText>(name)->text(); }
    // Reads the colour after the style has been resolved, so it can be compared with the theme's
    // own colours.
    QColor colour(const char *name) { return find<VText>(name)->resolvedStyle().color; }
    QLineEdit *input(const char *field) { return find<VTextField>(field)->lineEdit(); }
    // Clears the field and then sends one key press for each character, so the field's handlers
    // run on every half-typed text, as they do at the till. An empty text just clears the field.
    void type(const char *field, const QString &typed)
    {
        QLineEdit *edit = input(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // QTest types ASCII keys only; other characters arrive as the text of a key press.
        for (const QChar c : typed) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &key);
        }
    }
    void press(const char *name)
    {
        QWidget *control = find<QWidget>(name);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // The wait ends as soon as the placing flag is down, so it relies on the press having raised
    // it before returning. The flag may drop before the sheet has closed, so tests that expect the
    // sheet to go wait for that separately.
    void placeAndWait()
    {
        press("checkoutPlaceOrder");
        ASSERT_TRUE(waitUntil([&] { return !selections().isPlacingOrder(); }));
    }
    // Gives an empty text when no bar is showing, which lets it be polled inside a wait.
    QString snackText()
    {
        const VSnackBar *bar = VSnackBar::shown(&window);
        return bar ? bar->text() : QString();
    }

    const AppTheme &theme() { return AppTheme::of(&window); }

    // The shop is declared before the window, so the window and any open sheet are destroyed while
    // the services they use still exist.
    TillShop shop;
    QWidget window;
    // Turns null when the sheet is deleted, which sheetOpen() and find() depend on.
    QPointer<VSheet> sheet;
};

} // namespace

TEST_F(CheckoutSheetTest, opensWithTheGrandTotalPaidAndTheCashCustomerChosen)
{
    // Five bags at 30 make 150, written without decimals; two jars of honey at 43.25 make 86.50,
    // written with two.
    struct Case
    {
        const char *name;
        std::function<void(CheckoutSheetTest &)> fill;
        const char *paidText;
        double paid;
    } const cases[] = {
        {"a whole total", [](CheckoutSheetTest &t) { t.addRice(5); }, "150", 150},
        {"a total with a fraction", [](CheckoutSheetTest &t) { t.addHoney(2); }, "86.50", 86.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cart().clear();
        // Without this the second round would find the customer already chosen, and the check that
        // opening chooses one would pass without proof.
        selections().setSelectedCustomerId(std::nullopt);
        selections().setSelectedCustomerName(std::nullopt);
        // A leftover from an earlier sale, with a value no total here could produce, so it can be
        // recognised after opening.
        selections().setReceivedAmount(7);
        c.fill(*this);
        openSheet();
        EXPECT_EQ(input("checkoutPaidField")->text(), QString::fromLatin1(c.paidText));
        EXPECT_DOUBLE_EQ(selections().paidAmount(), c.paid);
        EXPECT_EQ(text("checkoutRemaining"), u"0.00");
        EXPECT_EQ(colour("checkoutRemaining"), theme().colorScheme.primary);
        EXPECT_EQ(selections().selectedCustomerId(), u"walkin"_qs);
        EXPECT_EQ(find<QLabel>("customerPickerName")->text(), u"Cash Customer");
        // The received field starts empty; the amount it set last time stays until it is typed.
        EXPECT_EQ(input("checkoutReceivedField")->text(), QString());
        EXPECT_DOUBLE_EQ(selections().receivedAmount(), 7);
        sheet->close();
    }

    // A customer chosen before is kept.
    selections().setSelectedCustomerId(u"ahmed"_qs);
    selections().setSelectedCustomerName(u"Ahmed"_qs);
    openSheet();
    EXPECT_EQ(selections().selectedCustomerId(), u"ahmed"_qs);
    EXPECT_EQ(find<QLabel>("customerPickerName")->text(), u"Ahmed");
}

TEST_F(CheckoutSheetTest, theSummaryCardShowsTheCartsTotals)
{
    // The rice comes to 2.5 x 30 = 75. The other product adds 8.00 after its discount of 2.00, and
    // 2.00 in tax, so the subtotal is 83.00 and the total 85.00. The discount is already out of
    // the subtotal and is shown for information.
    addRice(2.5);
    cart().addProduct(shop.product(u"pa"_qs));
    openSheet();
    EXPECT_EQ(text("checkoutItemCount"), u"3 items") << "3.5 pieces count as 3";
    EXPECT_EQ(text("checkoutSubtotal"), u"83.00");
    EXPECT_EQ(text("checkoutTax"), u"2.00");
    EXPECT_TRUE(find<QWidget>("checkoutDiscountRow")->isVisible());
    EXPECT_EQ(text("checkoutDiscount"), u"-2.00");
    EXPECT_EQ(colour("checkoutDiscount"), theme().colorScheme.error);
    EXPECT_EQ(text("checkoutGrandTotal"), u"85.00");

    // The sheet is still open: its card has to follow a change to the cart by itself.
    cart().removeItem(u"pa"_qs);
    EXPECT_FALSE(find<QWidget>("checkoutDiscountRow")->isVisible()) << "no discount, no row";
    EXPECT_EQ(text("checkoutGrandTotal"), u"75.00");
}

TEST_F(CheckoutSheetTest, theAmountFieldsReadWhatIsTypedAndTheBoxesFollow)
{
    addRice(5);
    openSheet();
    // The total to pay is 150. What remains is 150 less the paid amount, so paying 100 leaves
    // 50.00 and paying 1000 leaves 0.00, not a negative number. Change is the received amount less
    // the paid amount, not less the total: 130 received on 120 paid gives 10.00 back although
    // 30.00 is still owed. With nothing received the change is 0.00.
    struct Case
    {
        const char *paid;
        const char *received;
        double paidAmount;
        double receivedAmount;
        const char *remaining;
        const char *change;
    } const cases[] = {
        {"100", "", 100, 0, "50.00", "0.00"},
        {"150", "200", 150, 200, "0.00", "50.00"},
        // The paid field drops thousands commas and blanks; the received field reads as typed.
        {"1,000", "1,000", 1000, 0, "0.00", "0.00"},
        {" 12 0 ", " 130", 120, 130, "30.00", "10.00"},
        {"٣٠", "40", 30, 40, "120.00", "10.00"},
        // Words, infinities and numbers past a double's range are no amounts.
        {"inf", "1e999", 0, 0, "150.00", "0.00"},
        {"abc", "nan", 0, 0, "150.00", "0.00"},
        {"1e999", "inf", 0, 0, "150.00", "0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paid) + " / " + c.received);
        type("checkoutPaidField", QString::fromUtf8(c.paid));
        type("checkoutReceivedField", QString::fromUtf8(c.received));
        EXPECT_DOUBLE_EQ(selections().paidAmount(), c.paidAmount);
        EXPECT_DOUBLE_EQ(selections().receivedAmount(), c.receivedAmount);
        EXPECT_EQ(text("checkoutRemaining"), QString::fromLatin1(c.remaining));
        EXPECT_EQ(text("checkoutChangeDue"), QString::fromLatin1(c.change));
        // Whether something is owed is taken from the expected text, so the colours are checked
        // against the table and not against the sheet's own figure.
        const bool owed = QString::fromLatin1(c.remaining) != u"0.00";
        EXPECT_EQ(colour("checkoutRemaining"), owed ? theme().colorScheme.error : theme().colorScheme.primary);
        EXPECT_EQ(find<QWidget>("checkoutRemainingBox")->property("tone").value<QColor>(),
                  owed ? theme().colorScheme.error : theme().colorScheme.primary);
    }
}

TEST_F(CheckoutSheetTest, onlyCashAsksForTheAmountReceived)
{
    addRice(1);
    openSheet();
    auto *selector = find<PaymentMethodSelector>("paymentMethodSelector");
    EXPECT_TRUE(find<QWidget>("checkoutReceivedField")->isVisible());
    // Cash comes last, although it is also the starting choice: this way the fields are seen to
    // return after they were hidden.
    for (PaymentMethod method : {PaymentMethod::card, PaymentMethod::bankTransfer, PaymentMethod::cash}) {
        QWidget *card = selector->card(method);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        EXPECT_EQ(selections().selectedPayment(), method);
        const bool cash = method == PaymentMethod::cash;
        EXPECT_EQ(find<QWidget>("checkoutReceivedField")->isVisible(), cash);
        EXPECT_EQ(find<QWidget>("checkoutChangeDue")->isVisible(), cash);
    }
}

TEST_F(CheckoutSheetTest, applyTakesTheTrimmedCodeAndBlanksKeepThePreviousOne)
{
    addRice(1);
    openSheet();
    type("checkoutCouponField", u"  SAVE10 "_qs);
    press("checkoutApplyCoupon");
    EXPECT_EQ(selections().couponCode(), u"SAVE10");
    // Applying blanks does not remove a coupon; the code applied before stays in force.
    type("checkoutCouponField", u"   "_qs);
    press("checkoutApplyCoupon");
    EXPECT_EQ(selections().couponCode(), u"SAVE10");
}

TEST_F(CheckoutSheetTest, thePlacedSaleIsNamedAndTheNextOneStartsAfresh)
{
    addRice(5);
    openSheet();
    // Set after opening, so it replaces the cash customer that the sheet has just chosen.
    selections().setSelectedCustomerId(u"ahmed"_qs);
    selections().setSelectedCustomerName(u"Ahmed"_qs);
    QWidget *cardMethod = find<PaymentMethodSelector>("paymentMethodSelector")->card(PaymentMethod::card);
    QTest::mouseClick(cardMethod, Qt::LeftButton, {}, cardMethod->rect().center());
    type("checkoutCouponField", u"EID"_qs);
    press("checkoutApplyCoupon");
    // Ten less than the total of 150: a sale may be placed without being paid in full, and the
    // order must keep the amount as typed.
    type("checkoutPaidField", u"140"_qs);

    placeAndWait();
    // The sheet closes by itself after a sale, a step of its own that may come later than the end
    // of the placing.
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    const QStringList ids = texts(shop.scope.database(), u"SELECT id FROM orders"_qs);
    ASSERT_EQ(ids.size(), 1);
    const SqlRow order = shop.orderRow(ids[0]);
    EXPECT_EQ(order.text(u"payment_method"), u"card");
    EXPECT_EQ(order.text(u"customer_id"), u"ahmed");
    EXPECT_EQ(order.text(u"coupon_code"), u"EID");
    EXPECT_DOUBLE_EQ(order.real(u"paid_amount"), 140);
    // The server has accepted the order by the time the placing ends, so the row is already marked
    // as synced.
    EXPECT_EQ(order.integer(u"synced"), 1);

    const VSnackBar *bar = VSnackBar::shown(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), u"Order #"_qs + ids[0].left(8)) << "the local id as it is, not upper-cased";
    EXPECT_EQ(bar->kind(), VSnackBarKind::normal);
    EXPECT_EQ(bar->duration(), std::chrono::milliseconds(3000));

    EXPECT_TRUE(cart().state().isEmpty());
    // The choices go back to their defaults, with the customer returning to the cash customer and
    // not to none. Otherwise Ahmed or his coupon would carry over to the next sale.
    EXPECT_EQ(selections().selectedPayment(), PaymentMethod::cash);
    EXPECT_EQ(selections().couponCode(), QString());
    EXPECT_DOUBLE_EQ(selections().paidAmount(), 0);
    EXPECT_DOUBLE_EQ(selections().receivedAmount(), 0);
    EXPECT_EQ(selections().selectedCustomerId(), u"walkin"_qs);
    EXPECT_EQ(selections().selectedCustomerName(), u"Cash Customer"_qs);
}

TEST_F(CheckoutSheetTest, aRefusedOrFailedSaleIsSaidAndTheSaleStaysAsItWas)
{
    // The arrange step runs once the sheet is open and the cart is filled, so the sale looks fine
    // on the screen and fails only when it is placed.
    struct Case
    {
        const char *name;
        std::function<void(CheckoutSheetTest &)> arrange;
        QString snack;
        // Posted to the server before it ended.
        qsizetype posts;
    } const cases[] = {
        {"the server refuses",
         [](CheckoutSheetTest &t) {
             // The status and the server's own message both have to turn up in the snack bar.
             t.shop.server.server().script(
                 ScriptedReply::raw(TillShop::placePath, 422, R"({"message":"The till is closed"})"));
         },
         u"Error: Server rejected order (422): The till is closed"_qs, 1},
        {"the product is gone",
         [](CheckoutSheetTest &t) { execute(t.shop.scope.database(), u"DELETE FROM products WHERE id = 'pc'"_qs); },
         u"Error: Rice: product not found"_qs, 0},
        {"the server does not know the product",
         [](CheckoutSheetTest &t) {
             execute(t.shop.scope.database(), u"UPDATE products SET server_id = NULL WHERE id = 'pc'"_qs);
         },
         u"Error: Please sync data before placing orders. Unsynced: Rice"_qs, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the bar of the previous case, so that the one found below belongs to this one.
        VSnackBar::clear(&window);
        cart().clear();
        addRice(2);
        openSheet();
        QWidget *bank = find<PaymentMethodSelector>("paymentMethodSelector")->card(PaymentMethod::bankTransfer);
        QTest::mouseClick(bank, Qt::LeftButton, {}, bank->rect().center());
        type("checkoutCouponField", u"EID"_qs);
        press("checkoutApplyCoupon");
        // The server's count runs on through all the cases, so what matters is the difference.
        // Only the first case gets as far as the server.
        const qsizetype postsBefore = shop.posts();
        c.arrange(*this);

        placeAndWait();
        const VSnackBar *bar = VSnackBar::shown(&window);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), c.snack);
        EXPECT_EQ(bar->kind(), VSnackBarKind::error);
        EXPECT_EQ(bar->fill(), theme().colorScheme.error);
        EXPECT_EQ(shop.posts() - postsBefore, c.posts);
        // A refused sale leaves no order behind on the device, including the one that had already
        // been posted.
        EXPECT_EQ(shop.rows(u"orders"_qs), 0);
        EXPECT_TRUE(sheetOpen());
        EXPECT_FALSE(find<VButton>("checkoutPlaceOrder")->isLoading());
        ASSERT_EQ(cart().state().items.size(), 1u);
        EXPECT_DOUBLE_EQ(cart().state().items[0].quantity, 2);
        EXPECT_EQ(selections().selectedPayment(), PaymentMethod::bankTransfer);
        EXPECT_EQ(selections().couponCode(), u"EID");
        // Two bags at 30, still as filled in on opening.
        EXPECT_DOUBLE_EQ(selections().paidAmount(), 60);
        sheet->close();
        // Puts the rice back for the next case. A plain insert would fail where the row still
        // exists and an update would miss it where it was deleted; replacing covers both.
        execute(shop.scope.database(),
                u"INSERT OR REPLACE INTO products (id, server_id, name, selling_price, purchase_price, quantity) "
                u"VALUES ('pc', '503', 'Rice', 30, 20, 20)"_qs);
    }
}

TEST_F(CheckoutSheetTest, theShelfIsCheckedInBaseUnitsBeforeAnythingIsSent)
{
    // A line's quantity is multiplied by its unit's factor before it is compared with the stock,
    // and the message gives both figures in base units.
    struct Case
    {
        const char *name;
        std::function<void(CheckoutSheetTest &)> fill;
        QString snack;
    } const cases[] = {
        // Two boxes of 12 take 24 bags off a shelf of 20.
        {"two boxes of twelve",
         [](CheckoutSheetTest &t) {
             // Changing the unit leaves the quantity at 2, so the line now stands for 2 x 12 = 24
             // bags.
             t.addRice(2);
             t.cart().updateUnit(u"pc"_qs, u"box"_qs, u"Box"_qs, 12);
         },
         u"Error: Insufficient stock for Rice (available: 20.0, in cart: 24.0)"_qs},
        {"a variant that is gone",
         [](CheckoutSheetTest &t) {
             // The variant is deleted after it went into the cart. A row that is not there counts
             // as a stock of 0, so even a single piece is too many.
             t.cart().addVariant(t.shop.variant(u"vb"_qs), t.shop.product(u"pb"_qs));
             execute(t.shop.scope.database(), u"DELETE FROM product_variants WHERE id = 'vb'"_qs);
         },
         u"Error: Insufficient stock for Soap - Lemon (available: 0.0, in cart: 1.0)"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cart().clear();
        c.fill(*this);
        openSheet();
        placeAndWait();
        EXPECT_EQ(snackText(), c.snack);
        // None of these cases may reach the server, so the overall count stays at 0 and needs no
        // starting value.
        EXPECT_EQ(shop.posts(), 0);
        EXPECT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), 0u) << "the server never got it";
        EXPECT_EQ(shop.rows(u"orders"_qs), 0);
        EXPECT_TRUE(sheetOpen());
        sheet->close();
    }
    // Twenty bags in boxes of ten fit the shelf exactly.
    cart().clear();
    addRice(2);
    cart().updateUnit(u"pc"_qs, u"box"_qs, u"Box"_qs, 10);
    openSheet();
    placeAndWait();
    EXPECT_EQ(shop.rows(u"orders"_qs), 1);
    // The sale takes 2 x 10 bags off the shelf and not 2, so the 20 come down to 0.
    EXPECT_EQ(shop.stock(u"products"_qs, u"pc"_qs), 0);
}

TEST_F(CheckoutSheetTest, theEngineIsPausedForThePlacementAloneWhateverItsOutcome)
{
    // One success and two failures, one after the order was sent and one before, because the
    // engine has to resume on each of these ways out.
    struct Case
    {
        const char *name;
        std::function<void(CheckoutSheetTest &)> arrange;
        bool placed;
    } const cases[] = {
        {"placed", [](CheckoutSheetTest &) {}, true},
        {"refused by the server",
         [](CheckoutSheetTest &t) {
             t.shop.server.server().script(ScriptedReply::raw(TillShop::placePath, 409, R"({"message":"Duplicate"})"));
         },
         false},
        {"refused by the shelf",
         [](CheckoutSheetTest &t) { execute(t.shop.scope.database(), u"UPDATE products SET quantity = 1"_qs); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cart().clear();
        // The rounds share one database: the first sells two bags and the last lowers the stock to
        // 1, so the shelf is refilled before each.
        execute(shop.scope.database(), u"UPDATE products SET quantity = 20 WHERE id = 'pc'"_qs);
        addRice(2);
        openSheet();
        c.arrange(*this);
        const qint64 ordersBefore = shop.rows(u"orders"_qs);
        // Capturing starts after the sheet is open, so lines logged while opening do not count.
        LogCapture log;
        placeAndWait();
        QStringList seen;
        // Keeps the engine's pause and resume lines and those of the order service, in the order
        // they were logged. With the pause first and the resume last, the order service's lines
        // must lie between them.
        for (const QString &line : log.lines())
            if (line.startsWith(u"SyncEngine: PAUSED") || line.startsWith(u"SyncEngine: RESUMED") ||
                line.startsWith(u"OrderService:"))
                seen << line;
        // Stops the test here if too little was logged, since front() and back() need a list that
        // is not empty.
        ASSERT_GE(seen.size(), 2);
        EXPECT_TRUE(seen.front().startsWith(u"SyncEngine: PAUSED (checkout active)")) << seen.join(u'\n').toStdString();
        EXPECT_TRUE(seen.back().startsWith(u"SyncEngine: RESUMED (checkout done)")) << seen.join(u'\n').toStdString();
        // One pause and one resume: a second pair would mean the engine ran for a moment in the
        // middle of the placement.
        EXPECT_EQ(seen.filter(u"SyncEngine:"_qs).size(), 2);
        EXPECT_EQ(shop.rows(u"orders"_qs) - ordersBefore, c.placed ? 1 : 0);
        if (sheetOpen())
            sheet->close();
    }
}

TEST_F(CheckoutSheetTest, whilePlacingTheButtonSpinsAndTakesNoPressAndClosingTheSheetEndsThePlacementCleanly)
{
    // The answer is held back for 300 ms, far below this deadline, so the placement is slow but
    // does not time out. That gap is when the test looks at the spinning button.
    shop.orders.setPostDeadline(std::chrono::milliseconds(3000));
    ScriptedReply slow;
    slow.path = TillShop::placePath;
    slow.afterHandling = true;
    slow.delayMs = 300;
    shop.server.server().script(slow);
    addRice(1);
    openSheet();
    LogCapture log;
    auto *button = find<VButton>("checkoutPlaceOrder");
    // A double click and one more press, all before the first placement can finish. Only the first
    // press may start an order.
    QTest::mouseDClick(button, Qt::LeftButton, {}, button->rect().center());
    press("checkoutPlaceOrder");
    // Waits until the order has reached the server, so that the sheet is closed at the worst
    // moment: after sending and before the answer.
    ASSERT_TRUE(waitUntil([&] { return shop.posts() == 1; }));
    EXPECT_TRUE(selections().isPlacingOrder());
    EXPECT_TRUE(button->isLoading());
    EXPECT_TRUE(log.contains(u"SyncEngine: PAUSED"_qs));
    EXPECT_FALSE(log.contains(u"SyncEngine: RESUMED"_qs));

    // Closed while the server answers: the sale still ends, the engine resumes, nothing shows.
    press("checkoutClose");
    // The flag belongs to the selections and not to the sheet, so the end of the placement can
    // still be seen once the sheet is gone.
    ASSERT_TRUE(waitUntil([&] { return !selections().isPlacingOrder(); }));
    EXPECT_TRUE(log.contains(u"SyncEngine: RESUMED"_qs));
    EXPECT_EQ(shop.posts(), 1) << "three presses, one order";
    EXPECT_EQ(shop.rows(u"orders"_qs), 1);
    EXPECT_EQ(shop.server.server().pushStore().records(u"order"_qs).size(), 1u);
    EXPECT_TRUE(cart().state().isEmpty()) << "the sale is made and must not be rung up again";
    EXPECT_EQ(VSnackBar::shown(&window), nullptr);
}

TEST_F(CheckoutSheetTest, aSaleTheDeviceCannotSaveIsNeitherSentNorCleared)
{
    // The trigger makes every insert into orders fail, as a full disk would. The sale is saved on
    // the device before it is sent, so nothing may be posted or queued, and the database's message
    // has to reach the bar.
    execute(shop.scope.database(),
            u"CREATE TRIGGER no_room BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END"_qs);
    addRice(1);
    openSheet();
    placeAndWait();
    const VSnackBar *bar = VSnackBar::shown(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind(), VSnackBarKind::error);
    EXPECT_TRUE(bar->text().startsWith(u"Error: "_qs)) << bar->text().toStdString();
    EXPECT_TRUE(bar->text().contains(u"disk full"_qs)) << bar->text().toStdString();
    EXPECT_TRUE(sheetOpen());
    ASSERT_EQ(cart().state().items.size(), 1u) << "to be rung up again once the device can save it";
    EXPECT_EQ(shop.posts(), 0) << "the server never holds a sale the device does not";
    EXPECT_EQ(shop.queue().size(), 0u);
}

TEST_F(CheckoutSheetTest, theArabicSheetNamesTheReceivedAmountApartFromThePaidOne)
{
    // Restores the direction in its destructor, so the application does not stay right to left for
    // later tests even when an assertion ends this one early. It is created before the sheet
    // opens, because the sheet's texts are expected in Arabic from the start.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } rightToLeft;
    addRice(1);
    openSheet();
    EXPECT_EQ(find<VTextField>("checkoutPaidField")->label(), u"المبلغ المدفوع");
    EXPECT_EQ(find<VTextField>("checkoutReceivedField")->label(), u"المبلغ المستلم");
    EXPECT_EQ(text("checkoutItemCount"), u"1 منتجات");
    placeAndWait();
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
    // Without an "Error" text in front, this start also shows that the sale went through.
    EXPECT_TRUE(snackText().startsWith(u"طلب #")) << snackText().toStdString();
}

TEST_F(CheckoutSheetTest, aPlacedSalePrintsItsReceiptByItselfWhenAutomaticPrintingIsOn)
{
    // The test keeps its own share of the host, so it can change the answer and read the job names
    // after the print service has taken it.
    auto host = std::make_shared<FakePrintHost>();
    shop.scope.appScope().service<PrintService>().setHost(host);
    SettingsProviders &settings = shop.scope.appScope().service<SettingsProviders>();
    PrintSettingsProviders &receipt = shop.scope.appScope().service<PrintSettingsProviders>();
    // The stored logo is no picture: a receipt that carries it cannot be printed.
    receipt.logoProvider().setLogo(QByteArray("no picture at all"));

    // The sale itself succeeds in all of these cases; what varies is whether a print is tried and
    // how it ends. A Bluetooth printer that is not connected fails before the system dialog is
    // asked. A cancelled dialog is no error, so the order's bar stays.
    struct Case
    {
        const char *name;
        bool autoPrint;
        PrinterType printer;
        FakePrintHost::Answer answer;
        bool showLogo;
        // The bar shown once the print is done: "Order #…", or what the print said.
        const char *snack;
        VSnackBarKind kind;
        // Whether the system dialog is asked; none where the print may fail before or after asking.
        std::optional<bool> reachesDialog;
    } const cases[] = {
        {"automatic printing off", false, PrinterType::usb, FakePrintHost::Answer::print, false, "Order #",
         VSnackBarKind::normal, false},
        {"a Bluetooth printer, the default", true, PrinterType::bluetooth, FakePrintHost::Answer::print, false,
         "Print failed: Not connected to a printer", VSnackBarKind::error, false},
        {"a USB printer", true, PrinterType::usb, FakePrintHost::Answer::print, false, "Receipt printed successfully",
         VSnackBarKind::normal, true},
        {"a network printer, the dialog cancelled", true, PrinterType::network, FakePrintHost::Answer::cancel, false,
         "Order #", VSnackBarKind::normal, true},
        {"the broken logo on the receipt", true, PrinterType::usb, FakePrintHost::Answer::print, true,
         "Print failed: ", VSnackBarKind::error, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These switches can be toggled but are not set directly here, so the current value is
        // compared first; toggling without looking would undo the setting of the previous case.
        if (settings.autoPrintProvider().value() != c.autoPrint)
            settings.autoPrintProvider().toggle();
        settings.printerTypeProvider().setType(c.printer);
        if (receipt.showLogoProvider().value() != c.showLogo)
            receipt.showLogoProvider().toggle();
        host->answer = c.answer;
        host->jobNames.clear();
        // Orders pile up over the cases. Taking the earlier ids out of the later list leaves the
        // one order placed in this round.
        const QStringList before = texts(shop.scope.database(), u"SELECT id FROM orders"_qs);

        addRice(1);
        openSheet();
        placeAndWait();
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); }));
        QStringList ids = texts(shop.scope.database(), u"SELECT id FROM orders"_qs);
        for (const QString &id : before)
            ids.removeOne(id);
        ASSERT_EQ(ids.size(), 1) << "the sale is placed whatever the print gives";
        const QString snack = QString::fromUtf8(c.snack);
        // The order's bar appears first and the print's result replaces it, so the expected text
        // has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return snackText().startsWith(snack); })) << snackText().toStdString();
        // Whatever the print does, it comes after the order's own bar.
        QElapsedTimer clock;
        clock.start();
        // Where the order's bar is the expected one, the wait above can end at once. This pause
        // keeps events running, so a print result that should not come has time to replace it and
        // be noticed.
        waitUntil([&] { return clock.elapsed() > 60; });
        // Looked up again after the pause, because the bar may have been replaced in the meantime.
        const VSnackBar *bar = VSnackBar::shown(&window);
        ASSERT_NE(bar, nullptr);
        if (snack == u"Order #") {
            EXPECT_EQ(bar->text(), snack + ids[0].left(8)) << "nothing was printed and nothing says so";
        }
        EXPECT_TRUE(bar->text().startsWith(snack)) << bar->text().toStdString();
        EXPECT_EQ(bar->kind(), c.kind);
        if (snack == u"Receipt printed successfully") {
            EXPECT_EQ(bar->duration(), std::chrono::milliseconds(2000));
        }
        if (snack == u"Print failed: ") {
            EXPECT_GT(bar->text().size(), snack.size()) << "the reason is given";
        }
        // An optional without a value equals neither true nor false, so the broken logo case skips
        // both branches and leaves the dialog unchecked.
        if (c.reachesDialog == true) {
            // The job name carries the first eight characters of the id in upper case, unlike the
            // bar, which shows them as they are.
            EXPECT_EQ(host->jobNames, QStringList{u"Receipt-"_qs + ids[0].left(8).toUpper()});
        } else if (c.reachesDialog == false) {
            EXPECT_TRUE(host->jobNames.isEmpty());
        }
        EXPECT_TRUE(cart().state().isEmpty());
    }
}
