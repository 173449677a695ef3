#pragma once

#include <optional>

namespace FilterChange {

// One field of a filter state's change: the field takes the given value, or keeps its own.
template <class T> void take(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

} // namespace FilterChange
