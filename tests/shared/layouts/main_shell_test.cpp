/*
 * Runs the application's router in a real window and checks the frame around its pages: sidebar or
 * bottom bar, tiles by permission, badge, sync row, back action and logout. The window helper
 * signs in, sets a profile and opens the dashboard, after which tests change the width, the
 * location, the profile or database rows. Raw writes name the tables they touch, which is how the
 * shell's watches learn of them, and the tests then wait for the label to follow. The sync engine
 * is paused throughout, so queue rows change only when a test changes them. Since a new profile
 * can rebuild the sidebar, widgets are looked up again afterwards.
 */
#include "shared/layouts/main_shell.h"

#include "app/app_routes.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_status_pill.h"
#include "shared/widgets/v_toast.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

namespace {
using namespace std::chrono_literals;

// A signed-in window showing the application's router, as the root window does.
class ShellWindow
{
public:
    // The order counts: sign-in and profile are in place before the router is made, so its first
    // location is decided for a signed-in user, and the dashboard is opened once the window is
    // laid out and shown.
    explicit ShellWindow(TestScope &scope, CurrentUserProfile profile = profileWith(1, {}), int width = 1280)
    {
        // These tests set the queue's rows themselves: a cycle the window's activation starts
        // would claim, revive or send them meanwhile (to a loopback shop where nothing answers).
        scope.appScope().syncEngine().pause();
        await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), QStringLiteral("token")));
        scope.appScope().currentUserProfile().setProfile(std::move(profile));
        router = AppRoutes::makeRouter(scope.appScope());
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(router->view());
        window.resize(width, 800);
        window.show();
        go(QStringLiteral("/dashboard"));
    }
    // Events are processed so that the new page and whatever follows the location are in place
    // when the call returns.
    void go(const QString &path)
    {
        router->go(path);
        QCoreApplication::processEvents();
    }
    void resize(int width)
    {
        window.resize(width, 800);
        QCoreApplication::processEvents();
    }
    MainShell *shell() const { return window.findChild<MainShell *>(); }
    template <class T = QWidget> T *find(const QString &name) const { return window.findChild<T *>(name); }
    // Visibility is asked relative to the window, so a widget counts as shown when nothing between
    // it and the window is hidden. A widget that does not exist counts as not shown.
    bool shown(const QString &name) const
    {
        QWidget *w = find(name);
        return w && w->isVisibleTo(&window);
    }
    // Paths of the visible tiles in the order of the widget tree. The permission tests compare
    // whole lists, so the order of the tiles is checked as well.
    QStringList tilePaths() const
    {
        QStringList out;
        for (auto *tile : window.findChildren<QAbstractButton *>()) {
            if (tile->objectName().startsWith(u"sidebarTile:") && tile->isVisibleTo(&window))
                out << tile->property("navPath").toString();
        }
        return out;
    }
    // The 13 characters cut off are the prefix "sidebarGroup:", which leaves the name of the
    // group.
    QStringList groupHeaders() const
    {
        QStringList out;
        for (auto *label : window.findChildren<QLabel *>())
            if (label->objectName().startsWith(u"sidebarGroup:") && label->isVisibleTo(&window))
                out << label->objectName().mid(13);
        return out;
    }

    // Declared before the window, so it is destroyed after it: the router's view is a child of the
    // window and goes while the router still exists.
    std::unique_ptr<Router> router;
    QWidget window;
};

// The bottom of the last row of the page's list, in the window, once it is scrolled to its end.
std::optional<int> lastRowBottom(QWidget *page, QWidget *window)
{
    // Takes the first visible area that can really scroll and moves it to its end. Without such an
    // area the result is empty, which the caller treats as a failure, since a list that fits the
    // page would prove nothing about covered rows.
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisibleTo(window) || area->verticalScrollBar()->maximum() <= 0)
            continue;
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        // An item view paints its rows, so there is no widget to measure; the rectangle of the
        // last model row is asked for and mapped from the viewport.
        if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            return view->viewport()->mapTo(window, view->visualRect(last).bottomLeft()).y();
        }
        // In a plain scroll area the lowest child is measured and not the content widget, whose
        // height would include the free space left below for the buttons.
        if (auto *scroll = qobject_cast<QScrollArea *>(area)) {
            QWidget *content = scroll->widget();
            return content->mapTo(window, content->childrenRect().bottomLeft()).y();
        }
    }
    return std::nullopt;
}
} // namespace

// The buttons floating over the page's bottom (the round point-of-sale button at 400 px, a
// list's add button at every width) leave the list's last row uncovered once it is scrolled to
// its end.
TEST(MainShell, theFloatingButtonsLeaveTheLastRowOfAListUncovered)
{
    struct Case
    {
        const char *path;
        int width;
        const char *button;
    };
    const Case cases[] = {
        {"/categories", 1280, "categoryAddButton"},
        {"/categories", 400, "categoryAddButton"},
        {"/categories", 400, "bottomBarPosButton"},
        {"/more", 400, "bottomBarPosButton"},
    };
    TestScope scope;
    QStringList rows;
    // Forty rows are more than fit in a window 800 high, so the list has to scroll. The number is
    // padded to two digits, so 7 gives ('c07', 'Category 07').
    for (int i = 0; i < 40; ++i)
        rows << u"('c%1', 'Category %1')"_qs.arg(i, 2, 10, QLatin1Char('0'));
    execute(scope.database(), u"INSERT INTO categories (id, name) VALUES "_qs + rows.join(u", "_qs));
    ShellWindow w(scope, profileWith(1, {}), 1280);
    // One window serves all the cases, so pages and buttons of an earlier case can still be around
    // in a later one.
    for (const Case &c : cases) {
        const std::string where = std::string(c.path) + " at " + std::to_string(c.width) + ", " + c.button;
        w.resize(c.width);
        w.go(QString::fromLatin1(c.path));
        // One round of events may not be enough: rows arrive from the database and are laid out
        // after that.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // The page left behind may still be there, hidden, with a button of the same name.
        QWidget *button = w.router->currentPage()->findChild<QWidget *>(QString::fromLatin1(c.button));
        // The page is searched first for its own add button; the round button belongs to the
        // bottom bar and is found only in the window.
        if (!button)
            button = w.find(QString::fromLatin1(c.button));
        ASSERT_TRUE(button && button->isVisibleTo(&w.window)) << where;
        const std::optional<int> bottom = lastRowBottom(w.router->currentPage(), &w.window);
        ASSERT_TRUE(bottom) << where << ": the list scrolls";
        const int buttonTop = button->mapTo(&w.window, QPoint(0, 0)).y();
        // y grows downwards, so the row is free when its bottom lies no lower than the top of the
        // button.
        EXPECT_LE(*bottom, buttonTop) << where;
    }
}

TEST(MainShell, theSidebarShowsFrom600WideAndTheBottomBarBelowWhileThePageStays)
{
    TestScope scope;
    ShellWindow w(scope, profileWith(1, {}), 1280);
    MainShell *shell = w.shell();
    ASSERT_TRUE(shell);
    // A QPointer turns null when its widget is destroyed, so a page that was rebuilt on a switch
    // cannot pass for the old one.
    QPointer<QWidget> page = w.router->currentPage();
    // 600 is the first wide width and 599 the last narrow one. From there the list jumps back and
    // forth, so the layout changes in both directions.
    for (const auto &[width, wide] :
         std::vector<std::pair<int, bool>>{{600, true}, {599, false}, {1280, true}, {360, false}}) {
        w.resize(width);
        EXPECT_EQ(shell->isWide(), wide) << width;
        EXPECT_EQ(w.shown(u"sidebar"_qs), wide) << width;
        EXPECT_EQ(w.shown(u"bottomBar"_qs), !wide) << width;
        EXPECT_EQ(w.shown(u"bottomBarPosButton"_qs), !wide) << width;
        EXPECT_EQ(w.router->currentPage(), page.data()) << "the open page survives the switch";
        EXPECT_TRUE(page->isVisibleTo(&w.window));
    }
    EXPECT_EQ(w.shell(), shell);
}

// A tile shows when the profile has the permission of its path, and a group header when at least
// one of its tiles shows.
TEST(MainShell, theSidebarOffersWhatTheRoleMayOpen)
{
    using P = ModulePermission;
    struct Case
    {
        const char *what;
        CurrentUserProfile profile;
        QStringList headers;
        QStringList tiles;
        bool posButton;
    };
    // In the order of the sidebar, since the lists are compared position by position.
    const QStringList allTiles = {u"/dashboard"_qs,     u"/orders"_qs,
                                  u"/purchase"_qs,      u"/vouchers"_qs,
                                  u"/returns/sales"_qs, u"/returns/purchase"_qs,
                                  u"/products"_qs,      u"/categories"_qs,
                                  u"/brands"_qs,        u"/units"_qs,
                                  u"/stock"_qs,         u"/stock-take"_qs,
                                  u"/service-items"_qs, u"/accounts"_qs,
                                  u"/currency"_qs,      u"/tax"_qs,
                                  u"/fixed-assets"_qs,  u"/contacts"_qs,
                                  u"/partners"_qs,      u"/hr"_qs,
                                  u"/users"_qs,         u"/reports"_qs,
                                  u"/settings"_qs};
    const QStringList allHeaders = {u"Dashboard"_qs, u"Orders"_qs,  u"Products"_qs, u"Accounts"_qs,
                                    u"Contacts"_qs,  u"Reports"_qs, u"Settings"_qs};
    // Role 1 sees everything even with an empty list of permissions, while role 4 sees what its
    // list allows. /service-items needs no permission, which is why it and its header Products
    // appear in every case. The pos permission adds no tile, just the button.
    const Case cases[] = {
        {"role 1, whatever its list", profileWith(1, {}), allHeaders, allTiles, true},
        {"order alone",
         profileWith(4, {P::order}),
         {u"Orders"_qs, u"Products"_qs},
         {u"/orders"_qs, u"/service-items"_qs},
         false},
        {"account brings tax too",
         profileWith(4, {P::account, P::pos}),
         {u"Products"_qs, u"Accounts"_qs},
         {u"/service-items"_qs, u"/accounts"_qs, u"/tax"_qs},
         true},
        {"the empty profile", CurrentUserProfile{}, {u"Products"_qs}, {u"/service-items"_qs}, false},
    };
    // Each case gets a database and a window of its own, so nothing of the previous profile can
    // linger.
    for (const Case &c : cases) {
        TestScope scope;
        ShellWindow w(scope, c.profile);
        EXPECT_EQ(w.groupHeaders(), c.headers) << c.what;
        EXPECT_EQ(w.tilePaths(), c.tiles) << c.what;
        EXPECT_EQ(w.shown(u"sidebarPosButton"_qs), c.posButton) << c.what;
        EXPECT_TRUE(w.shown(u"sidebarLogout"_qs)) << c.what;
    }
}

// The profile is replaced while the window is open: reports give way to hr without a new sign-in,
// and the tile that needs no permission stays.
TEST(MainShell, theSidebarFollowsAChangeOfPermissions)
{
    TestScope scope;
    ShellWindow w(scope, profileWith(4, {ModulePermission::report}));
    EXPECT_EQ(w.tilePaths(), (QStringList{u"/service-items"_qs, u"/reports"_qs}));
    scope.appScope().currentUserProfile().setProfile(profileWith(4, {ModulePermission::hr}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.tilePaths(), (QStringList{u"/service-items"_qs, u"/hr"_qs}));
}

TEST(MainShell, theLocationPicksTheSelectedTileAndBottomEntry)
{
    // The entry that leads to the location's module: Home, Orders and Accounts their own, More
    // every module the More screen offers; the till has the round button and no entry.
    const std::pair<const char *, int> indexes[] = {
        {"/dashboard", 0},
        {"/orders", 1},
        {"/orders/5/refund", 1},
        {"/accounts/add", 2},
        {"/accounts/3/statement", 2},
        {"/more", 3},
        {"/categories", 3},
        {"/categories/edit/2", 3},
        {"/brands", 3},
        {"/units", 3},
        {"/stock", 3},
        {"/opening-inventory", 3},
        {"/returns/sales", 3},
        {"/returns/purchase/4", 3},
        {"/purchase-invoices/7", 3},
        {"/stock-take/1/count", 3},
        {"/vouchers/9", 3},
        {"/settings/print", 3},
        {"/tax", 3},
        {"/pos", -1},
        {"/nowhere", -1},
    };
    for (const auto &[path, index] : indexes)
        EXPECT_EQ(MainShell::navIndexFor(QString::fromLatin1(path)), index) << path;
    // The entries are numbered 0 to 3, so 4 is the first number outside and gives an empty path.
    EXPECT_EQ(MainShell::navPathFor(3), u"/more"_qs);
    EXPECT_TRUE(MainShell::navPathFor(4).isEmpty());

    TestScope scope;
    ShellWindow w(scope);
    // "/purchase-invoices" does not begin with "/purchase/", yet it selects that tile: the match
    // goes through the module that owns the path, not through the tile's own path.
    w.go(u"/purchase-invoices/7"_qs);
    // Collects all selected tiles instead of looking for one, so a second tile selected by mistake
    // makes the comparison fail.
    auto selectedTiles = [&] {
        QStringList out;
        for (auto *tile : w.window.findChildren<QAbstractButton *>())
            if (tile->objectName().startsWith(u"sidebarTile:") && tile->property("selected").toBool())
                out << tile->property("navPath").toString();
        return out;
    };
    EXPECT_EQ(selectedTiles(), QStringList{u"/purchase"_qs});
    w.go(u"/orders/12"_qs);
    EXPECT_EQ(selectedTiles(), QStringList{u"/orders"_qs});
    // A stock take is not Stock Management, whose path starts its own.
    w.go(u"/stock-take/1/count"_qs);
    EXPECT_EQ(selectedTiles(), QStringList{u"/stock-take"_qs});
    w.go(u"/opening-inventory"_qs);
    EXPECT_EQ(selectedTiles(), QStringList{u"/stock"_qs});
    QTest::mouseClick(w.find<QAbstractButton>(u"sidebarTile:/currency"_qs), Qt::LeftButton);
    // A stack of one entry shows that the tile replaced the location and did not push onto it.
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/currency"_qs});
    EXPECT_EQ(selectedTiles(), QStringList{u"/currency"_qs});
    w.resize(400);
    // Asks all four entries, so the till's case can be told apart: there the list must come back
    // empty.
    auto selectedEntry = [&] {
        QList<int> out;
        for (int i = 0; i < 4; ++i)
            if (w.find<QAbstractButton>(u"bottomNav%1"_qs.arg(i))->property("selected").toBool())
                out << i;
        return out;
    };
    // The location is still /currency from the click in the sidebar; it has no entry of its own in
    // the bar and so falls to More.
    EXPECT_EQ(selectedEntry(), QList<int>{3});
    w.go(u"/orders/12"_qs);
    EXPECT_EQ(selectedEntry(), QList<int>{1});
    w.go(u"/categories"_qs);
    EXPECT_EQ(selectedEntry(), QList<int>{3});
    w.go(u"/pos"_qs);
    EXPECT_EQ(selectedEntry(), QList<int>{});
    const QStringList labels = {u"Home"_qs, u"Orders"_qs, u"Accounts"_qs, u"More"_qs};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.find<QAbstractButton>(u"bottomNav%1"_qs.arg(i))->text(), labels[i]);

    // The bottom entries go where they say, replacing the location.
    QTest::mouseClick(w.find<QAbstractButton>(u"bottomNav3"_qs), Qt::LeftButton);
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/more"_qs});
    QTest::mouseClick(w.find<QAbstractButton>(u"bottomBarPosButton"_qs), Qt::LeftButton);
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/pos"_qs});
}

TEST(MainShell, thePendingOrdersBadgeCountsPendingOrders)
{
    // Zero gives an empty text, so no badge has anything to show, and above 99 the number is
    // capped: 100 and 250 both read "99+".
    const std::pair<int, const char *> badges[] = {{0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto &[count, text] : badges)
        EXPECT_EQ(MainShell::badgeText(count), QString::fromLatin1(text)) << count;

    TestScope scope;
    // A width of 400 gives the narrow layout, whose bottom bar holds the entry with the badge.
    ShellWindow w(scope, profileWith(1, {}), 400);
    auto *orders = w.find<QAbstractButton>(u"bottomNav1"_qs);
    ASSERT_TRUE(orders);
    // Three orders are written and two of them are pending, so a badge that counted every order
    // would read 3.
    for (const char *status : {"pending", "pending", "completed"})
        await(scope.database().rawExecute(
            u"INSERT INTO orders (id, order_amount, order_status) VALUES (?, 10, ?)"_qs,
            {QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromLatin1(status)}, {u"orders"_qs}));
    EXPECT_TRUE(waitUntil([&] { return orders->property("badge").toString() == u"2"; }))
        << orders->property("badge").toString().toStdString();
}

TEST(MainShell, theSyncRowCountsRowsStillToSendAndNeverHidesGivenUpOnes)
{
    TestScope scope;
    ShellWindow w(scope);
    auto *pill = w.find<VStatusPill>(u"syncStatusPill"_qs);
    ASSERT_TRUE(pill);
    // The starting point is an empty queue. Waiting for it matters because the first count arrives
    // only after the window is up.
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Complete"; }));
    EXPECT_EQ(pill->tone(), VStatusTone::ok);

    // Writes a queue row with no tenant; such rows count for whoever is signed in, as the next
    // test shows.
    auto enqueue = [&](const char *status, int retries) {
        await(scope.database().rawExecute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                                          u"endpoint, method, status, retry_count) "
                                          "VALUES ('order', 'o', 'create', '{}', '/orders', 'POST', ?, ?)"_qs,
                                          {QString::fromLatin1(status), qint64(retries)}, {u"sync_queue"_qs}));
    };
    for (int i = 0; i < 3; ++i)
        enqueue("pending", 0);
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Pending Sync: 3"; })) << pill->label().toStdString();
    EXPECT_EQ(pill->tone(), VStatusTone::warn);

    enqueue("failed", 10); // given up: not waiting any more, but not sent either
    enqueue("failed", 10);
    // Completing the pending rows leaves just the two given-up ones, so the label has to turn from
    // waiting to failed and must not read as complete.
    await(scope.database().rawExecute(u"UPDATE sync_queue SET status = 'completed' WHERE status = 'pending'"_qs, {},
                                      {u"sync_queue"_qs}));
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Failed: 2"; })) << pill->label().toStdString();
    EXPECT_EQ(pill->tone(), VStatusTone::danger);

    // The row returns to complete once the failed rows are gone, so the failure is read from the
    // queue and not remembered by the label.
    await(scope.database().rawExecute(u"DELETE FROM sync_queue WHERE status = 'failed'"_qs, {}, {u"sync_queue"_qs}));
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Complete"; })) << pill->label().toStdString();
}

TEST(MainShell, theSyncRowCountsChangesBeingSentAndOnlyTheGivenUpOnesThisTenantCanActOn)
{
    TestScope scope;
    ShellWindow w(scope);
    auto *pill = w.find<VStatusPill>(u"syncStatusPill"_qs);
    ASSERT_TRUE(pill);
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Complete"; }));
    // Read from the running scope, so the rows below carry the same tenant the queue compares them
    // with. If it were empty, they could not be told from rows without a tenant.
    const QString tenant = scope.appScope().syncQueueDao().currentTenant();
    ASSERT_FALSE(tenant.isEmpty());

    // A pass has claimed the change and not yet heard back: it is not sent.
    await(scope.database().rawExecute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                                      u"endpoint, method, status, tenant_domain) "
                                      "VALUES ('order', 'o1', 'create', '{}', '/orders', 'POST', 'in_progress', ?)"_qs,
                                      {tenant}, {u"sync_queue"_qs}));
    // A row in progress counts as waiting: a request that is under way may still fail.
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Pending Sync: 1"; })) << pill->label().toStdString();
    EXPECT_EQ(pill->tone(), VStatusTone::warn);

    // Past failures in the archive, of this tenant or any other, are nothing the user can act on.
    await(scope.database().transaction([](SqlConnection &c) {
        // These three rows have 10 retries like the given-up ones in the queue, so if the archive
        // were counted the label would read as failed.
        for (int i = 0; i < 3; ++i)
            c.execute(u"INSERT INTO sync_archive (entity_type, entity_id, operation, payload, endpoint, method, "
                      u"error_message, retry_count, original_created_at) "
                      "VALUES ('order', 'o1', 'create', '{}', '/orders', 'POST', 'HTTP 422', 10, 1700000000)"_qs);
        c.execute(u"DELETE FROM sync_queue"_qs);
        // The statements run directly on the connection, so the changed tables are named here for
        // the watches to read again.
        c.markTablesChanged({u"sync_queue"_qs, u"sync_archive"_qs});
    }));
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Complete"; })) << pill->label().toStdString();

    // Rows out of retries: this tenant's and those queued before tenants were kept count; another
    // tenant's wait for that tenant and are not this user's to retry.
    const struct
    {
        QString tenant;
        bool counted;
    } rows[] = {{tenant, true}, {QString(), true}, {u"other-shop.example"_qs, false}};
    // A null string is bound as SQL NULL, which is how a row without a tenant is stored. Of the
    // three rows two count, giving "Sync Failed: 2".
    for (const auto &row : rows)
        await(
            scope.database().rawExecute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                                        u"endpoint, method, status, retry_count, tenant_domain) "
                                        "VALUES ('order', 'o2', 'create', '{}', '/orders', 'POST', 'failed', 10, ?)"_qs,
                                        {row.tenant.isNull() ? SqlValue() : SqlValue(row.tenant)}, {u"sync_queue"_qs}));
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Failed: 2"; })) << pill->label().toStdString();
    EXPECT_EQ(pill->tone(), VStatusTone::danger);

    // It stays so across a rebuild of the sidebar, until the rows are sent again.
    scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    // The new profile can replace the sidebar and its pill, so the old pointer must not be used
    // any further.
    pill = w.find<VStatusPill>(u"syncStatusPill"_qs);
    ASSERT_TRUE(pill);
    // Checked without waiting: the rebuilt pill has to start from the known count and not from a
    // moment of "Sync Complete".
    EXPECT_EQ(pill->label(), u"Sync Failed: 2");
    // Sets the failed rows back to waiting. As the engine is paused, they stay in the queue and
    // can be counted.
    await(scope.appScope().syncQueueDao().retryAllFailed());
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Pending Sync: 3"; })) << pill->label().toStdString();
}

TEST(MainShell, aSyncStatusThatCannotBeReadIsNeverShownAsComplete)
{
    TestScope scope;
    ShellWindow w(scope);
    auto *pill = w.find<VStatusPill>(u"syncStatusPill"_qs);
    ASSERT_TRUE(pill);
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Complete"; }));
    // The queue is gone from under the running window, as from a damaged file.
    await(scope.database().rawExecute(u"DROP TABLE sync_queue"_qs, {}, {u"sync_queue"_qs}));
    // Dropping the table is reported as a change to it, so the watch reads again and fails. The
    // label must say so and not keep the last good answer, which was complete.
    EXPECT_TRUE(waitUntil([&] { return pill->label() == u"Sync Status Unknown"; })) << pill->label().toStdString();
    EXPECT_EQ(pill->tone(), VStatusTone::danger);
    // Makes the sidebar build itself again while the table is still missing.
    scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    pill = w.find<VStatusPill>(u"syncStatusPill"_qs);
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->label(), u"Sync Status Unknown") << "a rebuilt sidebar does not forget the failure";
}

// Time and exit are both replaced, so the two-second kind of timing can be stepped through without
// waiting and without ending the program.
TEST(MainShell, backOnTheNarrowLayoutGoesHomeThenNeedsASecondPressToExit)
{
    TestScope scope;
    ShellWindow w(scope, profileWith(1, {}), 400);
    MainShell *shell = w.shell();
    // The clock starts an hour after its zero point, so a last press that was never set and reads
    // as zero would not pass for a recent one.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    int exits = 0;
    shell->setClock([&] { return now; });
    shell->setExitHandler([&] { ++exits; });
    // Counts every toast with this text that the window still holds, earlier ones included; the
    // second warning therefore makes it 2.
    auto toasts = [&] {
        int n = 0;
        for (VToast *t : w.window.findChildren<VToast *>())
            n += t->message() == u"Press again to exit" ? 1 : 0;
        return n;
    };

    w.go(u"/orders"_qs);
    // Away from the dashboard, back leads home first. It gives no warning and does not count as
    // the first press of an exit.
    shell->handleBack();
    EXPECT_EQ(w.router->currentPath(), u"/dashboard"_qs);
    EXPECT_EQ(toasts(), 0);

    shell->handleBack();
    EXPECT_EQ(toasts(), 1);
    now += 2500ms; // too late: warned again
    shell->handleBack();
    EXPECT_EQ(toasts(), 2);
    EXPECT_EQ(exits, 0);
    now += 1500ms;
    // The presses show both sides of the limit: 2500 ms after the first warning is too late and
    // warns again, 1500 ms after the second one is in time and exits.
    shell->handleBack();
    EXPECT_EQ(exits, 1);

    // The wide layout leaves the back action alone, and coming back starts afresh.
    w.resize(1000);
    shell->handleBack();
    EXPECT_EQ(exits, 1);
    w.resize(400);
    now += 100ms;
    // Just 100 ms have passed since the exit above, so a press remembered across the wide layout
    // would exit a second time here.
    shell->handleBack();
    EXPECT_EQ(exits, 1) << "the press before the switch is forgotten";
}

// The question is asked twice: the first answer is cancel and must leave session and location
// alone, the second is confirm and must clear both.
TEST(MainShell, logoutAsksFirstAndACancelChangesNothing)
{
    TestScope scope;
    ShellWindow w(scope);
    w.go(u"/reports"_qs);
    QTest::mouseClick(w.find<QAbstractButton>(u"sidebarLogout"_qs), Qt::LeftButton);
    auto *dialog = w.window.findChild<VConfirmDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), u"Logout"_qs);
    EXPECT_EQ(dialog->message(), u"Are you sure you want to logout?"_qs);
    EXPECT_TRUE(dialog->isDestructive());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Still signed in and still on the reports page, so the session is not touched before the user
    // confirms.
    EXPECT_TRUE(scope.appScope().authNotifier().state().isSignedIn());
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/reports"_qs});

    QTest::mouseClick(w.find<QAbstractButton>(u"sidebarLogout"_qs), Qt::LeftButton);
    dialog = nullptr;
    // The cancelled dialog may still be a child of the window, so the one without an answer is
    // picked; pressing a button of the old one would do nothing useful.
    for (auto *d : w.window.findChildren<VConfirmDialog *>())
        if (!d->isAnswered())
            dialog = d;
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The login page is the only one left on the stack, so back cannot return to a page of the
    // ended session. The profile is reset to the empty one too.
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/login"_qs});
    EXPECT_FALSE(w.router->isShellShown());
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
    EXPECT_EQ(scope.appScope().currentUserProfile().state(), CurrentUserProfile{});
    // The stored token is removed asynchronously, after the state has already changed, so this
    // check has to wait.
    EXPECT_TRUE(waitUntil([&] { return !scope.secureStore().values().contains(u"auth_token"_qs); }));
}

TEST(MainShell, comingBackToTheForegroundAsksForAFullSync)
{
    TestScope scope;
    ShellWindow w(scope);
    // A message handler is a plain function pointer, so its lambda can capture nothing and has to
    // reach the list as a static. It is cleared because it would keep its lines if the test ran
    // again in the same process.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages << message; });
    // The signals are sent by hand, as a test cannot move the application to the background
    // itself. Going inactive first makes the second one a real return.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // The handler is put back before the assertion, so a failure message and the output of later
    // tests take their usual way.
    qInstallMessageHandler(previous);
    // Exactly one request is expected for one return. The log line is what can be observed here,
    // because the paused engine runs no cycle.
    EXPECT_EQ(messages.filter(u"SyncEngine: full sync requested"_qs).size(), 1) << messages.join(u'\n').toStdString();
}

TEST(MainShell, theSidebarSitsOnTheRightInArabic)
{
    TestScope scope;
    ShellWindow w(scope);
    QWidget *sidebar = w.find(u"sidebar"_qs);
    QWidget *page = w.router->currentPage();
    // Both positions are mapped to the window, since the widgets have different parents and their
    // own x values could not be compared.
    const auto x = [&](QWidget *widget) { return widget->mapTo(&w.window, QPoint(0, 0)).x(); };
    EXPECT_LT(x(sidebar), x(page));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    // The same two pointers are used again after the switch, so the change of direction has to
    // move the existing sidebar and page and not replace them.
    EXPECT_GT(x(sidebar), x(page));
    EXPECT_EQ(w.find<QAbstractButton>(u"sidebarLogout"_qs)->text(), u"تسجيل الخروج"_qs);
    EXPECT_EQ(w.find<VButton>(u"sidebarPosButton"_qs)->label(), u"نقطة البيع"_qs);
    // The layout direction belongs to the whole application, so it is set back for the tests that
    // follow. The text checked after it shows that the labels follow the direction both ways.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.find<QAbstractButton>(u"sidebarLogout"_qs)->text(), u"Logout"_qs);
}
