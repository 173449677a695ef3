#include "shared/widgets/v_sync_pill.h"

#include "atom_rendering.h"
#include "core/theme/app_motion.h"
#include "stepped_pulse_clock.h"
#include "wait_until.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace atom_rendering;

namespace {

struct SyncCase
{
    const char *name;
    int pending;
    int givenUp;
    VStatusTone tone;
    QString english;
    QString arabic;

    friend void PrintTo(const SyncCase &c, std::ostream *os) { *os << c.name; }
};

class VSyncPillStates : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P(VSyncPillStates, NamesTheStateOfTheOutgoingChanges)
{
    const SyncCase c = GetParam();
    VSyncPill pill(c.pending, c.givenUp);
    EXPECT_EQ(pill.tone(), c.tone);
    EXPECT_EQ(pill.label(), c.english);
    pill.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(pill.label(), c.arabic);
    EXPECT_EQ(pill.tone(), c.tone);
}

INSTANTIATE_TEST_SUITE_P(
    VSyncPillTest, VSyncPillStates,
    ::testing::Values(SyncCase{"nothingLeft", 0, 0, VStatusTone::ok, QStringLiteral("Sync Complete"),
                               QStringLiteral("تمت المزامنة")},
                      SyncCase{"pending", 7, 0, VStatusTone::warn, QStringLiteral("Pending Sync: 7"),
                               QStringLiteral("بانتظار المزامنة: 7")},
                      // Given-up changes never leave by themselves: the pill must not claim the sync is done.
                      SyncCase{"onlyGivenUp", 0, 2, VStatusTone::danger, QStringLiteral("Sync Failed: 2"),
                               QStringLiteral("فشلت المزامنة: 2")},
                      SyncCase{"givenUpOutranksPending", 5, 1, VStatusTone::danger, QStringLiteral("Sync Failed: 1"),
                               QStringLiteral("فشلت المزامنة: 1")}),
    [](const ::testing::TestParamInfo<SyncCase> &info) { return std::string(info.param.name); });

TEST(VSyncPillTest, FollowsTheCountsAsTheyChange)
{
    VSyncPill pill; // before the first count arrives, nothing is known to be waiting
    EXPECT_EQ(pill.tone(), VStatusTone::ok);
    pill.setPendingCount(3);
    EXPECT_EQ(pill.label(), QStringLiteral("Pending Sync: 3"));
    pill.setGivenUpCount(4);
    EXPECT_EQ(pill.tone(), VStatusTone::danger);
    EXPECT_EQ(pill.label(), QStringLiteral("Sync Failed: 4"));
    pill.setPendingCount(0);
    EXPECT_EQ(pill.tone(), VStatusTone::danger) << "the given-up changes are still there";
    // The given-up rows were retried or archived.
    pill.setGivenUpCount(0);
    EXPECT_EQ(pill.tone(), VStatusTone::ok);
    EXPECT_EQ(pill.label(), QStringLiteral("Sync Complete"));
}

TEST(VSyncPillTest, CountsThatCannotBeReadAreNeverShownAsComplete)
{
    VSyncPill pill;
    pill.setUnknown();
    EXPECT_EQ(pill.tone(), VStatusTone::danger);
    EXPECT_EQ(pill.label(), QStringLiteral("Sync Status Unknown"));
    pill.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(pill.label(), QStringLiteral("حالة المزامنة غير معروفة"));
    // A read that works again shows what it read, even the counts the pill had before.
    pill.setCounts(0, 0);
    EXPECT_EQ(pill.tone(), VStatusTone::ok);
    EXPECT_EQ(pill.label(), QStringLiteral("تمت المزامنة"));
}

TEST(VSyncPillTest, GivenUpChangesAreDrawnInTheDangerTone)
{
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        VSyncPill pill(0, 3);
        setBrightness(pill, brightness);
        const QImage image = render(pill, pill.sizeHint());
        const VStatusToneColors danger = VStatusPill::colors(VStatusTone::danger, brightness == Brightness::Dark);
        EXPECT_TRUE(sameColor(pixelAt(image, 6, image.height() / 2 - 5), danger.background, 2));
        EXPECT_GT(inkOf(image, danger.foreground, 10).count, 10);
    }
}

TEST(VSyncPillTest, TheCountIsWholeInEitherDirection)
{
    for (Qt::LayoutDirection direction : bothDirections) {
        WidgetHost host(Brightness::Light, direction);
        auto *pill = new VSyncPill(12, 1034, &host.window());
        EXPECT_EQ(pill->isRightToLeft(), direction == Qt::RightToLeft);
        expectWholeAtSizeHint(*pill, AppColors::danger);
    }
}

// The regions repainted in the pill and in the widgets inside it (the dot's own), as they reach
// them, in the pill's coordinates.
class PaintLog : public QObject
{
public:
    struct Paint
    {
        const QWidget *widget;
        QRegion region;
    };
    std::vector<Paint> paints;

    void watch(QWidget *pill)
    {
        m_pill = pill;
        pill->installEventFilter(this);
        for (QWidget *inside : pill->findChildren<QWidget *>())
            inside->installEventFilter(this);
    }

    // Paints of the dot's own widget: one for each frame that moved it.
    int framesDrawn() const
    {
        return int(
            std::count_if(paints.begin(), paints.end(), [this](const Paint &paint) { return paint.widget != m_pill; }));
    }

    QRegion painted() const
    {
        QRegion all;
        for (const Paint &paint : paints)
            all += paint.region;
        return all;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto *widget = static_cast<QWidget *>(watched);
            paints.push_back(
                {widget, static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_pill, QPoint(0, 0)))});
        }
        return false;
    }

private:
    QWidget *m_pill = nullptr;
};

// A pill waiting on sync in a shown window, on simulated time, its first paint behind it.
struct ShownSyncPill
{
    AppMotion::Override motion{true};
    WidgetHost host;
    VSyncPill *pill;
    SteppedPulseClock *clock;
    PaintLog paints;

    ShownSyncPill() : pill(new VSyncPill(4, 0))
    {
        auto stepped = std::make_unique<SteppedPulseClock>();
        clock = stepped.get();
        pill->setPulseClock(std::move(stepped));
        host.show(pill);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host.window(), kTestWaitMs));
        QCoreApplication::processEvents();
        paints.watch(pill);
    }
};

TEST(VSyncPillTest, ThePulseRepaintsTheDotAloneAtItsFrameRate)
{
    // Slow enough to cost next to nothing, quick enough that the two-second swell looks smooth.
    static_assert(VStatusPill::pulseFramesPerSecond >= 15 && VStatusPill::pulseFramesPerSecond <= 30);
    ShownSyncPill shown;
    shown.clock->advance(std::chrono::seconds(3));

    const auto &paints = shown.paints.paints;
    EXPECT_EQ(int(paints.size()), 3 * VStatusPill::pulseFramesPerSecond);
    const QRect dot = shown.pill->dotRect();
    const auto beyondTheDot = std::count_if(paints.begin(), paints.end(), [&](const PaintLog::Paint &paint) {
        return !(paint.region - QRegion(dot)).isEmpty();
    });
    EXPECT_EQ(beyondTheDot, 0) << "frames that repainted more than the dot";
    // The dot covers what is under it, so a frame does not make the pill paint its fill and label.
    const auto pillPaints = std::count_if(paints.begin(), paints.end(),
                                          [&](const PaintLog::Paint &paint) { return paint.widget == shown.pill; });
    EXPECT_EQ(pillPaints, 0) << "frames that repainted the pill under the dot";
    // The frames really move the dot: three seconds in, it is at the top of its swell.
    EXPECT_NEAR(shown.pill->dotAlpha(), 1.0, 1e-6);
}

TEST(VSyncPillTest, AFrameThatLeavesTheDotsOpacityAsItWasPaintsNothing)
{
    ShownSyncPill shown;
    shown.clock->advance(VStatusPill::pulseFrameInterval);
    ASSERT_EQ(shown.paints.paints.size(), 1u);
    shown.paints.paints.clear();
    shown.clock->fireFrame();
    shown.clock->fireFrame();
    EXPECT_TRUE(shown.paints.paints.empty()) << shown.paints.paints.size() << " repaints of an unchanged dot";
    shown.clock->advance(VStatusPill::pulseFrameInterval);
    EXPECT_EQ(shown.paints.paints.size(), 1u) << "the next frame that moves the dot draws it";
}

TEST(VSyncPillTest, ANewCountRepaintsTheWholePill)
{
    ShownSyncPill shown;
    shown.pill->setCounts(5, 0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(shown.paints.paints.empty());
    EXPECT_TRUE((QRegion(shown.pill->rect()) - shown.paints.painted()).isEmpty())
        << "the label changed, not only the dot";
}

struct QuietCase
{
    const char *name;
    // Takes the pill out of sight (or motion away) and returns the way back.
    std::function<std::function<void()>(ShownSyncPill &)> quieten;

    friend void PrintTo(const QuietCase &c, std::ostream *os) { *os << c.name; }
};

class VSyncPillQuiet : public ::testing::TestWithParam<QuietCase>
{
};

TEST_P(VSyncPillQuiet, AnUnseenPulseRepaintsNothingAndResumesWhenSeen)
{
    ShownSyncPill shown;
    const std::function<void()> back = GetParam().quieten(shown);
    QCoreApplication::processEvents();
    shown.clock->advance(VStatusPill::pulseFrameInterval); // a frame already due notices motion going
    shown.paints.paints.clear();

    shown.clock->advance(std::chrono::seconds(2));
    EXPECT_FALSE(shown.pill->isPulsing());
    EXPECT_TRUE(shown.paints.paints.empty()) << shown.paints.paints.size() << " repaints while unseen";

    back();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.pill->isPulsing());
    shown.paints.paints.clear();
    shown.clock->advance(std::chrono::seconds(1));
    // The first frame may also carry the pill's repaint left over from being shown again.
    EXPECT_EQ(shown.paints.framesDrawn(), VStatusPill::pulseFramesPerSecond);
}

INSTANTIATE_TEST_SUITE_P(VSyncPillTest, VSyncPillQuiet,
                         ::testing::Values(QuietCase{"pillHidden",
                                                     [](ShownSyncPill &s) -> std::function<void()> {
                                                         s.pill->hide();
                                                         return [&s] { s.pill->show(); };
                                                     }},
                                           QuietCase{"windowHidden",
                                                     [](ShownSyncPill &s) -> std::function<void()> {
                                                         s.host.window().hide();
                                                         return [&s] { s.host.window().show(); };
                                                     }},
                                           // Motion coming back is picked up at the next change of counts.
                                           QuietCase{"motionOff",
                                                     [](ShownSyncPill &s) -> std::function<void()> {
                                                         AppMotion::setEnabled(false);
                                                         return [&s] {
                                                             AppMotion::setEnabled(true);
                                                             s.pill->setCounts(0, 0);
                                                         };
                                                     }}),
                         [](const ::testing::TestParamInfo<QuietCase> &info) { return std::string(info.param.name); });

TEST(VSyncPillTest, TheShownPillRunsARealFrameTimerAndStopsItWhenHidden)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    VSyncPill *pill = host.show(new VSyncPill(1, 0));
    EXPECT_TRUE(pill->isPulsing());
    host.window().hide();
    EXPECT_FALSE(pill->isPulsing());
}

} // namespace
