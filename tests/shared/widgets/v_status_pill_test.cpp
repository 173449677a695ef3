/*
 * Checks a status pill's colours, label and pulsing dot, mostly on simulated time. The pulse tests
 * put a stepped clock into the pill before it is shown, then advance it and read the dot's opacity
 * or its pixels. Some draw the pill afresh, while others grab the window from the screen, which
 * also catches a dot left with an old colour or in an old place. The expected dot colour is the
 * pill's foreground blended over its background at the opacity of that moment.
 */
#include "shared/widgets/v_status_pill.h"

#include "atom_rendering.h"
#include "core/theme/app_motion.h"
#include "stepped_pulse_clock.h"
#include "wait_until.h"

#include <QScreen>

#include <gtest/gtest.h>

using namespace atom_rendering;

namespace {

// A shown pill on simulated time, with motion on for the pulse.
struct PulsingPill
{
    // Declared first so that motion is already on when the pill is built and shown, and goes back
    // only after the other members are gone.
    AppMotion::Override motion{true};
    WidgetHost host;
    VStatusPill *pill;
    // The pill owns the clock; this pointer is for advancing it and is valid only while the pill
    // keeps that clock.
    SteppedPulseClock *clock;

    explicit PulsingPill(VStatusTone tone, Brightness brightness = Brightness::Light,
                         Qt::LayoutDirection direction = Qt::LeftToRight)
        : host(brightness, direction), pill(new VStatusPill(QStringLiteral("Live"), tone))
    {
        auto stepped = std::make_unique<SteppedPulseClock>();
        // The pointer has to be taken before the move, which leaves stepped empty. The clock must
        // be in place before show, because the first show starts the pulse.
        clock = stepped.get();
        pill->setPulseClock(std::move(stepped));
        host.show(pill);
    }

    // What the window shows now, as the frames left it on screen, not drawn afresh.
    QImage onScreen()
    {
        // A window that is not yet exposed has nothing on screen to grab. Handling the waiting
        // events afterwards lets repaints asked for by the last clock step reach the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host.window(), kTestWaitMs));
        QCoreApplication::processEvents();
        return host.window().screen()->grabWindow(host.window().winId()).toImage();
    }

    // The dot's square in the window's coordinates.
    QRect dotOnScreen() const { return pill->dotRect().translated(pill->mapTo(pill->window(), QPoint(0, 0))); }
};

// Mixes each channel in a straight line, so alpha 0 gives under and 1 gives over: 100 and 200 at
// 0.4 give 140. The colours' own alpha is ignored and the result is opaque.
QColor blend(const QColor &under, const QColor &over, qreal alpha)
{
    const auto mix = [alpha](int a, int b) { return int(std::lround(a + (b - a) * alpha)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

// The dot's square shows the pill's fill around the dot: the dot's own widget covers the pill
// there, and a fill of any other colour would show as a square.
::testing::AssertionResult cornersShowTheFill(const QImage &screen, const QRect &square, const QColor &fill)
{
    // A round dot leaves the corners of its square uncovered, so the fill must show there. The
    // first corner that differs is returned with its position.
    for (const QPoint corner : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()})
        if (auto same = sameColor(pixelAt(screen, corner.x(), corner.y()), fill, 2); !same)
            return same << " at corner " << corner.x() << "," << corner.y();
    return ::testing::AssertionSuccess();
}

TEST(VStatusPillTest, TheDotPulsesEveryTwoSecondsFromFaintToOpaque)
{
    VStatusPill idle(QStringLiteral("Live"), VStatusTone::ok);
    EXPECT_FALSE(idle.isPulsing()) << "the pulse waits for the first show";
    EXPECT_NEAR(idle.dotAlpha(), 0.4, 1e-6);

    PulsingPill p(VStatusTone::ok);
    ASSERT_TRUE(p.pill->isPulsing());
    // Each step lands on a frame, so the dot shows the pulse at that moment of the cycle.
    const std::pair<int, qreal> samples[] = {{500, 0.7}, {1000, 1.0}, {1500, 0.7}, {2000, 0.4}, {3000, 1.0}};
    int at = 0;
    for (const auto &[ms, alpha] : samples) {
        // The samples are times since the start, but the clock takes steps, so it advances by the
        // difference: from 2000 to 3000 is 1000 ms. That lands in the middle of the second cycle,
        // where the dot is opaque again as it was at 1000.
        p.clock->advance(std::chrono::milliseconds(ms - at));
        at = ms;
        EXPECT_NEAR(p.pill->dotAlpha(), alpha, 1e-6) << ms << " ms";
    }
}

TEST(VStatusPillTest, TheDotIsDrawnAtThePulsesOpacity)
{
    PulsingPill p(VStatusTone::warn);
    const QPoint dot = p.pill->dotRect().center();
    // No time has passed yet, so the dot is at its faintest, 0.4. Rendering at the pill's current
    // size keeps dotRect valid as a position in the image.
    const QColor faint = render(*p.pill, p.pill->size()).pixelColor(dot);
    p.clock->advance(std::chrono::milliseconds(1000));
    const QColor full = render(*p.pill, p.pill->size()).pixelColor(dot);
    EXPECT_TRUE(sameColor(full, AppColors::warn, 6));
    // The wide tolerance of 40 makes this strict: the faint dot must be clearly different from the
    // full colour, not just a shade off.
    EXPECT_FALSE(sameColor(faint, AppColors::warn, 40));
}

TEST(VStatusPillTest, OnScreenTheDotSwellsOverThePillsFillAtEachPhase)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark})
        for (Qt::LayoutDirection direction : bothDirections) {
            PulsingPill p(VStatusTone::info, brightness, direction);
            const VStatusToneColors c = VStatusPill::colors(VStatusTone::info, brightness == Brightness::Dark);
            int at = 0;
            // The times cover the start, the rise, the peak at 1000, the fall and a moment just
            // before the cycle ends. The expected opacity comes from dotAlphaAt, so this test is
            // about what reaches the screen; the fixed numbers in the first test check the curve.
            for (const int ms : {0, 250, 500, 1000, 1500, 1950}) {
                p.clock->advance(std::chrono::milliseconds(ms - at));
                at = ms;
                const QImage screen = p.onScreen();
                const QRect square = p.dotOnScreen();
                const QPoint centre = square.center();
                EXPECT_TRUE(sameColor(pixelAt(screen, centre.x(), centre.y()),
                                      blend(c.background, c.foreground, VStatusPill::dotAlphaAt(ms / 2000.0)), 3))
                    << ms << " ms, " << (direction == Qt::RightToLeft ? "right to left" : "left to right");
                EXPECT_TRUE(cornersShowTheFill(screen, square, c.background)) << ms << " ms";
            }
        }
}

// A change made to a pill in mid-pulse. The tone and brightness are those expected after it, not
// the ones it starts from.
struct DotChange
{
    const char *name;
    std::function<void(PulsingPill &)> change;
    VStatusTone tone;
    Brightness brightness;

    // Lets the test library print a case by its name, as it has no readable form for the
    // std::function inside.
    friend void PrintTo(const DotChange &c, std::ostream *os) { *os << c.name; }
};

// Carries the parameter for the TEST_P below and adds nothing to it.
class VStatusPillDotChanges : public ::testing::TestWithParam<DotChange>
{
};

TEST_P(VStatusPillDotChanges, TheDotFollowsTheChangeOnScreen)
{
    PulsingPill p(VStatusTone::warn);
    p.clock->advance(std::chrono::milliseconds(1000));
    // This grab is for its effect: the old look has to be on screen before the change, or there
    // would be nothing stale for the later grab to catch.
    p.onScreen();
    GetParam().change(p);
    // One frame takes the pulse from 1000 to 1050 ms, the time used for the expected opacity
    // below. That figure holds while pulseFrameInterval is 50 ms.
    p.clock->advance(VStatusPill::pulseFrameInterval);
    const QImage screen = p.onScreen();
    const VStatusToneColors c = VStatusPill::colors(GetParam().tone, GetParam().brightness == Brightness::Dark);
    const QRect square = p.dotOnScreen();
    EXPECT_TRUE(cornersShowTheFill(screen, square, c.background));
    const QPoint centre = square.center();
    EXPECT_TRUE(sameColor(pixelAt(screen, centre.x(), centre.y()),
                          blend(c.background, c.foreground, VStatusPill::dotAlphaAt(1050 / 2000.0)), 3));
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    VStatusPillTest, VStatusPillDotChanges,
    ::testing::Values(DotChange{"newTone", [](PulsingPill &p) { p.pill->setTone(VStatusTone::danger); },
                                VStatusTone::danger, Brightness::Light},
                      DotChange{"darkTheme", [](PulsingPill &p) { p.host.setBrightness(Brightness::Dark); },
                                VStatusTone::warn, Brightness::Dark},
                      // The dot moves to the other end and takes its fill along.
                      DotChange{"rightToLeft",
                                [](PulsingPill &p) {
                                    // The direction is set on the window and passes down to the
                                    // pill. The dot's rectangle must have moved already, before
                                    // any new frame.
                                    p.host.window().setLayoutDirection(Qt::RightToLeft);
                                    EXPECT_GT(p.pill->dotRect().center().x(), p.pill->width() / 2);
                                },
                                VStatusTone::warn, Brightness::Light}),
    [](const ::testing::TestParamInfo<DotChange> &info) { return std::string(info.param.name); });

TEST(VStatusPillTest, ANewLabelRestartsAStoppedPulse)
{
    PulsingPill p(VStatusTone::ok);
    {
        // This override ends with the block, and the one held by the pill's fixture applies again.
        // Motion is therefore back on when the label is set.
        AppMotion::Override still(false);
        // The pulse notices that motion is off when a frame comes, so the clock must advance by
        // one before it stops.
        p.clock->advance(VStatusPill::pulseFrameInterval);
        ASSERT_FALSE(p.pill->isPulsing()) << "motion turned off stops the pulse at its next frame";
    }
    p.pill->setLabel(QStringLiteral("Offline"));
    EXPECT_TRUE(p.pill->isPulsing());
    {
        // Stops the pulse a second time, so that the restart below can only come from setTone.
        AppMotion::Override still(false);
        p.clock->advance(VStatusPill::pulseFrameInterval);
    }
    p.pill->setTone(VStatusTone::danger);
    EXPECT_TRUE(p.pill->isPulsing());
}

struct statusPillToneCase
{
    VStatusTone tone;
    bool dark;
    QColor background;
    QColor foreground;
};

// Supplies the colour cases to the TEST_P below.
class VStatusPillTones : public ::testing::TestWithParam<statusPillToneCase>
{
};

TEST_P(VStatusPillTones, FillsAndWritesInTheTokenColours)
{
    const statusPillToneCase c = GetParam();
    VStatusPill pill(QStringLiteral("Sync Complete"), c.tone);
    setBrightness(pill, c.dark ? Brightness::Dark : Brightness::Light);
    // The inner parentheses are needed: without them the macro would split its argument at the
    // comma between the braces.
    EXPECT_EQ(pill.colors(), (VStatusToneColors{c.background, c.foreground}));
    const QImage image = render(pill, pill.sizeHint());
    // Between the round end and the dot.
    EXPECT_TRUE(sameColor(pixelAt(image, 6, image.height() / 2 - 5), c.background, 2));
    EXPECT_GT(inkOf(image, c.foreground, 10).count, 10);
}

// Each background is checked twice, as the value from colors() and as a drawn pixel, and each
// foreground as a value and as ink in the label.
INSTANTIATE_TEST_SUITE_P(
    VStatusPillTest, VStatusPillTones,
    ::testing::Values(statusPillToneCase{VStatusTone::ok, false, AppColors::accentSoft, AppColors::accentDeep},
                      statusPillToneCase{VStatusTone::ok, true, AppColors::accentSoftDark, AppColors::accentBright},
                      statusPillToneCase{VStatusTone::warn, true, AppColors::warnSoftDark, AppColors::warnBright},
                      statusPillToneCase{VStatusTone::danger, false, AppColors::dangerSoft, AppColors::danger},
                      statusPillToneCase{VStatusTone::danger, true, AppColors::dangerSoftDark, AppColors::dangerBright},
                      statusPillToneCase{VStatusTone::info, true, AppColors::infoSoftDark, AppColors::infoBright},
                      statusPillToneCase{VStatusTone::neutral, false, AppColors::paper2, AppColors::ink2},
                      statusPillToneCase{VStatusTone::neutral, true, app_colors_detail::argb(0xFF2C2823),
                                         AppColors::darkInk2}));

TEST(VStatusPillTest, TheDotLeadsInTheReadingDirection)
{
    VStatusPill pill(QStringLiteral("بانتظار المزامنة: 12"), VStatusTone::warn);
    // The pill is not in a layout, so it is given its size by hand; the checks compare the dot
    // with half of that width.
    pill.resize(pill.sizeHint());
    pill.setLayoutDirection(Qt::LeftToRight);
    EXPECT_LT(pill.dotRect().center().x(), pill.width() / 2);
    // The label is Arabic in both checks, so it is the layout direction and not the script of the
    // text that moves the dot.
    pill.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(pill.dotRect().center().x(), pill.width() / 2);
}

TEST(VStatusPillTest, TheLabelIsWholeInEitherDirection)
{
    for (const QString &label : {QStringLiteral("Pending Sync: 128"), QStringLiteral("بانتظار المزامنة: 128")})
        for (Qt::LayoutDirection direction : bothDirections) {
            WidgetHost host(Brightness::Light, direction);
            // The pill takes its direction from the host's window, which also deletes it. The host
            // is light, so the label is looked for in the light info colour.
            auto *pill = new VStatusPill(label, VStatusTone::info, &host.window());
            expectWholeAtSizeHint(*pill, AppColors::info);
        }
}

} // namespace
