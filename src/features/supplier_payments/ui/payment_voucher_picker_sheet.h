#pragma once

#include "purchase_invoices_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QProgressBar;
class QueryWatch;
class QVBoxLayout;
class SqlConnection;
class VEmptyState;

// An open invoice of a supplier and what is still to pay on it: its total less what is paid and
// what its payments still waiting for the server hold.
struct OpenSupplierInvoice
{
    PurchaseInvoice invoice;
    double remaining = 0;
};

// What a payment to a supplier pays: one of the supplier's open invoices, or nothing (a
// prepayment); the choice opens the payment sheet with the invoice, its limit and the amount
// suggested. The list follows the invoices and payments live. Its texts are Arabic in both
// interface languages.
class PaymentVoucherPickerSheet : public QWidget
{
    Q_OBJECT

public:
    PaymentVoucherPickerSheet(AppScope &scope, QString supplierId, std::optional<QString> supplierName,
                              QWidget *parent = nullptr);
    ~PaymentVoucherPickerSheet() override;

    // The open invoices of the supplier, newest invoice date first: not deleted, not a draft,
    // cancelled or paid, and with something left once the unsent payments are counted.
    static std::vector<OpenSupplierInvoice> openInvoices(SqlConnection &c, const QString &supplierId);

    const std::vector<OpenSupplierInvoice> &invoices() const { return m_invoices; }
    bool isLoaded() const { return m_loaded; }
    const std::optional<QString> &recorded() const { return m_recorded; }

    QCoro::Task<void> payInvoice(OpenSupplierInvoice open);
    QCoro::Task<void> payInAdvance();

private:
    void showInvoices(std::vector<OpenSupplierInvoice> invoices);
    QWidget *invoiceRow(const OpenSupplierInvoice &open);
    QCoro::Task<void> record(std::optional<QString> invoiceId, std::optional<double> remaining);

    AppScope &m_scope;
    QString m_supplierId;
    QVBoxLayout *m_rows;
    QProgressBar *m_loading;
    VEmptyState *m_empty;
    std::vector<OpenSupplierInvoice> m_invoices;
    bool m_loaded = false;
    std::optional<QString> m_recorded;
    std::unique_ptr<QueryWatch> m_watch;
};

// Completes with the payment recorded from the sheet, or none when it closed without one.
QCoro::Task<std::optional<QString>> showPaymentVoucherPickerSheet(AppScope &scope, QWidget *context, QString supplierId,
                                                                  std::optional<QString> supplierName = {});
