#pragma once

#include <QWidget>

class AppScope;
class VSheet;

// Where a cart becomes a placed order: the totals, the payment method, the customer, a coupon and
// the amounts, and the button that places the order.
class CheckoutSheet : public QWidget
{
    Q_OBJECT

public:
    explicit CheckoutSheet(AppScope &scope, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context` as a draggable sheet.
    static VSheet *open(QWidget *context, AppScope &scope);

private:
    AppScope &m_scope;
};
