#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The fixed accents of the orders filter: the status and return dots, the status row's tint and
// the payment-method chips. They name what they mark, so they stay the same in both themes.
struct OrdersFilterColors
{
    static constexpr QColor pending = app_colors_detail::argb(0xFFFFA000);
    static constexpr QColor confirmed = app_colors_detail::argb(0xFF1976D2);
    static constexpr QColor delivered = app_colors_detail::argb(0xFF388E3C);
    static constexpr QColor cancelled = app_colors_detail::argb(0xFFD32F2F);

    static constexpr QColor noReturn = app_colors_detail::argb(0xFF757575);
    static constexpr QColor partialReturn = pending;
    static constexpr QColor fullReturn = cancelled;

    static constexpr QColor cash = app_colors_detail::argb(0xFF43A047);
    static constexpr QColor card = app_colors_detail::argb(0xFF1E88E5);
    static constexpr QColor bankTransfer = app_colors_detail::argb(0xFF8E24AA);
};
