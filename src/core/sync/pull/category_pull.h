#pragma once

#include "core/sync/pull/pull_cursor.h"

#include <QCoroTask>

struct PullContext;

// The category tree: the categories of "/category/list" (every page), linked to their parents
// once all are stored, then the subcategories of each top-level category from
// "/sub/category/list?category_id=".
class CategoryPull
{
public:
    // Throws a failed request or page. A complete full listing removes the top-level
    // categories the server no longer lists, with their direct children.
    static QCoro::Task<void> categories(PullContext &ctx, PullCursor::Clock clock = {});
    // One parent after another; a parent whose list fails is logged and the next one follows.
    static QCoro::Task<void> subcategories(PullContext &ctx);
};
