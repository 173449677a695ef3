/*
 * Pins the colour palette to exact ARGB values and checks the two helpers that derive a colour
 * from it. A local table pairs entries of AppColors with their expected values, and one test walks
 * that table. Two more tests call pick and withOpacity directly with palette entries. Nothing here
 * changes shared state, so the tests do not depend on their order.
 */
#include "core/theme/app_colors.h"

#include <gtest/gtest.h>

namespace {

struct NamedColor
{
    // Goes into the failure trace, because the entries share the same assertions in the loop.
    const char *name;
    QColor color;
    // QRgb keeps alpha in the top byte, so an opaque entry starts with 0xFF.
    QRgb argb;
};

// The palette as the design fixes it, entry by entry.
const NamedColor palette[] = {
    {"accent", AppColors::accent, 0xFF0E8C7C},
    {"accentDeep", AppColors::accentDeep, 0xFF0A6E62},
    {"accentSoft", AppColors::accentSoft, 0xFFE4F2F0},
    {"accentSoftDark", AppColors::accentSoftDark, 0xFF1C3A36},
    {"accentBright", AppColors::accentBright, 0xFF5BC4B4},
    {"warn", AppColors::warn, 0xFFB48A14},
    {"warnSoft", AppColors::warnSoft, 0xFFF6EDD4},
    {"warnBright", AppColors::warnBright, 0xFFDCB352},
    {"warnSoftDark", AppColors::warnSoftDark, 0xFF3F3626},
    {"warnDeep", AppColors::warnDeep, 0xFF8F6E10},
    {"danger", AppColors::danger, 0xFFB4503B},
    {"dangerDark", AppColors::dangerDark, 0xFFD27361},
    {"dangerSoft", AppColors::dangerSoft, 0xFFF5E6E1},
    {"dangerBright", AppColors::dangerBright, 0xFFDC8676},
    {"dangerSoftDark", AppColors::dangerSoftDark, 0xFF3F2823},
    {"dangerDeep", AppColors::dangerDeep, 0xFF96402E},
    {"info", AppColors::info, 0xFF3D6FA8},
    {"infoSoft", AppColors::infoSoft, 0xFFE1EAF4},
    {"infoBright", AppColors::infoBright, 0xFF7EA5D1},
    {"infoSoftDark", AppColors::infoSoftDark, 0xFF243244},
    {"ink", AppColors::ink, 0xFF1A1613},
    {"ink2", AppColors::ink2, 0xFF57514C},
    {"muted", AppColors::muted, 0xFF8A847E},
    {"faint", AppColors::faint, 0xFFC8C2BC},
    {"line", AppColors::line, 0xFFE3DDD4},
    {"line2", AppColors::line2, 0xFFEAE5DE},
    {"paper", AppColors::paper, 0xFFFBF9F6},
    {"paper2", AppColors::paper2, 0xFFF3EFE9},
    {"darkPaper", AppColors::darkPaper, 0xFF141210},
    {"darkSunken", AppColors::darkSunken, 0xFF171513},
    {"darkSurface", AppColors::darkSurface, 0xFF1F1C19},
    {"darkCard", AppColors::darkCard, 0xFF26231F},
    {"darkLine", AppColors::darkLine, 0xFF3A352F},
    {"darkInk2", AppColors::darkInk2, 0xFFBDB6AD},
    {"darkSecondary", AppColors::darkSecondary, 0xFFE8E2D9},
    {"white", AppColors::white, 0xFFFFFFFF},
    {"black", AppColors::black, 0xFF000000},
    {"transparent", AppColors::transparent, 0x00000000},
};

TEST(AppColorsTest, EveryEntryHasItsArgbValue)
{
    for (const NamedColor &entry : palette) {
        SCOPED_TRACE(entry.name);
        // A default QColor is invalid yet reads as opaque black, so the value comparison alone
        // would accept it for the black entry.
        EXPECT_TRUE(entry.color.isValid());
        // The HexArgb form includes the alpha, which the plain colour name would drop.
        EXPECT_EQ(entry.color.rgba(), entry.argb) << qPrintable(entry.color.name(QColor::HexArgb));
    }
}

TEST(AppColorsTest, PickChoosesTheEntryOfTheBrightness)
{
    EXPECT_EQ(AppColors::pick(Brightness::Light, AppColors::line, AppColors::darkLine), AppColors::line);
    EXPECT_EQ(AppColors::pick(Brightness::Dark, AppColors::line, AppColors::darkLine), AppColors::darkLine);
}

TEST(AppColorsTest, WithOpacityKeepsTheHueAndClampsTheAlpha)
{
    const QColor c = AppColors::withOpacity(AppColors::ink, 0.4);
    EXPECT_EQ(c.rgb(), AppColors::ink.rgb());
    // 0.4 of 255 is exactly 102, so the result does not hang on a rounding rule.
    EXPECT_EQ(c.alpha(), 102);
    // Opacities outside 0 to 1 end at the nearer limit: 1.7 gives 255 and -1 gives 0.
    EXPECT_EQ(AppColors::withOpacity(AppColors::ink, 1.7).alpha(), 255);
    EXPECT_EQ(AppColors::withOpacity(AppColors::ink, -1).alpha(), 0);
}

} // namespace
