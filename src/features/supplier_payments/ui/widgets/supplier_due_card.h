#pragma once

#include "features/supplier_payments/data/supplier_dues_repository.h"

#include <QAbstractButton>

// One supplier of the dues list, in the colour of its balance: a round tile with the name's first
// letter, the name over its purchases (credits) and payments (debits), and at the end what is
// left (always positive) over its status pill ("Owes", "Overpaid", "Settled").
class SupplierDueCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 84;

    explicit SupplierDueCard(SupplierDueSummary due, QWidget *parent = nullptr);

    const SupplierDueSummary &due() const { return m_due; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SupplierDueSummary m_due;
    bool m_hovered = false;
};
