#pragma once

#include "features/orders/data/refund_item.h"
#include "orders_table.h"

#include <QHash>
#include <QString>

#include <vector>

// What can still be refunded of a sale's lines, and the refund the ticked lines make up.
//
// Refunds are recorded per product, so when one product stands on several lines the units
// already refunded are shared out over those lines in their order: the first line takes up to
// what it sold, the rest goes on to the next. Each unit refunded is thus counted once, and two
// lines of one product never both lose the whole refunded quantity.
class RefundSelection
{
public:
    struct Line
    {
        // The part of the product's refunded units this line carries.
        double refunded = 0;
        // Whole units left to refund (sold less refunded, cut toward zero); refundable from 1.
        int remaining = 0;
        bool refundable() const { return remaining >= 1; }
    };

    // `refundedByProduct`: the units all refunds of the order took back, per product id.
    static std::vector<Line> lines(const std::vector<OrderItem> &items, const QHash<QString, double> &refundedByProduct);

    // The refund of the ticked refundable lines in line order: the chosen quantity (1 when none)
    // held within 1 and what remains, the unit tax the line's tax shared over what it sold, and
    // the line's unit factor (1 when it has none).
    static std::vector<RefundItem> items(const std::vector<OrderItem> &items, const std::vector<Line> &lines,
                                         const QHash<QString, bool> &ticked, const QHash<QString, int> &chosen);

    // The sum of the quantities; the tax, unit tax × quantity summed; and price × quantity plus
    // that tax.
    struct Totals
    {
        int units = 0;
        double tax = 0;
        double amount = 0;
    };
    static Totals totals(const std::vector<RefundItem> &items);
};
