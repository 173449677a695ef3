/*
 * Runs each purchasing document pull with its default clock and drops the outcome it returns, so a
 * caller of these functions sees neither how many records came nor whether the cursor moved.
 */
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/pull/entity_mappers.h"

namespace EntityMappers {

QCoro::Task<void> syncPurchaseOrders(PullContext &ctx)
{
    // The task gets a name before it is awaited because GCC 12 mishandles temporaries in a
    // co_await expression.
    QCoro::Task<EntityPull::Outcome> pulling = PurchasePulls::purchaseOrders(ctx);
    co_await pulling;
}

QCoro::Task<void> syncGoodsReceivedNotes(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = PurchasePulls::goodsReceivedNotes(ctx);
    co_await pulling;
}

QCoro::Task<void> syncPurchaseInvoices(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = PurchasePulls::purchaseInvoices(ctx);
    co_await pulling;
}

QCoro::Task<void> syncSupplierPayments(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = PurchasePulls::supplierPayments(ctx);
    co_await pulling;
}

QCoro::Task<void> syncPurchaseReturns(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulling = PurchasePulls::purchaseReturns(ctx);
    co_await pulling;
}

} // namespace EntityMappers
