/*
 * Turns what a preset stores into what is drawn: an icon through its position in the preset list,
 * a colour through a fallback to the theme.
 */
#include "shared/filters/ui/saved_filter_glyphs.h"

#include "core/theme/app_theme.h"

VIconData SavedFilterGlyphs::iconFor(const SavedFilterIcon &icon)
{
    // In the order of SavedFilterIcon::presets(): the nearest drawing of each font glyph.
    static const QList<VIconData> drawings = {
        VIcons::filter,    VIcons::eye,  VIcons::clock,     VIcons::cash, VIcons::invoice, VIcons::arrowUp,
        VIcons::arrowDown, VIcons::user, VIcons::inventory, VIcons::sync, VIcons::check,   VIcons::alert,
    };
    const QList<SavedFilterIcon> &presets = SavedFilterIcon::presets();
    // The position links both lists, so a new preset needs its drawing at the same index. Index 2
    // gives the clock; an unlisted icon (-1) or one past the twelve drawings gets the filter.
    const qsizetype at = presets.indexOf(icon);
    return at >= 0 && at < drawings.size() ? drawings[at] : VIcons::filter;
}

const QList<QColor> &SavedFilterGlyphs::presetColors()
{
    static const QList<QColor> colors = {
        QColor::fromRgba(0xFF0EA5E9), QColor::fromRgba(0xFF10B981), QColor::fromRgba(0xFFF59E0B),
        QColor::fromRgba(0xFFEF4444), QColor::fromRgba(0xFF8B5CF6), QColor::fromRgba(0xFFEC4899),
        QColor::fromRgba(0xFF14B8A6), QColor::fromRgba(0xFF6B7280),
    };
    return colors;
}

QColor SavedFilterGlyphs::displayColor(const std::optional<QColor> &color, const QWidget *widget)
{
    return color.value_or(AppTheme::of(widget).colorScheme.primary);
}
