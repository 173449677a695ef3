#pragma once

#include "core/theme/app_theme.h"

#include <optional>

// A partial text style laid over a component's own: each field that is set replaces the one
// underneath, the others keep the component's value. Callers use it to adjust one detail of an
// atom (its size, say) without restating the rest of its look.
struct VTextStyle
{
    std::optional<QStringList> families;
    std::optional<qreal> size;
    std::optional<int> weight;
    std::optional<qreal> letterSpacing;
    std::optional<qreal> lineHeight;
    std::optional<QColor> color;

    AppTextStyle mergedOver(AppTextStyle base) const
    {
        if (families)
            base.families = *families;
        if (size)
            base.size = *size;
        if (weight)
            base.weight = *weight;
        if (letterSpacing)
            base.letterSpacing = *letterSpacing;
        if (lineHeight)
            base.lineHeight = *lineHeight;
        if (color)
            base.color = *color;
        return base;
    }

    bool operator==(const VTextStyle &) const = default;
};
