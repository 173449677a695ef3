#pragma once

#include "core/theme/app_colors.h"

#include <QPointF>
#include <QStringList>

// The design constants every screen and component shares: font families, corner radii, line
// widths, spacing, component sizes, the type scale and the shadows. Change a value here, not at
// the place that uses it.

// Font families. The interface face is a geometric Kufi-style Arabic face with a Latin
// companion (the Arabic face has no Latin letters, so Latin text falls through to the second
// family); figures use the monospaced family, whose digits all have one advance, so columns of
// amounts line up.
struct AppFonts
{
    static inline const QString arabic = QStringLiteral("Noto Kufi Arabic");
    static inline const QString latin = QStringLiteral("Noto Sans");
    static inline const QString monospaced = QStringLiteral("DejaVu Sans Mono");

    // The families of interface text, in fallback order.
    static QStringList sans() { return {arabic, latin}; }
    // The families of figures (amounts, totals, percentages, document numbers).
    static QStringList mono() { return {monospaced}; }
};

// Corner radii, in logical pixels.
struct AppRadius
{
    static constexpr qreal listTile = 8;
    static constexpr qreal smallTile = 8;
    static constexpr qreal control = 10; // buttons, fields, menus
    static constexpr qreal largeTile = 12;
    static constexpr qreal snackBar = 12;
    static constexpr qreal card = 14;
    static constexpr qreal listItem = 14;
    static constexpr qreal emptyStateTile = 16;
    static constexpr qreal floatingButton = 16;
    static constexpr qreal dialog = 20;
    static constexpr qreal sheet = 20;  // top corners only
    static constexpr qreal pill = 9999; // round ends at any length
    static constexpr qreal checkbox = 5;

    // The radius of cards and list items on the feature screens.
    static constexpr qreal cardBorder = card;
    static constexpr qreal listItemBorder = listItem;
};

// Line widths, in logical pixels.
struct AppStroke
{
    static constexpr qreal hairline = 1;       // borders, dividers
    static constexpr qreal fieldOutline = 1.5; // every input border, whatever its state
    static constexpr qreal dashedOutline = 1.5;
    static constexpr qreal checkboxSide = 1.5;
    static constexpr qreal icon = 1.6; // line icons, at every size
};

// The spacing steps the layouts use, in logical pixels.
struct AppSpacing
{
    static constexpr int s2 = 2;
    static constexpr int s4 = 4;
    static constexpr int s6 = 6;
    static constexpr int s8 = 8;
    static constexpr int s10 = 10;
    static constexpr int s12 = 12;
    static constexpr int s14 = 14;
    static constexpr int s16 = 16;
    static constexpr int s20 = 20;
    static constexpr int s24 = 24;
    static constexpr int s28 = 28;
    static constexpr int s32 = 32;
};

// Fixed sizes of the standard components, in logical pixels.
struct AppSizes
{
    static constexpr int buttonMinHeight = 40;
    static constexpr int buttonPaddingX = 16;
    static constexpr int buttonPaddingY = 10;
    static constexpr int textButtonPaddingX = 12;
    static constexpr int textButtonPaddingY = 8;
    static constexpr int fieldPaddingX = 14;
    static constexpr int fieldPaddingY = 11;
    static constexpr int chipPaddingX = 12;
    static constexpr int chipPaddingY = 4;
    static constexpr int navigationBarHeight = 64;
    static constexpr int navigationBarIcon = 22;
    static constexpr int appBarIcon = 20;
    static constexpr int icon = 20; // the default icon size
    static constexpr int progressMinHeight = 4;
    static constexpr int checkbox = 18;
    // The scroll bar: a thin track with a rounded thumb and no arrow buttons.
    static constexpr int scrollBar = 10;
    static constexpr int scrollBarThumb = 6;
    static constexpr int scrollBarThumbMinLength = 32;
    static constexpr int floatingButtonElevation = 2;
    static constexpr int snackBarElevation = 8;
};

// One style of the type scale, without its colour: size in logical pixels, weight 100 to 900,
// letter spacing in logical pixels and line height as a multiple of the size.
struct AppTypeMetrics
{
    qreal size;
    int weight;
    qreal letterSpacing;
    qreal lineHeight;
};

// The type scale. Where the design leaves a style's letter spacing open, it is the standard one
// of the style's role: none for headline small and title large, 0.15 and 0.1 for title medium
// and small, 0.5, 0.25 and 0.4 for the body styles, 0.1 and 0.5 for label large and medium.
struct AppTypeScale
{
    static constexpr AppTypeMetrics displayLarge{48, 900, -1.4, 1.1};
    static constexpr AppTypeMetrics displayMedium{40, 800, -1.0, 1.1};
    static constexpr AppTypeMetrics displaySmall{32, 700, -0.64, 1.2};
    static constexpr AppTypeMetrics headlineLarge{28, 700, -0.5, 1.2};
    static constexpr AppTypeMetrics headlineMedium{22, 700, -0.33, 1.25};
    static constexpr AppTypeMetrics headlineSmall{18, 700, 0, 1.3};
    static constexpr AppTypeMetrics titleLarge{17, 700, 0, 1.35};
    static constexpr AppTypeMetrics titleMedium{15, 600, 0.15, 1.4};
    static constexpr AppTypeMetrics titleSmall{13, 600, 0.1, 1.4};
    static constexpr AppTypeMetrics bodyLarge{15, 400, 0.5, 1.6};
    static constexpr AppTypeMetrics bodyMedium{14, 400, 0.25, 1.6};
    static constexpr AppTypeMetrics bodySmall{12, 400, 0.4, 1.5};
    static constexpr AppTypeMetrics labelLarge{13, 500, 0.1, 1.4};
    static constexpr AppTypeMetrics labelMedium{12, 500, 0.5, 1.4};
    static constexpr AppTypeMetrics labelSmall{11, 600, 0.55, 1.5};
};

// One soft shadow: spread 0, normal blur.
struct AppShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius;
    qreal spread = 0;
};

struct AppShadows
{
    // The shadow under raised cards; stronger in dark mode, where a faint one would not show.
    static AppShadow sh1(Brightness brightness)
    {
        const qreal opacity = brightness == Brightness::Light ? 0.04 : 0.4;
        return {AppColors::withOpacity(AppColors::ink, opacity), QPointF(0, 1), 2};
    }
    // The toast's shadow, the same in both modes.
    static AppShadow toast() { return {AppColors::withOpacity(AppColors::black, 0.2), QPointF(0, 10), 30}; }
};
