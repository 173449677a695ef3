#include "shared/widgets/v_status_pill.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

#include <QVariantAnimation>

using namespace atom_rendering;

namespace {

TEST(VStatusPillTest, TheDotPulsesEveryTwoSecondsFromFaintToOpaque)
{
    VStatusPill pill(QStringLiteral("Live"), VStatusTone::ok);
    EXPECT_EQ(pill.pulse(), nullptr) << "the pulse waits for the first show";
    pill.show();
    ASSERT_NE(pill.pulse(), nullptr);
    EXPECT_EQ(pill.pulse()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pill.pulse()->duration(), 2000);

    const std::pair<int, qreal> samples[] = {{0, 0.4}, {500, 0.7}, {1000, 1.0}, {1500, 0.7}, {2000, 0.4}, {3000, 1.0}};
    for (const auto &[ms, alpha] : samples) {
        pill.pulse()->setCurrentTime(ms);
        EXPECT_NEAR(pill.dotAlpha(), alpha, 1e-6) << ms << " ms";
    }
}

TEST(VStatusPillTest, TheDotIsDrawnAtThePulsesOpacity)
{
    VStatusPill pill(QStringLiteral("Live"), VStatusTone::warn);
    pill.show();
    const QPoint dot = pill.dotRect().center();
    pill.pulse()->setCurrentTime(0);
    const QColor faint = render(pill, pill.size()).pixelColor(dot);
    pill.pulse()->setCurrentTime(1000);
    const QColor full = render(pill, pill.size()).pixelColor(dot);
    EXPECT_TRUE(sameColor(full, AppColors::warn, 6));
    EXPECT_FALSE(sameColor(faint, AppColors::warn, 40));
}

TEST(VStatusPillTest, ANewLabelRestartsAStoppedPulse)
{
    VStatusPill pill(QStringLiteral("Live"), VStatusTone::ok);
    pill.show();
    pill.pulse()->stop();
    pill.setLabel(QStringLiteral("Offline"));
    EXPECT_EQ(pill.pulse()->state(), QAbstractAnimation::Running);
    pill.pulse()->stop();
    pill.setTone(VStatusTone::danger);
    EXPECT_EQ(pill.pulse()->state(), QAbstractAnimation::Running);
}

struct ToneCase
{
    VStatusTone tone;
    bool dark;
    QColor background;
    QColor foreground;
};

class VStatusPillTones : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(VStatusPillTones, FillsAndWritesInTheTokenColours)
{
    const ToneCase c = GetParam();
    VStatusPill pill(QStringLiteral("Sync Complete"), c.tone);
    setBrightness(pill, c.dark ? Brightness::Dark : Brightness::Light);
    EXPECT_EQ(pill.colors(), (VStatusToneColors{c.background, c.foreground}));
    const QImage image = render(pill, pill.sizeHint());
    // Between the round end and the dot.
    EXPECT_TRUE(sameColor(pixelAt(image, 6, image.height() / 2 - 5), c.background, 2));
    EXPECT_GT(inkOf(image, c.foreground, 10).count, 10);
}

INSTANTIATE_TEST_SUITE_P(
    VStatusPillTest, VStatusPillTones,
    ::testing::Values(ToneCase{VStatusTone::ok, false, AppColors::accentSoft, AppColors::accentDeep},
                      ToneCase{VStatusTone::ok, true, AppColors::accentSoftDark, AppColors::accentBright},
                      ToneCase{VStatusTone::warn, true, AppColors::warnSoftDark, AppColors::warnBright},
                      ToneCase{VStatusTone::danger, false, AppColors::dangerSoft, AppColors::danger},
                      ToneCase{VStatusTone::danger, true, AppColors::dangerSoftDark, AppColors::dangerBright},
                      ToneCase{VStatusTone::info, true, AppColors::infoSoftDark, AppColors::infoBright},
                      ToneCase{VStatusTone::neutral, false, AppColors::paper2, AppColors::ink2},
                      ToneCase{VStatusTone::neutral, true, app_colors_detail::argb(0xFF2C2823), AppColors::darkInk2}));

TEST(VStatusPillTest, TheDotLeadsInTheReadingDirection)
{
    VStatusPill pill(QStringLiteral("بانتظار المزامنة: 12"), VStatusTone::warn);
    pill.resize(pill.sizeHint());
    pill.setLayoutDirection(Qt::LeftToRight);
    EXPECT_LT(pill.dotRect().center().x(), pill.width() / 2);
    pill.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(pill.dotRect().center().x(), pill.width() / 2);
}

TEST(VStatusPillTest, TheLabelIsWholeInEitherDirection)
{
    for (const QString &label : {QStringLiteral("Pending Sync: 128"), QStringLiteral("بانتظار المزامنة: 128")})
        for (Qt::LayoutDirection direction : bothDirections) {
            WidgetHost host(Brightness::Light, direction);
            auto *pill = new VStatusPill(label, VStatusTone::info, &host.window());
            expectWholeAtSizeHint(*pill, AppColors::info);
        }
}

} // namespace
