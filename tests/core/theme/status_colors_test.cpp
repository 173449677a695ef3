/*
 * Checks that resolving an accent colour gives one background and foreground pair for its colour
 * family and the brightness. The first test compares whole colours, alpha included, and has two
 * accents of one family expecting the same pair; the second looks at the background's alpha alone,
 * for five accents.
 */
#include "core/theme/status_colors.h"

#include <gtest/gtest.h>

namespace {

// Keeps the alpha byte, which QColor's constructor from a QRgb ignores; without it 0x800E8C7C
// would be the same accent as 0xFF0E8C7C.
QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

TEST(StatusColors, EachAccentOfAFamilyGivesTheFamilysPair)
{
    struct Case
    {
        quint32 accent;
        // Written as 0xAARRGGBB, so a background of 0x332E7A6F has alpha 0x33, 51 of 255 or a
        // fifth, over the colour 2E7A6F.
        quint32 lightBackground, lightForeground, darkBackground, darkForeground;
    };
    const Case cases[] = {
        {0xFF0E8C7C, 0xFFE4F2F0, 0xFF0A6E62, 0x332E7A6F, 0xFF5BC4B4},
        {0xFF22C55E, 0xFFE4F2F0, 0xFF0A6E62, 0x332E7A6F, 0xFF5BC4B4},
        {0xFFEF4444, 0xFFF5E6E1, 0xFFB4503B, 0x33A04A38, 0xFFDC8676},
        {0xFFF97316, 0xFFF6EDD4, 0xFFB48A14, 0x33A37E12, 0xFFDCB352},
        {0xFF3B82F6, 0xFFE1EAF4, 0xFF3D6FA8, 0x333C6FA8, 0xFF7EA5D1},
        {0xFFEC4899, 0xFFEDE7F4, 0xFF6B5B8F, 0x336B5B8F, 0xFF9F91BD},
        // No family: the neutral pill.
        {0xFF757575, 0xFFF3EFE9, 0xFF57514C, 0xFF2C2823, 0xFFBDB6AD},
        // The same hue at another alpha is another accent.
        {0x800E8C7C, 0xFFF3EFE9, 0xFF57514C, 0xFF2C2823, 0xFFBDB6AD},
    };
    for (const Case &c : cases) {
        const StatusColors::Pair light = StatusColors::resolve(argb(c.accent), Brightness::Light);
        const StatusColors::Pair dark = StatusColors::resolve(argb(c.accent), Brightness::Dark);
        EXPECT_EQ(light.background.rgba(), c.lightBackground) << std::hex << c.accent;
        EXPECT_EQ(light.foreground.rgba(), c.lightForeground) << std::hex << c.accent;
        EXPECT_EQ(dark.background.rgba(), c.darkBackground) << std::hex << c.accent;
        EXPECT_EQ(dark.foreground.rgba(), c.darkForeground) << std::hex << c.accent;
    }
}

TEST(StatusColors, DarkFamilyBackgroundsAreTranslucentAndLightOnesOpaque)
{
    for (quint32 accent : {0xFF0E8C7C, 0xFFB4503B, 0xFFB48A14, 0xFF3D6FA8, 0xFF6B5B8F}) {
        EXPECT_EQ(StatusColors::resolve(argb(accent), Brightness::Dark).background.alpha(), 0x33) << std::hex << accent;
        EXPECT_EQ(StatusColors::resolve(argb(accent), Brightness::Light).background.alpha(), 0xFF)
            << std::hex << accent;
    }
}

} // namespace
