#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// Units of measure from "/unit/list" (every page), and the conversions between them from
// "/unit/conversions", which is always read whole and tied to the units already stored.
class UnitPull
{
public:
    // Throws a failed request or page; a complete full listing removes the units the server no
    // longer lists.
    static QCoro::Task<void> units(PullContext &ctx, PullCursor::Clock clock = {});
    // A failed request is logged and the pull completes; a conversion whose units are not here,
    // or whose factor cannot be read, is left out.
    static QCoro::Task<void> conversions(PullContext &ctx);
};
