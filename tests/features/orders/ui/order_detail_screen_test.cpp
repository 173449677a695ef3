/*
 * Checks what the order detail screen displays for sales, contacts and return states written to
 * the test shop's database. The fixture opens an order's route, waits until loading ends and finds
 * widgets by object name, so those names are part of what the tests rely on. The customer card
 * loads its figures separately and needs a further wait before it is read. Expected amounts are
 * worked out from the sale's inputs, and several inputs are chosen so that a wrong source or a
 * double count gives a different number.
 */
#include "features/orders/ui/screens/order_detail_screen.h"

#include "features/orders/ui/widgets/order_amount_tile.h"
#include "features/orders/ui/widgets/order_customer_card.h"
#include "features/orders/ui/widgets/order_detail_row.h"
#include "features/orders/ui/widgets/order_info_card.h"
#include "features/orders/ui/widgets/order_info_chip.h"
#include "features/orders/ui/widgets/order_payment_info_card.h"
#include "features/orders/ui/widgets/order_payment_summary_card.h"
#include "features/orders/ui/widgets/order_status_header_card.h"
#include "features/orders/ui/widgets/order_summary_row.h"
#include "core/utils/formatters.h"
#include "order_screen_fixture.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_text.h"

#include <gtest/gtest.h>

#include <QLabel>

// The order detail as a shop assistant reads it, from orders written to a real database.

namespace {

// Expected colour of the remaining amount while something is still due; fromRgba reads the value
// as alpha, red, green, blue.
const QColor red = QColor::fromRgba(0xFFB4503B);
// Expected colour of the remaining amount once nothing is due.
const QColor teal = QColor::fromRgba(0xFF0E8C7C);

// Finds widgets afresh on each call, since a retry or a new shop replaces them. A test may swap
// the shop for one in another language or for a fresh database.
struct OrderDetailScreenTest : ::testing::Test
{
    std::unique_ptr<OrderScreenShop> shop = std::make_unique<OrderScreenShop>();

    OrderDetailScreen *screen() { return shop->visible<OrderDetailScreen>(); }
    // Waits for loading to end in whatever way, so the error and missing views pass too. Tests
    // that expect one of those check the view themselves.
    void open(const QString &id, QSize size = {900, 1000})
    {
        shop->open(u"/orders/"_qs + id, size);
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() != OrderDetailScreen::View::loading; }));
    }
    // Waits for the customer card's three readings.
    void settleCustomer()
    {
        // A missing card counts as not settled, so calling this for an order without a customer
        // runs into the timeout and fails.
        ASSERT_TRUE(waitUntil([&] {
            auto *card = find<OrderCustomerCard>("orderCustomerCard");
            return card && card->isSettled();
        }));
    }
    // Null if there is no screen, no child of that name, or the child is of another type. Tests
    // use the null to assert that a row or chip is left out.
    template <class T> T *find(const char *name)
    {
        return screen() ? screen()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // The text of a VText or, as an error page writes its failure, a QLabel.
    QString textOf(const char *name)
    {
        if (auto *t = find<VText>(name))
            return t->text();
        // The placeholder turns a missing widget into a readable text mismatch instead of a null
        // dereference.
        auto *label = find<QLabel>(name);
        return label ? label->text() : u"(none)"_qs;
    }
    // Keeps the order of the chips, so comparisons check their sequence as well as their wording.
    QStringList chipLabels(const QList<OrderInfoChip *> &chips)
    {
        QStringList out;
        for (OrderInfoChip *c : chips)
            out << c->label();
        return out;
    }
};

TEST_F(OrderDetailScreenTest, showsAPartlyPaidSaleWithItsCustomerItemsAndProfit)
{
    // The customer is linked by the contact's local id here; a later test links one by its server
    // id.
    const QString customer = shop->addContact(u"Huda Salem"_qs, u"4411"_qs, u"0551234567"_qs);
    // The stored amount of 80 deliberately differs from the sum of the lines: 2.5 × 20 + 35 = 85,
    // plus 3 tax, minus 1 discount, minus 5 coupon is 82. A grand total recomputed from the items
    // would therefore fail below.
    const QString id = shop->addSale({.amount = 80,
                                      .paid = 30,
                                      .status = u"confirmed"_qs,
                                      .source = u"pos_mobile"_qs,
                                      .payment = u"card"_qs,
                                      .customer = customer,
                                      .synced = true,
                                      .serverId = u"9001"_qs,
                                      .coupon = u"EID10"_qs,
                                      .couponDiscount = 5},
                                     {{.name = u"Cardamom 1kg"_qs, .quantity = 2.5, .price = 20, .purchasePrice = 12,
                                       .tax = 3, .discount = 1},
                                      {.name = u"Saffron"_qs, .quantity = 1, .price = 35, .purchasePrice = 35}});
    open(id);
    settleCustomer();

    EXPECT_EQ(textOf("orderDetailTitle"), u"Order #"_qs + id.right(8).toUpper());
    EXPECT_EQ(textOf("orderHeaderTitle"), u"Order #"_qs + id.right(8).toUpper());
    EXPECT_EQ(find<OrderStatusBadge>("orderHeaderStatus")->status(), u"confirmed"_qs);
    EXPECT_EQ(chipLabels(find<OrderStatusHeaderCard>("orderStatusHeader")->chips()),
              (QStringList{u"App · Mobile"_qs, u"Synced · #9001"_qs, u"Coupon: EID10"_qs}));

    auto *payment = find<OrderPaymentSummaryCard>("orderPaymentSummary");
    EXPECT_EQ(payment->statePill()->label(), u"Partially paid"_qs);
    // 30 of 80 paid is 37.5 percent, which leaves 50.
    EXPECT_EQ(payment->percent(), u"37.5%"_qs);
    EXPECT_EQ(payment->remainingTile()->amountText(), u"50.00"_qs);
    EXPECT_EQ(payment->remainingTile()->amountColor(), red);

    EXPECT_EQ(textOf("orderCustomerName"), u"Huda Salem"_qs);
    EXPECT_EQ(textOf("orderCustomerPhone"), u"0551234567"_qs);

    EXPECT_EQ(find<OrderDetailRow>("orderInfoSource")->value(), u"App · Mobile"_qs);
    EXPECT_EQ(find<OrderDetailRow>("orderInfoServerId")->value(), u"#9001"_qs);
    EXPECT_EQ(find<OrderDetailRow>("orderInfoCouponDiscount")->value(), u"-5.00"_qs);
    // No return status was given, so the row is left out rather than shown empty.
    EXPECT_EQ(find<OrderDetailRow>("orderInfoReturn"), nullptr);
    EXPECT_EQ(find<OrderDetailRow>("orderPaymentMethod")->value(), u"Card"_qs);

    EXPECT_EQ(find<VCard>("orderItemsCardFrame")->title(), u"Items (2)"_qs);
    // 2.5 units show as 2, while the line's total counts them all.
    EXPECT_EQ(textOf("orderItemQuantity:0"), u"2"_qs);
    EXPECT_EQ(textOf("orderItemTotal:0"), u"50.00"_qs);
    EXPECT_EQ(textOf("orderItemTax:0"), u"Tax: 3.00"_qs);
    // (20 − 12) × 2.5 − 1 = 19; the second line sells at cost and shows no facts line.
    EXPECT_EQ(textOf("orderItemProfit:0"), u"Profit: 19.00"_qs);
    // (35 − 35) × 1 = 0, and a zero profit or tax gets no text of its own.
    EXPECT_EQ(find<VText>("orderItemProfit:1"), nullptr);
    EXPECT_EQ(find<VText>("orderItemTax:1"), nullptr);

    // Sum of price times quantity before tax and discounts, using the full 2.5 and not the 2 on
    // display.
    EXPECT_EQ(find<OrderSummaryRow>("orderBillSubtotal")->amountText(), u"85.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillTax")->amountText(), u"3.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillDiscount")->amountText(), u"-1.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillCoupon")->amountText(), u"-5.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillGrandTotal")->amountText(), u"80.00"_qs) << "as stored";
    EXPECT_EQ(find<OrderSummaryRow>("orderBillRemaining")->amountText(), u"50.00"_qs);
    // 19 from the first line plus 0 from the second. The coupon is not taken off the profit.
    EXPECT_EQ(textOf("orderBillProfitAmount"), u"19.00"_qs);
}

TEST_F(OrderDetailScreenTest, thePaymentStateFollowsTotalAndPaid)
{
    // Covers the edges. A zero total must not divide by zero and counts as paid. Paying 150 of 100
    // is capped at 100% with nothing remaining. One hundredth of 50 is 0.02 percent, shown as 0.0%
    // and still unpaid. A negative total leaves 0.00 remaining, not a negative amount.
    struct Case
    {
        double total, paid;
        const char16_t *state;
        const char16_t *percent;
        const char16_t *remaining;
        QColor remainingColor;
    } cases[] = {
        {0, 0, u"Fully paid", u"0.0%", u"0.00", teal},
        {100, 150, u"Fully paid", u"100%", u"0.00", teal},
        {80, 30, u"Partially paid", u"37.5%", u"50.00", red},
        {50, 0.01, u"Unpaid", u"0.0%", u"49.99", red},
        {-40, 0, u"Fully paid", u"0.0%", u"0.00", teal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(u"%1 of %2"_qs).arg(c.paid).arg(c.total).toStdString());
        // Built directly from the two numbers, without an order or a screen, so the rule is tested
        // on its own.
        OrderPaymentSummaryCard card(c.total, c.paid);
        EXPECT_EQ(card.statePill()->label(), QString::fromUtf16(c.state));
        EXPECT_EQ(card.percent(), QString::fromUtf16(c.percent));
        EXPECT_EQ(card.remainingTile()->amountText(), QString::fromUtf16(c.remaining));
        EXPECT_EQ(card.remainingTile()->amountColor(), c.remainingColor);
    }
}

TEST_F(OrderDetailScreenTest, anOrderWithoutItemsFallsBackOnItsStoredTotals)
{
    // With no lines to add up, tax and discount can come only from the totals stored on the order.
    const QString id = shop->addSale({.amount = 40, .paid = 40, .totalTax = 6, .totalDiscount = 2});
    open(id);
    EXPECT_EQ(find<VCard>("orderItemsCardFrame")->title(), u"Items (0)"_qs);
    EXPECT_NE(find<QWidget>("orderItemsHeader"), nullptr);
    EXPECT_EQ(find<QWidget>("orderItem:0"), nullptr);
    // The subtotal does not fall back: it remains the sum of no lines, although the stored amount
    // is 40.
    EXPECT_EQ(find<OrderSummaryRow>("orderBillSubtotal")->amountText(), u"0.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillTax")->amountText(), u"6.00"_qs);
    EXPECT_EQ(find<OrderSummaryRow>("orderBillDiscount")->amountText(), u"-2.00"_qs);
    // Without items there is no profit to state, so the whole row is missing.
    EXPECT_EQ(find<QWidget>("orderBillProfit"), nullptr);
    EXPECT_EQ(find<OrderCustomerCard>("orderCustomerCard"), nullptr) << "no customer, no card";
}

TEST_F(OrderDetailScreenTest, theCustomersFiguresCountEveryLiveOrderOnceAndNoCancelledOne)
{
    const QString customer = shop->addContact(u"Omar"_qs, u"77"_qs);
    // The customer's orders carry the server id, as a pulled order does.
    const QString key = u"77"_qs;
    // This order and the next two are the ones that count: 50 + 100 + 30 = 180 invoiced and 0 +
    // 100 + 10 = 110 paid, leaving 70 owed.
    const QString id = shop->addSale({.amount = 50, .paid = 0, .status = u"pending"_qs, .customer = key});
    shop->addSale({.amount = 100, .paid = 100, .status = u"completed"_qs, .customer = key});
    shop->addSale({.amount = 30, .paid = 10, .status = u"confirmed"_qs, .customer = key});
    // The large amount makes a cancelled order that slips into the sums obvious.
    shop->addSale({.amount = 999, .paid = 0, .status = u"cancelled"_qs, .customer = key});
    // An original that a copy replaced is the same sale as its copy: counted once, as the copy.
    const QString replaced = shop->addSale({.amount = 100, .paid = 0, .status = u"pending"_qs, .customer = key});
    // Marks the original as rejected, with a reason that names the order replacing it. If it were
    // still counted, the invoiced sum would be 280 and the count 4.
    await(shop->scope.database().rawExecute(u"UPDATE orders SET rejected_at = 1, rejection_reason = ? WHERE id = ?"_qs,
                                            {u"superseded_by:"_qs + id, replaced}));
    // The figures are keyed by the order's customer text: orders naming the contact's local id
    // are another key's.
    shop->addSale({.amount = 500, .paid = 0, .status = u"pending"_qs, .customer = customer});
    open(id);
    settleCustomer();

    EXPECT_EQ(textOf("orderCustomerName"), u"Omar"_qs) << "found by its server id";
    EXPECT_EQ(find<OrderAmountTile>("orderCustomerInvoiced")->amountText(), u"180.00"_qs);
    EXPECT_EQ(find<OrderAmountTile>("orderCustomerPaid")->amountText(), u"110.00"_qs);
    auto *standing = find<OrderAmountTile>("orderCustomerStanding");
    EXPECT_EQ(standing->label(), u"Owes"_qs);
    EXPECT_EQ(standing->amountText(), u"70.00"_qs);
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerOrderCount")->label(), u"3 orders"_qs);
    // The pending and the confirmed order are open; the completed one is not.
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerOpen")->label(), u"2 open"_qs);
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerDues")->label(), u"Has dues"_qs);
}

TEST_F(OrderDetailScreenTest, aCustomerIdOfNoContactIsAnUnknownCustomerWithItsFigures)
{
    // Paying 45 for a 20 order gives a balance of −25, so the shop owes the customer. The figures
    // need only the id on the order, not a matching contact.
    const QString id = shop->addSale({.amount = 20, .paid = 45, .customer = u"gone-1"_qs});
    open(id);
    settleCustomer();
    EXPECT_EQ(textOf("orderCustomerName"), u"Unknown customer"_qs);
    // The avatar's initial comes from the fallback name.
    EXPECT_EQ(find<QWidget>("orderCustomerAvatar")->accessibleName(), u"U"_qs);
    EXPECT_EQ(find<QWidget>("orderCustomerPhone"), nullptr);
    auto *standing = find<OrderAmountTile>("orderCustomerStanding");
    EXPECT_EQ(standing->label(), u"Owed to"_qs);
    EXPECT_EQ(standing->amountText(), u"25.00"_qs) << "the size without its sign";
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerOrderCount")->label(), u"1 orders"_qs);
    // Neither an open order nor a due exists here, so both chips are left out instead of showing a
    // zero.
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerOpen"), nullptr);
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerDues"), nullptr);
}

TEST_F(OrderDetailScreenTest, theHeaderAndInfoCardTellOriginSyncAndReturn)
{
    // The chips run origin, sync state, return. The cases also show that a source in capitals is
    // recognised, that a synced order without a server id has no number after the word, and that
    // the return chip gets a date only if one is stored.
    struct Case
    {
        OrderScreenShop::Sale sale;
        QStringList chips;
        // Empty means that the info card must have no return row at all.
        std::optional<QString> returnRow;
    } cases[] = {
        {{.source = u"ONLINE_STORE"_qs, .synced = true}, {u"Server (online store)"_qs, u"Synced"_qs}, std::nullopt},
        {{.source = u"pos_web"_qs, .returnStatus = u"full"_qs, .returnedAt = DateTime::fromUnixSeconds(1'780'000'000)},
         {u"App · Web"_qs, u"Pending sync"_qs, u"Fully returned · "_qs + Formatters::date(DateTime::fromUnixSeconds(1'780'000'000))},
         u"Fully returned"_qs},
        {{.returnStatus = u"partial"_qs}, {u"App · POS"_qs, u"Pending sync"_qs, u"Partially returned"_qs},
         u"Partially returned"_qs},
        // A return status outside the three: the info card says partly returned, the header
        // shows no return chip.
        {{.returnStatus = u"mixed"_qs}, {u"App · POS"_qs, u"Pending sync"_qs}, u"Partially returned"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sale.source.toStdString() + " " + c.sale.returnStatus.toStdString());
        // The old shop goes first, so the two never exist together and each case starts with its
        // own order alone.
        shop.reset();
        shop = std::make_unique<OrderScreenShop>();
        open(shop->addSale(c.sale));
        EXPECT_EQ(chipLabels(find<OrderStatusHeaderCard>("orderStatusHeader")->chips()), c.chips);
        auto *row = find<OrderDetailRow>("orderInfoReturn");
        // Turns a missing row into an empty optional, so absence and text are compared in one
        // check.
        EXPECT_EQ(row ? std::optional<QString>(row->value()) : std::nullopt, c.returnRow);
    }
}

TEST_F(OrderDetailScreenTest, aNarrowWindowStacksTheInfoCardsAndAWideOnePutsThemSideBySide)
{
    const QString id = shop->addSale({});
    // One width well below and one well above the 600 used further down to choose the expected
    // layout. The exact switching point is not tested.
    for (const int width : {400, 1280}) {
        SCOPED_TRACE(width);
        open(id, {width, 1000});
        shop->window.resize(width, 1000);
        // Lets the layout run after the resize; positions read earlier could belong to the
        // previous width.
        OrderScreenShop::settle();
        auto *info = find<OrderInfoCard>("orderInfoCard");
        auto *pay = find<OrderPaymentInfoCard>("orderPaymentInfoCard");
        ASSERT_TRUE(info && pay);
        if (width < 600) {
            // The payment card starts at or below the lower edge of the info card, and the next
            // check has them share a left edge.
            EXPECT_GT(pay->y(), info->y() + info->height() - 1);
            EXPECT_EQ(pay->x(), info->x());
        } else {
            EXPECT_EQ(pay->y(), info->y()) << "aligned at the top";
            EXPECT_NEAR(pay->width(), info->width(), 1) << "half the width each";
        }
    }
}

TEST_F(OrderDetailScreenTest, aFailedReadShowsTheErrorAndRetryReadsAgain)
{
    const QString id = shop->addSale({}, {{.name = u"Tea"_qs}});
    // Renaming the items table makes the read fail in the database while the order row itself
    // stays intact.
    await(shop->scope.database().rawExecute(u"ALTER TABLE order_items RENAME TO order_items_away"_qs));
    open(id);
    ASSERT_EQ(screen()->view(), OrderDetailScreen::View::error);
    // The table's name in the text shows that the database's own message reaches the page.
    EXPECT_TRUE(textOf("orderDetailErrorText").contains(u"order_items"_qs)) << textOf("orderDetailErrorText").toStdString();

    // The table has to be back before the tap, or the retry would fail the same way.
    await(shop->scope.database().rawExecute(u"ALTER TABLE order_items_away RENAME TO order_items"_qs));
    OrderScreenShop::tap(find<VButton>("orderDetailRetry"));
    ASSERT_TRUE(waitUntil([&] { return screen()->view() == OrderDetailScreen::View::order; }));
    EXPECT_EQ(textOf("orderItemName:0"), u"Tea"_qs);
}

TEST_F(OrderDetailScreenTest, anUnknownIdShowsNoOrderAndAShortIdIsShownWhole)
{
    // Four characters are fewer than the eight a title normally takes from the end of the id, so
    // all of them appear, in capitals.
    open(u"ab12"_qs);
    EXPECT_EQ(screen()->view(), OrderDetailScreen::View::missing);
    EXPECT_EQ(find<VEmptyState>("orderDetailEmpty")->title(), u"No orders found"_qs);
    EXPECT_EQ(textOf("orderDetailTitle"), u"Order #AB12"_qs);
    // With no order there is nothing to act on, so the screen has no action bar.
    EXPECT_EQ(screen()->actions(), nullptr);
}

TEST_F(OrderDetailScreenTest, theArabicDetailSpeaksArabic)
{
    shop.reset(); // the old shop puts the interface back to English as it goes
    shop = std::make_unique<OrderScreenShop>(u"ar"_qs);
    // The customer id matches no contact, which brings up the translated fallback name; the
    // partial payment and the bank transfer bring up further translated words.
    const QString id = shop->addSale({.amount = 80, .paid = 30, .payment = u"bank_transfer"_qs, .customer = u"x"_qs});
    open(id);
    settleCustomer();
    EXPECT_EQ(textOf("orderDetailTitle"), u"طلب #"_qs + id.right(8).toUpper());
    EXPECT_EQ(find<OrderPaymentSummaryCard>("orderPaymentSummary")->statePill()->label(), u"مدفوع جزئياً"_qs);
    EXPECT_EQ(textOf("orderCustomerName"), u"عميل غير معروف"_qs);
    EXPECT_EQ(find<OrderInfoChip>("orderCustomerOrderCount")->label(), u"إجمالي 1 طلب"_qs);
    EXPECT_EQ(find<OrderDetailRow>("orderPaymentMethod")->value(), u"تحويل بنكي"_qs);
    EXPECT_EQ(find<OrderDetailRow>("orderInfoSource")->value(), u"التطبيق · نقطة بيع"_qs);
}

} // namespace
