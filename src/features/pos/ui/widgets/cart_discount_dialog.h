#pragma once

#include <QWidget>

#include <functional>

class VConfirmDialog;
class VTextController;
class VTextField;

// The form of a line's discount dialog: one amount of money taken off each unit, shown after the
// base currency's symbol.
class CartDiscountDialog : public QWidget
{
    Q_OBJECT

public:
    CartDiscountDialog(double discount, const QString &currencySymbol, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context` for a line of that unit price and discount;
    // Save hands the discount, kept within what the price allows, to `onSave`. Null without a
    // context.
    static VConfirmDialog *open(QWidget *context, double unitPrice, double discount, const QString &currencySymbol,
                                std::function<void(double)> onSave);

    // The discount a typed text gives on a unit of that price: unreadable text is none, and the
    // amount stays between 0 and the price, so a unit is at most free; a price below 0 allows
    // no discount at all.
    static double bounded(const QString &typed, double unitPrice);

    VTextField *field() const { return m_field; }

private:
    VTextController *m_text;
    VTextField *m_field;
};
