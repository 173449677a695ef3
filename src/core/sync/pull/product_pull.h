#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The product catalogue from "/product/list" into products, page by page. Duplicated local
// products are folded first; the server's values win, except the stock of a product that an
// unsent local sale holds. A full pull whose listing was complete removes the products the
// server no longer lists.
class ProductPull
{
public:
    // Throws a failed request or a failed page transaction; a record that cannot be written is
    // logged and skipped.
    static QCoro::Task<void> run(PullContext &ctx, PullCursor::Clock clock = {});
};
