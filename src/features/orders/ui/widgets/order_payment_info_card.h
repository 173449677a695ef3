#pragma once

#include "orders_table.h"

#include <QWidget>

class OrderDetailRow;

// "Payment Method": how the order was paid and its status pill.
class OrderPaymentInfoCard : public QWidget
{
    Q_OBJECT

public:
    explicit OrderPaymentInfoCard(const Order &order, QWidget *parent = nullptr);

    OrderDetailRow *methodRow() const { return m_method; }

private:
    OrderDetailRow *m_method = nullptr;
};
