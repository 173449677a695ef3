#pragma once

#include "core/db/date_time.h"
#include "features/returns/data/return_kind.h"
#include "features/returns/providers/return_item_input.h"

#include <QString>

#include <optional>
#include <vector>

// One stored return of either kind, as its sales_returns or purchase_returns row.
struct ReturnRecord
{
    ReturnKind kind = ReturnKind::sales;
    QString id;
    std::optional<QString> serverId;
    QString returnNumber;
    // order_id of a sales return, purchase_invoice_id of a purchase return.
    std::optional<QString> sourceId;
    // The customer of a sales return, the supplier of a purchase return.
    std::optional<QString> contactId;
    DateTime returnDate;
    QString status;
    double totalAmount = 0.0;
    double taxAmount = 0.0;
    std::optional<QString> reason;
    std::optional<QString> notes;
    // A sales return's refund_method as stored; always empty for a purchase return.
    QString refundMethod;
    bool synced = false;
    DateTime createdAt;
};

// One stored line of a return.
struct ReturnRecordItem
{
    QString id;
    QString returnId;
    QString productId;
    std::optional<QString> variantId;
    QString productName;
    double quantity = 0.0;
    double unitPrice = 0.0;
    // Stored on sales return lines only; 0 on purchase return lines.
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double total = 0.0;
};

struct ReturnWithItems
{
    ReturnRecord header;
    std::vector<ReturnRecordItem> items;
};
using SalesReturnWithItems = ReturnWithItems;
using PurchaseReturnWithItems = ReturnWithItems;

// What a form hands the repository to create a return.
struct ReturnDraft
{
    ReturnKind kind = ReturnKind::sales;
    std::optional<QString> contactId;
    std::vector<ReturnItemInput> items;
    std::optional<QString> notes;
    // The order (sales) or purchase invoice (purchase) the return is made from.
    std::optional<QString> sourceId;
    std::optional<QString> reason;
    // Sales only: "cash", "bank" or "receivable".
    QString refundMethod = QStringLiteral("cash");
    DateTime returnDate;
};

// The document a form loads its lines from, with what is left to return of it.
struct ReturnSource
{
    ReturnKind kind = ReturnKind::sales;
    QString id;
    // What the banner names it by, without "#": an order's server id or the first eight
    // characters of its local id; a purchase invoice's invoice_number.
    QString reference;
    double amount = 0.0; // order_amount / total
    DateTime date;       // created_at / invoice_date
    QString returnStatus; // "none", "partial", "full"
    // The source's customer or supplier when that contact exists locally.
    std::optional<QString> partyId;
    std::optional<QString> partyName;
    // Every source line with something left to return, in the source's order; each line's
    // remaining quantity, with a product's returned quantity (draft and approved returns)
    // taken from its lines in order, so two lines of 3 with 2 returned leave 1 and 3.
    std::vector<ReturnItemInput> remaining;
};
