/*
 * Answers from the status text alone where an order may go, whether it can be refunded and what it
 * is called. The methods share no table, so a new status must be added to each one that should
 * know it.
 */
#include "features/orders/providers/order_status_flow.h"

QStringList OrderStatusFlow::successors(const QString &status)
{
    if (status == u"pending")
        return {u"confirmed"_qs, u"cancelled"_qs};
    if (status == u"confirmed")
        return {u"delivered"_qs, u"cancelled"_qs};
    // "delivered", "cancelled" and "refunded" are final, as is any status the table does not know.
    return {};
}

bool OrderStatusFlow::isRefundable(const QString &status)
{
    return status == u"confirmed" || status == u"delivered";
}

QString OrderStatusFlow::label(const QString &status, bool english)
{
    if (status == u"pending")
        return english ? u"Pending"_qs : u"قيد الانتظار"_qs;
    if (status == u"confirmed")
        return english ? u"Confirmed"_qs : u"مؤكد"_qs;
    if (status == u"delivered")
        return english ? u"Delivered"_qs : u"تم التسليم"_qs;
    if (status == u"cancelled")
        return english ? u"Cancelled"_qs : u"ملغي"_qs;
    // "refunded" ends here too and shows as stored in both languages.
    return status;
}
