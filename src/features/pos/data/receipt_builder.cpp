/*
 * Turns a cart and the checkout's details into a self-contained ReceiptData. One set of captions
 * travels in the args: fromCart copies it whole and also takes the payment method's name from it,
 * so both are in the same language. Amounts come from the cart's own methods, the rest from the
 * args, and an optional left unset drops its row from the page.
 */
#include "features/pos/data/receipt_builder.h"

#include "core/l10n/app_localizations.h"
#include "features/pos/providers/cart_provider.h"

#include <algorithm>

ReceiptLabels ReceiptLabels::fromL10n(const AppLocalizations &l10n)
{
    return l10n.isEnglish() ? english() : arabic();
}

ReceiptLabels ReceiptLabels::english()
{
    // Designated initialisers must follow the declaration order in ReceiptLabels. A caption left
    // out still compiles and prints as an empty string.
    return {
        .receipt = u"Receipt"_qs,
        .subtotal = u"Subtotal"_qs,
        .tax = u"Tax"_qs,
        .discount = u"Discount"_qs,
        .grandTotal = u"Grand Total"_qs,
        .paymentMethod = u"Payment Method"_qs,
        .received = u"Received"_qs,
        .changeDue = u"Change Due"_qs,
        .coupon = u"Coupon"_qs,
        .customer = u"Customer"_qs,
        .date = u"Date"_qs,
        .item = u"Item"_qs,
        .qty = u"Qty"_qs,
        .price = u"Price"_qs,
        .total = u"Total"_qs,
        .thankYou = u"Thank you for your purchase!"_qs,
        .poweredBy = u"Powered by Veltano"_qs,
        .cash = u"Cash"_qs,
        .card = u"Card"_qs,
        .bankTransfer = u"Bank Transfer"_qs,
    };
}

ReceiptLabels ReceiptLabels::arabic()
{
    return {
        .receipt = u"إيصال"_qs,
        .subtotal = u"المجموع الفرعي"_qs,
        .tax = u"الضريبة"_qs,
        .discount = u"الخصم"_qs,
        .grandTotal = u"المجموع الكلي"_qs,
        .paymentMethod = u"طريقة الدفع"_qs,
        .received = u"المبلغ المستلم"_qs,
        .changeDue = u"المبلغ المتبقي"_qs,
        .coupon = u"الكوبون"_qs,
        .customer = u"العميل"_qs,
        .date = u"التاريخ"_qs,
        .item = u"الصنف"_qs,
        .qty = u"الكمية"_qs,
        .price = u"السعر"_qs,
        .total = u"الإجمالي"_qs,
        .thankYou = u"شكراً لتسوقكم معنا!"_qs,
        .poweredBy = u"مدعوم من فلتانو"_qs,
        .cash = u"نقداً"_qs,
        .card = u"بطاقة"_qs,
        .bankTransfer = u"تحويل بنكي"_qs,
    };
}

namespace {

QString paymentLabel(PaymentMethod method, const ReceiptLabels &labels)
{
    switch (method) {
    case PaymentMethod::bankTransfer:
        return labels.bankTransfer;
    case PaymentMethod::card:
        return labels.card;
    // Cash leaves the switch for the final return, which also gives a value outside the
    // enumerators a label.
    case PaymentMethod::cash:
        break;
    }
    return labels.cash;
}

} // namespace

ReceiptData ReceiptBuilder::fromCart(const CartState &cart, const ReceiptCartArgs &args, const DateTime &now)
{
    ReceiptData receipt;
    receipt.items.reserve(cart.items.size());
    for (const CartItem &line : cart.items) {
        // The product's name alone: the printed line stays short, the variant is in the order.
        receipt.items.push_back({.name = line.productName,
                                 .quantity = line.quantity,
                                 .unitPrice = line.price,
                                 .lineTotal = line.lineGross()});
    }

    const bool cash = args.paymentMethod == PaymentMethod::cash;
    receipt.paymentLabel = paymentLabel(args.paymentMethod, args.labels);
    if (cash) {
        receipt.receivedAmount = args.receivedAmount;
        // A received amount of 0 means none was entered, so no change is worked out. With a total
        // of 42.50, 50 received gives 7.50, and 40 gives 0 rather than a negative amount.
        if (args.receivedAmount > 0)
            receipt.changeAmount = std::max(0.0, args.receivedAmount - cart.grandTotal());
    }

    // An id of "3f9a1c2e-77b0" prints as "3F9A1C2E"; one shorter than eight characters is kept
    // whole.
    receipt.receiptNumber = args.orderId.left(8).toUpper();
    receipt.date = now;
    receipt.subtotal = cart.subtotal();
    receipt.totalTax = cart.totalTax();
    receipt.totalDiscount = cart.totalDiscount();
    receipt.grandTotal = cart.grandTotal();

    // The page prints the coupon row whenever the optional is set, so an empty code must leave it
    // unset or the caption would stand without a value.
    if (!args.couponCode.isEmpty())
        receipt.couponCode = args.couponCode;
    receipt.header = args.header;
    receipt.footer = args.footer;
    receipt.taxRegNumber = args.taxRegNumber;
    receipt.currencySymbol = args.currencySymbol;
    receipt.customerName = args.customerName;
    receipt.logo = args.logo;
    receipt.labels = args.labels;
    receipt.isRtl = args.isRtl;
    return receipt;
}
