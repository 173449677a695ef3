#pragma once

#include "categories_table.h"

#include <QStringList>

#include <vector>

// How the product list's chips read the category list.
namespace ProductCategoryTree {
// The categories without a parent; every category when none has one.
std::vector<Category> topLevel(const std::vector<Category> &categories);
// The direct children of a category, in list order.
std::vector<Category> childrenOf(const std::vector<Category> &categories, const QString &parentId);
// The ids of every descendant of a category, depth first in list order. Each id comes once, so
// a loop in the parent links (which a sync can bring) ends instead of running for ever.
QStringList descendantsOf(const QString &parentId, const std::vector<Category> &categories);
} // namespace ProductCategoryTree
