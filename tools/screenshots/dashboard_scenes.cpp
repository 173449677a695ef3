#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_state.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "features/dashboard/ui/widgets/recent_orders_list.h"
#include "features/dashboard/ui/widgets/stats_grid.h"
#include "features/dashboard/ui/widgets/stock_alert_card.h"
#include "features/dashboard/ui/widgets/sync_status_bar.h"
#include "return_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Until every card has what it shows (for at most three seconds).
void waitForFigures(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    const auto ready = [&window] {
        auto *screen = window.findChild<DashboardScreen *>();
        return screen && !screen->statsGrid()->isLoading() &&
               screen->lowStockAlert()->view() != StockAlertCard::View::loading &&
               screen->expiryAlert()->view() != StockAlertCard::View::loading &&
               screen->recentOrders()->view() != RecentOrdersList::View::loading;
    };
    while (!ready() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A page of the dashboard's cards one under the other, as the dashboard stacks them.
QWidget *column(const std::vector<QWidget *> &cards)
{
    auto *page = new QScrollArea;
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    for (QWidget *card : cards)
        stack->addWidget(card);
    stack->addStretch(1);
    page->setWidget(body);
    return page;
}

Product product(const QString &name, const QString &nameAr, double quantity, std::optional<DateTime> expiry = {})
{
    Product p;
    p.id = name;
    p.name = name;
    p.nameAr = nameAr;
    p.quantity = quantity;
    p.active = true;
    p.expiryDate = expiry;
    return p;
}

// A pull under way: its phase, percentage and line.
QWidget *runningSyncBar(SceneContext &context)
{
    context.scope.syncEngine().pause();
    SyncState running;
    running.isSyncing = true;
    running.currentPhase = QStringLiteral("products");
    running.progress = 45;
    context.scope.syncState().set(running);
    return column({new SyncStatusBar(context.scope)});
}

// At rest after a pull ten minutes ago.
QWidget *idleSyncBar(SceneContext &context)
{
    context.scope.syncEngine().pause();
    context.scope.preferences().setInteger(QString::fromLatin1(SyncStatusBar::lastSyncKey),
                                           DateTime::now().addSecs(-600).toMSecs());
    return column({new SyncStatusBar(context.scope)});
}

// The pills of both alert cards in every colour they come in, with the empty and failed states.
QWidget *alertPills(SceneContext &context)
{
    const DateTime now = DateTime::now();
    auto *low = new LowStockAlert;
    low->showRows({product(QStringLiteral("Basmati Rice 5 kg"), QStringLiteral("أرز بسمتي 5 كغ"), 2),
                   product(QStringLiteral("Olive Oil 1 L"), QStringLiteral("زيت زيتون 1 لتر"), 3),
                   product(QStringLiteral("Green Tea"), QString(), 7.5)});
    auto *expiry = new ExpiryAlert;
    expiry->showRows({product(QStringLiteral("Fresh Milk"), QStringLiteral("حليب طازج"), 12, now.addSecs(3600 * 20)),
                      product(QStringLiteral("Yoghurt"), QStringLiteral("لبن زبادي"), 8, now.addSecs(86400 * 5 + 60)),
                      product(QStringLiteral("Dates Box"), QStringLiteral("علبة تمر"), 30, now.addSecs(86400 * 21 + 60))});
    auto *emptyLow = new LowStockAlert;
    emptyLow->showRows({});
    auto *failed = new ExpiryAlert;
    failed->showError();
    (void)context;
    return column({low, expiry, emptyLow, failed});
}

QWidget *recentOrders(SceneContext &)
{
    auto *list = new RecentOrdersList;
    std::vector<Order> orders;
    const DateTime now = DateTime::now();
    const std::vector<std::pair<QString, double>> rows{
        {QStringLiteral("completed"), 245.5}, {QStringLiteral("pending"), 89.0}, {QStringLiteral("cancelled"), 1200.0},
        {QStringLiteral("synced"), 15.75}, {QString(), 42.0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Order o;
        o.id = QStringLiteral("7f3c9a2e-%1b41-4c8e-a0d2-5e6f7a8b9c0d").arg(i);
        o.orderStatus = rows[i].first;
        o.orderAmount = rows[i].second;
        o.createdAt = now.addSecs(-3600 * qint64(i) * 3);
        orders.push_back(o);
    }
    list->showRows(orders);
    auto *empty = new RecentOrdersList;
    empty->showRows({});
    return column({list, empty});
}

// The dashboard of a shop with a catalogue, two weeks of sales and returns; the sync bar tells
// of a pull a few minutes ago.
QWidget *dashboardWithData(SceneContext &context)
{
    // The returns come with the orders they return, and those with the catalogue.
    seedReturns(context.scope);
    context.scope.preferences().setInteger(QString::fromLatin1(SyncStatusBar::lastSyncKey),
                                           DateTime::now().addSecs(-240).toMSecs());
    return shellAt(context, QStringLiteral("/dashboard"));
}

} // namespace

void registerDashboardScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("dashboard"), dashboardWithData, waitForFigures});
    // A new shop: zeros, no sparkline, the empty alerts and no recent orders, never synced.
    registry.add({QStringLiteral("dashboard-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/dashboard")); },
                  waitForFigures});
    registry.add({QStringLiteral("dashboard-sync-bar-idle"), idleSyncBar});
    registry.add({QStringLiteral("dashboard-sync-bar-running"), runningSyncBar});
    registry.add({QStringLiteral("dashboard-alert-pills"), alertPills});
    registry.add({QStringLiteral("dashboard-recent-orders"), recentOrders});
}
