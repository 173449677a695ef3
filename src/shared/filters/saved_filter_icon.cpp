/*
 * Keeps the fixed table of preset icons and finds an entry by scanning it for a code point.
 */
#include "shared/filters/saved_filter_icon.h"

// SavedFilter::icon() falls back to the front entry, so the list must not become empty and its
// first entry must stay the default.
const QList<SavedFilterIcon> &SavedFilterIcon::presets()
{
    // Code points of the Material Icons font family; its outlined and rounded faces use the same ones.
    static const QList<SavedFilterIcon> icons = {
        {QStringLiteral("filter_alt"), 0xe0ef},
        {QStringLiteral("star_outline"), 0xf06f},
        {QStringLiteral("access_time"), 0xe192},
        {QStringLiteral("attach_money"), 0xe227},
        {QStringLiteral("payments"), 0xef63},
        {QStringLiteral("trending_up"), 0xe8e5},
        {QStringLiteral("trending_down"), 0xe8e3},
        {QStringLiteral("person_outline"), 0xe7ff},
        {QStringLiteral("inventory_2"), 0xe1a1},
        {QStringLiteral("bolt"), 0xea0b},
        {QStringLiteral("check_circle_outline"), 0xe92d},
        {QStringLiteral("warning_amber"), 0xf083},
    };
    return icons;
}

std::optional<SavedFilterIcon> SavedFilterIcon::find(std::optional<qint64> codePoint)
{
    if (!codePoint)
        return std::nullopt;
    // The comparison is made in 64 bits, so a stored 0x10000e0ef matches no preset instead of
    // being cut down to 0xe0ef.
    for (const SavedFilterIcon &icon : presets()) {
        if (icon.codePoint == *codePoint)
            return icon;
    }
    return std::nullopt;
}
