#pragma once

#include "contacts_table.h"
#include "features/orders/providers/order_customer_standing.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class OrderAmountTile;
class OrderInfoChip;
class QVBoxLayout;
class VText;

// The order's customer: name and contact lines, and their standing over all of their orders
// (invoiced, paid, what they owe or are owed) with chips for the order count, the open orders
// and dues. The contact, the balance and the open count are read each on their own when the
// card is made; until one arrives, or when it fails, the card shows no contact ("Unknown
// customer"), the zero balance and no open orders.
class OrderCustomerCard : public QWidget
{
    Q_OBJECT

public:
    OrderCustomerCard(AppScope &scope, QString customerId, QWidget *parent = nullptr);

    // All three readings have ended, each with its answer or its fall-back.
    bool isSettled() const { return m_pending == 0; }
    const std::optional<Contact> &contact() const { return m_contact; }
    const OrderCustomerStanding::Balance &balance() const { return m_balance; }
    int openOrders() const { return m_open; }

signals:
    void settled();

private:
    QCoro::Task<void> readContact();
    QCoro::Task<void> readBalance();
    QCoro::Task<void> readOpenOrders();
    void oneDone();
    void rebuild();

    AppScope &m_scope;
    QString m_customerId;
    std::optional<Contact> m_contact;
    OrderCustomerStanding::Balance m_balance;
    int m_open = 0;
    int m_pending = 3;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
