#pragma once

#include "core/db/date_time.h"
#include "sync_queue_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class AppScope;
class SqlConnection;

// A supplier payment refused: a bad amount, a cheque without its number, no cash supplier, a
// reversal the server would not take. what() is the message a screen shows; textForm() is
// "SupplierPaymentException: " + the message.
class SupplierPaymentException : public std::runtime_error
{
public:
    explicit SupplierPaymentException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("SupplierPaymentException: ") + message(); }
};

// Payments to suppliers, their reversal, and a supplier's payable balance (a scope service:
// scope.service<SupplierPaymentRepository>()).
//
// A payment is written locally together with its queued store request (priority 0, under the
// payment's idempotency key) and posted at once under that key; an answer the server stored
// marks it synced and adds it to its invoice, anything else leaves the request to the push,
// which the server, honouring the key, stores once. A reversal is the server's first: only once
// the server took it is the payment marked reversed here. Log lines start with
// "SupplierPaymentRepository".
class SupplierPaymentRepository
{
public:
    explicit SupplierPaymentRepository(AppScope &scope);

    // The new payment's local id. An empty supplier id pays the system cash supplier. Refuses an
    // amount not above 0 ("Amount must be greater than zero"), a "check" without its number
    // ("Check number is required for check payments") and, with no supplier given, a device
    // without the cash supplier.
    QCoro::Task<QString> recordPayment(QString supplierId, QString paymentAccountId, double amount,
                                       DateTime paymentDate, QString paymentMethod,
                                       std::optional<QString> purchaseInvoiceId = {}, std::optional<QString> notes = {},
                                       std::optional<QString> checkNumber = {});
    // A cash prepayment.
    QCoro::Task<QString> createPayment(DateTime paymentDate, std::optional<QString> notes, QString paymentAccountId,
                                       QString supplierId, double amount);
    // Refuses a payment that is not on the device ("Payment not found") or not on the server yet
    // ("Unsynced payment — use the pending-payment sheet to delete it."), and passes on the
    // server's refusal.
    QCoro::Task<void> reversePayment(QString paymentId);
    // Credit minus debit of the counted vouchers of the supplier on the default payable account;
    // 0 without that account. Positive: the shop owes the supplier.
    QCoro::Task<double> getSupplierBalance(QString supplierId);
    // What the invoice's payments still waiting for the server add up to (not reversed, not
    // deleted): its paid amount does not hold them yet, so what is left to pay is less by this.
    QCoro::Task<double> getUnsentAmount(QString purchaseInvoiceId);

    // The latest try to send an unsent payment: its newest queue row, or none.
    QCoro::Task<std::optional<SyncQueueData>> latestSendAttempt(QString paymentId);
    // Puts the payment's queued requests back in line (pending, no tries, no error); one being
    // sent right now is left to finish.
    QCoro::Task<void> retrySending(QString paymentId);
    // Drops a payment the server does not hold yet: marked deleted here, its queued requests
    // gone. Refused while its request is on its way ("Payment is being sent to the server; try
    // again in a moment") and for a payment the server holds, which only a reversal removes.
    QCoro::Task<void> deleteUnsent(QString paymentId);

    // Makes sure of the table; a failure is logged and otherwise ignored.
    static void ensureTable(SqlConnection &c);

private:
    AppScope &m_scope;
};
