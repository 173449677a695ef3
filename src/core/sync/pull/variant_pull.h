#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// Product variants from "/product-variant/list", every page, the cursor at the reply's
// "server_time". A variant the device made takes the server's id when the server lists one of
// the same product and name; a variant that an unsent sale holds keeps its local stock; local
// duplicates of server variants are folded into them afterwards, their sale lines with them.
class VariantPull
{
public:
    // A failed request is logged and the pull completes; a failed page reaches the caller.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
