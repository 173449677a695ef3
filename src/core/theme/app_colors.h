#pragma once

#include <QColor>

// Whether a colour scheme is light (dark ink on paper) or dark (light ink on dark paper).
enum class Brightness { Light, Dark };

namespace app_colors_detail {
// A colour from its ARGB value, at compile time, so the palette is ready before any code runs.
constexpr QColor argb(quint32 value)
{
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), int(value >> 24));
}
} // namespace app_colors_detail

// The fixed palette. Both themes and every design-system component take their colours from
// here: accent and status colours are shared, the neutrals come in a light and a dark set, and
// dark mode gets brighter text tones and darker soft fills where a component asks for them.
// Widgets read these entries (or the theme built from them), never literal colours.
struct AppColors
{
    // Accent (the primary colour in both modes) and its soft fills.
    static constexpr QColor accent = app_colors_detail::argb(0xFF0E8C7C);
    static constexpr QColor accentDeep = app_colors_detail::argb(0xFF0A6E62);
    static constexpr QColor accentSoft = app_colors_detail::argb(0xFFE4F2F0);
    static constexpr QColor accentSoftDark = app_colors_detail::argb(0xFF1C3A36);
    static constexpr QColor accentBright = app_colors_detail::argb(0xFF5BC4B4);

    // Status colours: warning (also the tertiary colour), danger, information.
    static constexpr QColor warn = app_colors_detail::argb(0xFFB48A14);
    static constexpr QColor warnSoft = app_colors_detail::argb(0xFFF6EDD4);
    static constexpr QColor warnBright = app_colors_detail::argb(0xFFDCB352);
    static constexpr QColor warnSoftDark = app_colors_detail::argb(0xFF3F3626);
    static constexpr QColor warnDeep = app_colors_detail::argb(0xFF8F6E10);
    static constexpr QColor danger = app_colors_detail::argb(0xFFB4503B);
    static constexpr QColor dangerDark = app_colors_detail::argb(0xFFD27361);
    static constexpr QColor dangerSoft = app_colors_detail::argb(0xFFF5E6E1);
    static constexpr QColor dangerBright = app_colors_detail::argb(0xFFDC8676);
    static constexpr QColor dangerSoftDark = app_colors_detail::argb(0xFF3F2823);
    static constexpr QColor dangerDeep = app_colors_detail::argb(0xFF96402E);
    static constexpr QColor info = app_colors_detail::argb(0xFF3D6FA8);
    static constexpr QColor infoSoft = app_colors_detail::argb(0xFFE1EAF4);
    static constexpr QColor infoBright = app_colors_detail::argb(0xFF7EA5D1);
    static constexpr QColor infoSoftDark = app_colors_detail::argb(0xFF243244);

    // Light neutrals.
    static constexpr QColor ink = app_colors_detail::argb(0xFF1A1613);
    static constexpr QColor ink2 = app_colors_detail::argb(0xFF57514C);
    static constexpr QColor muted = app_colors_detail::argb(0xFF8A847E);
    static constexpr QColor faint = app_colors_detail::argb(0xFFC8C2BC);
    static constexpr QColor line = app_colors_detail::argb(0xFFE3DDD4);
    static constexpr QColor line2 = app_colors_detail::argb(0xFFEAE5DE);
    static constexpr QColor paper = app_colors_detail::argb(0xFFFBF9F6);
    static constexpr QColor paper2 = app_colors_detail::argb(0xFFF3EFE9);

    // Dark neutrals.
    static constexpr QColor darkPaper = app_colors_detail::argb(0xFF141210);
    static constexpr QColor darkSunken = app_colors_detail::argb(0xFF171513);
    static constexpr QColor darkSurface = app_colors_detail::argb(0xFF1F1C19);
    static constexpr QColor darkCard = app_colors_detail::argb(0xFF26231F);
    static constexpr QColor darkLine = app_colors_detail::argb(0xFF3A352F);
    static constexpr QColor darkInk2 = app_colors_detail::argb(0xFFBDB6AD);
    static constexpr QColor darkSecondary = app_colors_detail::argb(0xFFE8E2D9);

    static constexpr QColor white = app_colors_detail::argb(0xFFFFFFFF);
    static constexpr QColor black = app_colors_detail::argb(0xFF000000);
    static constexpr QColor transparent = app_colors_detail::argb(0x00000000);

    // The light or the dark entry of a pair, for the brightness at hand:
    // AppColors::pick(b, AppColors::line, AppColors::darkLine).
    static QColor pick(Brightness brightness, const QColor &light, const QColor &dark)
    {
        return brightness == Brightness::Dark ? dark : light;
    }

    // `color` with its alpha replaced by `opacity` (0 to 1).
    static QColor withOpacity(const QColor &color, qreal opacity);
    // The colour a fraction `t` (0 to 1) of the way from `from` to `to`. Mixed with alpha taken
    // into account, so a fade to or from transparent does not pass through a dark tone.
    static QColor lerp(const QColor &from, const QColor &to, qreal t);
};
