#pragma once

#include "orders_table.h"

#include <QWidget>

class OrderDetailRow;

// "Order Details": when and where the order was made, whether the server has it and under which
// number, its coupon and the coupon's discount, and whether and when it was returned.
class OrderInfoCard : public QWidget
{
    Q_OBJECT

public:
    explicit OrderInfoCard(const Order &order, QWidget *parent = nullptr);

    QList<OrderDetailRow *> rows() const;
};
