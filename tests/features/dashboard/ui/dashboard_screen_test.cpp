/*
 * Opens the whole dashboard screen through the real router and checks its figures, alerts,
 * navigation, refresh and layout at several window widths. DashboardDesk supplies the window, the
 * router and the signed-in scope, while DashboardScreenShop writes rows into that scope's
 * database. A test usually builds the desk, fills the shop, calls open and then waits for the
 * figures to load before it reads a card or clicks. Rows added after that point test what the
 * screen picks up by itself and what needs a refresh.
 */
#include "features/dashboard/ui/screens/dashboard_screen.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/ui/widgets/mini_sparkline.h"
#include "features/dashboard/ui/widgets/order_status_chart.h"
#include "features/dashboard/ui/widgets/quick_actions.h"
#include "features/dashboard/ui/widgets/recent_orders_list.h"
#include "features/dashboard/ui/widgets/revenue_charts_switcher.h"
#include "features/dashboard/ui/widgets/stats_grid.h"
#include "features/dashboard/ui/widgets/stock_alert_card.h"
#include "features/dashboard/ui/widgets/top_products_chart.h"
#include "minimal_rows.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"
#include "loopback_server.h"
#include "profiles.h"
#include "recording_pull.h"
#include "shared/widgets/v_icon_button.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The dashboard as the shell opens it, in a window of the width and language given, on a
// clock the test sets.
struct DashboardDesk
{
    TestScope scope;
    QWidget window;
    // Held by pointer so that it can be made after the sign-in and the profile, and released
    // before the window and the scope are destroyed.
    std::unique_ptr<Router> router;

    explicit DashboardDesk(int width, const QString &language = u"en"_qs, bool signIn = true)
    {
        AppLocalizations::setActive(language);
        const Qt::LayoutDirection direction = language == u"ar"_qs ? Qt::RightToLeft : Qt::LeftToRight;
        // Both the language and this direction apply to the whole application, so they are set
        // before the router builds its widgets and put back in the destructor.
        QGuiApplication::setLayoutDirection(direction);
        // A test that signs in through its own server passes false and does so after construction.
        if (signIn)
            signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        // Without margins the routed page gets the full window width, which the layout tests rely
        // on when they compare widths with the window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.setLayoutDirection(direction);
        window.resize(width, 900);
        window.show();
    }
    ~DashboardDesk()
    {
        // The teardown order counts: the window is hidden and the router released while the scope
        // still exists, since members are destroyed only after this body has run.
        window.hide();
        router.reset();
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // The result of the wait is not checked here. If the screen never appears the return value is
    // null, so callers assert on it before they use it.
    DashboardScreen *open()
    {
        router->go(u"/dashboard"_qs);
        waitUntil([&] { return screen() != nullptr; });
        return screen();
    }
    // Looks the screen up anew on each call instead of keeping a pointer, because navigation can
    // replace the screen.
    DashboardScreen *screen() const { return window.findChild<DashboardScreen *>(); }
};

// A small shop written straight into the tables: two products low on stock, one expiring, and
// sales today and yesterday.
struct DashboardScreenShop
{
    // Borrowed from the desk's scope, so the shop must not be used after the desk is gone.
    AppDatabase &db;
    int next = 0;

    // The counter is padded with zeros to twelve decimal digits, so the first id ends in
    // 000000000001. One counter serves every table, which keeps ids distinct within a shop, but a
    // second shop on the same database would start again at the same ids.
    QString id() { return u"00000000-0000-4000-8000-%1"_qs.arg(++next, 12, 10, QChar(u'0')); }
    // expiresIn counts seconds from now; left out, the expiry date is stored as null.
    void product(const QString &name, double quantity, std::optional<qint64> expiresIn = {})
    {
        const qint64 now = DateTime::now().toUnixSeconds();
        MinimalRows::insert(db, u"products"_qs, id(),
                            {{u"name"_qs, name},
                             {u"quantity"_qs, quantity},
                             {u"active"_qs, qint64(1)},
                             {u"expiry_date"_qs, expiresIn ? SqlValue(now + *expiresIn) : SqlValue()}});
    }
    // The age is subtracted from the current time, so a larger secondsAgo means an older order.
    QString order(double amount, qint64 secondsAgo, const QString &status = u"completed"_qs)
    {
        const QString orderId = id();
        MinimalRows::insert(db, u"orders"_qs, orderId,
                            {{u"order_amount"_qs, amount},
                             {u"order_status"_qs, status},
                             {u"created_at"_qs, DateTime::now().toUnixSeconds() - secondsAgo}});
        return orderId;
    }
    void baseCurrency(const QString &symbol)
    {
        MinimalRows::insert(db, u"currencies"_qs, id(),
                            {{u"currency_code"_qs, u"SAR"_qs}, {u"currency_symbol"_qs, symbol}, {u"is_base"_qs, qint64(1)}});
        // Announces the change once the row is stored, since a dashboard already open is expected
        // to show the new symbol without a refresh.
        await(db.run([](SqlConnection &c) { c.markTablesChanged({u"currencies"_qs}); }));
    }
};

// Seconds since local midnight, so "today" and "yesterday" stay so whenever the test runs.
qint64 sinceMidnight()
{
    // The clock is read once, so both terms belong to the same day even if midnight passes during
    // the call. At 01:00 on an ordinary day the result is 3600.
    const QDateTime now = QDateTime::currentDateTime();
    return now.toSecsSinceEpoch() - QDateTime(now.date(), QTime(0, 0)).toSecsSinceEpoch();
}

// Builds the instant from local wall time on one fixed date, so the hour and weekday in the
// greeting do not depend on the machine's time zone.
DateTime localTime(int hour, int minute)
{
    return DateTime::fromMSecs(QDateTime(QDate(2026, 1, 7), QTime(hour, minute)).toMSecsSinceEpoch());
}

} // namespace

TEST(DashboardScreen, TheGreetingTurnsAtNoonInArabicWhateverTheLanguage)
{
    TestScope scope;
    signInOffline(scope);
    for (const QString &language : {u"en"_qs, u"ar"_qs}) {
        AppLocalizations::setActive(language);
        // 2026-01-07 was a Wednesday.
        DashboardScreen morning(scope.appScope(), [] { return localTime(11, 59); });
        // 11:59 and 12:00 are the last minute before the turn and the first after it. The clock is
        // passed in as a function, so neither screen looks at the real time.
        DashboardScreen afternoon(scope.appScope(), [] { return localTime(12, 0); });
        EXPECT_EQ(morning.greetingText(), u"صباح الخير · الأربعاء"_qs) << language.toStdString();
        EXPECT_EQ(afternoon.greetingText(), u"مساء الخير · الأربعاء"_qs) << language.toStdString();
    }
    AppLocalizations::clearActive();
}

TEST(DashboardScreen, TheFigureCardsFollowTheGridsOwnWidthBesideTheSidebar)
{
    struct Case
    {
        // The window width, and the number of cards expected in a row at that width.
        int window;
        int across;
    };
    for (const Case &c : {Case{1280, 4}, Case{800, 2}, Case{400, 2}}) {
        DashboardDesk desk(c.window);
        DashboardScreen *screen = desk.open();
        ASSERT_TRUE(screen);
        StatsGrid *grid = screen->statsGrid();
        // Widths mean nothing until the grid has been laid out, so the test waits for real
        // geometry before it measures.
        ASSERT_TRUE(waitUntil([&] { return grid->width() > 0 && !grid->card(0)->geometry().isEmpty(); }));
        QTest::qWait(1);
        const int w = grid->width();
        EXPECT_EQ(StatsGrid::perRow(w), c.across) << c.window << " px, grid " << w;
        // While the figures load, the skeletons stand in for the cards, so whichever of the two is
        // on show is measured.
        const QRect first = grid->isLoading() ? grid->findChild<QWidget *>(u"statSkeleton1"_qs)->geometry()
                                              : grid->card(0)->geometry();
        EXPECT_EQ(first.width(), StatsGrid::cardWidth(w)) << c.window;
        // Four across at 1280 leaves each card far wider than the 150 it needs.
        if (c.window == 1280) {
            EXPECT_GE(first.width(), 220);
        }
        // From 600 pixels on, 260 are taken off for the sidebar: the grid may be at most 1020 wide
        // in a 1280 window and 540 in an 800 one, while at 400 nothing is taken off.
        EXPECT_LE(grid->width(), c.window - (c.window >= 600 ? 260 : 0)) << "inside the page, not the window";
    }
}

TEST(DashboardScreen, QuickActionsReplaceTheLocationOrPushOverTheDashboard)
{
    struct Case
    {
        const char *tile;
        const char *path;
        // True when the dashboard stays underneath the new page, false when the new location
        // replaces it.
        bool pushed;
    };
    for (const Case &c : {Case{"quickNewSale", "/pos", false}, Case{"quickReceipt", "/vouchers/quick-receipt", true},
                          Case{"quickPayment", "/vouchers/quick-payment", true},
                          Case{"quickNewVoucher", "/vouchers", false}}) {
        DashboardDesk desk(1280);
        DashboardScreen *screen = desk.open();
        ASSERT_TRUE(screen);
        auto *tile = screen->quickActions()->findChild<QuickActionTile *>(QString::fromLatin1(c.tile));
        ASSERT_TRUE(tile) << c.tile;
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return desk.router->currentPath() == QString::fromLatin1(c.path); })) << c.tile;
        // A pushed receipt leaves the stack as /dashboard and then /vouchers/quick-receipt, while
        // a new sale leaves /pos alone. Comparing the path by itself would not tell the two apart.
        const QStringList expected = c.pushed ? QStringList{u"/dashboard"_qs, QString::fromLatin1(c.path)}
                                              : QStringList{QString::fromLatin1(c.path)};
        EXPECT_EQ(desk.router->stackPaths(), expected) << c.tile;
    }
}

TEST(DashboardScreen, RefreshingTwiceWithinTheCooldownStartsOneCycle)
{
    // No offline sign-in here, because the test signs in through the loopback server below.
    DashboardDesk desk(1280, u"en"_qs, false);
    LoopbackServer server(desk.scope);
    auto calls = std::make_shared<RecordingPull::Calls>();
    // The recording factory is set before the sign-in, so that a data sync started from then on is
    // counted in calls.
    desk.scope.appScope().setDataSyncServiceFactory(RecordingPull::factory(calls));
    server.signInDemo(desk.scope);
    DashboardScreen *screen = desk.open();
    ASSERT_TRUE(screen);
    SyncEngine &engine = desk.scope.appScope().syncEngine();
    int finished = 0;
    QObject::connect(&engine, &SyncEngine::fullSyncFinished, [&] { ++finished; });
    auto *refresh = screen->findChild<VIconButton *>(u"dashboardRefresh"_qs);
    ASSERT_TRUE(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    // At least one finished cycle is asked for, not exactly one, because cycles may also finish
    // that the click did not start. The engine must be idle too, or the count taken next could
    // still move.
    ASSERT_TRUE(waitUntil([&] { return finished >= 1 && !engine.isBusy(); }));
    const int before = finished;
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The second click still ends in one more finished signal, yet the log must hold a single
    // "all" pull. Within the cooldown a refresh therefore completes without pulling again.
    ASSERT_TRUE(waitUntil([&] { return finished == before + 1; }));
    EXPECT_EQ(calls->log.count(u"all"_qs), 1);
    // The server is declared after the desk and so destroyed before it; reports still on their way
    // are waited for while it can answer them.
    EXPECT_TRUE(waitUntil([&] { return engine.reportsInFlight() == 0; }));
}

TEST(DashboardScreen, TheCardsShowTheShopsFiguresAndRowsOnceRead)
{
    DashboardDesk desk(1280);
    DashboardScreenShop shop{desk.scope.database()};
    // Half the time since midnight always falls between midnight and now: at 10:00 it is 18000
    // seconds ago, which is 05:00 today.
    const qint64 today = sinceMidnight() / 2;
    shop.product(u"Basmati Rice"_qs, 2);
    shop.product(u"Olive Oil"_qs, 9.5);
    // Five days and a spare hour, so that the whole days left stay at 5 while the test runs
    // instead of dropping to 4.
    shop.product(u"Fresh Milk"_qs, 40, 5 * 86400 + 3600);
    shop.order(100, today);
    shop.order(50, today + 1);
    // An hour more than the time since midnight lands at about 23:00 yesterday, outside today's
    // sales and count.
    shop.order(200, sinceMidnight() + 3600);
    DashboardScreen *screen = desk.open();
    ASSERT_TRUE(screen);
    StatsGrid *grid = screen->statsGrid();
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading(); }));
    // Only today's two orders count here: 100 and 50 make 150.00 and a count of 2. The third card
    // counts all three products, whatever their stock.
    EXPECT_EQ(grid->card(0)->item().value, u"150.00"_qs);
    EXPECT_EQ(grid->card(1)->item().value, u"2"_qs);
    EXPECT_EQ(grid->card(2)->item().value, u"3"_qs);
    // Yesterday 200, today 150: down a quarter, and the sparkline turns brick red.
    EXPECT_EQ(grid->card(0)->deltaLabel()->text(), u"▼ 25.0%"_qs);
    EXPECT_TRUE(grid->card(0)->sparkline()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return screen->lowStockAlert()->view() == StockAlertCard::View::rows; }));
    EXPECT_EQ(screen->lowStockAlert()->rowNames(), (QStringList{u"Basmati Rice"_qs, u"Olive Oil"_qs}));
    EXPECT_EQ(screen->lowStockAlert()->countText(), u"2 items low on stock"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->expiryAlert()->view() == StockAlertCard::View::rows; }));
    EXPECT_EQ(screen->expiryAlert()->rowPills().at(0).text, u"5 days left"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->recentOrders()->view() == RecentOrdersList::View::rows; }));
    // The recent list is not limited to today, so yesterday's order makes the third row.
    EXPECT_EQ(screen->recentOrders()->rowCount(), 3);
}

TEST(DashboardScreen, AFailedReadShowsADashOnEachFigureThatStillLeadsToItsList)
{
    DashboardDesk desk(1280);
    DashboardScreenShop shop{desk.scope.database()};
    shop.product(u"Basmati Rice"_qs, 2);
    // The orders are gone from the file: every figure that reads them fails; the products do not.
    await(desk.scope.database().rawExecute(u"DROP TABLE orders"_qs));
    DashboardScreen *screen = desk.open();
    ASSERT_TRUE(screen);
    StatsGrid *grid = screen->statsGrid();
    // Loading has to end after a failed read as well, or the cards would keep their skeletons.
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading(); }));
    // All four cards must show the dash, the product count included, although the products table
    // is intact. Change and sparkline are hidden, and the card can still be tapped.
    for (int i = 0; i < 4; ++i) {
        DashboardStatCard *card = grid->card(i);
        EXPECT_EQ(card->valueLabel()->text(), u"—"_qs) << i;
        EXPECT_FALSE(card->deltaLabel()->isVisible()) << i;
        EXPECT_FALSE(card->sparkline()->isVisible()) << i;
        EXPECT_TRUE(card->isTappable()) << i;
    }
    // A failed read of the recent orders ends in the same view as a shop without orders.
    ASSERT_TRUE(waitUntil([&] { return screen->recentOrders()->view() == RecentOrdersList::View::empty; }));
    ASSERT_TRUE(waitUntil([&] { return screen->lowStockAlert()->view() == StockAlertCard::View::rows; }))
        << "one failed figure leaves the others alone";
    QTest::mouseClick(grid->card(0), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return desk.router->currentPath() == u"/orders"_qs; }));
}

TEST(DashboardScreen, EachFigureAndViewAllLeadToTheirList)
{
    struct Case
    {
        // The index of the figure card to click; -1 stands for the "view all" control of the
        // recent orders.
        int card;
        const char *path;
    };
    for (const Case &c : {Case{0, "/orders"}, Case{1, "/orders"}, Case{2, "/products"}, Case{3, "/contacts"},
                          Case{-1, "/orders"}}) {
        // Each case gets a desk of its own, because the click leaves the dashboard.
        DashboardDesk desk(1280);
        DashboardScreen *screen = desk.open();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitUntil([&] { return !screen->statsGrid()->isLoading(); }));
        QWidget *target = c.card >= 0 ? static_cast<QWidget *>(screen->statsGrid()->card(c.card))
                                      : screen->recentOrders()->findChild<QWidget *>(u"recentOrdersViewAll"_qs);
        QTest::mouseClick(target, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return desk.router->currentPath() == QString::fromLatin1(c.path); })) << c.card;
        EXPECT_EQ(desk.router->stackPaths(), QStringList{QString::fromLatin1(c.path)}) << "the location is replaced";
    }
}

TEST(DashboardScreen, TheRefreshReadsTheFiguresAgainKeepingTheOldOnesOnShowMeanwhile)
{
    DashboardDesk desk(1280);
    DashboardScreenShop shop{desk.scope.database()};
    shop.order(100, sinceMidnight() / 2);
    DashboardScreen *screen = desk.open();
    ASSERT_TRUE(screen);
    StatsGrid *grid = screen->statsGrid();
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading(); }));
    EXPECT_EQ(grid->card(0)->item().value, u"100.00"_qs);

    // A sale made at the till shows only after the refresh.
    shop.order(25, sinceMidnight() / 2);
    // Lets the event loop run for a while, so that an unwanted reread would have time to change
    // the card before the check.
    QTest::qWait(20);
    EXPECT_EQ(grid->card(0)->item().value, u"100.00"_qs);
    QTest::mouseClick(screen->findChild<VIconButton *>(u"dashboardRefresh"_qs), Qt::LeftButton);
    // Checked right after the click, before the test waits again, so this sees the card while the
    // refresh is under way.
    EXPECT_FALSE(grid->isLoading()) << "the shown figures stay until the new ones are in";
    EXPECT_EQ(grid->card(0)->item().value, u"100.00"_qs);
    EXPECT_TRUE(waitUntil([&] { return grid->card(0)->item().value == u"125.00"_qs; }));

    // Leaving and coming back shows the kept figures at once.
    desk.router->go(u"/more"_qs);
    DashboardScreen *again = desk.open();
    ASSERT_TRUE(again);
    // No wait comes before this check: the figures must already be there when the screen opens,
    // not be read anew behind skeletons.
    EXPECT_FALSE(again->statsGrid()->isLoading());
    EXPECT_EQ(again->statsGrid()->card(0)->item().value, u"125.00"_qs);
}

TEST(DashboardScreen, TheSalesCardCarriesTheBaseCurrencyAndFollowsItsChange)
{
    DashboardDesk desk(1280);
    DashboardScreen *screen = desk.open();
    ASSERT_TRUE(screen);
    StatsGrid *grid = screen->statsGrid();
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading(); }));
    EXPECT_FALSE(grid->card(0)->suffixLabel()->isVisible()) << "no base currency, no symbol";
    DashboardScreenShop shop{desk.scope.database()};
    // The currency is added with the screen already open, so the symbol has to reach a card that
    // was built without one.
    shop.baseCurrency(u"SAR"_qs);
    EXPECT_TRUE(waitUntil([&] { return grid->card(0)->suffixLabel()->text() == u"SAR"_qs; }));
    EXPECT_TRUE(grid->card(0)->suffixLabel()->isVisible());
    EXPECT_FALSE(grid->card(1)->suffixLabel()->isVisible()) << "only the sales carry it";
}

TEST(DashboardScreen, TheStatusAndBestSellerChartsSitSideBySideOnlyOnAWideWindow)
{
    // One width on each side of the 600 pixel limit, so both arrangements are covered.
    for (const int width : {1280, 400}) {
        DashboardDesk desk(width);
        DashboardScreen *screen = desk.open();
        ASSERT_TRUE(screen);
        QWidget *status = screen->orderStatusChart();
        QWidget *top = screen->topProductsChart();
        ASSERT_TRUE(waitUntil([&] { return status->width() > 0 && top->width() > 0; }));
        if (width >= 600) {
            EXPECT_EQ(status->y(), top->y());
            // One pixel of difference is allowed because an odd width cannot be split evenly: 1001
            // gives 500 and 501.
            EXPECT_NEAR(status->width(), top->width(), 1);
            EXPECT_EQ(status->height(), top->height());
        } else {
            // Stacked: the best sellers start further down, at the same left edge as the status
            // chart.
            EXPECT_GT(top->y(), status->y());
            EXPECT_EQ(status->x(), top->x());
        }
        EXPECT_LT(screen->revenueCharts()->y(), status->y()) << "the revenue first";
    }
}
