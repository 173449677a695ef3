#pragma once

#include "orders_table.h"

#include <QWidget>

#include <vector>

// The order's lines as a table: product (with its tax and profit under the name), quantity as a
// whole number, unit price and price × quantity. A line's profit is (price − purchase price) ×
// quantity − the line's discount.
class OrderItemsCard : public QWidget
{
    Q_OBJECT

public:
    explicit OrderItemsCard(const std::vector<OrderItem> &items, QWidget *parent = nullptr);

    static double lineProfit(const OrderItem &item);
    // The quantity with its fraction dropped (2.5 shows as 2).
    static QString wholeQuantity(double quantity);
};
