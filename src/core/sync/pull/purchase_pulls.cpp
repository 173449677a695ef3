#include "core/sync/pull/entity_mappers.h"

#include <QDebug>

// Not built yet: each logs and completes.
namespace EntityMappers {

QCoro::Task<void> syncPurchaseOrders(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncPurchaseOrders is not built yet";
    co_return;
}

QCoro::Task<void> syncGoodsReceivedNotes(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncGoodsReceivedNotes is not built yet";
    co_return;
}

QCoro::Task<void> syncPurchaseInvoices(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncPurchaseInvoices is not built yet";
    co_return;
}

QCoro::Task<void> syncSupplierPayments(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSupplierPayments is not built yet";
    co_return;
}

QCoro::Task<void> syncPurchaseReturns(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncPurchaseReturns is not built yet";
    co_return;
}

} // namespace EntityMappers
