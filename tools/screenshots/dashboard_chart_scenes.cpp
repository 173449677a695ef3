/*
 * Registers the screenshot scenes of the dashboard charts. A scene pairs a builder, which seeds
 * the scope and returns a page of chart cards, with a second step that takes the finished page and
 * runs the event loop until the chart has something to show. Seeding comes before the charts are
 * built. The donut scene then also sends a pointer move, so its picture has a section hovered.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/donut_content.h"
#include "features/dashboard/ui/widgets/monthly_revenue_chart.h"
#include "features/dashboard/ui/widgets/bars_core.h"
#include "features/dashboard/ui/widgets/area_chart_core.h"
#include "features/dashboard/ui/widgets/order_status_chart.h"
#include "features/dashboard/ui/widgets/sales_trend_chart.h"
#include "features/dashboard/ui/widgets/top_products_chart.h"
#include "order_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// The condition is tested before the first pass, so one that already holds returns at once.
// Running out of time is not reported: the caller carries on either way. A condition that is never
// true makes this a plain wait, as the calls with 300 and 200 do.
void settleChartsUntil(const std::function<bool()> &condition, int ms = 4000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The charts on the page background, inset as the dashboard insets its cards; two side by side
// on a wide window, one above the other on a narrow one.
QWidget *chartPage(SceneContext &context, std::vector<QWidget *> cards)
{
    auto *page = new QWidget();
    page->setAutoFillBackground(true);
    const int margin = context.size.width() >= 600 ? 24 : 16;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);
    // Only a pair goes side by side; a single card on a wide window falls to the column and gets
    // the full width. At 600 px the two share 600 - 48 - 16 = 536, so about 268 each if their size
    // limits allow.
    if (context.size.width() >= 600 && cards.size() == 2) {
        auto *row = new QHBoxLayout();
        row->setSpacing(16);
        for (QWidget *card : cards)
            row->addWidget(card, 1);
        column->addLayout(row);
    } else {
        for (QWidget *card : cards)
            column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

// A month of trade up to now: the seeded orders of the last two weeks and today's.
void seedTrade(AppScope &scope)
{
    seedCatalogue(scope);
    seedOrders(scope);
}

// The period is captured by value because the builder runs after this call has returned.
Scene trendScene(const char *name, int period)
{
    return {QString::fromLatin1(name),
            [period](SceneContext &context) {
                seedTrade(context.scope);
                context.scope.service<DashboardProviders>()->setChartPeriod(period);
                return chartPage(context, {new SalesTrendChart(context.scope)});
            },
            [](QWidget &page) {
                auto *chart = page.findChild<SalesTrendChart *>();
                settleChartsUntil([&] { return chart->chart()->states()->view() != ChartAreaStates::View::loading; });
                // Leaving the loading view only means the data has come; these 300 ms let repaints
                // and timers run on.
                settleChartsUntil([] { return false; }, 300);
            }};
}

Scene monthlyScene()
{
    return {QStringLiteral("dashboard_chart_monthly"),
            [](SceneContext &context) {
                seedTrade(context.scope);
                return chartPage(context, {new MonthlyRevenueChart(context.scope)});
            },
            [](QWidget &page) {
                auto *chart = page.findChild<MonthlyRevenueChart *>();
                settleChartsUntil([&] { return chart->chart()->states()->view() != ChartAreaStates::View::loading; });
                settleChartsUntil([] { return false; }, 300);
            }};
}

// The status donut with its first section under the pointer, beside the best sellers.
Scene donutScene()
{
    return {QStringLiteral("dashboard_chart_donut"),
            [](SceneContext &context) {
                seedTrade(context.scope);
                return chartPage(context, {new OrderStatusChart(context.scope), new TopProductsChart(context.scope)});
            },
            [](QWidget &page) {
                auto *chart = page.findChild<OrderStatusChart *>();
                // Waits for sections rather than for a view, as section 0 is asked for below.
                settleChartsUntil([&] { return !chart->donut()->sections().empty(); });
                settleChartsUntil([] { return false; }, 300);
                DonutContent *donut = chart->donut();
                QWidget *viewport = donut->findChild<QGraphicsView *>()->viewport();
                // A graphics view takes its mouse input through its viewport, so the point is
                // moved from the donut's coordinates to the viewport's.
                const QPointF at = viewport->mapFrom(donut, donut->sectionCentre(0).toPoint());
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                // sendEvent delivers before it returns, so the event can live on the stack.
                QCoreApplication::sendEvent(viewport, &move);
                settleChartsUntil([] { return false; }, 200);
            }};
}

} // namespace

void registerDashboardChartScenes(SceneRegistry &registry)
{
    registry.add(trendScene("dashboard_chart_trend_day", 0));
    registry.add(trendScene("dashboard_chart_trend_week", 1));
    registry.add(monthlyScene());
    registry.add(donutScene());
}
