/*
 * Checks how a cart, the payment arguments and a time of sale become the data of a receipt, and
 * that the captions are right in both languages. The builder gets everything it needs as
 * arguments, so these tests need no database, scope or waiting. Line amounts are compared with
 * figures worked out by hand, and totals with what the cart itself reports.
 */
#include "core/l10n/app_localizations_ar.h"
#include "core/l10n/app_localizations_en.h"
#include "features/pos/data/receipt_builder.h"
#include "features/pos/providers/cart_provider.h"
#include "std_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The name also serves as the product id, so lines with different names are different products.
// The discount is an amount per unit and the tax rate a percentage, taken on what is left after
// the discount.
CartItem line(const QString &name, double price, double quantity, double discount = 0, double taxRate = 0)
{
    CartItem item;
    item.productId = name;
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    item.discount = discount;
    item.taxRate = taxRate;
    return item;
}

// One line that comes to 86.5 with nothing taken off.
CartState cartOf86_5()
{
    return CartState{{line(u"Rice"_qs, 86.5, 1)}, 0};
}

// Fills in what every case needs. Header, footer, customer, coupon and logo are left at their
// defaults for a test to set.
ReceiptCartArgs args(PaymentMethod method, double received)
{
    ReceiptCartArgs a;
    a.orderId = u"3f2a9c1e-7b4d-4c1a-9e2f-0a1b2c3d4e5f"_qs;
    a.paymentMethod = method;
    a.receivedAmount = received;
    a.labels = ReceiptLabels::english();
    a.currencySymbol = u"SAR"_qs;
    return a;
}

// A fixed moment handed to the builder, so that the date on a receipt does not depend on the
// clock.
const DateTime saleTime = DateTime::fromMSecs(1'765'000'000'000);

} // namespace

TEST(ReceiptBuilder, paymentDecidesTheLabelTheReceivedAmountAndTheChange)
{
    struct Case
    {
        const char *what;
        PaymentMethod method;
        double received;
        QString label;
        // Optional, because a receipt without the amount is not the same as one that shows 0.
        std::optional<double> receivedAmount, change;
    };
    // For cash, 100 − 86.5 gives 13.5 in change. With 50 received the difference would be −36.5,
    // and the change is held at 0. With 0 received the amount is still given as 0 but there is no
    // change at all. Card and transfer leave out both values even though 100 was passed in.
    const Case cases[] = {
        {"cash, 100 on 86.5", PaymentMethod::cash, 100, u"Cash"_qs, 100, 13.5},
        {"cash short of the total", PaymentMethod::cash, 50, u"Cash"_qs, 50, 0},
        {"cash, nothing entered", PaymentMethod::cash, 0, u"Cash"_qs, 0, std::nullopt},
        {"card with an amount typed", PaymentMethod::card, 100, u"Card"_qs, std::nullopt, std::nullopt},
        {"bank transfer", PaymentMethod::bankTransfer, 100, u"Bank Transfer"_qs, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const ReceiptData receipt = ReceiptBuilder::fromCart(cartOf86_5(), args(c.method, c.received), saleTime);
        EXPECT_EQ(receipt.paymentLabel, c.label) << c.what;
        EXPECT_EQ(receipt.receivedAmount, c.receivedAmount) << c.what;
        // Stops the test when just one side has a value, so the receipt's change is known to be
        // there when it is read below.
        ASSERT_EQ(receipt.changeAmount.has_value(), c.change.has_value()) << c.what;
        if (c.change) {
            EXPECT_DOUBLE_EQ(*receipt.changeAmount, *c.change) << c.what;
        }
    }
}

TEST(ReceiptBuilder, linesKeepTheProductNameTheRealQuantityAndTheGrossAmount)
{
    // Price 20, quantity 2, discount 2 and tax 15. The line has a variant name as well, and the
    // receipt is still expected to show the plain product name.
    CartItem scented = line(u"Oud oil"_qs, 20, 2, 2, 15);
    scented.variantId = u"v1"_qs;
    scented.variantName = u"50 ml"_qs;
    const CartState cart{{scented, line(u"Saffron"_qs, 40, 1.5)}, 0};

    const ReceiptData receipt = ReceiptBuilder::fromCart(cart, args(PaymentMethod::card, 0), saleTime);

    ASSERT_EQ(receipt.items.size(), 2u);
    EXPECT_EQ(s(receipt.items[0].name), "Oud oil");
    EXPECT_DOUBLE_EQ(receipt.items[0].quantity, 2);
    // The unit price is the one before the discount and the tax; both show up in the line total
    // alone.
    EXPECT_DOUBLE_EQ(receipt.items[0].unitPrice, 20);
    // (20 − 2) × 2 = 36, with 15 % tax 41.4.
    EXPECT_DOUBLE_EQ(receipt.items[0].lineTotal, 41.4);
    // A weighed line prints what was weighed, beside the amount of that weight.
    EXPECT_DOUBLE_EQ(receipt.items[1].quantity, 1.5);
    // 40 × 1.5 = 60, as Saffron has no discount or tax.
    EXPECT_DOUBLE_EQ(receipt.items[1].lineTotal, 60);
}

TEST(ReceiptBuilder, totalsAreTheCartsAsTheyStand)
{
    // The price has three decimals on purpose: (10.005 − 1) × 3 = 27.015, and 15 % of that is
    // 4.05225. A builder that rounded to two decimals would no longer match the cart.
    const CartState cart{{line(u"A"_qs, 10.005, 3, 1, 15), line(u"B"_qs, 7.1, 1)}, 2.25};
    const ReceiptData receipt = ReceiptBuilder::fromCart(cart, args(PaymentMethod::cash, 0), saleTime);

    // Exact comparison of doubles is right here, because the receipt must carry the cart's own
    // results and not sums of its own.
    EXPECT_EQ(receipt.subtotal, cart.subtotal());
    EXPECT_EQ(receipt.totalTax, cart.totalTax());
    EXPECT_EQ(receipt.totalDiscount, cart.totalDiscount());
    EXPECT_EQ(receipt.grandTotal, cart.grandTotal());
}

TEST(ReceiptBuilder, anEmptyCartGivesNoLinesAndZeroTotals)
{
    // A cart without lines is valid input and gives a receipt, not an error.
    const ReceiptData receipt = ReceiptBuilder::fromCart(CartState{}, args(PaymentMethod::cash, 0), saleTime);
    EXPECT_TRUE(receipt.items.empty());
    EXPECT_EQ(receipt.subtotal, 0);
    EXPECT_EQ(receipt.grandTotal, 0);
}

TEST(ReceiptBuilder, numberCouponAndTheCopiedValues)
{
    ReceiptCartArgs a = args(PaymentMethod::cash, 0);
    a.header = u"Dar Al Oud"_qs;
    a.footer = u"See you soon"_qs;
    a.taxRegNumber = u"300012345600003"_qs;
    a.customerName = u"Salma"_qs;
    a.logo = QByteArray("png bytes");
    a.isRtl = true;

    // A null string means no coupon, while the single space set further down counts as one and is
    // kept untrimmed. The same arguments are reused, so the two receipts differ in the coupon
    // only.
    a.couponCode = QString();
    const ReceiptData noCoupon = ReceiptBuilder::fromCart(cartOf86_5(), a, saleTime);
    a.couponCode = u" "_qs;
    const ReceiptData blankCoupon = ReceiptBuilder::fromCart(cartOf86_5(), a, saleTime);

    // The number is the first eight characters of the order id in upper case: 3f2a9c1e-7b4d-…
    // gives 3F2A9C1E.
    EXPECT_EQ(s(noCoupon.receiptNumber), "3F2A9C1E");
    EXPECT_EQ(noCoupon.date, saleTime);
    EXPECT_FALSE(noCoupon.couponCode);
    EXPECT_EQ(blankCoupon.couponCode, u" "_qs);
    EXPECT_EQ(noCoupon.header, a.header);
    EXPECT_EQ(noCoupon.footer, a.footer);
    EXPECT_EQ(noCoupon.taxRegNumber, a.taxRegNumber);
    EXPECT_EQ(noCoupon.customerName, a.customerName);
    EXPECT_EQ(noCoupon.logo, a.logo);
    EXPECT_EQ(s(noCoupon.currencySymbol), "SAR");
    EXPECT_TRUE(noCoupon.isRtl);
    // The direction does not choose the captions: they stay the ones given.
    EXPECT_EQ(s(noCoupon.labels.receipt), "Receipt");
}

TEST(ReceiptLabels, theTwentyCaptionsInBothLanguages)
{
    struct Caption
    {
        // A pointer to a member lets one table row pick the same caption out of all four label
        // sets compared below.
        QString ReceiptLabels::*key;
        const char *english;
        const char *arabic;
    };
    const Caption captions[] = {
        {&ReceiptLabels::receipt, "Receipt", "إيصال"},
        {&ReceiptLabels::subtotal, "Subtotal", "المجموع الفرعي"},
        {&ReceiptLabels::tax, "Tax", "الضريبة"},
        {&ReceiptLabels::discount, "Discount", "الخصم"},
        {&ReceiptLabels::grandTotal, "Grand Total", "المجموع الكلي"},
        {&ReceiptLabels::paymentMethod, "Payment Method", "طريقة الدفع"},
        {&ReceiptLabels::received, "Received", "المبلغ المستلم"},
        {&ReceiptLabels::changeDue, "Change Due", "المبلغ المتبقي"},
        {&ReceiptLabels::coupon, "Coupon", "الكوبون"},
        {&ReceiptLabels::customer, "Customer", "العميل"},
        {&ReceiptLabels::date, "Date", "التاريخ"},
        {&ReceiptLabels::item, "Item", "الصنف"},
        {&ReceiptLabels::qty, "Qty", "الكمية"},
        {&ReceiptLabels::price, "Price", "السعر"},
        {&ReceiptLabels::total, "Total", "الإجمالي"},
        {&ReceiptLabels::thankYou, "Thank you for your purchase!", "شكراً لتسوقكم معنا!"},
        {&ReceiptLabels::poweredBy, "Powered by Veltano", "مدعوم من فلتانو"},
        {&ReceiptLabels::cash, "Cash", "نقداً"},
        {&ReceiptLabels::card, "Card", "بطاقة"},
        {&ReceiptLabels::bankTransfer, "Bank Transfer", "تحويل بنكي"},
    };
    // The captions exist twice, as fixed sets in ReceiptLabels and in the app's localisations.
    // Both are held to the same table, so a changed wording has to be changed in both places and
    // here.
    const ReceiptLabels fromEnglish = ReceiptLabels::fromL10n(AppLocalizationsEn());
    const ReceiptLabels fromArabic = ReceiptLabels::fromL10n(AppLocalizationsAr());
    // Four checks to a row: the fixed and the localised caption, in English and in Arabic.
    for (const Caption &c : captions) {
        EXPECT_EQ(s(ReceiptLabels::english().*c.key), c.english);
        EXPECT_EQ(s(ReceiptLabels::arabic().*c.key), c.arabic);
        EXPECT_EQ(s(fromEnglish.*c.key), c.english);
        EXPECT_EQ(s(fromArabic.*c.key), c.arabic);
    }
}
