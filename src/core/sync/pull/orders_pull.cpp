/*
 * Awaits the order and sales return pulls for callers that need no figures: the Outcome is
 * dropped, while an exception still passes through.
 */
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/order_pull.h"
#include "core/sync/pull/sales_return_pull.h"

namespace EntityMappers {

QCoro::Task<void> syncOrders(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = OrderPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncSalesReturns(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = SalesReturnPull::run(ctx);
    co_await pulling;
}

} // namespace EntityMappers
