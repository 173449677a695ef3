#include "core/sync/pull/entity_mappers.h"

#include <QDebug>

// Not built yet: each logs and completes.
namespace EntityMappers {

QCoro::Task<void> syncOrders(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncOrders is not built yet";
    co_return;
}

QCoro::Task<void> syncSalesReturns(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSalesReturns is not built yet";
    co_return;
}

} // namespace EntityMappers
