/*
 * Four wrappers each hand the caller's context to one ledger pull and await it to its end. None of
 * them catches, so a failed pull reaches whoever awaits the wrapper. The context is held by
 * reference and must outlive the wait.
 */
#include "core/sync/pull/cost_center_pull.h"
#include "core/sync/pull/currency_pull.h"
#include "core/sync/pull/entity_mappers.h"
#include "core/sync/pull/tax_configuration_pull.h"
#include "core/sync/pull/voucher_pull.h"

namespace EntityMappers {

QCoro::Task<void> syncVouchers(PullContext &ctx)
{
    QCoro::Task<void> pulling = VoucherPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncCostCenters(PullContext &ctx)
{
    QCoro::Task<void> pulling = CostCenterPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncCurrencies(PullContext &ctx)
{
    QCoro::Task<void> pulling = CurrencyPull::run(ctx);
    co_await pulling;
}

QCoro::Task<void> syncTaxConfigurations(PullContext &ctx)
{
    QCoro::Task<void> pulling = TaxConfigurationPull::run(ctx);
    co_await pulling;
}

} // namespace EntityMappers
