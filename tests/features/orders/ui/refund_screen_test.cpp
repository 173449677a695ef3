/*
 * Drives the refund screen from route to stored result. A test seeds a sale in a fresh shop, opens
 * the sale's refund route, works the real widgets and then reads back the cards, the summary, the
 * orders table or the queued refund payloads. The screen loads in two stages, first the sale and
 * then what was refunded of it earlier, so the helpers wait for both before a line is touched.
 * Earlier refunds therefore have to be written before the screen is opened. Writing a refund is
 * asynchronous too, and its outcome is polled for rather than read straight after the tap.
 */
#include "features/orders/ui/screens/refund_screen.h"

#include "features/orders/providers/refund_form_state.h"
#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/widgets/order_detail_action_bar.h"
#include "features/orders/ui/widgets/refund_line_card.h"
#include "features/orders/ui/widgets/refund_quantity_spinner.h"
#include "features/orders/ui/widgets/refund_summary_card.h"
#include "order_screen_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The refund screen as a cashier uses it: ticking lines, stepping quantities, choosing a reason,
// confirming, and what reaches the database and the queue.

namespace {

struct RefundScreenTest : ::testing::Test
{
    // Held by pointer so that a test running several cases can throw the whole shop away and start
    // each case on a new one.
    std::unique_ptr<OrderScreenShop> shop = std::make_unique<OrderScreenShop>();

    // Looked up on every call and null while no refund screen is showing, which is why the waits
    // test it before using it.
    RefundScreen *screen() { return shop->visible<RefundScreen>(); }
    // Returns void because the ASSERT macros leave the function with a bare return.
    void open(const QString &id)
    {
        shop->open(u"/orders/"_qs + id + u"/refund"_qs);
        // Any view other than loading ends this wait, so the helper also serves the tests that
        // expect a refusal or an error.
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() != RefundScreen::View::loading; }));
        // The refunded quantities arrive after the form itself. A line ticked before then could
        // offer units that were already given back. The other views have no lines to wait for.
        if (screen()->view() == RefundScreen::View::form) {
            ASSERT_TRUE(waitUntil([&] { return screen()->refundedLoaded(); }));
        }
    }
    // An earlier refund of the sale, written as the refund repository writes one.
    void refundedBefore(const QString &saleId, const QString &product, double quantity)
    {
        // The refund is an order of its own, tied to the sale only by the customer id "refund:"
        // plus the sale's id. Its figures are negative: a quantity of 3 gives an amount of -30 and
        // a line of -3.
        shop->addSale({.amount = -10 * quantity, .paid = 0, .status = u"refunded"_qs,
                       .customer = u"refund:"_qs + saleId},
                      {{.product = product, .quantity = -quantity}});
    }
    // value() gives null for an index past the end, where operator[] would be out of bounds.
    RefundLineCard *line(int i) { return screen()->lineCards().value(i); }
    void tick(int i) { OrderScreenShop::tap(line(i)->checkBox()); }
    // The index is the position in the list of labels: 0 customer request, 1 defective, 2 wrong
    // item, 3 price error, 4 other.
    void chooseReason(int index)
    {
        QComboBox *box = screen()->reasonBox();
        box->setCurrentIndex(index);
        // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the
        // signal is emitted by hand to stand for that pick.
        emit box->activated(index);
    }
    // Null in the views that show no form, so only tests that reached the form may use it.
    VButton *submit() { return screen()->submitButton(); }
    QString soldLine(int i) { return line(i)->soldText(); }
    // Presses the button and answers the question.
    void confirmRefund()
    {
        OrderScreenShop::tap(submit());
        ASSERT_TRUE(waitUntil([&] { return shop->dialog() != nullptr; }));
        OrderScreenShop::tap(shop->dialog()->confirmButton());
    }
    // Reads the queue anew on each call, so it can be polled inside a wait. Rows of other entity
    // types are passed over, which makes index 0 the first refund and not the first queued change.
    std::vector<nlohmann::ordered_json> refundPayloads()
    {
        std::vector<nlohmann::ordered_json> out;
        for (const SyncQueueData &row : queuedChanges(shop->scope))
            if (row.entityType == u"refund")
                out.push_back(nlohmann::ordered_json::parse(row.payload.toStdString()));
        return out;
    }
};

TEST_F(RefundScreenTest, aCancelledOrRefundedSaleCannotBeRefundedWhileOthersShowTheForm)
{
    struct Case
    {
        // No value stands for an order id that does not exist.
        std::optional<QString> status;
        RefundScreen::View view;
        // Null means the form is expected instead of an empty state.
        const char16_t *title;
    } cases[] = {
        {u"cancelled"_qs, RefundScreen::View::cancelled, u"Cannot refund a cancelled order"},
        {u"refunded"_qs, RefundScreen::View::refunded, u"This order has already been fully refunded"},
        {std::nullopt, RefundScreen::View::missing, u"No orders found"},
        {u"completed"_qs, RefundScreen::View::form, nullptr},
        {u"pending"_qs, RefundScreen::View::form, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.value_or(u"(no order)"_qs).toStdString());
        // The old shop has to be gone before the next is built. With the assignment alone the new
        // shop would be constructed first, and the old one's clean-up would then run after it.
        shop.reset();
        shop = std::make_unique<OrderScreenShop>();
        const QString id = c.status ? shop->addSale({.status = *c.status}, {{}}) : u"nothing"_qs;
        open(id);
        EXPECT_EQ(screen()->view(), c.view);
        EXPECT_EQ(screen()->findChild<VText *>(u"refundTitle"_qs)->text(), u"Refund Order"_qs);
        // findChild gives null when the form is shown, so the pointer is checked only in the cases
        // that expect a title.
        auto *empty = screen()->findChild<VEmptyState *>(u"refundEmpty"_qs);
        if (c.title) {
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->title(), QString::fromUtf16(c.title));
            EXPECT_EQ(screen()->submitButton(), nullptr);
        } else {
            EXPECT_NE(screen()->submitButton(), nullptr);
        }
    }
}

TEST_F(RefundScreenTest, aFailedReadShowsWhyAndRetryBringsTheForm)
{
    const QString id = shop->addSale({}, {{.name = u"Tea"_qs}});
    // Moving the table away makes the read of the lines fail in the database itself. The sale is
    // added first, since that needs the table.
    await(shop->scope.database().rawExecute(u"ALTER TABLE order_items RENAME TO order_items_away"_qs));
    open(id);
    ASSERT_EQ(screen()->view(), RefundScreen::View::error);
    auto *text = screen()->findChild<QLabel *>(u"refundErrorText"_qs);
    ASSERT_NE(text, nullptr);
    // The database's own message has to reach the user; the missing table's name in the text shows
    // that it did.
    EXPECT_TRUE(text->text().contains(u"order_items"_qs)) << text->text().toStdString();
    EXPECT_EQ(screen()->submitButton(), nullptr);

    // The table must be back before retry is tapped, or the second read would fail like the first.
    await(shop->scope.database().rawExecute(u"ALTER TABLE order_items_away RENAME TO order_items"_qs));
    OrderScreenShop::tap(screen()->findChild<VButton *>(u"refundRetry"_qs));
    ASSERT_TRUE(waitUntil([&] { return screen()->view() == RefundScreen::View::form; }));
    // Retry goes through the same two stages as opening, and here the test has to wait for the
    // second one itself.
    ASSERT_TRUE(waitUntil([&] { return screen()->refundedLoaded(); }));
    EXPECT_EQ(screen()->lineCards().size(), 1);
}

TEST_F(RefundScreenTest, aLinePartlyRefundedOffersWhatIsLeftAndStartsAtOne)
{
    const QString tea = shop->addProduct(u"Tea"_qs);
    const QString id = shop->addSale({}, {{.product = tea, .name = u"Tea"_qs, .quantity = 3, .price = 10}});
    // One of the three units is already back, which leaves two to offer.
    refundedBefore(id, tea, 1);
    open(id);
    EXPECT_EQ(soldLine(0), u"Quantity: 3.0 x 10.00"_qs);
    ASSERT_TRUE(line(0)->refundedText()->isVisible());
    EXPECT_EQ(line(0)->refundedText()->text(), u"Refund: 1.0"_qs);
    // The spinner belongs to a ticked line only; until then the card shows just the text.
    EXPECT_FALSE(line(0)->spinner()->isVisible());

    tick(0);
    RefundQuantitySpinner *spinner = line(0)->spinner();
    ASSERT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->value(), 1);
    EXPECT_EQ(spinner->maximum(), 2);
    // One is the lowest quantity a ticked line can have. To refund none of it the line is
    // unticked.
    EXPECT_FALSE(spinner->decrementButton()->isEnabled());
    OrderScreenShop::tap(spinner->incrementButton());
    // The spinner is fetched again after the tap, so these checks do not depend on the earlier
    // widget still being the one on the card.
    EXPECT_EQ(line(0)->spinner()->value(), 2);
    EXPECT_FALSE(line(0)->spinner()->incrementButton()->isEnabled()) << "no more than what is left";
    EXPECT_TRUE(line(0)->spinner()->decrementButton()->isEnabled());
    EXPECT_EQ(screen()->summary()->unitsText(), u"2"_qs);
}

TEST_F(RefundScreenTest, aLineWithNothingLeftCannotBeTickedAndIsDimmed)
{
    struct Case
    {
        double sold;
        double refunded;
        int maximum; // 0: the line cannot be ticked
    } cases[] = {{2, 2, 0}, {1.5, 0, 1}, {1.5, 1, 0}};
    // Only whole units can be refunded, and what is left is rounded down: 1.5 sold offers 1, while
    // 1.5 sold with 1 refunded leaves 0.5 and offers nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.sold) + " sold, " + std::to_string(c.refunded) + " refunded");
        shop.reset();
        shop = std::make_unique<OrderScreenShop>();
        const QString tea = shop->addProduct(u"Tea"_qs);
        const QString id = shop->addSale({}, {{.product = tea, .quantity = c.sold}});
        if (c.refunded > 0)
            refundedBefore(id, tea, c.refunded);
        open(id);
        QCheckBox *box = line(0)->checkBox();
        EXPECT_EQ(box->isEnabled(), c.maximum > 0);
        const QColor name = line(0)->nameText()->resolvedStyle().color;
        // A limit of 0.5 tells the dimmed 0.4 from full opacity without comparing floating-point
        // colour values exactly.
        EXPECT_EQ(name.alphaF() < 0.5, c.maximum == 0) << "dimmed to 40 %";
        // Tapped in every case, also when the box is disabled, to show that the tap then selects
        // nothing.
        tick(0);
        if (c.maximum == 0) {
            EXPECT_FALSE(box->isChecked());
            EXPECT_TRUE(screen()->selectedItems().empty());
        } else {
            EXPECT_EQ(line(0)->spinner()->maximum(), c.maximum);
        }
    }
}

TEST_F(RefundScreenTest, twoLinesOfOneProductShareWhatWasRefunded)
{
    const QString rice = shop->addProduct(u"Rice"_qs);
    const QString id = shop->addSale(
        {}, {{.product = rice, .name = u"Rice"_qs, .quantity = 2}, {.product = rice, .name = u"Rice"_qs, .quantity = 3}});
    // The earlier refund names the product and not a line, so its 3 units have to be spread over
    // the two rice lines in order: 2 fill the first, and the 1 left over goes to the second.
    refundedBefore(id, rice, 3);
    open(id);
    // The first line carries two of the three units and has nothing left; the second carries
    // one and still has two.
    EXPECT_EQ(line(0)->refundedText()->text(), u"Refund: 2.0"_qs);
    EXPECT_FALSE(line(0)->checkBox()->isEnabled());
    EXPECT_EQ(line(1)->refundedText()->text(), u"Refund: 1.0"_qs);
    ASSERT_TRUE(line(1)->checkBox()->isEnabled());
    tick(1);
    EXPECT_EQ(line(1)->spinner()->maximum(), 2);
}

TEST_F(RefundScreenTest, theButtonWaitsForALineAndAReasonAndTheReasonIsKept)
{
    const QString id = shop->addSale({}, {{.quantity = 2}});
    open(id);
    EXPECT_FALSE(submit()->isEnabled());
    tick(0);
    EXPECT_FALSE(submit()->isEnabled()) << "no reason yet";
    // -1 is Qt's index for no choice: the box starts blank instead of preselecting its first
    // reason.
    EXPECT_EQ(screen()->reasonBox()->currentIndex(), -1);
    QStringList labels;
    for (int i = 0; i < screen()->reasonBox()->count(); ++i)
        labels << screen()->reasonBox()->itemText(i);
    // The order matters as well as the words, because the tests choose a reason by its index.
    EXPECT_EQ(labels, (QStringList{u"Customer Request"_qs, u"Defective"_qs, u"Wrong Item"_qs, u"Price Error"_qs,
                                   u"Other"_qs}));
    chooseReason(1);
    EXPECT_TRUE(submit()->isEnabled());
    tick(0);
    EXPECT_FALSE(submit()->isEnabled()) << "nothing ticked";

    // A later refund screen opens with the reason chosen last.
    EXPECT_EQ(shop->scope.appScope().service<RefundFormState>().reason(), RefundReason::defective);
    // This is another sale, which shows that the remembered reason is not tied to one order.
    open(shop->addSale({}, {{}}));
    EXPECT_EQ(screen()->reasonBox()->currentText(), u"Defective"_qs);
}

// The chosen quantity and the tick are kept apart: unticking takes the line out of the summary but
// does not reset its count.
TEST_F(RefundScreenTest, untickingKeepsTheQuantityChosenBefore)
{
    const QString id = shop->addSale({}, {{.quantity = 5}});
    open(id);
    tick(0);
    OrderScreenShop::tap(line(0)->spinner()->incrementButton());
    OrderScreenShop::tap(line(0)->spinner()->incrementButton());
    // The spinner starts at 1 and two taps bring it to 3, a value that could not be mistaken for
    // the starting one when the line is ticked again.
    ASSERT_EQ(line(0)->spinner()->value(), 3);
    tick(0);
    EXPECT_FALSE(line(0)->spinner()->isVisible());
    EXPECT_EQ(screen()->summary()->unitsText(), u"0"_qs);
    tick(0);
    EXPECT_EQ(line(0)->spinner()->value(), 3);
    EXPECT_EQ(screen()->summary()->unitsText(), u"3"_qs);
}

TEST_F(RefundScreenTest, theTaxOfALineIsRefundedPerUnit)
{
    // The tax of 3 is for the whole line of 2, so one unit carries 1.50 and costs 11.50 with its
    // price of 10. The second line has no tax and adds one unit at 2, which makes 13.50. The
    // factor of 12 is passed on with the item and does not multiply the amount.
    const QString id = shop->addSale({}, {{.quantity = 2, .price = 10, .tax = 3, .conversionFactor = 12},
                                          {.name = u"Loose"_qs, .quantity = 4, .price = 2}});
    open(id);
    tick(0);
    EXPECT_EQ(screen()->summary()->unitsText(), u"1"_qs);
    EXPECT_EQ(screen()->summary()->taxText(), u"1.50"_qs);
    EXPECT_EQ(screen()->summary()->amountText(), u"11.50"_qs);
    tick(1);
    const std::vector<RefundItem> items = screen()->selectedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[0].unitTax, 1.5);
    EXPECT_DOUBLE_EQ(items[0].conversionFactor, 12) << "the sold line's unit factor";
    EXPECT_DOUBLE_EQ(items[1].conversionFactor, 1) << "1 when the line has none";
    EXPECT_EQ(screen()->summary()->amountText(), u"13.50"_qs);
}

TEST_F(RefundScreenTest, aConfirmedRefundIsWrittenAndTheScreenGoesBack)
{
    const QString tea = shop->addProduct(u"Tea"_qs, 5);
    const QString id = shop->addSale({.status = u"confirmed"_qs},
                                     {{.product = tea, .name = u"Tea"_qs, .quantity = 2, .price = 10, .tax = 3}});
    // Starts on the order's own page and not through open(), so that the refund screen has a page
    // to go back to.
    shop->open(u"/orders/"_qs + id);
    ASSERT_TRUE(waitUntil([&] {
        auto *d = shop->visible<OrderDetailScreen>();
        // The action bar can still be absent when the screen first appears, so the wait covers
        // both.
        return d && d->actions();
    }));
    OrderScreenShop::tap(shop->visible<OrderDetailScreen>()->actions()->findChild<VButton *>(u"orderRefundButton"_qs));
    ASSERT_TRUE(waitUntil([&] { return screen() && screen()->refundedLoaded(); }));
    tick(0);
    chooseReason(0);
    OrderScreenShop::tap(submit());
    ASSERT_TRUE(waitUntil([&] { return shop->dialog() != nullptr; }));
    EXPECT_EQ(shop->dialog()->title(), u"Process Refund"_qs);
    // One of the two units is refunded: 10 plus half of the line's tax of 3.
    EXPECT_EQ(shop->dialog()->message(),
              u"Are you sure you want to process this refund? This action cannot be undone.\n\nRefund Amount: 11.50"_qs);
    EXPECT_TRUE(shop->dialog()->isDestructive());
    OrderScreenShop::tap(shop->dialog()->confirmButton());

    // The message and the way back are awaited one after the other; only then is the refund known
    // to be finished and the busy flag worth checking.
    ASSERT_TRUE(waitUntil([&] { return shop->snackText() == u"Refund processed successfully"; }));
    ASSERT_TRUE(waitUntil([&] { return shop->router->currentPath() == u"/orders/"_qs + id; }));
    EXPECT_FALSE(shop->scope.appScope().service<RefundFormState>().isBusy());
    const std::vector<nlohmann::ordered_json> payloads = refundPayloads();
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0]["original_order_id"], id.toStdString());
    // The payload carries the reason's fixed key, not the label shown in the box.
    EXPECT_EQ(payloads[0]["reason"], "customerRequest");
    EXPECT_EQ(payloads[0]["items"][0]["quantity"], 1);
    EXPECT_EQ(payloads[0]["items"][0]["tax"], 1.5);
}

TEST_F(RefundScreenTest, theNoteGoesAsTypedAndAnEmptyOneAsNone)
{
    struct Case
    {
        QString typed;
        // A null pointer becomes a JSON null, the form in which an empty note is sent.
        nlohmann::ordered_json sent;
    } cases[] = {{u"   "_qs, "   "}, {QString(), nullptr}, {u" box torn "_qs, " box torn "}};
    // The note is not trimmed. Three spaces count as a note and go out as three spaces; only a
    // field left wholly empty is sent as none.
    for (const Case &c : cases) {
        SCOPED_TRACE("note \"" + c.typed.toStdString() + "\"");
        shop.reset();
        shop = std::make_unique<OrderScreenShop>();
        const QString id = shop->addSale({}, {{.quantity = 3}});
        open(id);
        tick(0);
        chooseReason(4);
        QPlainTextEdit *note = screen()->noteField()->plainTextEdit();
        // The field has to be a multi-line one, or there is no plain text editor inside it to type
        // into.
        ASSERT_NE(note, nullptr);
        note->setFocus();
        QTest::keyClicks(note, c.typed);
        // Checked before confirming, so that keys lost on the way are not mistaken for a note
        // changed by the refund.
        ASSERT_EQ(screen()->noteField()->text(), c.typed);
        confirmRefund();
        ASSERT_TRUE(waitUntil([&] { return !refundPayloads().empty(); }));
        EXPECT_EQ(refundPayloads()[0]["note"], c.sent);
        EXPECT_EQ(refundPayloads()[0]["reason"], "other");
    }
}

TEST_F(RefundScreenTest, aFailedRefundSaysWhyAndKeepsTheForm)
{
    const QString id = shop->addSale({}, {{.quantity = 3}});
    open(id);
    tick(0);
    OrderScreenShop::tap(line(0)->spinner()->incrementButton());
    chooseReason(2);
    // Switched on only now, so that adding the sale and opening the form still work and the
    // failure falls on the refund.
    refuseQueueInserts(shop->scope);
    confirmRefund();
    ASSERT_TRUE(waitUntil([&] { return shop->snackText().startsWith(u"Error: "_qs); }));
    EXPECT_TRUE(shop->snackText().contains(u"queue refused"_qs)) << shop->snackText().toStdString();
    EXPECT_EQ(shop->router->currentPath(), u"/orders/"_qs + id + u"/refund"_qs);
    EXPECT_EQ(line(0)->spinner()->value(), 2) << "the form stays as it was";
    EXPECT_TRUE(submit()->isEnabled()) << "so it can be tried again";
    // By now the error has been shown, so the attempt is over. A refund is found by its customer
    // id, and none may remain when its queue entry was refused: the two are written together or
    // not at all.
    const auto refunds = await(shop->scope.database().rawSelect(
        u"SELECT COUNT(*) AS n FROM orders WHERE customer_id = ?"_qs, {u"refund:"_qs + id}));
    EXPECT_EQ(refunds.front().integer(u"n"), 0) << "nothing written";
}

TEST_F(RefundScreenTest, theArabicFormSpeaksArabic)
{
    shop.reset(); // the old shop puts the interface back to English as it goes
    shop = std::make_unique<OrderScreenShop>(u"ar"_qs);
    const QString id = shop->addSale({}, {{.name = u"شاي"_qs, .quantity = 2, .price = 10}});
    open(id);
    EXPECT_EQ(screen()->findChild<VText *>(u"refundTitle"_qs)->text(), u"استرجاع طلب"_qs);
    // Only the word is translated; the digits, the decimal point and the x stay as in the English
    // line.
    EXPECT_EQ(soldLine(0), u"الكمية: 2.0 x 10.00"_qs);
    EXPECT_EQ(screen()->reasonBox()->itemText(0), u"طلب العميل"_qs);
    EXPECT_EQ(submit()->label(), u"معالجة الاسترجاع"_qs);
}

} // namespace
