#pragma once

#include "core/theme/app_colors.h"

// The accents of the order card and the repair sheet that the shared palette does not hold. The
// card's other tones are the palette's own: AppColors::accent (teal), danger (red), info (blue),
// warn (amber) and muted (neutral).
struct OrderTones
{
    // A sale made in the web till.
    static constexpr QColor purple = app_colors_detail::argb(0xFF6B5B8F);

    // The return badge, white on these.
    static constexpr QColor returnedFull = app_colors_detail::argb(0xFFE53935);
    static constexpr QColor returnedPartly = app_colors_detail::argb(0xFFFFA000);

    // The repair button and everything of an order not yet on the server.
    static constexpr QColor notSent = app_colors_detail::argb(0xFFF57C00);
    static constexpr QColor notSentBackground = app_colors_detail::argb(0xFFFFF3E0);
    static constexpr QColor notSentBorder = app_colors_detail::argb(0xFFFFCC80);
    // An order the server refused, and the recreate repair.
    static constexpr QColor refused = app_colors_detail::argb(0xFFD32F2F);
    static constexpr QColor refusedBackground = app_colors_detail::argb(0xFFFFEBEE);
    static constexpr QColor refusedBorder = app_colors_detail::argb(0xFFEF9A9A);
    // An order replaced by a copy, and an order already on the server.
    static constexpr QColor replaced = app_colors_detail::argb(0xFF1976D2);
    static constexpr QColor replacedBackground = app_colors_detail::argb(0xFFE3F2FD);
    static constexpr QColor replacedBorder = app_colors_detail::argb(0xFF90CAF9);
    // The retry repair and a repair that went ahead.
    static constexpr QColor retried = app_colors_detail::argb(0xFF388E3C);
};
