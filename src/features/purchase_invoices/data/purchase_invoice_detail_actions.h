#pragma once

#include "purchase_invoices_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class AppScope;

// One line of a stored invoice with the names it is shown and printed under.
struct PurchaseInvoiceDetailLine
{
    PurchaseInvoiceItem item;
    // The product's name, or its id when the product is gone.
    QString productName;
    // None without a variant id, or when the variant is gone.
    std::optional<QString> variantName;

    // "Product — Variant", or the product's name alone.
    QString fullName() const;
};

// A stored invoice as its detail shows it: the row, its lines and the supplier's name.
struct PurchaseInvoiceDetail
{
    PurchaseInvoice invoice;
    std::vector<PurchaseInvoiceDetailLine> lines;
    std::optional<QString> supplierName;
};

// The approval refused or failed: the server's own message when it sent one, else what went
// wrong ("HTTP 500", a time-out). The local status is untouched.
class PurchaseInvoiceApprovalFailure : public std::runtime_error
{
public:
    explicit PurchaseInvoiceApprovalFailure(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// What the invoice detail does with a stored invoice (a scope service): reads it with its names,
// approves a draft on the server and then locally, and refreshes the invoices from the server.
class PurchaseInvoiceDetailActions
{
public:
    explicit PurchaseInvoiceDetailActions(AppScope &scope) : m_scope(scope) {}

    static inline const QString approvePath = QStringLiteral("/purchase/invoice/approve");
    static inline const QString detailsPath = QStringLiteral("/purchase/invoice/details");

    // None when no invoice has this local id.
    QCoro::Task<std::optional<PurchaseInvoiceDetail>> read(QString invoiceId);
    QCoro::Task<bool> hasLines(QString invoiceId);

    // POSTs the approval of the invoice with this server id ({"id": integer when it reads as
    // one}), then sets the local status to "approved" (only the status). A reply that is not
    // accepted throws PurchaseInvoiceApprovalFailure and writes nothing.
    QCoro::Task<void> approve(QString invoiceId, QString serverId);

    // Asks the server for the invoice when it has a server id (the reply is not read), then pulls
    // the tenant's changed purchase invoices. Either failure throws with its text and leaves the
    // local rows as they were; a failed request skips the pull.
    QCoro::Task<void> refresh(QString invoiceId);

private:
    AppScope &m_scope;
};
