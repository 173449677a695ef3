/*
 * Runs the dashboard's chart widgets against a database written for each test, then reads back
 * what they display. Order and product rows are stored before a chart is built. Figures arrive
 * asynchronously, so the tests poll with waitUntil before they read totals, sections or rows.
 * Clicks go through the real arrows and toggles, and the resulting selection is read from the
 * DashboardProviders service the charts share. Most dates are counted back from the current day,
 * so labels are compared with values computed from that same day.
 */
#include "features/dashboard/ui/widgets/area_chart_core.h"
#include "features/dashboard/ui/widgets/bars_core.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_nav_row.h"
#include "features/dashboard/ui/widgets/chart_periods.h"
#include "features/dashboard/ui/widgets/chart_totals.h"
#include "features/dashboard/ui/widgets/donut_content.h"
#include "features/dashboard/ui/widgets/legend_item.h"
#include "features/dashboard/ui/widgets/monthly_revenue_chart.h"
#include "features/dashboard/ui/widgets/order_status_chart.h"
#include "features/dashboard/ui/widgets/product_bars.h"
#include "features/dashboard/ui/widgets/revenue_charts_switcher.h"
#include "features/dashboard/ui/widgets/revenue_charts_switcher_view.h"
#include "features/dashboard/ui/widgets/sales_trend_chart.h"
#include "features/dashboard/ui/widgets/top_products_chart.h"
#include "features/dashboard/ui/widgets/total_pill.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/local_days.h"
#include "features/currency/data/currency_repository.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "orders_table.h"
#include "products_table.h"
#include "shared/widgets/v_segmented_control.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

// The chart cards on the kept dashboard service over a real database: what they show of the
// local sales, how their arrows and toggles move the selections, and the donut's hover.

namespace {

using nlohmann::json;

// googletest builds a new fixture for each test, so the rows and selections of one test start from
// a new scope in the next.
struct DashboardChartsTest : ::testing::Test
{
    TestScope scope;
    AppMotion::Override still;

    // Labels are compared as English text, so the language has to be active before a chart is
    // built. It is set through a static call and would outlast the fixture, which is why the
    // destructor clears it.
    DashboardChartsTest() { AppLocalizations::setActive(u"en"_qs); }
    ~DashboardChartsTest() override { AppLocalizations::clearActive(); }

    AppDatabase &db() { return scope.database(); }
    // Reached through the same app scope that is handed to the charts, so a test can read or set
    // the very selection a chart is showing.
    DashboardProviders &providers() { return *scope.appScope().service<DashboardProviders>(); }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // An order made at `hour` o'clock of the day `daysAgo` days before today.
    void addOrder(double amount, int daysAgo, int hour, const QString &status = u"completed"_qs)
    {
        // The time is local midnight plus whole hours: daysAgo 1 and hour 9 give yesterday's
        // midnight plus 32400 seconds. Orders for today use hour 0, the day's first instant,
        // because a later hour could still lie ahead when the test runs.
        const QDate day = QDate::currentDate().addDays(-daysAgo);
        OrdersCompanion order = OrdersCompanion::insert(newId(), amount);
        order.orderStatus = status;
        order.paidAmount = amount;
        order.createdAt = LocalDays::midnight(day).addSecs(hour * 3600);
        // Waits for the insert, so a chart created after this call finds the row on its first
        // read.
        await(db().insert(order));
    }

    // Shows the widget and handles the pending events, so that it has its final geometry before a
    // test clicks at positions computed from it.
    template <class Widget> void place(Widget &widget, int width = 700)
    {
        widget.setPalette(AppTheme::of(Brightness::Light).palette());
        widget.resize(width, widget.sizeHint().height() + 40);
        widget.show();
        QCoreApplication::processEvents();
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Arrows are found by object name, and findChild gives null when there is none. The extra
    // template keyword is required because the type of chart depends on the template parameter.
    template <class Widget> static ChartNavArrow *arrow(Widget &chart, const QString &name)
    {
        return chart.template findChild<ChartNavArrow *>(name);
    }
};

TEST_F(DashboardChartsTest, TrendShowsTodayByHourWithItsChangeAgainstYesterday)
{
    // 250 today against 200 yesterday is a rise of 50 / 200, the 25.0% expected below.
    addOrder(250, 0, 0);
    addOrder(200, 1, 9);
    SalesTrendChart chart(scope.appScope());
    place(chart);
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->states()->view() == ChartAreaStates::View::chart; }));
    // The comparison series is waited for separately: the change badge needs yesterday's figures,
    // and the chart view alone does not show that they are in.
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->drawsPrevious(); }));
    EXPECT_EQ(chart.subtitle(), u"vs yesterday"_qs);
    EXPECT_EQ(chart.navigator()->label(), u"Today"_qs);
    const std::optional<ChartTotals::Pill> pill = chart.total()->content();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text, u"Total: 250.00"_qs);
    EXPECT_EQ(pill->change, (ChartTotals::Change{true, u"25.0%"_qs}));

    // A base currency arriving from the server shows at once, without new figures.
    scope.appScope().service<CurrencyRepository>()->loadFromServer(
        {json{{"id", 1}, {"code", "SAR"}, {"symbol", "SAR "}, {"is_base", true}}});
    EXPECT_EQ(chart.total()->content()->text, u"Total: SAR 250.00"_qs);
}

TEST_F(DashboardChartsTest, DayArrowsStepBackAnyNumberOfTimesAndForwardToToday)
{
    addOrder(120, 2, 10);
    SalesTrendChart chart(scope.appScope());
    place(chart);
    ChartNavArrow *previous = arrow(chart, u"trendNavPrevious"_qs);
    ChartNavArrow *next = arrow(chart, u"trendNavNext"_qs);
    ASSERT_TRUE(previous && next);
    // Kept as the service gave it, so the later checks compare with the exact starting value.
    const DateTime today = providers().selectedChartDay();
    EXPECT_FALSE(chart.navigator()->nextAllowed());
    // The chart already stands on today, so a click forward must leave the selection as it was.
    click(next);
    EXPECT_EQ(providers().selectedChartDay(), today);

    click(previous);
    EXPECT_EQ(chart.navigator()->label(), u"Yesterday"_qs);
    EXPECT_TRUE(chart.navigator()->nextAllowed());
    // The new day shows loading until its figures are in, then the empty view: nothing sold,
    // against the day before that sold, is a zero total and a full fall.
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->states()->view() == ChartAreaStates::View::empty; }));
    ASSERT_TRUE(waitUntil([&] { return chart.total()->content().has_value(); }));
    EXPECT_EQ(chart.total()->content()->text, u"Total: 0.00"_qs);
    // The flag carries the direction and the text only the size: from 120 down to 0 is false with
    // 100.0%, without a minus sign.
    EXPECT_EQ(chart.total()->content()->change, (ChartTotals::Change{false, u"100.0%"_qs}));
    click(previous);
    EXPECT_EQ(providers().selectedChartDay(), LocalDays::stepDays(today, -2));
    // Only today and yesterday are expected by name here; two days back the label is the formatted
    // date.
    EXPECT_EQ(chart.navigator()->label(),
              Formatters::date(LocalDays::midnight(LocalDays::calendarDay(today).addDays(-2))));
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->states()->view() == ChartAreaStates::View::chart; }));
    // The day before had no sales: a total without a badge.
    ASSERT_TRUE(waitUntil([&] { return chart.total()->content().has_value(); }));
    EXPECT_EQ(chart.total()->content()->change, std::nullopt);
    // Two steps lead back to today, so the other three clicks check that the selection does not
    // run past it.
    for (int i = 0; i < 5; ++i)
        click(next);
    EXPECT_EQ(providers().selectedChartDay(), today);
    EXPECT_EQ(chart.navigator()->label(), u"Today"_qs);
    EXPECT_FALSE(chart.navigator()->nextAllowed());
}

TEST_F(DashboardChartsTest, WeekToggleShowsTheWeekAndItsArrowsStopAtThisWeek)
{
    SalesTrendChart chart(scope.appScope());
    place(chart);
    VSegmentedControl *toggle = chart.periodToggle();
    // The segments are areas inside one control, so the click is aimed at the centre of the wanted
    // segment's rectangle.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(u"week"_qs).center());
    // The period is kept as a number, and 1 is the week view.
    EXPECT_EQ(providers().chartPeriod(), 1);
    EXPECT_EQ(chart.subtitle(), u"vs last period"_qs);
    // The expected labels derive from the start of the current week, and one step back is that
    // date minus seven days.
    const QDate monday = ChartPeriods::weekStart(QDate::currentDate());
    EXPECT_EQ(chart.navigator()->label(), ChartPeriods::weekLabel(monday));
    EXPECT_FALSE(chart.navigator()->nextAllowed());
    click(arrow(chart, u"trendNavPrevious"_qs));
    EXPECT_EQ(chart.navigator()->label(), ChartPeriods::weekLabel(monday.addDays(-7)));
    EXPECT_TRUE(chart.navigator()->nextAllowed());
    click(arrow(chart, u"trendNavNext"_qs));
    EXPECT_EQ(chart.navigator()->label(), ChartPeriods::weekLabel(monday));
    EXPECT_FALSE(chart.navigator()->nextAllowed());
    // Both selections are kept: back to the day view on the day it showed.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(u"day"_qs).center());
    EXPECT_EQ(chart.navigator()->label(), u"Today"_qs);
}

TEST_F(DashboardChartsTest, MonthArrowsCrossTheYearAndStopAtThisMonth)
{
    MonthlyRevenueChart chart(scope.appScope());
    place(chart);
    EXPECT_FALSE(chart.navigator()->nextAllowed());
    EXPECT_EQ(chart.navigator()->label(), ChartPeriods::monthLabel(ChartPeriods::monthStart(QDate::currentDate()), false));
    // A fixed January makes the step across the year independent of the day the test runs: one
    // month back must change both the month and the year.
    providers().setSelectedChartMonth(LocalDays::midnight(QDate(2026, 1, 1)));
    click(arrow(chart, u"monthNavPrevious"_qs));
    EXPECT_EQ(chart.navigator()->label(), u"December 2025"_qs);
    // The service holds an instant, so it is turned back into a local calendar day before the
    // comparison with the first of December.
    EXPECT_EQ(LocalDays::calendarDay(providers().selectedChartMonth()), QDate(2025, 12, 1));
    EXPECT_TRUE(chart.navigator()->nextAllowed());
    click(arrow(chart, u"monthNavNext"_qs));
    EXPECT_EQ(chart.navigator()->label(), u"January 2026"_qs);
}

TEST_F(DashboardChartsTest, MonthShowsItsDaysAndTotal)
{
    addOrder(300, 0, 0);
    MonthlyRevenueChart chart(scope.appScope());
    place(chart);
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->states()->view() == ChartAreaStates::View::chart; }));
    EXPECT_EQ(chart.total()->content()->text, u"Total: 300.00"_qs);
    EXPECT_EQ(chart.total()->content()->change, std::nullopt);
    // The axis runs to the end of the month even when those days are still to come: in a month of
    // 30 days the last label is "30".
    EXPECT_EQ(chart.chart()->bottomLabels().back(), QString::number(QDate::currentDate().daysInMonth()));
    // A month without sales: the empty view and no total.
    click(arrow(chart, u"monthNavPrevious"_qs));
    ASSERT_TRUE(waitUntil([&] { return chart.chart()->states()->view() == ChartAreaStates::View::empty; }));
    // This differs from the day chart, which keeps a zero total when the day before had sales.
    EXPECT_EQ(chart.total()->content(), std::nullopt);
}

TEST_F(DashboardChartsTest, SwitcherKeepsTheChosenKindInTheService)
{
    RevenueChartsSwitcher switcher(scope.appScope());
    place(switcher, 800);
    EXPECT_EQ(switcher.view()->shownChart(), switcher.trend());
    VSegmentedControl *toggle = switcher.view()->toggle();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(u"monthly"_qs).center());
    // The chart kind is also kept as a number, with 1 for the monthly chart.
    EXPECT_EQ(providers().dashboardChartType(), 1);
    EXPECT_EQ(switcher.view()->shownChart(), switcher.monthly());
    // A switcher made later (the dashboard opened again) shows the kind kept.
    RevenueChartsSwitcher again(scope.appScope());
    // The second switcher gets no click and is not even shown, so it can have the monthly kind
    // only from the shared service.
    EXPECT_EQ(again.view()->shownChart(), again.monthly());
}

TEST_F(DashboardChartsTest, DonutCardHighlightsOnHoverAndShowsStatusesAsPlainText)
{
    // Three orders of one status and one of another make four orders in two sections. Section 0
    // then holds 3 of 4, the 75% its highlight must show.
    for (int i = 0; i < 3; ++i)
        addOrder(10, 1, 10);
    // The status is markup on purpose: the legend must repeat it letter for letter instead of
    // rendering bold text.
    addOrder(10, 2, 10, u"<b>held</b>"_qs);
    OrderStatusChart chart(scope.appScope());
    place(chart, 500);
    ASSERT_TRUE(waitUntil([&] { return chart.donut()->sections().size() == 2; }));
    EXPECT_EQ(chart.donut()->totalCount(), 4);
    const QList<LegendItem *> legend = chart.legend()->findChildren<LegendItem *>();
    ASSERT_EQ(legend.size(), 2);
    EXPECT_EQ(legend[0]->label(), u"Completed"_qs);
    EXPECT_EQ(legend[0]->countText(), u"(3)"_qs);
    EXPECT_EQ(legend[1]->label(), u"<b>held</b>"_qs);

    DonutContent *donut = chart.donut();
    QWidget *viewport = donut->findChild<QGraphicsView *>()->viewport();
    // A graphics view receives mouse events on its viewport, while sectionCentre is in the donut's
    // coordinates, so the point is mapped from one to the other.
    QTest::mouseMove(viewport, viewport->mapFrom(donut, donut->sectionCentre(0).toPoint()));
    EXPECT_EQ(donut->highlightedIndex(), 0);
    EXPECT_EQ(donut->highlightTitle(), u"75%"_qs);
    QEvent left(QEvent::Leave);
    // sendEvent delivers the event before it returns, so the highlight can be checked at once; -1
    // means that no section is highlighted.
    QCoreApplication::sendEvent(viewport, &left);
    EXPECT_EQ(donut->highlightedIndex(), -1);
}

TEST_F(DashboardChartsTest, EmptyShopShowsTheFaintRingAndPlaceholderRows)
{
    OrderStatusChart status(scope.appScope());
    TopProductsChart products(scope.appScope());
    place(status, 500);
    place(products, 500);
    // With no orders the card still reaches the chart view, not the empty one, so the zero count
    // and the hidden legend are what mark an empty shop.
    ASSERT_TRUE(waitUntil([&] { return status.states()->view() == ChartAreaStates::View::chart; }));
    EXPECT_EQ(status.donut()->totalCount(), 0);
    EXPECT_FALSE(status.legend()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return products.shownContent()->objectName() == u"topProductsPlaceholder"_qs; }));
}

TEST_F(DashboardChartsTest, BestSellersListTheirRowsInTheReadingLanguage)
{
    ProductsCompanion product = ProductsCompanion::insert(u"p1"_qs, u"Oud"_qs, 10);
    product.nameAr = u"عود"_qs;
    await(db().insert(product));
    const QString orderId = newId();
    OrdersCompanion order = OrdersCompanion::insert(orderId, 30);
    order.orderStatus = u"completed"_qs;
    order.createdAt = LocalDays::midnight(QDate::currentDate().addDays(-1)).addSecs(3600);
    await(db().insert(order));
    // The item refers to the order and the product by id, so both are stored first. Three pieces
    // at 10 give the revenue of 30 checked below.
    await(db().insert(OrderItemsCompanion::insert(newId(), orderId, u"p1"_qs, u"Oud"_qs, 3, 10)));

    TopProductsChart chart(scope.appScope());
    place(chart, 500);
    ASSERT_TRUE(waitUntil([&] { return chart.shownContent() == chart.bars(); }));
    ASSERT_EQ(chart.bars()->rows().size(), 1u);
    EXPECT_EQ(chart.bars()->rows()[0].name, u"Oud"_qs);
    EXPECT_EQ(chart.bars()->rows()[0].quantity, 3);
    EXPECT_DOUBLE_EQ(chart.bars()->rows()[0].revenue, 30);
    // The active language stays English; turning the layout direction alone must switch the row to
    // the product's Arabic name.
    chart.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart.bars()->rows()[0].name, u"عود"_qs);
}

} // namespace
