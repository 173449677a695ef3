#pragma once

#include <QHash>

#include <algorithm>
#include <cstddef>

// The pages a paged list model holds of a long list: a few, the least recently used dropped
// first. Page is a struct with `lastUse` (a quint64 stamp from the model's clock).
namespace HeldPages {

// The page of a row, or null when it is not held; a page found is marked used.
template <class Page>
Page *pageOfRow(QHash<int, Page> &pages, int row, int pageSize, quint64 &clock, int *offset = nullptr)
{
    auto it = pages.find(row / pageSize);
    if (it == pages.end())
        return nullptr;
    it->lastUse = ++clock;
    if (offset)
        *offset = row % pageSize;
    return &*it;
}

// Drops the least recently used pages until at most `kept` remain.
template <class Page> void evict(QHash<int, Page> &pages, int kept)
{
    while (pages.size() > kept) {
        auto oldest = std::min_element(pages.begin(), pages.end(),
                                       [](const Page &a, const Page &b) { return a.lastUse < b.lastUse; });
        pages.erase(oldest);
    }
}

} // namespace HeldPages
