#pragma once

#include <QWidget>

class QAbstractButton;

// "Purchase": the purchasing hub, a fixed menu of the four purchasing registers (purchase
// orders, purchase invoices, supplier payments, supplier dues); each entry opens its list's route
// by name, with nothing passed. It holds no data and runs no query.
class PurchaseListScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PurchaseListScreen(QWidget *parent = nullptr);

    // The entry that opens the route of that name ("purchase-orders", ...); null for another name.
    QAbstractButton *entry(const QString &routeName) const;
};
