/*
 * Shows each chart widget at a fixed size, sends mouse events to the viewport of its inner
 * graphics view and reads the result back through accessors such as hoveredIndex() and
 * tooltipText(). Pointer positions come from the widget itself, for example pointPosition() or
 * sectionCentre(), and are mapped to the viewport before use. A widget must therefore be placed
 * and given its data before a position is asked for. The trend and bar charts read the currency
 * symbol from the fixture through a callback. The navigator row needs no viewport and is clicked
 * directly on its two arrows.
 */
#include "features/dashboard/ui/widgets/area_chart_core.h"
#include "features/dashboard/ui/widgets/bars_core.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "features/dashboard/ui/widgets/chart_nav_row.h"
#include "features/dashboard/ui/widgets/donut_content.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QTest>

#include <gtest/gtest.h>

// The chart drawings driven as a user does: the hover of a point, a bar and a donut section,
// leaving the chart, and the arrows of a navigator.

namespace {

struct ChartCoresTest : ::testing::Test
{
    // A member of the fixture, so it exists before a test builds its widget and is destroyed after
    // it.
    AppMotion::Override still;
    // The charts get a lambda that reads this member, so assigning to it in mid-test changes what
    // they write next.
    QString symbol = u"SAR "_qs;

    // Events are processed after show() so that pending layout work is done before a test asks for
    // coordinates.
    template <class Widget> void place(Widget &widget, QSize size)
    {
        widget.setPalette(AppTheme::of(Brightness::Light).palette());
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
    }
    // The view's mouse events arrive at its viewport, not at the chart widget around it. The
    // result of findChild is used unchecked, so the widget must contain a QGraphicsView.
    static QWidget *viewportOf(QWidget &widget)
    {
        return widget.template findChild<QGraphicsView *>()->viewport();
    }
    // sendEvent delivers before it returns, which is why an event on the stack is enough here and
    // the caller can check the result on the next line.
    static void leave(QWidget *viewport)
    {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(viewport, &left);
    }
    // Takes a point in the widget's coordinates, rounds it to whole pixels and maps it to the
    // viewport, whose origin may differ.
    static QPoint at(QWidget &widget, QPointF point)
    {
        return viewportOf(widget)->mapFrom(&widget, point.toPoint());
    }
};

// Builds 24 points with the hour as x, so a point's index equals its hour. Hours not listed stay
// at 0. The hour is used as an unchecked index and must be 0 to 23.
std::vector<QPointF> hours(std::initializer_list<std::pair<int, double>> sales)
{
    std::vector<QPointF> points;
    for (int hour = 0; hour < 24; ++hour)
        points.emplace_back(hour, 0.0);
    for (const auto &[hour, value] : sales)
        points[std::size_t(hour)].setY(value);
    return points;
}

TEST_F(ChartCoresTest, TrendWithoutASaleShowsItsEmptyViewWhateverThePreviousPeriodHeld)
{
    AreaChartCore core([this] { return symbol; });
    place(core, {600, 200});
    // The current period holds only a return of 40, so it counts as having no sale; the 900 of the
    // previous period doesn't bring the chart up.
    core.setPoints(hours({{14, -40}}), hours({{10, 900}}), &ChartAxes::hourLabel, 23);
    EXPECT_EQ(core.states()->view(), ChartAreaStates::View::empty);
    core.setPoints({}, {}, &ChartAxes::hourLabel, 23);
    EXPECT_EQ(core.states()->view(), ChartAreaStates::View::empty);
    core.setPoints(hours({{9, 1000}}), hours({{10, 1600}}), &ChartAxes::hourLabel, 23);
    EXPECT_EQ(core.states()->view(), ChartAreaStates::View::chart);
    // The larger amount belongs to the previous period and still sets the scale: 1600 and a
    // quarter more is 2000, with labels at each 500.
    EXPECT_DOUBLE_EQ(core.maximumY(), 2000);
    EXPECT_EQ(core.valueLabels(), (std::vector<QString>{u"SAR 500"_qs, u"SAR 1.0K"_qs, u"SAR 1.5K"_qs, u"SAR 2.0K"_qs}));
    EXPECT_EQ(core.bottomLabels(), (std::vector<QString>{u"12am"_qs, u"3am"_qs, u"6am"_qs, u"9am"_qs, u"12pm"_qs,
                                                         u"3pm"_qs, u"6pm"_qs, u"9pm"_qs}));
    EXPECT_TRUE(core.drawsPrevious());
    // Without previous points there is no second line, although the chart itself stays in view.
    core.setPoints(hours({{9, 1000}}), {}, &ChartAxes::hourLabel, 23);
    EXPECT_FALSE(core.drawsPrevious());
}

TEST_F(ChartCoresTest, HoveringTheTrendMarksTheCurrentPointAndLeavingClearsIt)
{
    AreaChartCore core([this] { return symbol; });
    place(core, {600, 200});
    core.setPoints(hours({{9, 1000}, {15, 250.5}}), hours({{9, 5000}}), &ChartAxes::hourLabel, 23);
    QWidget *viewport = viewportOf(core);

    // With one point per hour, hovering the point of hour 15 must give index 15.
    QTest::mouseMove(viewport, at(core, core.pointPosition(15)));
    ASSERT_EQ(core.hoveredIndex(), 15);
    EXPECT_EQ(core.tooltipText(), u"SAR 250.50"_qs);
    // Only the current line answers: at 9 o'clock the tooltip says today's 1,000, not 5,000.
    QTest::mouseMove(viewport, at(core, core.pointPosition(9)));
    EXPECT_EQ(core.tooltipText(), u"SAR 1,000.00"_qs);
    // The symbol is read as the chart paints, so a new base currency shows at once.
    symbol = u"$"_qs;
    EXPECT_EQ(core.tooltipText(), u"$1,000.00"_qs);
    // The 9 o'clock point is still hovered here, so leaving has something to clear.
    leave(viewport);
    EXPECT_EQ(core.hoveredIndex(), std::nullopt);
    EXPECT_EQ(core.tooltipText(), QString());
}

TEST_F(ChartCoresTest, BarsShowTheAmountOfADayThatSoldOnly)
{
    BarsCore core([this] { return symbol; });
    place(core, {700, 220});
    // Index 0 is day 1, so the two entries below are days 5 and 10 of a 30-day month.
    std::vector<double> days(30, 0.0);
    days[4] = 8000;
    days[9] = -200;
    core.setDays(days);
    ASSERT_EQ(core.states()->view(), ChartAreaStates::View::chart);
    // 8000 and a quarter more is 10000; the negative day has no part in the scale.
    EXPECT_DOUBLE_EQ(core.maximumY(), 10000);
    EXPECT_EQ(core.valueLabels(),
              (std::vector<QString>{u"SAR 2.5K"_qs, u"SAR 5.0K"_qs, u"SAR 7.5K"_qs, u"SAR 10.0K"_qs}));
    EXPECT_EQ(core.bottomLabels(), (std::vector<QString>{u"1"_qs, u"5"_qs, u"10"_qs, u"15"_qs, u"20"_qs, u"25"_qs,
                                                         u"30"_qs}));
    QWidget *viewport = viewportOf(core);
    const QPointF top = core.barTop(4);
    // The bar grows upwards, so 20 pixels below its top is a point inside it.
    QTest::mouseMove(viewport, at(core, top + QPointF(0, 20)));
    ASSERT_EQ(core.hoveredIndex(), 4);
    EXPECT_EQ(core.tooltipText(), u"SAR 8,000.00"_qs);
    // Day 10 lost money: no tooltip.
    QTest::mouseMove(viewport, at(core, core.barTop(9) - QPointF(0, 10)));
    EXPECT_EQ(core.hoveredIndex(), std::nullopt);
    // Hovers the bar again, since the index was already empty and leaving would otherwise prove
    // nothing.
    QTest::mouseMove(viewport, at(core, top + QPointF(0, 20)));
    leave(viewport);
    EXPECT_EQ(core.hoveredIndex(), std::nullopt);

    core.setDays(std::vector<double>(31, 0.0));
    EXPECT_EQ(core.states()->view(), ChartAreaStates::View::empty);
    std::vector<double> small(28, 0.0);
    // 0.5 and a quarter more is 0.625, which is raised to the smallest scale of 1.
    small[0] = 0.5;
    core.setDays(small);
    EXPECT_DOUBLE_EQ(core.maximumY(), 1);
}

TEST_F(ChartCoresTest, DonutHighlightsTheSectionUnderThePointerUntilItLeaves)
{
    DonutContent donut;
    place(donut, {400, 180});
    // Each section is a colour, a count and a percentage: the counts add up to 20, and 9 of 20 is
    // 45 %.
    donut.setSections({{QColor(0x22C55E), 9, 45}, {QColor(0xF59E0B), 6, 30}, {QColor(0xEF4444), 5, 25}});
    QWidget *viewport = viewportOf(donut);
    EXPECT_EQ(donut.highlightedIndex(), -1);
    EXPECT_EQ(donut.totalCount(), 20);

    for (int i = 0; i < 3; ++i) {
        QTest::mouseMove(viewport, at(donut, donut.sectionCentre(i)));
        EXPECT_EQ(donut.highlightedIndex(), i);
    }
    QTest::mouseMove(viewport, at(donut, donut.sectionCentre(0)));
    EXPECT_EQ(donut.highlightTitle(), u"45%"_qs);
    // The hole holds no section.
    QTest::mouseMove(viewport, at(donut, donut.rect().center()));
    EXPECT_EQ(donut.highlightedIndex(), -1);
    // A section must be highlighted again before the pointer leaves, as the hole has just cleared
    // it.
    QTest::mouseMove(viewport, at(donut, donut.sectionCentre(1)));
    EXPECT_EQ(donut.highlightedIndex(), 1);
    leave(viewport);
    EXPECT_EQ(donut.highlightedIndex(), -1);
    EXPECT_EQ(donut.highlightTitle(), QString());

    // Lifting the pointer takes the highlight off too, and new sections start without one.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(donut, donut.sectionCentre(2)));
    EXPECT_EQ(donut.highlightedIndex(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(donut, donut.sectionCentre(2)));
    EXPECT_EQ(donut.highlightedIndex(), -1);
    QTest::mouseMove(viewport, at(donut, donut.sectionCentre(2)));
    // Index 2 is highlighted when the list shrinks to one section, so a highlight kept from before
    // would point past its end.
    donut.setSections({{QColor(0x22C55E), 4, 100}});
    EXPECT_EQ(donut.highlightedIndex(), -1);
    // One status is the whole ring and shows all of it.
    QTest::mouseMove(viewport, at(donut, donut.sectionCentre(0) + QPointF(1, 1)));
    EXPECT_EQ(donut.highlightedIndex(), 0);
    EXPECT_EQ(donut.highlightTitle(), u"100%"_qs);
}

TEST_F(ChartCoresTest, DimmedNextArrowIgnoresTapsAndArrowsMirrorRightToLeft)
{
    int previous = 0;
    int next = 0;
    // The callbacks hold the counters by reference, so the counters are declared before the row
    // and outlive it.
    ChartNavRow row(u"nav"_qs, [&] { ++previous; }, [&] { ++next; });
    place(row, {300, 40});
    // The arrows are found by the name given to the row followed by Previous or Next.
    auto *back = row.findChild<ChartNavArrow *>(u"navPrevious"_qs);
    auto *on = row.findChild<ChartNavArrow *>(u"navNext"_qs);
    row.setNextAllowed(false);
    QTest::mouseClick(on, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(previous, 2);
    row.setNextAllowed(true);
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(next, 1);

    EXPECT_FALSE(back->pointsRight());
    EXPECT_TRUE(on->pointsRight());
    EXPECT_LT(back->x(), on->x());
    row.setLayoutDirection(Qt::RightToLeft);
    // The new direction moves the arrows only once the layout has run, so events are processed
    // before x() is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(back->pointsRight());
    EXPECT_FALSE(on->pointsRight());
    EXPECT_GT(back->x(), on->x());
}

} // namespace
