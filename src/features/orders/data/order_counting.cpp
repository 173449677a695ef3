/*
 * Builds SQL condition fragments together with their bound values, for callers to append to a
 * WHERE clause; the values must be bound in the order given.
 */
#include "features/orders/data/order_counting.h"

#include "features/orders/data/order_sync_actions.h"

namespace {
QString column(const QString &table, const char *name)
{
    return table.isEmpty() ? QString::fromLatin1(name) : table + u'.' + QLatin1String(name);
}
} // namespace

OrderCounting::Condition OrderCounting::notSuperseded(const QString &table)
{
    // rejection_reason is one of the columns only raw SQL reads.
    const QString reason = column(table, "rejection_reason");
    // The NULL test keeps unmarked orders, for which the comparison alone would yield NULL and
    // drop the row. The prefix length is bound first, then the prefix.
    return {u"("_qs + reason + u" IS NULL OR substr("_qs + reason + u", 1, ?) <> ?)"_qs,
            {qint64(OrderSyncActions::supersededPrefix.size()), OrderSyncActions::supersededPrefix}};
}

OrderCounting::Condition OrderCounting::countedSale(const QString &table)
{
    Condition out = notSuperseded(table);
    const QString status = column(table, "order_status");
    const QString deleting = column(table, "pending_deletion");
    out.sql += u" AND ("_qs + status + u" IS NULL OR "_qs + status + u" <> 'cancelled') AND ("_qs + deleting +
               u" IS NULL OR "_qs + deleting + u" = 0)"_qs;
    return out;
}
