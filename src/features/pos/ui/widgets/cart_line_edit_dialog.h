#pragma once

#include <QWidget>

#include <functional>

class AppLocalizations;
class VConfirmDialog;
class VText;
class VTextController;
class VTextField;

// The form of the line editing dialog: the quantity typed directly, or worked out from a line
// total. Typing a quantity fixes it: a total typed afterwards no longer moves it. Save hands back
// the quantity alone; the price is never changed here.
class CartLineEditDialog : public QWidget
{
    Q_OBJECT

public:
    // What last drove the two fields.
    enum class Mode { none, price, quantity };

    CartLineEditDialog(const AppLocalizations &l10n, double unitPrice, double quantity, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context`; Save hands the quantity to `onSave` and
    // closes it. Null without a context.
    static VConfirmDialog *open(QWidget *context, double unitPrice, double quantity,
                                std::function<void(double)> onSave);

    double quantity() const { return m_quantity; }
    double lineTotal() const { return m_total; }
    Mode mode() const { return m_mode; }
    VTextField *quantityField() const { return m_quantityField; }
    VTextField *totalField() const { return m_totalField; }
    QString note() const;

private:
    void onQuantityChanged(const QString &text);
    void onTotalChanged(const QString &text);
    void showNote();

    const AppLocalizations &m_l10n;
    double m_price;
    double m_quantity;
    double m_total;
    Mode m_mode = Mode::none;
    bool m_quantityTyped = false;
    VTextController *m_quantityText;
    VTextController *m_totalText;
    VTextField *m_quantityField;
    VTextField *m_totalField;
    VText *m_note;
};
