#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

#include <array>

// The fixed colours of the dashboard's status donut and best-seller rows, the same in both
// themes so a status reads alike everywhere it is charted.
struct DashboardChartColors
{
    static constexpr QColor green = app_colors_detail::argb(0xFF22C55E);
    static constexpr QColor amber = app_colors_detail::argb(0xFFF59E0B);
    static constexpr QColor red = app_colors_detail::argb(0xFFEF4444);
    static constexpr QColor blue = app_colors_detail::argb(0xFF3B82F6);
    static constexpr QColor slate = app_colors_detail::argb(0xFF94A3B8);
    static constexpr QColor violet = app_colors_detail::argb(0xFF8B5CF6);
    static constexpr QColor pink = app_colors_detail::argb(0xFFEC4899);
    // The 700 shades the total's change badge writes in.
    static constexpr QColor green700 = app_colors_detail::argb(0xFF388E3C);
    static constexpr QColor red700 = app_colors_detail::argb(0xFFD32F2F);

    // The best sellers' rows take these in turn.
    static constexpr std::array<QColor, 5> productRows{blue, green, amber, violet, pink};
};
