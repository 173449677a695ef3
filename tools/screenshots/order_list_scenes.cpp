/*
 * Builds the pictures of the order list screen inside the app's shell, one for each way of laying
 * out the orders. The builder seeds orders and presets, stores the view mode and only then opens
 * the shell at the orders route, so the screen starts in the right layout with its data in place.
 * The prepare step finds the screen, applies the filter if the scene wants one, and waits until
 * the visible rows and the banner have been read.
 */
#include "order_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/providers/orders_view_mode.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/widgets/orders_kanban_column.h"
#include "features/orders/ui/widgets/orders_kanban_view.h"
#include "features/orders/ui/widgets/today_stats_banner.h"
#include "shared/filters/saved_filters_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {
// Returns after 3 seconds even if the condition never holds, so callers must cope with a state
// that is not ready.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Looks at no more than 12 rows, which keeps the wait short. An empty list counts as read, so a
// kanban column without orders does not hold up the picture.
bool rowsRead(OrderListModel *model)
{
    const int shown = std::min(model->rowCount(), 12);
    for (int row = 0; row < shown; ++row)
        if (!model->orderAt(row) || !model->figuresAt(row))
            return false;
    return true;
}

// What the shop filters by in the pictures: the three sources, highest amount first.
OrdersFilterState shownFilter()
{
    return OrdersFilterState().copyWith(
        {.sources = QStringList{QStringLiteral("pos"), QStringLiteral("pos_mobile"), QStringLiteral("online_store")},
         .sort = AmountSort::desc});
}

// Two presets of the signed-in owner (server id 1), the first being the filter shown.
void seedPresets(SceneContext &context)
{
    SavedFiltersRepository presets(context.scope.appDatabase());
    const bool arabic = context.language == QStringLiteral("ar");
    auto created = presets.create(QStringLiteral("orders"), arabic ? QStringLiteral("الأعلى مبلغاً") : QStringLiteral("Biggest sales"),
                                  shownFilter().toJson(), std::nullopt, std::nullopt, 1);
    // Each preset is finished before the next is started, which fixes the order in which the two
    // are created.
    QCoro::waitFor(created);
    auto second =
        presets.create(QStringLiteral("orders"), arabic ? QStringLiteral("قيد الانتظار") : QStringLiteral("Pending"),
                       OrdersFilterState().copyWith({.status = QStringLiteral("pending")}).toJson(), std::nullopt,
                       std::nullopt, 1);
    QCoro::waitFor(second);
}

// The list once its first rows, their figures and today's banner have been read.
void ready(QWidget &window, bool withFilter)
{
    // The shell may create the screen only after some events. If it has not come within the time
    // limit there is nothing to prepare, and the picture shows the shell as it is.
    settleUntil([&] { return window.findChild<OrderListScreen *>() != nullptr; });
    auto *screen = window.findChild<OrderListScreen *>();
    if (!screen)
        return;
    // The filter goes in before the wait below. Applied later, the rows of the unfiltered list
    // would already satisfy the wait and the picture could catch the list while it reloads.
    if (withFilter)
        screen->applyFilter(shownFilter());
    settleUntil([&] {
        if (screen->view() == OrderListScreen::View::loading ||
            screen->banner()->state() == TodayStatsBanner::State::loading)
            return false;
        // The kanban has one model per column instead of the screen's single one, so there each
        // column's rows are checked.
        if (screen->viewMode() != OrdersViewMode::kanban)
            return rowsRead(screen->model());
        OrdersKanbanView *kanban = screen->kanbanView();
        if (!kanban->isLoaded())
            return false;
        for (OrdersKanbanColumn *column : kanban->columns())
            if (!rowsRead(column->model()))
                return false;
        return true;
    });
}

Scene listScene(const char *name, OrdersViewMode mode, bool withFilter, std::vector<QSize> sizes = {})
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedOrders(context.scope, DateTime::now());
                seedPresets(context);
                // Has to be set before the shell is built, because the prepare step only reads the
                // mode and does not switch it.
                context.scope.service<OrdersViewModeController>().setMode(mode);
                return shellAt(context, QStringLiteral("/orders"));
            },
            [withFilter](QWidget &window) { ready(window, withFilter); }, std::move(sizes)};
}
} // namespace

// The order list in its five layouts, with presets in the strip and the active chips of a
// filter (also on a laptop's screen), and the list as it first opens, unfiltered.
void registerOrderListScenes(SceneRegistry &registry)
{
    registry.add(listScene("order-list", OrdersViewMode::list, true));
    registry.add(listScene("order-list-unfiltered", OrdersViewMode::list, false));
    // A size list of its own replaces the phone and desktop pair, so this scene is drawn at the
    // laptop size alone.
    registry.add(listScene("order-list-laptop", OrdersViewMode::list, true, {laptopSize}));
    registry.add(listScene("order-list-grid2", OrdersViewMode::grid2, true));
    registry.add(listScene("order-list-grid3", OrdersViewMode::grid3, true));
    // The board is drawn without the filter, so orders of every source appear in its columns.
    registry.add(listScene("order-list-kanban", OrdersViewMode::kanban, false));
    registry.add(listScene("order-list-compact", OrdersViewMode::compact, true));
}
