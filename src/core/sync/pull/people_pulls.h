#pragma once

#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

struct PullContext;

// The pulls of partners, fixed assets, payroll and customer subscriptions. Each gives what its
// walk did; the failures each lets through are said with it.
namespace PeoplePulls {

// "/partner/list" into partners. A refusal with 403 or 404 means nothing to pull here; every
// other failure reaches the caller.
QCoro::Task<EntityPull::Outcome> partners(PullContext &ctx, PullCursor::Clock clock = {});
// "/asset/list" into fixed_assets. Every failure reaches the caller.
QCoro::Task<EntityPull::Outcome> fixedAssets(PullContext &ctx, PullCursor::Clock clock = {});

// The employees' salary terms, payroll runs with their lines, and attendance. A failed request
// is logged and the pull completes; any other failure reaches the caller.
QCoro::Task<EntityPull::Outcome> salaries(PullContext &ctx, PullCursor::Clock clock = {});
QCoro::Task<EntityPull::Outcome> payroll(PullContext &ctx, PullCursor::Clock clock = {});
QCoro::Task<EntityPull::Outcome> attendance(PullContext &ctx, PullCursor::Clock clock = {});

// Subscription types, customer subscriptions and their invoices, each listed whole. They never
// fail: every failure is logged and the pull completes.
QCoro::Task<EntityPull::Outcome> subscriptionTypes(PullContext &ctx);
QCoro::Task<EntityPull::Outcome> customerSubscriptions(PullContext &ctx);
QCoro::Task<EntityPull::Outcome> subscriptionInvoices(PullContext &ctx);

// A whole number sent as a real with a fraction, cut to its whole part (12.7 months are 12);
// none for anything else, which the field's own reading takes.
std::optional<qint64> truncatedWhole(const nlohmann::ordered_json &record, const char *key);

} // namespace PeoplePulls
