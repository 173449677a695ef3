#pragma once

#include "orders_table.h"
#include "shared/widgets/v_button.h"

class AppScope;

// The repair button of an order the server does not hold, for screens that show one order: an
// outlined button that opens the repair sheet. Hidden for an order that needs no repair.
class OrderSyncActionsButton : public VButton
{
    Q_OBJECT

public:
    OrderSyncActionsButton(AppScope &scope, Order order, QWidget *parent = nullptr);

    const Order &order() const { return m_order; }
    void setOrder(Order order);

    VButtonSpec look() const override;

private:
    void refreshShown();

    AppScope &m_scope;
    Order m_order;
};
