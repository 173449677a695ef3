/*
 * Follows the animated change of a button's look from what is shown to what is aimed at. The tests
 * with motion turn it on for their own duration, make a change and then move the transition's
 * clock by hand, so no real time has to pass. They read the decoration shown at the start, partway
 * and at the end; one also checks the painted pixels. The last test leaves motion off, as the test
 * environment sets it, and expects the end state at once.
 */
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"

#include "core/theme/app_motion.h"

#include "widget_host.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>

namespace {
using V = VButtonVariant;

// Runs a button's running change of look to its end.
void finish(VButtonSurface &button)
{
    ASSERT_NE(button.lookTransition(), nullptr);
    // Setting the time to the full duration applies the end values immediately, without waiting
    // for the event loop.
    button.lookTransition()->setCurrentTime(button.lookTransition()->duration());
}
} // namespace

TEST(VButtonMotionTest, GainingAnActionFadesTheFillFromHalfToFullOpacity)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *button = host.show(new VButton(QStringLiteral("Save"), V::primary, VButtonSize::md));
    // Kept as the starting point: without an action the primary fill is the accent colour at half
    // opacity.
    const VButtonDecoration disabled = button->shownDecoration();
    EXPECT_TRUE(sameColor(disabled.fill, AppColors::withOpacity(AppColors::accent, 0.5), 1));

    button->setOnPressed([] {});
    ASSERT_NE(button->lookTransition(), nullptr);
    EXPECT_EQ(button->lookTransition()->duration(), int(VButtonSurface::lookDuration.count()));
    EXPECT_EQ(button->shownDecoration(), disabled) << "the change starts from what was on screen";
    button->lookTransition()->setCurrentTime(100);
    const QColor halfway = button->shownDecoration().fill;
    // The alpha climbs from about 128 towards 255, so partway through it must lie strictly between
    // the two.
    EXPECT_GT(halfway.alpha(), disabled.fill.alpha());
    EXPECT_LT(halfway.alpha(), 255);
    finish(*button);
    EXPECT_EQ(button->shownDecoration(), button->targetDecoration());
    EXPECT_TRUE(sameColor(button->shownDecoration().fill, AppColors::accent, 1));
}

TEST(VButtonMotionTest, ANewVariantOrSizeEndsInItsOwnFillOutlineAndCorners)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *button = host.show(new VButton(QStringLiteral("Delete"), V::outlined, VButtonSize::sm));
    button->setOnPressed([] {});
    // Two changes in a row: the second arrives while the first has barely begun, and the end state
    // must hold both the new variant and the new size.
    button->setVariant(V::danger);
    button->setButtonSize(VButtonSize::lg);
    button->lookTransition()->setCurrentTime(100);
    const VButtonDecoration halfway = button->shownDecoration();
    // Lying strictly between the small and the large radius shows that the corners are animated
    // along with the colours.
    EXPECT_GT(halfway.radius, VButtonDims::of(VButtonSize::sm).radius);
    EXPECT_LT(halfway.radius, VButtonDims::of(VButtonSize::lg).radius);
    finish(*button);
    const VButtonDecoration end = button->shownDecoration();
    EXPECT_TRUE(sameColor(end.fill, AppColors::danger, 1));
    EXPECT_TRUE(sameColor(end.border, AppColors::danger, 1));
    EXPECT_DOUBLE_EQ(end.radius, VButtonDims::of(VButtonSize::lg).radius);
    const QImage image = renderImage(*button);
    // Four pixels in at half height is past the outline and before the caption, so the pixel shows
    // the fill.
    EXPECT_TRUE(sameColor(pixelAt(image, 4, image.height() / 2), AppColors::danger, 8));
}

TEST(VButtonMotionTest, AThemeSwitchRecoloursAtOnce)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *button = host.show(new VIconButton(VIcons::sync, QStringLiteral("Sync"), V::outlined));
    host.setBrightness(Brightness::Dark);
    // Either no transition was made or it is not running; in both cases the dark colours must
    // already be shown.
    EXPECT_TRUE(!button->lookTransition() || button->lookTransition()->state() != QAbstractAnimation::Running);
    EXPECT_TRUE(sameColor(button->shownDecoration().fill, AppColors::darkCard, 1));
}

TEST(VButtonMotionTest, WithMotionOffAChangeShowsItsEndAtOnce)
{
    // No override here, so the motion setting of the test environment applies.
    WidgetHost host;
    auto *button = host.show(new VButton(QStringLiteral("Save"), V::primary, VButtonSize::md));
    button->setOnPressed([] {});
    button->setVariant(V::warn);
    EXPECT_TRUE(sameColor(button->shownDecoration().fill, AppColors::warn, 1));
}
