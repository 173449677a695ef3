#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class VButton;
class VCard;
class VSegmentedControl;
class VText;
class VTextController;
class VTextField;

// Where a payment to a supplier is entered, against one open invoice (with what is left on it)
// or as a prepayment: the amount, the cash or bank account paid from, the method, a cheque's
// number and notes. Its texts are Arabic in both interface languages.
class RecordSupplierPaymentSheet : public QWidget
{
    Q_OBJECT

public:
    RecordSupplierPaymentSheet(AppScope &scope, QString supplierId, std::optional<QString> purchaseInvoiceId,
                               std::optional<double> maxAmount, std::optional<double> suggestedAmount,
                               QWidget *parent = nullptr);

    const QString &supplierId() const { return m_supplierId; }
    // The recorded payment's local id, once one was recorded.
    const std::optional<QString> &recorded() const { return m_recorded; }

    // The fields are checked, then the account and the limit; then the payment is recorded and
    // the sheet closes with it, or the sheet stays open and says why.
    QCoro::Task<void> submit();
    QCoro::Task<void> pickAccount();
    void setAccount(const QString &id, const QString &name);
    void setMethod(const QString &method);

    VTextField *amountField() const { return m_amount; }
    VTextField *chequeField() const { return m_cheque; }
    VButton *submitButton() const { return m_submit; }
    VSegmentedControl *methodControl() const { return m_method; }
    bool isBusy() const { return m_busy; }

    // The amount the field starts with: the suggestion when given, else the limit; empty unless
    // above 0, else its shortest form with a fraction (150 as "150.0").
    static QString startingAmount(std::optional<double> maxAmount, std::optional<double> suggestedAmount);

private:
    void setBusy(bool busy);
    QCoro::Task<void> showSupplierName();

    AppScope &m_scope;
    QString m_supplierId;
    std::optional<QString> m_invoiceId;
    std::optional<double> m_maxAmount;
    VTextController *m_amountText;
    VTextController *m_chequeText;
    VTextController *m_notesText;
    VTextField *m_amount;
    VTextField *m_cheque;
    VTextField *m_notes;
    VText *m_supplierName;
    VText *m_accountText;
    VSegmentedControl *m_method;
    VButton *m_submit;
    QString m_methodValue = QStringLiteral("cash");
    std::optional<QString> m_accountId;
    bool m_busy = false;
    std::optional<QString> m_recorded;
};

// Opens the sheet for the supplier (and, when given, one purchase invoice with the most and the
// suggested amount to pay); completes with the recorded payment's local id, or none when the
// sheet closed without one.
QCoro::Task<std::optional<QString>> showRecordSupplierPaymentSheet(AppScope &scope, QWidget *context,
                                                                   QString supplierId,
                                                                   std::optional<QString> purchaseInvoiceId = {},
                                                                   std::optional<double> maxAmount = {},
                                                                   std::optional<double> suggestedAmount = {});
