/*
 * Checks how a badge chooses its colours and what it draws with them. A status maps to a variant,
 * a variant set by hand takes its place, and the variant together with the brightness gives a
 * background and a foreground. Some tests compare these colours directly; others render the badge
 * at its size hint and look for the same colours in the pixels. The remaining tests cover the
 * label: that it is drawn whole and sets the width.
 */
#include "shared/widgets/v_status_badge.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

using namespace atom_rendering;

namespace {

// The fill as drawn, sampled inside the round end of the pill, and whether the label is drawn
// in the text colour.
struct Drawn
{
    QColor fill;
    // How many pixels inkOf finds in the foreground colour; a label that is not drawn, or is drawn
    // in another colour, gives few or none.
    int textPixels;
};

// The brightness is set before rendering, and the text colour is resolved from effectiveVariant,
// so a variant set by hand is looked for in its own colour. The fill is read 5 px from the left at
// mid-height, ahead of the label.
Drawn draw(VStatusBadge &badge, Brightness brightness)
{
    setBrightness(badge, brightness);
    const QImage image = render(badge, badge.sizeHint());
    const VBadgeColors colors = VStatusBadge::resolveColors(badge.effectiveVariant(), brightness);
    return {pixelAt(image, 5, image.height() / 2), inkOf(image, colors.foreground, 10).count};
}

TEST(VStatusBadgeTest, AVariantGivenWinsOverTheStatus)
{
    VStatusBadge badge(QStringLiteral("Approved"), VBadgeStatus::approved);
    // With no variant given, approved resolves to info, and a badge that was told no brightness
    // uses the light colours.
    EXPECT_EQ(badge.colors(), VStatusBadge::resolveColors(VBadgeVariant::info, Brightness::Light));
    badge.setVariant(VBadgeVariant::ok);
    EXPECT_EQ(badge.colors(), VStatusBadge::resolveColors(VBadgeVariant::ok, Brightness::Light));
    // Clearing the variant brings back the one that the status gives, so the status must be kept
    // while a variant overrides it.
    badge.setVariant(std::nullopt);
    EXPECT_EQ(badge.effectiveVariant(), VBadgeVariant::info);
}

// Statuses that mean the same thing to the user look the same.
TEST(VStatusBadgeTest, StatusesShareTheLookOfTheirMeaning)
{
    const std::pair<VBadgeStatus, VBadgeStatus> alike[] = {
        {VBadgeStatus::synced, VBadgeStatus::approved},
        {VBadgeStatus::processing, VBadgeStatus::approved},
        {VBadgeStatus::failed, VBadgeStatus::cancelled},
        {VBadgeStatus::delivered, VBadgeStatus::completed},
    };
    // These pairs only show that two statuses agree. The checks after the loop tie pending, draft
    // and completed to definite variants, so a mapping that sent every status to one variant would
    // fail.
    for (const auto &[status, like] : alike)
        EXPECT_EQ(VStatusBadge::variantFromStatus(status), VStatusBadge::variantFromStatus(like));
    EXPECT_EQ(VStatusBadge::variantFromStatus(VBadgeStatus::pending), VBadgeVariant::warn);
    EXPECT_EQ(VStatusBadge::variantFromStatus(VBadgeStatus::draft), VBadgeVariant::def);
    EXPECT_EQ(VStatusBadge::variantFromStatus(VBadgeStatus::completed), VBadgeVariant::ok);
}

// One status in one theme, with the fill and text colours expected both from colors() and in the
// rendered badge.
struct ToneCase
{
    VBadgeStatus status;
    Brightness brightness;
    QColor fill;
    QColor text;
};

// Empty on purpose: it only gives the TEST_P below its parameter type.
class VStatusBadgeColours : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(VStatusBadgeColours, DrawsTheTokenColoursOfItsTheme)
{
    const ToneCase c = GetParam();
    VStatusBadge badge(QStringLiteral("State"), c.status);
    setBrightness(badge, c.brightness);
    EXPECT_EQ(badge.colors().background, c.fill);
    EXPECT_EQ(badge.colors().foreground, c.text);

    const Drawn drawn = draw(badge, c.brightness);
    // The translucent dark fills come back through a premultiplied image: allow rounding.
    EXPECT_TRUE(sameColor(drawn.fill, c.fill, 6));
    // Smoothed letter edges mix text and fill, so an exact count would depend on the font. A
    // handful of pixels is enough to show that the label is there.
    EXPECT_GT(drawn.textPixels, 5);
}

// An alpha of 0x33 is 51 of 255. A red of 0xA3, 163, is stored premultiplied as about 33 and comes
// back as 165, which is the kind of difference the tolerance of 6 absorbs.
INSTANTIATE_TEST_SUITE_P(
    VStatusBadgeTest, VStatusBadgeColours,
    ::testing::Values(
        ToneCase{VBadgeStatus::pending, Brightness::Light, AppColors::warnSoft, AppColors::warn},
        ToneCase{VBadgeStatus::pending, Brightness::Dark, app_colors_detail::argb(0x33A37E12), AppColors::warnBright},
        ToneCase{VBadgeStatus::completed, Brightness::Light, AppColors::accentSoft, AppColors::accentDeep},
        ToneCase{VBadgeStatus::completed, Brightness::Dark, app_colors_detail::argb(0x332E7A6F),
                 AppColors::accentBright},
        ToneCase{VBadgeStatus::cancelled, Brightness::Dark, app_colors_detail::argb(0x33A04A38),
                 AppColors::dangerBright},
        ToneCase{VBadgeStatus::approved, Brightness::Dark, app_colors_detail::argb(0x333C6FA8), AppColors::infoBright},
        ToneCase{VBadgeStatus::draft, Brightness::Light, AppColors::paper2, AppColors::ink2},
        ToneCase{VBadgeStatus::draft, Brightness::Dark, AppColors::darkCard, AppColors::darkInk2}));

TEST(VStatusBadgeTest, SolidVariantsAreTheSameInBothThemes)
{
    for (VBadgeVariant variant : {VBadgeVariant::accentSolid, VBadgeVariant::dangerSolid}) {
        const VBadgeColors light = VStatusBadge::resolveColors(variant, Brightness::Light);
        EXPECT_EQ(light, VStatusBadge::resolveColors(variant, Brightness::Dark));
        EXPECT_EQ(light.foreground, AppColors::white);
    }
}

TEST(VStatusBadgeTest, OutlineDrawsAHairlineBorderOnATransparentFill)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        VStatusBadge badge(QStringLiteral("Draft"), VBadgeStatus::draft, VBadgeVariant::outline);
        setBrightness(badge, brightness);
        // The border is read in the top row at half the width, away from the round ends, where
        // that row is not covered. The alpha check further down works because the image starts out
        // transparent.
        const QImage image = render(badge, badge.sizeHint());
        const QColor line = AppColors::pick(brightness, AppColors::line, AppColors::darkLine);
        EXPECT_TRUE(sameColor(pixelAt(image, image.width() / 2, 0), line, 8));
        // Inside the border, away from the label, nothing is filled.
        EXPECT_EQ(pixelAt(image, 5, image.height() / 2).alpha(), 0);
    }
}

TEST(VStatusBadgeTest, TheLabelIsWholeInEitherDirection)
{
    // The last label has tags and an ampersand, which would be shortened if they were read as
    // markup or as a shortcut. They must be drawn as typed.
    for (const QString &label :
         {QStringLiteral("Processing"), QStringLiteral("قيد المعالجة"), QStringLiteral("<b>1</b> & more")}) {
        for (Qt::LayoutDirection direction : bothDirections) {
            for (VBadgeVariant variant : {VBadgeVariant::info, VBadgeVariant::outline}) {
                WidgetHost host(Brightness::Light, direction);
                // As a child of the host's window the badge inherits its reading direction and is
                // deleted with it.
                auto *badge = new VStatusBadge(label, VBadgeStatus::processing, variant, &host.window());
                expectWholeAtSizeHint(*badge, badge->colors().foreground);
            }
        }
    }
}

TEST(VStatusBadgeTest, IsAsWideAsItsLabel)
{
    VStatusBadge shortBadge(QStringLiteral("Paid"), VBadgeStatus::completed);
    VStatusBadge longBadge(QStringLiteral("Partially delivered"), VBadgeStatus::completed);
    EXPECT_LT(shortBadge.sizeHint().width(), longBadge.sizeHint().width());
    // The height does not depend on the text: 11 times 1.2 is 13.2, and 6 for the padding makes
    // 19.2, which rounds up to 20.
    EXPECT_EQ(shortBadge.sizeHint().height(), longBadge.sizeHint().height());
    // Size 11 at line height 1.2 and 3 down on each side.
    EXPECT_EQ(shortBadge.sizeHint().height(), 20);
}

} // namespace
