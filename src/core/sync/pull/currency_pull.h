#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The tenant's currencies and rates from "/currency/list" into currencies. The register of
// currencies in memory is handed the server's list; a complete full pull removes the
// currencies the server no longer lists. A listing that holds nothing changes nothing.
class CurrencyPull
{
public:
    // Throws a failed request or a failed write.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
