#pragma once

#include "orders_table.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class RefundQuantitySpinner;
class VText;

// One line of the sale on the refund screen: a tick box, the product, what was sold at which
// price, what was refunded already, and while ticked the quantity to give back. A line with
// nothing left to refund is dimmed and cannot be ticked.
class RefundLineCard : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        bool ticked = false;
        int chosen = 1;
        double refunded = 0;
        int remaining = 0;
    };

    RefundLineCard(const OrderItem &item, std::function<void(bool)> toggled, std::function<void(int)> quantityChanged,
                   QWidget *parent = nullptr);

    void setState(const State &state);

    QCheckBox *checkBox() const { return m_check; }
    VText *nameText() const { return m_name; }
    // Hidden while nothing of the line was refunded.
    VText *refundedText() const { return m_refunded; }
    QString soldText() const;
    // Shown while the line is ticked and refundable.
    RefundQuantitySpinner *spinner() const { return m_spinner; }

private:
    OrderItem m_item;
    QCheckBox *m_check;
    VText *m_name;
    VText *m_sold;
    VText *m_refunded;
    RefundQuantitySpinner *m_spinner;
};
