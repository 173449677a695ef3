#pragma once

#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The server's sales returns from "/sales-return/list" into sales_returns, every page. A return
// this device made and the server took without the device hearing back is claimed by its key,
// then by its number; lines are written only with a return new to the device, so a local
// return keeps its own lines and voucher link.
class SalesReturnPull
{
public:
    // A failed request is logged and the pull completes; a failed write reaches the caller.
    static QCoro::Task<EntityPull::Outcome> run(PullContext &ctx, PullCursor::Clock clock = {});
};
