#pragma once

#include "shared/filters/filter_enum.h"

// The products on either side of the stock limit that the filter using the flag applies; any is
// off. Stored by name.
enum class StockFlag { any, low, high };

template <> struct FilterEnumNames<StockFlag>
{
    static constexpr const char *typeName = "StockFlag";
    static constexpr std::array<const char *, 3> names = {"any", "low", "high"};
};

inline bool isActive(StockFlag flag)
{
    return flag != StockFlag::any;
}
