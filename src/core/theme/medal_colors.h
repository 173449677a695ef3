#pragma once

#include "core/theme/app_colors.h"

// The medals of a ranking's first three places, the same in both themes.
namespace MedalColors {
inline constexpr QColor gold = app_colors_detail::argb(0xFFFFD700);
inline constexpr QColor silver = app_colors_detail::argb(0xFFC0C0C0);
inline constexpr QColor bronze = app_colors_detail::argb(0xFFCD7F32);
} // namespace MedalColors
