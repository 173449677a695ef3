/*
 * Paints a divider in a test host and reads its one row of pixels back, so dash length, gap length
 * and colour are judged by what reaches the screen and not by the setters. The second argument of
 * the host's show call fixes the width, and the expected patterns are worked out from it.
 */
#include "shared/widgets/v_dashed_divider.h"

#include "widget_host.h"

namespace {

// Which of the first pixels of the row are drawn.
std::string dashPattern(const QImage &image)
{
    std::string pattern;
    // Row 0 is the whole widget, as it is one pixel high. An alpha of 128 or less counts as gap.
    for (int x = 0; x < image.width(); ++x)
        pattern += pixelAt(image, x, 0).alpha() > 128 ? '-' : ' ';
    return pattern;
}

TEST(VDashedDividerTest, DashesOf4WithGapsOf4FromTheLeftTheLastOneCut)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        WidgetHost host(Brightness::Light, direction);
        auto *divider = host.show(new VDashedDivider, 30);
        ASSERT_EQ(divider->size(), QSize(30, 1));
        // Three full periods of 8 fill 24 pixels, then a dash takes 24 to 27 and only 2 pixels of
        // its gap fit. Both directions expect the same string, so the pattern is not mirrored.
        EXPECT_EQ(dashPattern(renderImage(*divider)), "----    ----    ----    ----  ");
    }
}

TEST(VDashedDividerTest, TakesTheBorderColourOfTheModeUnlessGivenOne)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        WidgetHost host(brightness);
        auto *divider = host.show(new VDashedDivider, 30);
        const QColor expected = AppColors::pick(brightness, AppColors::line, AppColors::darkLine);
        // Column 1 lies within the first dash, columns 0 to 3, so the pixel read is line and not
        // gap.
        EXPECT_TRUE(sameColor(pixelAt(renderImage(*divider), 1, 0), expected));
        divider->setColor(AppColors::danger);
        EXPECT_TRUE(sameColor(pixelAt(renderImage(*divider), 1, 0), AppColors::danger));
    }
}

TEST(VDashedDividerTest, OtherDashAndGapLengths)
{
    WidgetHost host;
    auto *divider = host.show(new VDashedDivider, 12);
    divider->setDash(2);
    divider->setGap(3);
    // A period of 2 + 3 puts dashes at columns 0, 5 and 10, and the last one ends exactly at the
    // width of 12.
    EXPECT_EQ(dashPattern(renderImage(*divider)), "--   --   --");
}

} // namespace
