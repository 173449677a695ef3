/*
 * Gives EntityMappers plain entry points over the PeoplePulls pulls: each awaits its pull, drops
 * the Outcome and lets an exception from the pull pass on to its own caller. It also holds
 * truncatedWhole, which the payroll pull uses to cut fractional months, years and day counts to
 * whole numbers.
 */
#include "core/sync/pull/people_pulls.h"
#include "core/sync/pull/entity_mappers.h"

#include <cmath>

std::optional<qint64> PeoplePulls::truncatedWhole(const nlohmann::ordered_json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_float())
        return std::nullopt;
    const double d = it->get<double>();
    // The bound stays below the qint64 limit of about 9.22e18, as casting a double beyond that
    // limit is undefined. trunc cuts toward zero, so -3.9 gives -3.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return std::nullopt;
    return qint64(std::trunc(d));
}

namespace EntityMappers {

QCoro::Task<void> syncPartners(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::partners(ctx);
    co_await pulled;
}

QCoro::Task<void> syncFixedAssets(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::fixedAssets(ctx);
    co_await pulled;
}

QCoro::Task<void> syncSalaries(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::salaries(ctx);
    co_await pulled;
}

QCoro::Task<void> syncPayroll(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::payroll(ctx);
    co_await pulled;
}

QCoro::Task<void> syncAttendance(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::attendance(ctx);
    co_await pulled;
}

QCoro::Task<void> syncSubscriptionTypes(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::subscriptionTypes(ctx);
    co_await pulled;
}

QCoro::Task<void> syncCustomerSubscriptions(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::customerSubscriptions(ctx);
    co_await pulled;
}

QCoro::Task<void> syncSubscriptionInvoices(PullContext &ctx)
{
    QCoro::Task<EntityPull::Outcome> pulled = PeoplePulls::subscriptionInvoices(ctx);
    co_await pulled;
}

} // namespace EntityMappers
