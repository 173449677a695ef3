/*
 * Checks that the logo's letter size, spacing and corner radius grow in proportion to the mark,
 * and that its tone colours ignore the theme. Colours are compared as values first, then as pixels
 * of a rendered mark.
 */
#include "shared/widgets/v_logo_dot.h"

#include "widget_host.h"

namespace {

const QString letter = QStringLiteral("ف");

TEST(VLogoDotTest, TheLetterScalesWithTheMark)
{
    EXPECT_DOUBLE_EQ(VLogoDot::letterSizeFor(36), 16.56);
    EXPECT_DOUBLE_EQ(VLogoDot::letterSpacingFor(36), -0.36);
    EXPECT_DOUBLE_EQ(VLogoDot::radiusFor(72), 20.16);
    // 72 * 0.46 is 33.12, and a pixel size is whole, so the font gets 33.
    EXPECT_EQ(VLogoDot::letterFont(72).pixelSize(), 33);
    EXPECT_EQ(VLogoDot::letterFont(72).weight(), QFont::Black);
}

TEST(VLogoDotTest, ToneColoursAreTheSameInBothModes)
{
    EXPECT_EQ(VLogoDot::colorsOf(VLogoTone::accent), (VLogoDot::Colors{AppColors::accent, AppColors::white}));
    EXPECT_EQ(VLogoDot::colorsOf(VLogoTone::paper), (VLogoDot::Colors{AppColors::paper2, AppColors::ink}));
    EXPECT_EQ(VLogoDot::toneName(VLogoTone::white), QStringLiteral("VLogoTone.white"));

    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        WidgetHost host(brightness);
        auto *logo = host.show(new VLogoDot(72, VLogoTone::accent, letter));
        ASSERT_EQ(logo->size(), QSize(72, 72));
        const QImage image = renderImage(*logo);
        EXPECT_EQ(pixelAt(image, 0, 0).alpha(), 0) << "corners are rounded";
        // Top middle: below the edge, but above the letter.
        EXPECT_TRUE(sameColor(pixelAt(image, 36, 3), AppColors::accent));
        int letterPixels = 0;
        // Counts near-white pixels in the central 40 by 40 block, since the exact glyph shape
        // depends on the font.
        for (int y = 16; y < 56; ++y)
            for (int x = 16; x < 56; ++x)
                letterPixels += sameColor(pixelAt(image, x, y), AppColors::white, 10) ? 1 : 0;
        EXPECT_GT(letterPixels, 40) << "the letter is drawn in white";
    }
}

} // namespace
