#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// Brands from "/brand/list", every page. Throws a failed request or page; a complete full
// listing removes the brands the server no longer lists.
class BrandPull
{
public:
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
