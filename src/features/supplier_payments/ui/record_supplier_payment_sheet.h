#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class VButton;

// Where a supplier's payment is recorded. Until supplier payments are kept, the sheet only says
// so and records nothing.
class RecordSupplierPaymentSheet : public QWidget
{
    Q_OBJECT

public:
    RecordSupplierPaymentSheet(QString supplierId, QWidget *parent = nullptr);

    const QString &supplierId() const { return m_supplierId; }
    VButton *closeButton() const { return m_close; }

private:
    QString m_supplierId;
    VButton *m_close;
};

// Opens the sheet for the supplier (and, when given, one purchase invoice with the most and the
// suggested amount to pay); completes with the recorded payment's local id, or none when the
// sheet closed without one.
QCoro::Task<std::optional<QString>> showRecordSupplierPaymentSheet(QWidget *context, QString supplierId,
                                                                   std::optional<QString> purchaseInvoiceId = {},
                                                                   std::optional<double> maxAmount = {},
                                                                   std::optional<double> suggestedAmount = {});
