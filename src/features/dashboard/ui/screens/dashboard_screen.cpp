/*
 * Builds the dashboard page, a fixed bar above a scrolling column of cards, and keeps the figures,
 * stock alerts and recent orders in step with their results. The widgets are made first, then
 * follow() connects the results, takes the watches and fills the cards once. From then on each
 * change signal leads to a show method that reads the whole result again, so no card depends on
 * having seen earlier signals. The charts are handed the scope and are not filled from here.
 */
#include "features/dashboard/ui/screens/dashboard_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/utils/formatters.h"
#include "features/currency/data/currency_repository.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/dashboard_greeting.h"
#include "features/dashboard/ui/widgets/dashboard_language.h"
#include "features/dashboard/ui/widgets/order_status_chart.h"
#include "features/dashboard/ui/widgets/quick_actions.h"
#include "features/dashboard/ui/widgets/recent_orders_list.h"
#include "features/dashboard/ui/widgets/revenue_charts_switcher.h"
#include "features/dashboard/ui/widgets/stats_grid.h"
#include "features/dashboard/ui/widgets/stock_alert_card.h"
#include "features/dashboard/ui/widgets/sync_status_bar.h"
#include "features/dashboard/ui/widgets/top_products_chart.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QResizeEvent>
#include <QScrollArea>

namespace {
constexpr int dashboardBarHeight = 68;
constexpr int dashboardCardGap = 16;
// Added below the last card, so it can be scrolled clear of the window's lower edge.
constexpr int dashboardEndSpace = 80;
} // namespace

DashboardScreen::DashboardScreen(AppScope &scope, QWidget *parent) : DashboardScreen(scope, &DateTime::now, parent) {}

// The clock is moved into its member, so the build steps must use m_clock. The scope is kept by
// reference and used again on each refresh, so it has to outlive the screen.
DashboardScreen::DashboardScreen(AppScope &scope, Clock clock, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_clock(std::move(clock)), m_providers(scope.service<DashboardProviders>()),
      m_currencies(scope.service<CurrencyRepository>())
{
    setObjectName(u"dashboardScreen"_qs);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The bar goes into the page layout before the body and so sits on top. follow() comes last
    // because the show methods write into cards that buildBody() creates.
    buildBar();
    buildBody();
    follow();
}

DashboardScreen::~DashboardScreen() = default;

void DashboardScreen::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"dashboardBar"_qs);
    bar->setFixedHeight(dashboardBarHeight);
    auto *row = new QHBoxLayout(bar);
    const int padding = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new VText(DashboardLanguage::pick(this, u"Dashboard"_qs, u"لوحة التحكم"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, AppColors::ink), bar);
    title->setObjectName(u"dashboardTitle"_qs);
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    title->setMaxLines(1);
    titles->addWidget(title);
    // Passed on as milliseconds since the epoch, which QDateTime turns into the device's local
    // time for the greeting.
    const DateTime now = m_clock();
    m_greeting = new VText(DashboardGreeting::line(QDateTime::fromMSecsSinceEpoch(now.toMSecs())),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), bar);
    m_greeting->setObjectName(u"dashboardGreeting"_qs);
    m_greeting->setThemedColor(AppColors::muted, AppColors::darkInk2);
    m_greeting->setMaxLines(1);
    titles->addWidget(m_greeting);
    // The stretch gives the titles all spare width and pushes the refresh button to the far end of
    // the bar.
    row->addLayout(titles, 1);
    m_refresh = new VIconButton(VIcons::sync, DashboardLanguage::pick(this, u"Refresh Data"_qs, u"تحديث البيانات"_qs),
                                VButtonVariant::outlined, bar);
    m_refresh->setObjectName(u"dashboardRefresh"_qs);
    // Capturing `this` is enough, as the button is a descendant of the screen and is destroyed
    // with it.
    m_refresh->setOnPressed([this] { refresh(); });
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    layout()->addWidget(bar);
}

void DashboardScreen::buildBody()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"dashboardScroll"_qs);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, so with the horizontal bar off the cards have to
    // fit the width instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(u"dashboardBody"_qs);
    m_column = new QVBoxLayout(body);
    m_column->setSpacing(dashboardCardGap);

    m_syncBar = new SyncStatusBar(m_scope, m_clock, SyncStatusBar::repaintInterval, body);
    m_column->addWidget(m_syncBar);
    m_stats = new StatsGrid(body);
    m_column->addWidget(m_stats);
    m_revenueCharts = new RevenueChartsSwitcher(m_scope, m_clock, body);
    m_column->addWidget(m_revenueCharts);
    // Side by side on a wide window, equal in width and height; one above the other otherwise.
    m_chartPair = new QBoxLayout(QBoxLayout::LeftToRight);
    m_chartPair->setSpacing(dashboardCardGap);
    m_statusChart = new OrderStatusChart(m_scope, m_clock, body);
    m_topProducts = new TopProductsChart(m_scope, m_clock, body);
    m_chartPair->addWidget(m_statusChart, 1);
    m_chartPair->addWidget(m_topProducts, 1);
    m_column->addLayout(m_chartPair);
    m_quickActions = new QuickActions(body);
    m_column->addWidget(m_quickActions);
    m_lowStock = new LowStockAlert(body);
    m_column->addWidget(m_lowStock);
    m_expiry = new ExpiryAlert(m_clock, body);
    m_column->addWidget(m_expiry);
    m_recent = new RecentOrdersList(body);
    m_column->addWidget(m_recent);
    m_column->addSpacing(dashboardEndSpace);
    // Takes up the height left over in a tall window, so the cards stay together at the top
    // instead of spreading out.
    m_column->addStretch(1);
    // Hands the body, made without a parent, to the scroll area. Its layout is already set by now,
    // which QScrollArea needs in order to show the widget.
    m_scroll->setWidget(body);
    layout()->addWidget(m_scroll);
    // Sets the first margins and direction, so the layout is right before any resize arrives.
    placeCharts();
}

QString DashboardScreen::greetingText() const
{
    return m_greeting->text();
}

void DashboardScreen::refresh()
{
    // Not waited for: a skipped, failed or long cycle shows only in the sync bar, and the
    // figures are read again from what the device holds now.
    m_scope.syncEngine().requestFullSync();
    m_providers->invalidateAll();
}

void DashboardScreen::follow()
{
    DashboardProviders &p = *m_providers;
    // Connected before the watches are taken, because a watch may start a read and with it a
    // change signal.
    connect(&p.statsWithTrend(), &DashboardResultBase::changed, this, &DashboardScreen::showStats);
    connect(&p.lowStock(), &DashboardResultBase::changed, this, &DashboardScreen::showLowStock);
    connect(&p.expiringProducts(), &DashboardResultBase::changed, this, &DashboardScreen::showExpiring);
    connect(&p.recentOrders(), &DashboardResultBase::changed, this, &DashboardScreen::showRecentOrders);
    // The sales card carries the base currency's symbol, so a currency change redraws the figures
    // already held without reading them again.
    connect(m_currencies.get(), &CurrencyRepository::changed, this, &DashboardScreen::showStats);
    // The watches are stored because a returned Watch that is dropped ends its hold at once; the
    // result would then no longer be recomputed on a refresh, only marked.
    for (DashboardResultBase *result : std::initializer_list<DashboardResultBase *>{
             &p.statsWithTrend(), &p.lowStock(), &p.expiringProducts(), &p.recentOrders()})
        m_watches.push_back(result->watch());
    // A result that was computed earlier and is still current signals nothing when watched, so
    // each card is filled once by hand.
    showStats();
    showLowStock();
    showExpiring();
    showRecentOrders();
}

namespace {
// Taken at the moment of each call: the route replaces the location, leaving the dashboard.
std::function<void()> dashboardGoTo(QWidget *from, const QString &location)
{
    // The location is copied into the callback, while the widget is held as a bare pointer, so the
    // callback must not outlive it. If no router is found, the call does nothing.
    return [from, location] {
        if (Router *router = Router::of(from))
            router->go(location);
    };
}
} // namespace

void DashboardScreen::showStats()
{
    const DashboardResult<DashboardStatsWithTrend> &result = m_providers->statsWithTrend();
    // Loading is shown only while there is neither a value nor an error. A value that is present
    // is shown whatever the status, so a refresh does not blank the cards.
    if (!result.value() && result.status() != DashboardResult<DashboardStatsWithTrend>::Status::error) {
        m_stats->showLoading();
        return;
    }
    // A failed read shows no figure at all rather than zeros that look real: a dash on each
    // card, no change and no sparkline, and each card still leads to its list.
    const DashboardStatsWithTrend *figures = result.value() ? &*result.value() : nullptr;
    const auto text = [this](const QString &english, const QString &arabic) {
        return DashboardLanguage::pick(this, english, arabic);
    };
    const QString none = u"—"_qs;
    const QString symbol = m_currencies->baseCurrencySymbol();
    // Sales and orders have a seven-day series behind them, so only their cards get a change and a
    // sparkline; products and customers are plain totals. Just the sales card has a currency
    // symbol, and that too is left out when there are no figures, so the dash stands alone.
    std::array<StatItem, 4> items{{
        {VIcons::cash, VIconTileTone::accentSoft, text(u"Today's Sales"_qs, u"مبيعات اليوم"_qs),
         figures ? Formatters::amount(figures->stats.todaySales) : none,
         figures ? std::optional<QString>(symbol) : std::nullopt,
         figures ? std::optional<double>(figures->salesTrend) : std::nullopt,
         figures ? std::optional<std::vector<double>>(figures->salesSeries) : std::nullopt, dashboardGoTo(this, u"/orders"_qs)},
        {VIcons::invoice, VIconTileTone::infoSoft, text(u"Today's Orders"_qs, u"طلبات اليوم"_qs),
         figures ? QString::number(figures->stats.todayOrders) : none, std::nullopt,
         figures ? std::optional<double>(figures->ordersTrend) : std::nullopt,
         figures ? std::optional<std::vector<double>>(figures->ordersSeries) : std::nullopt, dashboardGoTo(this, u"/orders"_qs)},
        {VIcons::product, VIconTileTone::warnSoft, text(u"Total Products"_qs, u"إجمالي المنتجات"_qs),
         figures ? QString::number(figures->stats.totalProducts) : none, std::nullopt, std::nullopt, std::nullopt,
         dashboardGoTo(this, u"/products"_qs)},
        {VIcons::user, VIconTileTone::paper, text(u"Total Customers"_qs, u"إجمالي العملاء"_qs),
         figures ? QString::number(figures->stats.totalCustomers) : none, std::nullopt, std::nullopt, std::nullopt,
         dashboardGoTo(this, u"/contacts"_qs)},
    }};
    m_stats->showItems(items);
}

namespace {
// The alert cards and the order list follow their result alike: loading until a first value,
// the fallback on a failed read, else the rows (kept on show while fresher ones are read).
template <class Card, class Result> void showResultIn(Card &card, const Result &result)
{
    // The value is tested before the status, so rows that are present win over a reported error.
    if (result.value())
        card.showRows(*result.value());
    else if (result.status() == Result::Status::error)
        card.showError();
    else
        card.showLoading();
}
} // namespace

void DashboardScreen::showLowStock()
{
    showResultIn(*m_lowStock, m_providers->lowStock());
}

void DashboardScreen::showExpiring()
{
    showResultIn(*m_expiry, m_providers->expiringProducts());
}

void DashboardScreen::showRecentOrders()
{
    showResultIn(*m_recent, m_providers->recentOrders());
}

// Works on the column and the chart pair, so it must not run before buildBody() has made both.
void DashboardScreen::placeCharts()
{
    const int padding = int(ResponsiveContext::contentPadding(this));
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_chartPair->setDirection(ResponsiveContext::isTablet(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The padding and the tablet test are taken again at the new size, so the charts switch
    // between side by side and stacked while the window is being dragged.
    placeCharts();
}
