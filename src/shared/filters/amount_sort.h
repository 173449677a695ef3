#pragma once

#include "shared/filters/filter_enum.h"

// Order of a list by amount: none keeps the list's own order, desc puts the largest first, asc
// the smallest. Stored by name.
enum class AmountSort { none, desc, asc };

template <> struct FilterEnumNames<AmountSort>
{
    static constexpr const char *typeName = "AmountSort";
    static constexpr std::array<const char *, 3> names = {"none", "desc", "asc"};
};

inline bool isActive(AmountSort sort)
{
    return sort != AmountSort::none;
}
