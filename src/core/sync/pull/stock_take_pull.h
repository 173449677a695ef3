#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// Stock takes from "/stock-take/list", every page, with their lines. A stock take the device
// made is taken over by idempotency key, else by reference; lines, which have no server id,
// are matched to the stored ones by product and variant.
class StockTakePull
{
public:
    // A failed request is logged and the pull completes; a failed page reaches the caller.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
