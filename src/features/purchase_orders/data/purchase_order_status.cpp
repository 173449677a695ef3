/*
 * Holds what each change to a purchase order requires and leads to in one table: the statuses it
 * may start from, the status it leaves, where it is posted and the text of a refusal. rule() finds
 * a change's row, and allows() tests a status against that row, so a new starting status is added
 * in the table alone.
 */
#include "features/purchase_orders/data/purchase_order_status.h"

namespace {

using Change = PurchaseOrderStatus::Change;

// clang-format off
constexpr PurchaseOrderStatus::Rule kOrderRules[] = {
    {Change::edit,         {"draft", nullptr},    nullptr,     "/purchase/order/store",   "update",
     "Only draft purchase orders can be updated"},
    {Change::approve,      {"draft", nullptr},    "approved",  "/purchase/order/approve", "update",
     "Only draft purchase orders can be approved"},
    {Change::cancel,       {"draft", "approved"}, "cancelled", "/purchase/order/cancel",  "update",
     "Only draft or approved purchase orders can be cancelled"},
    {Change::markReceived, {"approved", nullptr}, "received",  "/purchase/order/approve", "update",
     "Only approved purchase orders can be marked as received"},
    {Change::remove,       {"draft", nullptr},    nullptr,     "/purchase/order/cancel",  "delete",
     "Only draft purchase orders can be deleted"},
};
// clang-format on

} // namespace

const PurchaseOrderStatus::Rule &PurchaseOrderStatus::rule(Change change)
{
    for (const Rule &r : kOrderRules)
        if (r.change == change)
            return r;
    // Every Change has a row, so only a value cast from outside the enum gets here.
    return kOrderRules[0];
}

bool PurchaseOrderStatus::allows(Change change, const QString &status)
{
    // A null fills the unused second place; unskipped, it would compare equal to an empty status.
    for (const char *from : rule(change).from)
        if (from && status == QLatin1String(from))
            return true;
    return false;
}
