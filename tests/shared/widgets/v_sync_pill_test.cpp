#include "shared/widgets/v_sync_pill.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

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

} // namespace
