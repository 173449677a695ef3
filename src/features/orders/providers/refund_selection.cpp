/*
 * Works out what a sale can still give back and builds a refund from it. The functions form a
 * chain: lines() returns one entry per order item at the same index, items() pairs the two vectors
 * by that index, and totals() sums what items() made. Nothing is kept between calls.
 */
#include "features/orders/providers/refund_selection.h"

#include <algorithm>
#include <cmath>

std::vector<RefundSelection::Line> RefundSelection::lines(const std::vector<OrderItem> &items,
                                                          const QHash<QString, double> &refundedByProduct)
{
    QHash<QString, double> left = refundedByProduct;
    std::vector<Line> out;
    out.reserve(items.size());
    for (const OrderItem &item : items) {
        Line line;
        // A product without refunds gets a pool of 0 here. With 4 refunded and lines of 2 and 3,
        // the first takes 2, the second takes the other 2 and has 1 remaining.
        double &pool = left[item.productId];
        line.refunded = std::clamp(pool, 0.0, std::max(item.quantity, 0.0));
        pool -= line.refunded;
        line.remaining = int(std::trunc(item.quantity - line.refunded));
        out.push_back(line);
    }
    // More refunded than the product's lines sold (an old refund counted otherwise): the surplus
    // shows on the product's last line, which offers nothing more.
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        // The index is compared before it is lowered, so index 0 is still visited.
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i].productId == it.key()) {
                out[i].refunded += it.value();
                out[i].remaining = int(std::trunc(items[i].quantity - out[i].refunded));
                break;
            }
        }
    }
    return out;
}

std::vector<RefundItem> RefundSelection::items(const std::vector<OrderItem> &items, const std::vector<Line> &lines,
                                               const QHash<QString, bool> &ticked, const QHash<QString, int> &chosen)
{
    std::vector<RefundItem> out;
    for (std::size_t i = 0; i < items.size() && i < lines.size(); ++i) {
        const OrderItem &item = items[i];
        if (!ticked.value(item.id, false))
            continue;
        const int remaining = lines[i].remaining;
        // Must come before the clamp, whose upper bound may not lie below 1.
        if (remaining < 1)
            continue;
        const int quantity = std::clamp(chosen.value(item.id, 1), 1, remaining);
        RefundItem refund;
        refund.productId = item.productId;
        refund.productName = item.productName;
        refund.quantity = quantity;
        refund.unitPrice = item.price;
        // A line tax of 15 over 3 units gives 5 each; a zero quantity gives 0 instead of a
        // division.
        refund.unitTax = item.quantity > 0 ? item.tax / item.quantity : 0.0;
        refund.conversionFactor = item.conversionFactor.value_or(1.0);
        out.push_back(refund);
    }
    return out;
}

RefundSelection::Totals RefundSelection::totals(const std::vector<RefundItem> &items)
{
    Totals t;
    double net = 0;
    for (const RefundItem &item : items) {
        t.units += item.quantity;
        t.tax += item.unitTax * item.quantity;
        net += item.unitPrice * item.quantity;
    }
    t.amount = net + t.tax;
    return t;
}
