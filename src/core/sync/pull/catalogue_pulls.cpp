#include "core/sync/pull/entity_mappers.h"

#include <QDebug>

// Not built yet: each logs and completes.
namespace EntityMappers {

QCoro::Task<void> syncUnits(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncUnits is not built yet";
    co_return;
}

QCoro::Task<void> syncUnitConversions(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncUnitConversions is not built yet";
    co_return;
}

QCoro::Task<void> syncCategories(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncCategories is not built yet";
    co_return;
}

QCoro::Task<void> syncSubcategories(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSubcategories is not built yet";
    co_return;
}

QCoro::Task<void> syncBrands(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncBrands is not built yet";
    co_return;
}

QCoro::Task<void> syncProductVariants(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncProductVariants is not built yet";
    co_return;
}

QCoro::Task<void> syncStockTakes(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncStockTakes is not built yet";
    co_return;
}

} // namespace EntityMappers
