#pragma once

#include <QWidget>

#include <array>

class AppScope;
class CheckoutSelections;
class MainCashAccount;
enum class PaymentMethod;

// How the sale is paid: cash, card or bank transfer, three cards of one width in a row under a
// title. The cash card names the main cash account's code once it is known. Tapping a card
// chooses its method in the checkout selections, which the card shown as chosen follows.
class PaymentMethodSelector : public QWidget
{
    Q_OBJECT

public:
    explicit PaymentMethodSelector(AppScope &scope, QWidget *parent = nullptr);

    // The card of a method, for a tap on it.
    QWidget *card(PaymentMethod method) const;
    bool isSelected(PaymentMethod method) const;
    // The card's second line; empty when it has none.
    QString secondLine(PaymentMethod method) const;

private:
    class Card;
    void showSelection(bool animate);
    void showCashAccount();

    CheckoutSelections &m_selections;
    MainCashAccount &m_mainCash;
    std::array<Card *, 3> m_cards{};
};
