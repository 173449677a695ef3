#pragma once

#include <QString>

// A return goes back to the shop from a customer (sales) or from the shop to a supplier
// (purchase). Both kinds are one implementation: everything that differs between them is in
// this table, so the repository, the lists, the details and the forms take a kind.
enum class ReturnKind
{
    sales,
    purchase
};

struct ReturnKindInfo
{
    ReturnKind kind;
    const char *table;            // "sales_returns"
    const char *itemsTable;       // "sales_return_items"
    const char *parentColumn;     // the lines' column naming the return: "sales_return_id"
    const char *sourceTable;      // the document a return is made from: "orders"
    const char *sourceColumn;     // the return's column naming it: "order_id"
    const char *sourceItemsTable; // "order_items"
    const char *sourceItemsColumn; // "order_id"
    const char *partyColumn;      // the source's party: "customer_id" / "supplier_id"
    const char *numberPrefix;     // "SR-" / "PR-"
    const char *endpoint;         // "/sales-returns" / "/purchase-returns"
    const char *entityType;       // "sales_return" / "purchase_return"
    const char *replyObject;      // the object a create's reply nests the record under
    const char *approveKeyPrefix; // "approve-sr-" / "approve-pr-"
    const char *logName;          // "sales return" / "purchase return" (log lines)

    static const ReturnKindInfo &of(ReturnKind kind);
};
