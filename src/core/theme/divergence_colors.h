#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The colours the reconciliation screen tells a difference by: one accent per kind of
// difference (its chip and card badge), one per risk of its fix (the card's strip, the sheet's
// risk line) and the four bands of the match percentage. The same in both themes: they are
// drawn on their own light tint or as a strip, which reads on either ground.
struct DivergenceColors
{
    static constexpr QColor orange = app_colors_detail::argb(0xFFEA7A1A);
    static constexpr QColor blue = app_colors_detail::argb(0xFF2F74C0);
    static constexpr QColor deepPurple = app_colors_detail::argb(0xFF6A3FB5);
    static constexpr QColor red = app_colors_detail::argb(0xFFD0392E);
    static constexpr QColor teal = app_colors_detail::argb(0xFF0E8C7C);
    static constexpr QColor green = app_colors_detail::argb(0xFF2E9E4F);
    static constexpr QColor lightGreen = app_colors_detail::argb(0xFF7CB342);
    static constexpr QColor amber = app_colors_detail::argb(0xFFE0A100);
    static constexpr QColor grey = app_colors_detail::argb(0xFF8A847E);
};
