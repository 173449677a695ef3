#include "features/dashboard/ui/widgets/revenue_charts_switcher_view.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_segmented_control.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

// The chart switcher: a tap hands the kind to the owner, the owner's answer swaps the chart, and
// the same kind again swaps nothing.

namespace {

TEST(RevenueChartsSwitcherViewTest, TapsAskForAKindAndOnlyANewKindSwapsTheChart)
{
    AppMotion::Override still;
    std::vector<int> chosen;
    auto *trend = new QWidget();
    auto *monthly = new QWidget();
    RevenueChartsSwitcherView view(trend, monthly, [&](int type) { chosen.push_back(type); });
    view.setPalette(AppTheme::of(Brightness::Light).palette());
    view.resize(800, 400);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.shownChart(), trend);
    EXPECT_EQ(view.toggle()->segments()[0].label, u"Sales Trend"_qs);

    VSegmentedControl *toggle = view.toggle();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(u"monthly"_qs).center());
    EXPECT_EQ(chosen, std::vector<int>{1});
    // Nothing changes until the owner shows the kind it stored.
    EXPECT_EQ(view.shownChart(), trend);
    view.showType(1);
    EXPECT_EQ(view.shownChart(), monthly);
    EXPECT_EQ(toggle->value(), u"monthly"_qs);
    EXPECT_EQ(view.swaps(), 1);

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(u"monthly"_qs).center());
    EXPECT_EQ(chosen, (std::vector<int>{1, 1}));
    view.showType(1);
    view.showType(7); // any kind but 0 is the monthly chart
    EXPECT_EQ(view.swaps(), 1);
    view.showType(0);
    EXPECT_EQ(view.shownChart(), trend);
    EXPECT_EQ(view.swaps(), 2);

    view.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(toggle->segments()[1].label, u"الإيرادات الشهرية"_qs);
    // The toggle stands at the end of the line: at the left in Arabic.
    EXPECT_LT(toggle->geometry().left(), view.width() / 2);
}

} // namespace
