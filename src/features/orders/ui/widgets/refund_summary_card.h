#pragma once

#include "features/orders/providers/refund_selection.h"

#include <QWidget>

class OrderSummaryRow;
class VText;

// "Refund Summary": the units given back, their tax and what the refund comes to, the tax
// included.
class RefundSummaryCard : public QWidget
{
    Q_OBJECT

public:
    explicit RefundSummaryCard(QWidget *parent = nullptr);

    void setTotals(const RefundSelection::Totals &totals);

    QString unitsText() const;
    QString taxText() const;
    QString amountText() const;

private:
    VText *m_units;
    VText *m_tax;
    VText *m_amount;
};
