#pragma once

#include "core/db/date_time.h"
#include "features/dashboard/providers/dashboard_result.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class CurrencyRepository;
class DashboardProviders;
class ExpiryAlert;
class LowStockAlert;
class OrderStatusChart;
class RevenueChartsSwitcher;
class TopProductsChart;
class QBoxLayout;
class QScrollArea;
class QuickActions;
class RecentOrdersList;
class StatsGrid;
class SyncStatusBar;
class VIconButton;
class VText;

// The home screen: the title with the greeting of the hour and day, one refresh that starts a
// full sync and recomputes every figure, and the cards in a scrolling column: the sync bar, the
// four figures, the revenue charts, the order statuses beside (or above) the best sellers, the
// quick actions, the stock alerts and the newest orders.
//
// The figures are the scope's kept ones: opening the screen again shows them at once, and only
// the refresh (or a chart's own selection) reads them anew.
class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    explicit DashboardScreen(AppScope &scope, QWidget *parent = nullptr);
    DashboardScreen(AppScope &scope, Clock clock, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // Starts a full sync without waiting for it, and reads every figure again; the cards keep
    // what they show until the new figures are in.
    void refresh();

    StatsGrid *statsGrid() const { return m_stats; }
    SyncStatusBar *syncStatusBar() const { return m_syncBar; }
    QuickActions *quickActions() const { return m_quickActions; }
    LowStockAlert *lowStockAlert() const { return m_lowStock; }
    ExpiryAlert *expiryAlert() const { return m_expiry; }
    RecentOrdersList *recentOrders() const { return m_recent; }
    RevenueChartsSwitcher *revenueCharts() const { return m_revenueCharts; }
    OrderStatusChart *orderStatusChart() const { return m_statusChart; }
    TopProductsChart *topProductsChart() const { return m_topProducts; }
    QString greetingText() const;
    DashboardProviders &providers() const { return *m_providers; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBar();
    void buildBody();
    void placeCharts();
    void follow();
    void showStats();
    void showLowStock();
    void showExpiring();
    void showRecentOrders();

    AppScope &m_scope;
    Clock m_clock;
    // Held while the screen lives: the service of the sign-in it was opened under.
    std::shared_ptr<DashboardProviders> m_providers;
    std::shared_ptr<CurrencyRepository> m_currencies;
    std::vector<DashboardResultBase::Watch> m_watches;
    VText *m_greeting = nullptr;
    VIconButton *m_refresh = nullptr;
    QScrollArea *m_scroll = nullptr;
    QBoxLayout *m_column = nullptr;
    QBoxLayout *m_chartPair = nullptr;
    RevenueChartsSwitcher *m_revenueCharts = nullptr;
    OrderStatusChart *m_statusChart = nullptr;
    TopProductsChart *m_topProducts = nullptr;
    SyncStatusBar *m_syncBar = nullptr;
    StatsGrid *m_stats = nullptr;
    QuickActions *m_quickActions = nullptr;
    LowStockAlert *m_lowStock = nullptr;
    ExpiryAlert *m_expiry = nullptr;
    RecentOrdersList *m_recent = nullptr;
};
