#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// One invoice line, as the invoice summary offers it and as the direct invoice form hands it
// over. Quantity and price are in the line's own unit; stock moves by quantity × conversion
// factor (1 when none), as a sale of that unit takes it.
struct PurchaseInvoiceLineItem
{
    QString productId;
    std::optional<QString> variantId;
    // The order line it comes from; always set on an invoice made from an order, none on a
    // direct invoice.
    std::optional<QString> purchaseOrderItemId;
    // The display name of the line (the product's name, or its id when the product is gone).
    QString productName;
    double quantity = 0;
    double unitPrice = 0;
    // Tax as a percentage of quantity × unit price (15 means 15 %).
    double taxRate = 0;
    double taxAmount = 0;
    // Discount money of the whole line; lineTotal already has it taken off.
    double discount = 0;
    // Base units per unit of the line; none counts as 1.
    std::optional<double> conversionFactor;
    double lineTotal = 0;

    double stockQuantity() const { return quantity * conversionFactor.value_or(1.0); }
};

// What a purchase order can be invoiced for now. No amount is rounded.
struct PurchaseInvoiceSummary
{
    std::optional<QString> poNumber;
    std::optional<QString> supplierName;
    std::optional<DateTime> date;
    // In the order the order's lines were read.
    std::vector<PurchaseInvoiceLineItem> items;
    double subtotal = 0;
    double taxTotal = 0;
    double total = 0;
    int itemCount = 0;
};

// An invoice refused by the rules. what() is the English message a screen shows; textForm() is
// "PurchaseInvoiceException: " + the message.
class PurchaseInvoiceException : public std::runtime_error
{
public:
    explicit PurchaseInvoiceException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("PurchaseInvoiceException: ") + message(); }
};

// The values of purchase_invoices.status. Invoices made on the device are born approved; the
// server makes drafts; supplier payments move an invoice to partial_paid and paid.
struct PurchaseInvoiceStatus
{
    static inline const QString draft = QStringLiteral("draft");
    static inline const QString approved = QStringLiteral("approved");
    static inline const QString partialPaid = QStringLiteral("partial_paid");
    static inline const QString paid = QStringLiteral("paid");
    static inline const QString overdue = QStringLiteral("overdue");
    static inline const QString cancelled = QStringLiteral("cancelled");
    static inline const QString reversed = QStringLiteral("reversed");
};

// The values of purchase_invoices.return_status, set when a purchase return is approved.
struct PurchaseInvoiceReturnStatus
{
    static inline const QString none = QStringLiteral("none");
    static inline const QString partial = QStringLiteral("partial");
    static inline const QString full = QStringLiteral("full");
};
