#pragma once

#include "orders_table.h"

#include <QWidget>

class OrderInfoChip;
class VText;

// The top of the order detail: the order's reference and time beside its large status pill, and
// a wrapping row of chips telling where it came from, whether the server has it, whether it was
// returned and which coupon it used.
class OrderStatusHeaderCard : public QWidget
{
    Q_OBJECT

public:
    explicit OrderStatusHeaderCard(const Order &order, QWidget *parent = nullptr);

    // The chips in their order: origin, sync, then return and coupon when the order has them.
    QList<OrderInfoChip *> chips() const;

private:
    QWidget *m_chips = nullptr;
};
