/*
 * Answers parent and child questions over a flat category list by scanning it, without building a
 * tree. Results follow the order of the list passed in.
 */
#include "features/products/providers/product_category_tree.h"

#include <QSet>

#include <algorithm>

namespace ProductCategoryTree {

namespace {
// An empty parent text is stored by some writers for a root.
bool hasParent(const Category &c)
{
    return c.parentId && !c.parentId->isEmpty();
}
} // namespace

std::vector<Category> topLevel(const std::vector<Category> &categories)
{
    // When no category has a parent the filter would keep them all, so the list is returned
    // unfiltered.
    const bool anyParent = std::any_of(categories.begin(), categories.end(), hasParent);
    if (!anyParent)
        return categories;
    std::vector<Category> roots;
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(roots),
                 [](const Category &c) { return !hasParent(c); });
    return roots;
}

std::vector<Category> childrenOf(const std::vector<Category> &categories, const QString &parentId)
{
    std::vector<Category> children;
    // A category without a parent matches no parentId, since an empty optional is unequal to any
    // text.
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(children),
                 [&parentId](const Category &c) { return c.parentId == parentId; });
    return children;
}

namespace {
void collect(const QString &parentId, const std::vector<Category> &categories, QSet<QString> &seen, QStringList &out)
{
    for (const Category &c : categories) {
        if (c.parentId != parentId || seen.contains(c.id))
            continue;
        // Marked before descending, so a loop of links stops at the first repeated id.
        seen.insert(c.id);
        out.append(c.id);
        collect(c.id, categories, seen, out);
    }
}
} // namespace

QStringList descendantsOf(const QString &parentId, const std::vector<Category> &categories)
{
    // The starting id counts as seen, so it is not listed among its own descendants: with A under
    // B and B under A, descendantsOf(A) gives just B.
    QSet<QString> seen{parentId};
    QStringList out;
    collect(parentId, categories, seen, out);
    return out;
}

} // namespace ProductCategoryTree
