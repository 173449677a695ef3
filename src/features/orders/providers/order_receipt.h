#pragma once

#include "features/pos/data/receipt_builder.h"

#include <QString>

#include <vector>

struct Order;
struct OrderItem;
struct ReceiptSettings;

// The receipt of a stored order, printed again from its detail. It carries the number the order
// list and the detail show (the last eight characters of the id), the order's stored totals, and
// each line's real quantity: a line of 2.5 kg prints 2.5, and its total is price × quantity.
class OrderReceipt
{
public:
    // The payment method as a receipt and the detail name it; a method the shop does not know
    // is shown as stored. The comparison is exact.
    static QString paymentLabel(const QString &method, bool english);

    static ReceiptData build(const Order &order, const std::vector<OrderItem> &items, const ReceiptSettings &settings,
                             const ReceiptLabels &labels, bool english);
};
