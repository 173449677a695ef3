#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"
#include "shared/widgets/v_record_page.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
class PoStatusBadge;
class VButton;

// One purchase order with its lines and the actions its status allows: a draft is approved,
// edited or deleted; an approved order invoiced, marked received or cancelled. Each action that
// changes the order is asked for first; while one runs every button is disabled, so a second tap
// starts nothing. The page follows the order's tables, so it shows what they hold now.
class PurchaseOrderDetailScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VRecordPage::State;
    enum class Action { approve, markReceived, cancel, remove };

    PurchaseOrderDetailScreen(AppScope &scope, QString orderId, QWidget *parent = nullptr);
    ~PurchaseOrderDetailScreen() override;

    const QString &orderId() const { return m_id; }
    View view() const { return m_page->state(); }
    const QString &error() const { return m_page->error(); }
    const std::optional<PurchaseOrderWithItems> &shown() const { return m_shown; }
    bool isProcessing() const { return m_processing; }
    // Null unless an order is shown.
    PoStatusBadge *statusBadge() const;
    // The buttons of the shown order's status, top to bottom.
    QList<VButton *> actionButtons() const;

    void reload();
    QCoro::Task<void> act(Action action);
    QCoro::Task<void> edit();
    QCoro::Task<void> createInvoice();
    // Opens the named route over this page with the order's id, and reads the order again after.
    QCoro::Task<void> openOver(QString routeName);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> readNames();
    void showOrder();
    QWidget *buildOrder(const PurchaseOrderWithItems &shown);
    void setProcessing(bool processing);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_id;
    std::optional<PurchaseOrderWithItems> m_shown;
    QHash<QString, QString> m_names;
    VRecordPage *m_page;
    PoStatusBadge *m_badge = nullptr;
    QList<VButton *> m_buttons;
    std::vector<std::function<void()>> m_actions;
    bool m_processing = false;
};
