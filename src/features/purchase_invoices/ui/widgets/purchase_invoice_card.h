#pragma once

#include "purchase_invoices_table.h"
#include "shared/widgets/v_document_card.h"

#include <QColor>
#include <QString>

#include <optional>

// One purchase invoice as a card: the shared document card with the invoice icon on a tile
// tinted by the status, the invoice number with its status badge and, once goods went back, its
// return badge; the supplier's name and the invoice date; under them three money chips: the
// total, what was paid and what is left (never below 0, red while anything is left).
class PurchaseInvoiceCard : public VDocumentCard
{
public:
    // "—" for an invoice without a supplier, "..." while the name is read or when no contact has
    // the id.
    PurchaseInvoiceCard(const QRectF &card, const PurchaseInvoice &invoice, const std::optional<QString> &supplierName,
                        const Look &look);

    static qreal height(const Look &look, qreal width = stackBelow);

    // The status badge's words and colour: "Draft"/"مسودة" amber, "Approved"/"معتمد" blue, and
    // in both languages "مدفوعة جزئياً" orange, "مدفوعة" green, "متأخرة" red, "ملغاة" grey; any
    // other status as stored, grey.
    static QString statusLabel(const QString &status, bool english);
    static QColor statusColor(const QString &status);
    // "مرتجع" on red for a full return, "مرتجع جزئي" on amber for any other; none for "none".
    static QString returnLabel(const QString &returnStatus);
    static QColor returnColor(const QString &returnStatus);
    // What is left to pay: the total less what was paid, never below 0.
    static double remaining(const PurchaseInvoice &invoice);
    // The supplier line: "—" without a supplier, "..." until its name is known.
    static QString supplierText(const PurchaseInvoice &invoice, const std::optional<QString> &supplierName);
    // The invoice date as year-month-day in local time: 2026-03-07.
    static QString dateText(const PurchaseInvoice &invoice);
};
