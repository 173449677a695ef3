/*
 * Keeps one constant record for sales returns and one for purchase returns, holding the table and
 * column names, prefixes, path and wording in which they differ; of() picks between them.
 */
#include "features/returns/data/return_kind.h"

namespace {
// The values are matched to the fields by position, so they must follow the order in
// ReturnKindInfo: two swapped strings would still compile.
constexpr ReturnKindInfo kSales{ReturnKind::sales, "sales_returns", "sales_return_items", "sales_return_id",
                                "orders",          "order_id",      "order_items",        "order_id",
                                "customer_id",     "SR-",           "/sales-returns",     "sales_return",
                                "sales_return",    "approve-sr-",   "sales return"};
constexpr ReturnKindInfo kPurchase{ReturnKind::purchase,
                                   "purchase_returns",
                                   "purchase_return_items",
                                   "purchase_return_id",
                                   "purchase_invoices",
                                   "purchase_invoice_id",
                                   "purchase_invoice_items",
                                   "purchase_invoice_id",
                                   "supplier_id",
                                   "PR-",
                                   "/purchase-returns",
                                   "purchase_return",
                                   "purchase_return",
                                   "approve-pr-",
                                   "purchase return"};
} // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it. Any
// kind other than sales gets the purchase record.
const ReturnKindInfo &ReturnKindInfo::of(ReturnKind kind)
{
    return kind == ReturnKind::sales ? kSales : kPurchase;
}
