#pragma once

#include "orders_table.h"

#include <QWidget>

class VText;

// The sale being refunded, at the top of the refund screen: its reference with its time, and
// its grand total.
class RefundOrderHeader : public QWidget
{
    Q_OBJECT

public:
    explicit RefundOrderHeader(const Order &order, QWidget *parent = nullptr);
};
