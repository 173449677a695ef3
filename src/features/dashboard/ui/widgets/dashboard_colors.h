#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The fixed colours of the dashboard's cards: the warning tones of the stock alerts and their
// pills, and the teal and brick red a figure's change and sparkline are drawn in.
struct DashboardColors
{
    static constexpr QColor rising = AppColors::accentDeep;   // the up arrow and its text
    static constexpr QColor falling = AppColors::danger;      // the down arrow, a falling sparkline
    static constexpr QColor sparkline = AppColors::accent;    // a sparkline that did not fall
    static constexpr QColor primaryTile = AppColors::accent;  // the first quick action's fill

    static constexpr QColor amber = app_colors_detail::argb(0xFFFFC107);
    static constexpr QColor amberDark = app_colors_detail::argb(0xFFFF8F00);
    static constexpr QColor deepOrange = app_colors_detail::argb(0xFFFF5722);
    static constexpr QColor deepOrangeDark = app_colors_detail::argb(0xFFD84315);
    static constexpr QColor orange = app_colors_detail::argb(0xFFFF9800);
    static constexpr QColor red = app_colors_detail::argb(0xFFF44336);
    static constexpr QColor green = app_colors_detail::argb(0xFF4CAF50);
};
