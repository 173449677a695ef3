#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppScope;

// What the order detail tells of the order's customer across all of the customer's orders.
// Each question is keyed by the order's customer id and read on its own, so one that fails
// leaves the others standing. Cancelled orders count nowhere; an original that was replaced by a
// copy ("superseded_by:" mark) is the same sale as its copy and is left out too.
class OrderCustomerStanding
{
public:
    // The customer's totals; the zero value stands for nothing known.
    struct Balance
    {
        int orderCount = 0;
        double totalInvoiced = 0;
        double totalPaid = 0;
        double outstanding() const { return totalInvoiced - totalPaid; }
        bool operator==(const Balance &) const = default;
    };

    explicit OrderCustomerStanding(AppScope &scope) : m_scope(scope) {}

    // The contact whose id is the key, else the one whose server id is; none for an empty key.
    QCoro::Task<std::optional<Contact>> contact(QString customerId);
    QCoro::Task<Balance> balance(QString customerId);
    // The customer's orders still "pending" or "confirmed".
    QCoro::Task<int> openOrders(QString customerId);

private:
    AppScope &m_scope;
};
