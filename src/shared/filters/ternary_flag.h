#pragma once

#include "shared/filters/filter_enum.h"

// A three-way condition of a list filter: any is off; yes and no keep the rows for which the
// filter's own property holds or does not hold. Stored by name.
enum class TernaryFlag { any, yes, no };

template <> struct FilterEnumNames<TernaryFlag>
{
    static constexpr const char *typeName = "TernaryFlag";
    static constexpr std::array<const char *, 3> names = {"any", "yes", "no"};
};

inline bool isActive(TernaryFlag flag)
{
    return flag != TernaryFlag::any;
}
