/*
 * Tests how long a toast lives, where it rests, how it enters and looks, and how it affects clicks
 * and stacking in a real window. The toast timings are shared static state, so the fixture
 * shortens them before each test and restores the defaults afterwards. Lifetime tests run the
 * event loop until the toast destroys itself. Placement and appearance tests instead set the
 * entrance animation to its start or end by hand, then read geometry or rendered pixels without
 * waiting for it to play.
 */
#include "shared/widgets/v_toast.h"

#include "shared/widgets/v_icon.h"

#include "atom_rendering.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace atom_rendering;
using namespace std::chrono_literals;

namespace {

// Toasts here live a tenth of their real time, so a test runs in well under a second.
constexpr std::chrono::milliseconds shortLife{260};
constexpr std::chrono::milliseconds shortEntrance{25};

class VToastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VToast::setTimings({shortLife, shortEntrance});
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override { VToast::setTimings({}); }

    QList<VToast *> toasts() const { return window.findChildren<VToast *>(); }

    // The toast's index in the window's stacking order (higher is nearer the viewer).
    int stackIndex(QWidget *widget) const { return int(window.children().indexOf(widget)); }

    // Setting the current time to the full duration applies the final animation value at once, so
    // geometry and pixels can be read straight away.
    static void settle(VToast *toast) { toast->entrance()->setCurrentTime(toast->entrance()->duration()); }

    // What the window shows where the toast is, its shadow left aside.
    QImage onScreen(VToast *toast) { return renderImage(window).copy(toast->geometry()); }

    QWidget window;
};

TEST_F(VToastTest, LeavesAtOnceWhenItsTimeIsUp)
{
    // The clock starts before the toast exists, so the time read at its destruction cannot come
    // out shorter than its life.
    QElapsedTimer clock;
    clock.start();
    VToast *toast = VToast::show(&window, QStringLiteral("Added to cart"), {.duration = 140ms});
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->duration(), 140ms);

    qint64 goneAt = -1;
    QObject::connect(toast, &QObject::destroyed, [&] { goneAt = clock.elapsed(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return goneAt >= 0; }, kTestWaitMs));
    EXPECT_GE(goneAt, 140);
    // The destroyed signal is emitted inside the destructor, while the toast is still its parent's
    // child. The wait checks its condition between rounds of events, so the list is up to date
    // here.
    EXPECT_TRUE(toasts().isEmpty());
}

// Every call puts up its own toast: the newer covers the older, and each keeps its own time.
TEST_F(VToastTest, ToastsAtOnePlaceOverlapAndEachKeepsItsOwnTime)
{
    QElapsedTimer clock;
    clock.start();
    VToast *first = VToast::show(&window, QStringLiteral("First"));
    // The second toast starts about 100 ms later, while the first still has some 160 of its 260 ms
    // left, so both are alive for the count below.
    QTest::qWait(100);
    VToast *second = VToast::show(&window, QStringLiteral("Second"));

    ASSERT_EQ(toasts().size(), 2);
    EXPECT_EQ(first->restingGeometry().bottom(), second->restingGeometry().bottom());
    EXPECT_GT(stackIndex(second), stackIndex(first)) << "the newer toast is on top";

    qint64 firstGone = -1, secondGone = -1;
    QObject::connect(first, &QObject::destroyed, [&] { firstGone = clock.elapsed(); });
    QObject::connect(second, &QObject::destroyed, [&] { secondGone = clock.elapsed(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstGone >= 0 && secondGone >= 0; }, kTestWaitMs));
    EXPECT_GE(firstGone, 260);
    // The second life starts at least 100 ms into the clock: 100 + 260 = 360.
    EXPECT_GE(secondGone, 360);
    EXPECT_LT(firstGone, secondGone);
}

TEST_F(VToastTest, TheDefaultDurationIsTwoPointSixSeconds)
{
    // Undoes the fixture's shortening, so the values read below are the defaults. They are only
    // read, and the toast is deleted by hand instead of being waited out.
    VToast::setTimings({});
    VToast *toast = VToast::show(&window, QStringLiteral("Press again to exit"));
    EXPECT_EQ(toast->duration(), 2600ms);
    EXPECT_EQ(toast->entrance()->duration(), 250);
    EXPECT_EQ(toast->kind(), VToastKind::neutral);
    EXPECT_EQ(toast->position(), VToastPosition::bottomCenter);
    delete toast;
}

// A refusal toast stays for the refusal's time even when it asks for less; other kinds keep theirs.
TEST_F(VToastTest, ADangerToastStaysAtLeastTheRefusalTime)
{
    VToast::setTimings({});
    VToast *refusal = VToast::show(&window, QStringLiteral("Closed"), {VToastKind::danger});
    EXPECT_EQ(refusal->duration(), VSnackBar::longDuration);
    VToast *brief = VToast::show(&window, QStringLiteral("Closed"), {.kind = VToastKind::danger, .duration = 1s});
    EXPECT_EQ(brief->duration(), VSnackBar::longDuration);
    VToast *ok = VToast::show(&window, QStringLiteral("Saved"), {.kind = VToastKind::ok, .duration = 1s});
    EXPECT_EQ(ok->duration(), 1s);
    delete refusal;
    delete brief;
    delete ok;
}

// One row of the placement table. The checks switch on the position alone, so a right-to-left row
// passes only if the direction leaves the placement unchanged.
struct PlacementCase
{
    const char *name;
    VToastPosition position;
    Qt::LayoutDirection direction;

    // GoogleTest finds this function by argument-dependent lookup and prints the case name in
    // place of the struct's raw bytes.
    friend void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.name; }
};

class VToastPlacement : public VToastTest, public ::testing::WithParamInterface<PlacementCase>
{
};

// Left and right are the window's own: they do not swap in the Arabic interface.
TEST_P(VToastPlacement, RestsWhereItsPositionSaysAndSlidesInFromThatSide)
{
    const PlacementCase c = GetParam();
    window.setLayoutDirection(c.direction);
    VToast *toast = VToast::show(&window, QStringLiteral("Low stock"), {.position = c.position});
    // Rewinds the entrance so that the starting geometry is exact, however far the animation has
    // already run.
    toast->entrance()->setCurrentTime(0);
    const QRect start = toast->geometry();
    settle(toast);
    const QRect rest = toast->geometry();
    EXPECT_EQ(rest, toast->restingGeometry());

    switch (c.position) {
    case VToastPosition::bottomCenter:
        // The width stops at 480, which leaves (800 - 480) / 2 = 160 on either side.
        EXPECT_EQ(rest.width(), 480);
        EXPECT_EQ(rest.left(), 160);
        // Top plus height is used because QRect::bottom() is one less than that sum; the edge lies
        // at 576.
        EXPECT_EQ(rest.top() + rest.height(), 600 - 24);
        EXPECT_NEAR(start.top() - rest.top(), rest.height() / 2.0, 1);
        break;
    case VToastPosition::topCenter:
        EXPECT_EQ(rest.left(), 160);
        EXPECT_EQ(rest.top(), 12);
        EXPECT_NEAR(rest.top() - start.top(), rest.height() / 2.0, 1);
        break;
    case VToastPosition::topLeft:
        EXPECT_EQ(rest.topLeft(), QPoint(16, 12));
        EXPECT_LT(rest.width(), 280) << "a side toast is as narrow as its message";
        // Side toasts travel sideways by half their width; the tolerance of 1 absorbs the rounding
        // of an odd width.
        EXPECT_NEAR(rest.left() - start.left(), rest.width() / 2.0, 1);
        break;
    case VToastPosition::topRight:
        EXPECT_EQ(rest.left() + rest.width(), 800 - 16);
        EXPECT_EQ(rest.top(), 12);
        EXPECT_NEAR(start.left() - rest.left(), rest.width() / 2.0, 1);
        break;
    case VToastPosition::centerLeft:
        EXPECT_EQ(rest.left(), 16);
        EXPECT_NEAR(rest.center().y(), 300, 1);
        EXPECT_GT(rest.left(), start.left());
        break;
    case VToastPosition::centerRight:
        EXPECT_EQ(rest.left() + rest.width(), 800 - 16);
        EXPECT_NEAR(rest.center().y(), 300, 1);
        EXPECT_LT(rest.left(), start.left());
        break;
    }
}

// Top left runs in both directions, so its two rows must rest at the same point. The last argument
// turns each row's name into a test name suffix, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    VToastTest, VToastPlacement,
    ::testing::Values(PlacementCase{"bottomCenter", VToastPosition::bottomCenter, Qt::LeftToRight},
                      PlacementCase{"topCenter", VToastPosition::topCenter, Qt::RightToLeft},
                      PlacementCase{"topLeft", VToastPosition::topLeft, Qt::LeftToRight},
                      PlacementCase{"topLeftArabic", VToastPosition::topLeft, Qt::RightToLeft},
                      PlacementCase{"topRightArabic", VToastPosition::topRight, Qt::RightToLeft},
                      PlacementCase{"centerLeftArabic", VToastPosition::centerLeft, Qt::RightToLeft},
                      PlacementCase{"centerRight", VToastPosition::centerRight, Qt::LeftToRight}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });

TEST_F(VToastTest, FadesInOverItsEntrance)
{
    VToast *toast = VToast::show(&window, QStringLiteral("Saved"), {.kind = VToastKind::ok});
    toast->entrance()->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(toast->entranceProgress(), 0.0);
    // The sample point lies 2 pixels below the top edge, clear of the message, so it shows the
    // fill alone: transparent at progress 0, the full accent at 1.
    EXPECT_EQ(onScreen(toast).pixelColor(toast->width() / 2, 2).alpha(), 0);
    settle(toast);
    EXPECT_DOUBLE_EQ(toast->entranceProgress(), 1.0);
    EXPECT_TRUE(sameColor(onScreen(toast).pixelColor(toast->width() / 2, 2), AppColors::accent));
}

TEST_F(VToastTest, KindsKeepTheirFillInBothThemes)
{
    const std::pair<VToastKind, QColor> kinds[] = {{VToastKind::neutral, AppColors::ink},
                                                   {VToastKind::ok, AppColors::accent},
                                                   {VToastKind::warn, AppColors::warn},
                                                   {VToastKind::danger, AppColors::danger},
                                                   {VToastKind::info, AppColors::info}};
    for (Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        setBrightness(window, brightness);
        for (const auto &[kind, fill] : kinds) {
            VToast *toast = VToast::show(&window, QStringLiteral("Message"), {.kind = kind});
            settle(toast);
            EXPECT_TRUE(sameColor(onScreen(toast).pixelColor(toast->width() / 2, 2), fill));
            // Toasts at one position overlap, so one left alive would still lie under the next
            // sample point.
            delete toast;
        }
    }
}

TEST_F(VToastTest, ACentredToastKeepsTwentyFromTheEdgesOfANarrowWindow)
{
    window.resize(400, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 400; }, kTestWaitMs));
    VToast *toast = VToast::show(&window, QStringLiteral("Added to cart"));
    settle(toast);
    EXPECT_EQ(toast->geometry().left(), 20);
    // 400 less 20 on each side leaves 360, below the 480 limit. At width 1000 the limit applies
    // again, and the left edge becomes (1000 - 480) / 2 = 260.
    EXPECT_EQ(toast->geometry().width(), 360);
    // And follows the window when it is resized.
    window.resize(1000, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 1000; }, kTestWaitMs));
    EXPECT_EQ(toast->geometry().width(), 480);
    EXPECT_EQ(toast->geometry().left(), 260);
}

// A long message wraps inside the side toast's 280, every line inside its padding, in both
// directions, with or without an icon.
TEST_F(VToastTest, ALongMessageWrapsWholeInsideASideToast)
{
    const QString message = QStringLiteral("Only 2 left in stock for Arabica coffee beans 1 kg; order more soon");
    for (Qt::LayoutDirection direction : bothDirections) {
        for (bool withIcon : {false, true}) {
            window.setLayoutDirection(direction);
            VToastOptions options{.kind = VToastKind::warn, .position = VToastPosition::topRight};
            if (withIcon)
                options.icon = VIcon::toIcon(VIcons::alert, AppColors::black);
            VToast *toast = VToast::show(&window, message, options);
            settle(toast);
            EXPECT_EQ(toast->width(), 280);
            // More than one line of 18.75 (or the icon's 24) inside the padding.
            EXPECT_GT(toast->height(), 2 * 13 + 24);

            const Ink text = inkOf(onScreen(toast), AppColors::white, 40);
            const QRect inside = toast->rect().adjusted(14, 12, -14, -12);
            EXPECT_TRUE(inside.contains(text.bounds)) << "ink reaches the padding";
            // One line is 18.75 high, so ink taller than 19 must span more than one; text cut off
            // after its first line would fail here.
            EXPECT_GT(text.bounds.height(), 19) << "the later lines are missing";
            delete toast;
        }
    }
}

TEST_F(VToastTest, ATapOnTheToastGoesNowhereButTheRestOfTheScreenStaysUsable)
{
    // This button fills the bottom 80 rows, from 520 to 599, and so lies under the toast, whose
    // lower edge rests at 576. The other sits in the top left corner, away from it.
    auto *under = new QPushButton(QStringLiteral("Under"), &window);
    auto *beside = new QPushButton(QStringLiteral("Beside"), &window);
    under->setGeometry(0, 600 - 80, 800, 80);
    beside->setGeometry(0, 0, 100, 40);
    // Children added to a window that is already visible stay hidden until they are shown
    // explicitly.
    under->show();
    beside->show();
    QSignalSpy underClicked(under, &QPushButton::clicked);
    QSignalSpy besideClicked(beside, &QPushButton::clicked);

    VToast *toast = VToast::show(&window, QStringLiteral("Added to cart"));
    settle(toast);
    EXPECT_EQ(clickAt(window, toast->geometry().center()), toast);
    clickAt(window, beside->geometry().center());
    EXPECT_EQ(underClicked.count(), 0);
    EXPECT_EQ(besideClicked.count(), 1);
    EXPECT_TRUE(toast->isVisible()) << "a tap does not dismiss the toast";
}

// A dialog or sheet opened after the toast does not hide it.
TEST_F(VToastTest, StaysAboveWhatOpensAfterIt)
{
    VToast *toast = VToast::show(&window, QStringLiteral("Saved"));
    auto *sheet = new QWidget(&window);
    sheet->setGeometry(window.rect());
    sheet->show();
    // Raising moves the sheet to the end of the window's child list, above the toast. The toast
    // has to come back on top by itself, and processing events lets a deferred response run before
    // the order is compared.
    sheet->raise();
    QCoreApplication::processEvents();
    EXPECT_GT(stackIndex(toast), stackIndex(sheet));
}

TEST_F(VToastTest, NeedsAContext)
{
    // A null context gives a null result, so a caller that may pass one has to check the pointer.
    EXPECT_EQ(VToast::show(nullptr, QStringLiteral("Lost")), nullptr);
}

} // namespace
