#pragma once

#include "features/orders/data/order_with_items.h"
#include "features/pos/data/receipt_builder.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class OrderDetailActionBar;
class QBoxLayout;
class QStackedLayout;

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
    View view() const { return m_view; }
    const std::optional<OrderWithItems> &shown() const { return m_shown; }
    OrderDetailActionBar *actions() const { return m_actions; }
    // The receipt last handed to the print dialog.
    const std::optional<ReceiptData> &lastReceipt() const { return m_lastReceipt; }

    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load();
    void showPage(QWidget *page);
    void showOrder();
    QWidget *buildOrder(const OrderWithItems &shown);
    void arrangeInfoCards();

    QCoro::Task<void> changeStatus();
    void reprint();
    QCoro::Task<void> openRefund();

    AppScope &m_scope;
    QString m_id;
    View m_view = View::loading;
    quint64 m_reads = 0;
    std::optional<OrderWithItems> m_shown;
    std::optional<ReceiptData> m_lastReceipt;
    QString m_error;
    QStackedLayout *m_stack;
    QWidget *m_page = nullptr;
    QBoxLayout *m_infoRow = nullptr;
    OrderDetailActionBar *m_actions = nullptr;
};
