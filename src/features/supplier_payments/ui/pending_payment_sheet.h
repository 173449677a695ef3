#pragma once

#include "supplier_payments_table.h"
#include "sync_queue_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class QProgressBar;
class QVBoxLayout;
class VButton;
class VText;

// A supplier payment with its last try to reach the server. One the server does not hold yet can
// be put back in line or dropped here; one it holds is only shown (a reversal removes it). Its
// texts are Arabic in both interface languages.
class PendingPaymentSheet : public QWidget
{
    Q_OBJECT

public:
    PendingPaymentSheet(AppScope &scope, SupplierPayment payment, QWidget *parent = nullptr);

    // The server holds it: synced, or with a server id.
    static bool isOnServer(const SupplierPayment &payment);

    bool isLoaded() const { return m_loaded; }
    const std::optional<SyncQueueData> &attempt() const { return m_attempt; }
    VButton *retryButton() const { return m_retry; }
    VButton *deleteButton() const { return m_delete; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> retry();
    QCoro::Task<void> remove();

private:
    QCoro::Task<void> load();
    void showAttempt();
    void setBusy(bool busy);

    AppScope &m_scope;
    SupplierPayment m_payment;
    QVBoxLayout *m_attemptBox;
    QProgressBar *m_loading;
    VButton *m_retry = nullptr;
    VButton *m_delete = nullptr;
    std::optional<SyncQueueData> m_attempt;
    bool m_loaded = false;
    bool m_busy = false;
};

// Completes when the sheet closes.
QCoro::Task<void> showPendingPaymentSheet(AppScope &scope, QWidget *context, SupplierPayment payment);
