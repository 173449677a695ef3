#pragma once

#include <QWidget>

class OrderSummaryRow;

// The bill at the foot of the detail: subtotal, tax, discounts, the stored grand total, what was
// paid and what remains, and the order's profit when it has one.
class OrderBillingSummaryCard : public QWidget
{
    Q_OBJECT

public:
    struct Figures
    {
        double subtotal = 0;
        double tax = 0;
        double discount = 0;
        double couponDiscount = 0;
        double orderAmount = 0;
        double paidAmount = 0;
        double profit = 0;
    };

    explicit OrderBillingSummaryCard(const Figures &figures, QWidget *parent = nullptr);
};
