/*
 * Checks the overlay that softens a theme switch: the new theme is applied at once by the function
 * given to run(), while a picture of the old look lies over the window and fades out. The tests
 * move the fade by setting its animation's time instead of waiting, then read a pixel or look for
 * overlays among the window's children.
 */
#include "core/theme/theme_cross_fade.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include "shared/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVariantAnimation>

namespace {
// A shown window painting its background in the theme it holds.
struct ThemedWindow
{
    ThemedWindow()
    {
        window.setAutoFillBackground(true);
        window.setPalette(AppTheme::light().palette());
        window.resize(200, 120);
        window.show();
        // Handles the pending show events, so that the window is up in the light theme before a
        // test switches it.
        QApplication::processEvents();
    }
    void goDark() { window.setPalette(AppTheme::dark().palette()); }
    // The point (100, 60) is the middle of the 200 by 120 window. The rendering takes in child
    // widgets, so an overlay still there decides the colour.
    QColor centre() { return pixelAt(renderImage(window), 100, 60); }

    QWidget window;
};

void deleteLaterRuns()
{
    // Deletions asked for with deleteLater() are not carried out by a plain processEvents() at
    // this loop level, so they are sent by hand, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(ThemeCrossFadeTest, TheOldPictureCoversTheNewThemeAndFadesAwayOverTheSwitchDuration)
{
    AppMotion::Override motion(true);
    ThemedWindow themed;
    int applied = 0;
    ThemeCrossFade *fade = ThemeCrossFade::run(&themed.window, [&] {
        ++applied;
        themed.goDark();
    });
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(applied, 1) << "the new theme goes on at once, under the picture";
    EXPECT_EQ(fade->fade()->duration(), int(AppTheme::switchDuration.count()));
    EXPECT_EQ(fade->geometry(), themed.window.rect());
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the window meanwhile";
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
    EXPECT_TRUE(sameColor(themed.centre(), AppColors::paper)) << "the first frame still shows the old theme";

    // Reaching the full duration stops the animation as if it had run out; fade must not be used
    // after the deletions that follow.
    fade->fade()->setCurrentTime(fade->fade()->duration());
    deleteLaterRuns();
    EXPECT_EQ(ThemeCrossFade::runningOver(&themed.window), nullptr) << "the overlay goes once faded";
    EXPECT_TRUE(sameColor(themed.centre(), AppColors::darkPaper));
}

TEST(ThemeCrossFadeTest, ASecondSwitchDuringAFadeKeepsOneOverlay)
{
    AppMotion::Override motion(true);
    ThemedWindow themed;
    ThemeCrossFade *first = ThemeCrossFade::run(&themed.window, [&] { themed.goDark(); });
    ASSERT_NE(first, nullptr);
    // Halfway through, the first fade is still running when the second switch comes.
    first->fade()->setCurrentTime(first->fade()->duration() / 2);
    ThemeCrossFade *second =
        ThemeCrossFade::run(&themed.window, [&] { themed.window.setPalette(AppTheme::light().palette()); });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(themed.window.findChildren<ThemeCrossFade *>().size(), 1);
    EXPECT_EQ(ThemeCrossFade::runningOver(&themed.window), second);
}

TEST(ThemeCrossFadeTest, WithoutAShownWindowOrWithMotionOffTheThemeSwitchesAtOnce)
{
    struct Case
    {
        const char *what;
        bool shown;
        bool motion;
    };
    // Each case breaks one of the two conditions and keeps the other, and the function must still
    // be called once.
    for (const Case c : {Case{"hidden window", false, true}, Case{"motion off", true, false}}) {
        AppMotion::Override motion(c.motion);
        QWidget window;
        window.resize(200, 120);
        if (c.shown)
            window.show();
        int applied = 0;
        EXPECT_EQ(ThemeCrossFade::run(&window, [&] { ++applied; }), nullptr) << c.what;
        EXPECT_EQ(applied, 1) << c.what;
        EXPECT_EQ(window.findChild<ThemeCrossFade *>(), nullptr) << c.what;
    }
}
