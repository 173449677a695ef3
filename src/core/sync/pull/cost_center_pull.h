#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The tenant's cost centres from "/cost-centers/list" into cost_centers, a flat list whose
// parent links name centres stored before or listed earlier. Never removes a centre.
class CostCenterPull
{
public:
    // A failed request is logged and the pull completes; a failed write is thrown.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
