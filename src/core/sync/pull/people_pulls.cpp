#include "core/sync/pull/entity_mappers.h"

#include <QDebug>

// Not built yet: each logs and completes.
namespace EntityMappers {

QCoro::Task<void> syncPartners(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncPartners is not built yet";
    co_return;
}

QCoro::Task<void> syncFixedAssets(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncFixedAssets is not built yet";
    co_return;
}

QCoro::Task<void> syncSalaries(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSalaries is not built yet";
    co_return;
}

QCoro::Task<void> syncPayroll(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncPayroll is not built yet";
    co_return;
}

QCoro::Task<void> syncAttendance(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncAttendance is not built yet";
    co_return;
}

QCoro::Task<void> syncSubscriptionTypes(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSubscriptionTypes is not built yet";
    co_return;
}

QCoro::Task<void> syncCustomerSubscriptions(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncCustomerSubscriptions is not built yet";
    co_return;
}

QCoro::Task<void> syncSubscriptionInvoices(PullContext &)
{
    qInfo().noquote() << "DataSyncService: syncSubscriptionInvoices is not built yet";
    co_return;
}

} // namespace EntityMappers
