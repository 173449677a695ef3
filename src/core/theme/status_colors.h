#pragma once

#include "core/theme/app_colors.h"

#include <QColor>

// The tinted background and the foreground of a small pill for an accent colour, in the light
// and the dark theme; every status pill and chip of the order screens draws through it.
class StatusColors
{
public:
    struct Pair
    {
        QColor background;
        QColor foreground;
        bool operator==(const Pair &) const = default;
    };
    static Pair resolve(const QColor &accent, Brightness brightness);
};
