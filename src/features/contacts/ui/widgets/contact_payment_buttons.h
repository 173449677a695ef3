#pragma once

#include <QString>
#include <QWidget>

class VButton;

// The payment shortcuts of a contact: "Receive Payment" for a customer, "Make Payment" for a
// supplier, both for a contact that is both, sharing the width. Each opens its quick voucher
// with the contact filled in. Nothing at all for a contact that is neither.
class ContactPaymentButtons : public QWidget
{
    Q_OBJECT

public:
    ContactPaymentButtons(QString contactId, QString contactName, bool customer, bool supplier,
                          QWidget *parent = nullptr);

    // Null when the contact's role has no such button.
    VButton *receiveButton() const { return m_receive; }
    VButton *payButton() const { return m_pay; }
    bool isEmpty() const { return !m_receive && !m_pay; }

private:
    void open(const QString &routeName);

    QString m_contactId;
    QString m_contactName;
    VButton *m_receive = nullptr;
    VButton *m_pay = nullptr;
};
