#pragma once

#include "features/pos/providers/cart_provider.h"

#include <QWidget>

#include <functional>

class AppScope;
class QLabel;
class VButton;
class VMonoText;
class VText;

// The cart's totals under its lines, and the button into checkout. The discount row shows only
// while a line has a discount, for information: the subtotal is already net of it.
class CartSummary : public QWidget
{
    Q_OBJECT

public:
    CartSummary(AppScope &scope, std::function<void()> onCheckout, QWidget *parent = nullptr);

    void setCart(const CartState &cart);
    // The base currency's symbol changed.
    void refreshSymbol();

    VButton *checkoutButton() const { return m_checkout; }

private:
    struct Row
    {
        QWidget *box;
        VMonoText *amount;
        VText *symbol;
        QString sign;
    };
    Row totalRow(const QString &objectName, const QString &caption, const QColor &color, const QString &sign = {});
    void show(Row &row, double amount);

    AppScope &m_scope;
    std::function<void()> m_onCheckout;
    CartState m_cart;
    Row m_subtotal;
    Row m_tax;
    Row m_discount;
    VMonoText *m_grandTotal;
    VText *m_grandSymbol;
    VButton *m_checkout;
};
