#pragma once

#include "features/orders/data/order_with_items.h"
#include "features/pos/data/receipt_builder.h"

#include <QBoxLayout>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class OrderDetailActionBar;
class VRecordPage;

// One stored sale in full: its status and origin, how far it is paid, its customer's standing,
// its facts, its lines with their tax and profit, the bill, and the actions (reprint, status
// change, refund). The order is read once when the screen opens and again after a status
// change, a refund made from here, or Retry.
class OrderDetailScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, missing, order };

    OrderDetailScreen(AppScope &scope, QString orderId, QWidget *parent = nullptr);
    ~OrderDetailScreen() override;

    const QString &orderId() const { return m_id; }
    View view() const;
    const std::optional<OrderWithItems> &shown() const { return m_shown; }
    OrderDetailActionBar *actions() const;
    // The receipt last handed to the print dialog.
    const std::optional<ReceiptData> &lastReceipt() const { return m_lastReceipt; }

    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showOrder();
    QWidget *buildOrder(const OrderWithItems &shown);
    void arrangeInfoCards();

    QCoro::Task<void> changeStatus();
    void reprint();
    QCoro::Task<void> openRefund();

    AppScope &m_scope;
    QString m_id;
    std::optional<OrderWithItems> m_shown;
    std::optional<ReceiptData> m_lastReceipt;
    VRecordPage *m_page;
    // Both belong to the order's page: the row goes with it, and the bar is only handed out
    // while that page is shown.
    QPointer<QBoxLayout> m_infoRow;
    OrderDetailActionBar *m_actions = nullptr;
};
