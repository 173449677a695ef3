#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/design_constants.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <chrono>

class QApplication;
class QPalette;
class QWidget;
enum class ThemeMode;

// A text style: families, size and letter spacing in logical pixels, weight 100 to 900, line
// height as a multiple of the size, a colour, and whether a line strikes it through. Widgets take font() for QFont and lineHeightPx()
// for the height of a line of text.
struct AppTextStyle
{
    QStringList families;
    qreal size = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    qreal lineHeight = 1.4;
    QColor color;
    // Drawn by the font, so joined scripts stay joined under the line.
    bool strikeOut = false;

    // Interface text in the sans families.
    static AppTextStyle sans(qreal size, int weight, const QColor &color = AppColors::black);
    // Figures in the monospaced family (every digit has the same advance).
    static AppTextStyle mono(qreal size, int weight, const QColor &color = AppColors::black);
    static AppTextStyle fromMetrics(const AppTypeMetrics &metrics, const QColor &color);

    AppTextStyle withColor(const QColor &c) const;
    AppTextStyle withSize(qreal s) const;
    AppTextStyle withWeight(int w) const;
    AppTextStyle withLetterSpacing(qreal spacing) const;
    AppTextStyle withLineHeight(qreal height) const;
    AppTextStyle withStrikeOut(bool struck) const;

    QFont font() const;
    qreal lineHeightPx() const { return size * lineHeight; }
};

// The type scale coloured for one theme.
struct AppTextTheme
{
    AppTextStyle displayLarge, displayMedium, displaySmall;
    AppTextStyle headlineLarge, headlineMedium, headlineSmall;
    AppTextStyle titleLarge, titleMedium, titleSmall;
    AppTextStyle bodyLarge, bodyMedium, bodySmall;
    AppTextStyle labelLarge, labelMedium, labelSmall;
};

// The ten values that tell the light theme from the dark one; everything else is built from them.
struct AppModeValues
{
    Brightness brightness;
    QColor background; // page background
    QColor border;     // every hairline border, outlines, dividers
    QColor card;       // cards, field fills, outlined buttons, chips, menus
    QColor error;
    QColor secondary;
    QColor sunken;  // sunken fills, disabled chips
    QColor surface; // bars, sheets, dialogs
    QColor text;    // main text
    QColor text2;   // secondary text, the default icon colour
};

// The colour roles components paint with.
struct AppColorScheme
{
    Brightness brightness;
    QColor primary, onPrimary;
    QColor primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    QColor secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor error, onError;
    QColor errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor surfaceContainer, surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor shadow;
};

// The light or the dark theme: its colours, its type scale, and what Qt needs to show them on
// the standard widgets (a palette, a style sheet, and a style drawing check boxes and radio
// buttons). Design-system widgets paint themselves from AppTheme::of(this), or from AppColors
// with AppTheme::brightnessOf(this), and repaint on QEvent::PaletteChange, which apply() sends
// to every widget when the brightness changes.
class AppTheme
{
public:
    AppModeValues mode;
    AppColorScheme colorScheme;
    AppTextTheme textTheme;
    AppTextTheme primaryTextTheme;

    // The settings that test the brightness besides the mode values.
    QColor inputHint;                // field placeholders
    QColor bottomNavigationSelected; // the selected item of the bottom navigation bar
    QColor chipSelected;
    QColor navigationIndicator;

    // Each call builds a new, complete theme.
    static AppTheme light();
    static AppTheme dark();
    static AppTheme forBrightness(Brightness brightness);

    // One shared theme per brightness, for widgets that read it while painting.
    static const AppTheme &of(Brightness brightness);
    static const AppTheme &of(const QWidget *widget);
    // The brightness a widget is shown in: that of its palette, so a subtree given the other
    // theme's palette is drawn in that theme.
    static Brightness brightnessOf(const QWidget *widget);
    static Brightness brightnessOf(const QPalette &palette);

    // Puts the theme of this brightness on the application: palette, font, style sheet, style
    // and the ambient icon colour.
    static void apply(QApplication &app, Brightness brightness);
    // The same for a theme mode; the system mode follows the platform's own palette as it was
    // before the first theme was applied.
    static void apply(QApplication &app, ThemeMode mode);
    static Brightness resolve(ThemeMode mode);

    // The application property holding the colour of icons that are given none (text2 of the
    // applied theme). A widget may set the same property to colour the icons inside it.
    static constexpr const char *iconColorProperty = "appIconColor";
    // How long the switch between light and dark is animated.
    static constexpr std::chrono::milliseconds switchDuration{200};

    // Selection-dependent colours: only the selected state counts, not hover, focus or press.
    static QColor switchThumb(bool selected);
    static QColor switchTrack(bool selected);
    static QColor checkboxFill(bool selected);
    static QColor radioFill(bool selected);
    static QColor navigationIcon(bool selected);

    Brightness brightness() const { return mode.brightness; }
    bool isDark() const { return mode.brightness == Brightness::Dark; }
    QColor snackBarBackground() const { return AppColors::ink; }

    QPalette palette() const;
    QString styleSheet() const;

private:
    static AppTheme build(const AppModeValues &mode);
    static AppTextTheme makeTextTheme(const QColor &text, const QColor &text2);
};
