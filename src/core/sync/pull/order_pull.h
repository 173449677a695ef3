#pragma once

#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The tenant's sales from "/order/list" into orders with their lines, every page. A sale this
// device recorded whose post was never confirmed is claimed instead of copied: by the key it was
// sent with, or, for a server order that carries no key, by its amount and a time within the
// hour. A complete full pull removes the orders the server no longer lists.
class OrderPull
{
public:
    // Throws a failed request or a failed page transaction, the cursor unchanged.
    static QCoro::Task<EntityPull::Outcome> run(PullContext &ctx, PullCursor::Clock clock = {});
};
