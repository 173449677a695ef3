#pragma once

#include <QCoroTask>
#include <QWidget>

class AppScope;
class CartNotifier;
class CheckoutSelections;
class QScrollArea;
class VAmountText;
class VButton;
class VSheet;
class VText;
class VTextController;
class VTextField;

// Where a cart becomes a placed order: the totals, the payment method, the customer, a coupon and
// the amounts, and the button that places the order. The choices live in the checkout
// selections, so closing the sheet keeps them for the next opening; a placed order resets them.
class CheckoutSheet : public QWidget
{
    Q_OBJECT

public:
    explicit CheckoutSheet(AppScope &scope, QWidget *parent = nullptr);
    ~CheckoutSheet() override;

    // Opens the sheet over the window of `context` as a draggable sheet.
    static VSheet *open(QWidget *context, AppScope &scope);

    // The paid field's text as an amount: commas and blanks dropped, 0 when the rest is no number.
    static double paidFrom(const QString &text);
    // The received field's text as an amount, read as typed: 0 when it is no number.
    static double receivedFrom(const QString &text);
    // The grand total as the paid field starts: 150 as "150", 86.5 as "86.50".
    static QString prefillText(double amount);

protected:
    void changeEvent(QEvent *event) override;

private:
    class AmountBox;

    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildSummary(QWidget *parent);
    QWidget *buildCoupon(QWidget *parent);
    QWidget *buildPayment(QWidget *parent);
    QWidget *buildFooter();
    QWidget *sectionTitle(const QString &english, const QString &arabic, QWidget *parent);
    QString tr(const QString &english, const QString &arabic) const;

    void prefill();
    QCoro::Task<void> presetCustomer();
    void applyCoupon();
    void showCart();
    void showAmounts();
    void showMethod();
    void showPlacing();
    QCoro::Task<void> placeOrder();

    AppScope &m_scope;
    CartNotifier &m_cart;
    CheckoutSelections &m_selections;
    VTextController *m_couponCtrl;
    VTextController *m_receivedCtrl;
    VTextController *m_paidCtrl;
    // Set while the sheet itself fills the paid field, whose amount it sets exactly.
    bool m_filling = false;

    VText *m_itemsLabel = nullptr;
    VAmountText *m_subtotal = nullptr;
    VAmountText *m_tax = nullptr;
    QWidget *m_discountRow = nullptr;
    VAmountText *m_discount = nullptr;
    VAmountText *m_grandTotal = nullptr;
    VTextField *m_paidField = nullptr;
    AmountBox *m_remaining = nullptr;
    QWidget *m_cashBox = nullptr;
    VTextField *m_receivedField = nullptr;
    AmountBox *m_changeDue = nullptr;
    VButton *m_placeOrder = nullptr;
};
