/*
 * Renders VChip to images and checks its colours, its selection fade and the placing of icon and
 * label. The colour cases compare currentColors() with the expected tokens and then look for the
 * same tokens in the pixels, so both the state and the painting are covered. The fade is moved
 * along by hand through the chip's transition and does not depend on the clock. Chips are mostly
 * locals without a parent, except where a host window has to supply the layout direction.
 */
#include "shared/widgets/v_chip.h"

#include "core/theme/app_motion.h"
#include "shared/widgets/v_icon.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace atom_rendering;

namespace {

// One state of the chip together with the fill, border and foreground colours it must show in that
// state.
struct ChipCase
{
    bool selected;
    Brightness brightness;
    VChipColors colors;
};

class VChipLooks : public ::testing::TestWithParam<ChipCase>
{
};

TEST_P(VChipLooks, FillsBordersAndWritesInTheTokenColours)
{
    const ChipCase c = GetParam();
    VChip chip(QStringLiteral("Drinks"), c.selected);
    // The brightness is set after the chip is built, so the chip has to follow a change of theme
    // and not only read it once.
    setBrightness(chip, c.brightness);
    EXPECT_EQ(chip.currentColors(), c.colors);

    const QImage image = render(chip, chip.sizeHint());
    // The border is read from the middle of the top row. The fill is read 8 px in from the left,
    // which lies within the 13 px of border and padding before the content. The label has no fixed
    // spot to sample, so its pixels are counted instead.
    EXPECT_TRUE(sameColor(pixelAt(image, image.width() / 2, 0), c.colors.border, 8)) << "border";
    EXPECT_TRUE(sameColor(pixelAt(image, 8, image.height() / 2), c.colors.fill, 2)) << "fill";
    EXPECT_GT(inkOf(image, c.colors.foreground, 10).count, 10) << "label";
}

INSTANTIATE_TEST_SUITE_P(
    VChipTest, VChipLooks,
    ::testing::Values(
        // Selected: ink-black in the light theme, accent teal in the dark one, white text either way.
        ChipCase{true, Brightness::Light, {AppColors::ink, AppColors::ink, AppColors::white}},
        ChipCase{true, Brightness::Dark, {AppColors::accent, AppColors::accent, AppColors::white}},
        ChipCase{false, Brightness::Light, {AppColors::white, AppColors::line, AppColors::ink2}},
        ChipCase{false, Brightness::Dark, {AppColors::darkCard, AppColors::darkLine, AppColors::darkInk2}}));

TEST(VChipTest, ATapReportsButLeavesTheSelectionToTheCaller)
{
    VChip chip(QStringLiteral("All"), false);
    // No layout sizes a chip without a parent, so it gets its size hint before the centre of its
    // rect is used for the click.
    chip.resize(chip.sizeHint());
    chip.show();
    QSignalSpy clicked(&chip, &QAbstractButton::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(chip.isSelected());
}

TEST(VChipTest, AChangeOfSelectionFadesOverTwoHundredMilliseconds)
{
    // Declared before the chip, so it stays in force until the chip is gone. The assertion below
    // needs setSelected() to have started a transition.
    AppMotion::Override motion(true);
    VChip chip(QStringLiteral("All"), false);
    chip.setSelected(true);
    ASSERT_NE(chip.transition(), nullptr);
    EXPECT_EQ(chip.transition()->duration(), 200);
    // setCurrentTime() puts the animation at a given millisecond without waiting. At 0 the old
    // colours must still show and at 200 the new ones exactly. At 100 only a fill that is neither
    // white nor ink is asked for, since the exact blend depends on the easing.
    chip.transition()->setCurrentTime(0);
    EXPECT_EQ(chip.currentColors(), VChip::colorsFor(false, Brightness::Light));
    chip.transition()->setCurrentTime(100);
    const VChipColors halfway = chip.currentColors();
    EXPECT_NE(halfway.fill, AppColors::white);
    EXPECT_NE(halfway.fill, AppColors::ink);
    chip.transition()->setCurrentTime(200);
    EXPECT_EQ(chip.currentColors(), VChip::colorsFor(true, Brightness::Light));
}

TEST(VChipTest, TheIconTakesTheLabelColour)
{
    // A red icon still reads white on a selected chip.
    VChip chip(QStringLiteral("EN"), true, VIcon::toIcon(VIcons::wifi, AppColors::danger));
    const QImage image = render(chip, chip.sizeHint());
    // This is the check that proves the recolouring: the white count below includes the label, so
    // it could pass with the icon still red.
    EXPECT_EQ(inkOf(image, AppColors::danger, 40).count, 0);
    EXPECT_GT(inkOf(image, AppColors::white, 10).count, 20);
}

TEST(VChipTest, IconAndLabelAreWholeInEitherDirection)
{
    for (Qt::LayoutDirection direction : bothDirections) {
        WidgetHost host(Brightness::Light, direction);
        // As a child of the host window the chip inherits its layout direction and is deleted with
        // it. The ink colour passed on is the one for the chip's state: ink2 when unselected,
        // white when selected.
        auto *withIcon =
            new VChip(QStringLiteral("العربية"), false, VIcon::toIcon(VIcons::wifi, AppColors::black), &host.window());
        expectWholeAtSizeHint(*withIcon, AppColors::ink2);
        auto *plain = new VChip(QStringLiteral("Food & Drinks"), true, &host.window());
        expectWholeAtSizeHint(*plain, AppColors::white);
    }
}

TEST(VChipTest, TheIconLeadsInTheReadingDirection)
{
    VChip chip(QStringLiteral("AR"), false, VIcon::toIcon(VIcons::wifi, AppColors::black));
    chip.setPalette(AppTheme::of(Brightness::Light).palette());
    for (Qt::LayoutDirection direction : bothDirections) {
        chip.setLayoutDirection(direction);
        const QImage image = render(chip, chip.sizeHint());
        // The icon is drawn at the leading end, 13 px in from the edge (padding and border).
        const int leadingX = direction == Qt::LeftToRight ? 13 + 7 : image.width() - 13 - 7;
        // The sampled column lies 7 px inside the icon: on an image 80 px wide that is column 20
        // left to right and column 60 right to left. All rows are scanned because the icon's
        // strokes need not cross any particular one.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            inked += closeTo(pixelAt(image, leadingX, y), AppColors::ink2, 60) ? 1 : 0;
        EXPECT_GT(inked, 0) << (direction == Qt::LeftToRight ? "ltr" : "rtl");
    }
}

} // namespace
