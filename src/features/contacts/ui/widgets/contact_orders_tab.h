#pragma once

#include "features/contacts/ui/widgets/contact_documents_tab.h"
#include "orders_table.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <vector>

// The sales made to the contact as a customer, newest first, narrowed to the orders holding
// the chosen product. Each card: "Order #" and the id's last eight characters, the time, the
// amount and the status badge; a tap opens the order.
class ContactOrdersTab : public ContactDocumentsTab
{
    Q_OBJECT

public:
    ContactOrdersTab(AppScope &scope, QString contactId, QWidget *parent = nullptr);

    // The id's last 8 characters in upper case; the whole id when it is shorter.
    static QString shortId(const QString &id);
    // The orders the set keeps, in their order; every order when there is no set.
    static std::vector<Order> narrowed(const std::vector<Order> &orders, const std::optional<QSet<QString>> &ids);

    // Reads the orders again (Retry).
    void reload();

protected:
    void productsChanged() override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> readOrders();
    QCoro::Task<void> readIds();
    void present() override;

    std::optional<std::vector<Order>> m_orders;
    std::optional<QSet<QString>> m_ids;
    quint64 m_orderReads = 0;
};
