#include "core/sync/pull/entity_mappers.h"

#include <QDebug>

// Not built yet: each logs and completes.
namespace EntityMappers {

QCoro::Task<void> syncVouchers(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncVouchers is not built yet";
    co_return;
}

QCoro::Task<void> syncCostCenters(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncCostCenters is not built yet";
    co_return;
}

QCoro::Task<void> syncCurrencies(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncCurrencies is not built yet";
    co_return;
}

QCoro::Task<void> syncTaxConfigurations(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncTaxConfigurations is not built yet";
    co_return;
}

} // namespace EntityMappers
