#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The tenant's tax configurations from "/tax-configurations" into tax_configurations, their
// output and input accounts read through the accounts the device holds. Never removes one.
class TaxConfigurationPull
{
public:
    // A failed request is logged and the pull completes; a failed write is thrown.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
