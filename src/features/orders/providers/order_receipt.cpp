/*
 * Fills a ReceiptData from a stored order, its lines and the shop's receipt settings, without
 * reading or writing anything else. Only the line totals and the subtotal are computed; tax,
 * discount and grand total are copied from the order.
 */
#include "features/orders/providers/order_receipt.h"

#include "features/orders/data/order_text.h"
#include "features/settings/providers/receipt_settings.h"
#include "orders_table.h"

QString OrderReceipt::paymentLabel(const QString &method, bool english)
{
    if (method == u"cash")
        return english ? u"Cash"_qs : u"نقدي"_qs;
    if (method == u"card")
        return english ? u"Card"_qs : u"بطاقة"_qs;
    if (method == u"bank_transfer")
        return english ? u"Bank Transfer"_qs : u"تحويل بنكي"_qs;
    return method;
}

ReceiptData OrderReceipt::build(const Order &order, const std::vector<OrderItem> &items,
                                const ReceiptSettings &settings, const ReceiptLabels &labels, bool english)
{
    ReceiptData receipt;
    receipt.receiptNumber = OrderText::referenceNumber(order.id);
    receipt.date = order.createdAt;
    receipt.header = settings.header;
    receipt.items.reserve(items.size());
    double subtotal = 0;
    for (const OrderItem &item : items) {
        // A line of 2.5 at 4.0 totals 10.0; with another of 2 at 10.0 the subtotal becomes 30.0.
        const double lineTotal = item.price * item.quantity;
        receipt.items.push_back({item.productName, item.quantity, item.price, lineTotal});
        subtotal += lineTotal;
    }
    receipt.subtotal = subtotal;
    receipt.totalTax = order.totalTax;
    receipt.totalDiscount = order.totalDiscount;
    // Taken as stored and not worked out from the subtotal, so the receipt repeats the amount the
    // order was saved with.
    receipt.grandTotal = order.orderAmount;
    receipt.paymentLabel = paymentLabel(order.paymentMethod, english);
    // An empty code is treated like a missing one, leaving the receipt's field unset.
    if (order.couponCode && !order.couponCode->isEmpty())
        receipt.couponCode = order.couponCode;
    receipt.logo = settings.logo;
    receipt.currencySymbol = settings.currencySymbol;
    receipt.taxRegNumber = settings.taxRegNumber;
    receipt.footer = settings.footer;
    receipt.labels = labels;
    receipt.isRtl = settings.isRtl;
    return receipt;
}
