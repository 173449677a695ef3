/*
 * Drives the order list screen through a router, a window and a temporary database, checking what
 * a user sees after each action. A shared fixture inserts orders straight into the database, opens
 * the list route and finds the widgets again by searching the window. Database reads finish later
 * than the calls that start them, so the tests wait for a condition before checking results that
 * depend on one. State that outlives the screen, such as the search text, the layout mode and the
 * return lines, lives in services of the app scope, and several tests seed or read it there.
 */
#include "features/orders/ui/screens/order_list_screen.h"

#include "catalogue_writes.h"
#include "profiles.h"
#include "test_scope.h"
#include "wait_until.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/router/router.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/providers/order_list_state.h"
#include "features/orders/providers/orders_view_mode.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/orders/ui/widgets/order_compact_delegate.h"
#include "features/orders/ui/widgets/orders_filter_action.h"
#include "features/orders/ui/widgets/orders_kanban_column.h"
#include "features/orders/ui/widgets/orders_kanban_view.h"
#include "features/orders/ui/widgets/orders_swipe.h"
#include "features/orders/ui/widgets/orders_view_mode_action.h"
#include "features/orders/ui/widgets/today_stats_banner.h"
#include "features/returns/providers/return_items_notifier.h"
#include "orders_table.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// The order list driven as a user does, on a real temporary database: its states, search,
// filters and presets, layouts, the card's click and the swipe that starts a sales return.

namespace {
using namespace std::chrono_literals;

// What add() needs to write one order. Tests fill it with designated initialisers, which C++20
// accepts only in the order the fields are declared, so moving a field here breaks callers that
// name several.
struct Shape
{
    QString status = QStringLiteral("completed");
    QString returnStatus = QStringLiteral("none");
    // Left unset, the order has no server number, and the screen builds its number from the local
    // id instead.
    std::optional<QString> serverId{};
    // Minutes after a fixed base time. The list shows the newest first, so the order with the
    // larger minute gets the lower row.
    int minute = 0;
    double amount = 100;
    bool synced = false;
    // Empty means add() makes up a UUID. A test sets it when it checks the number derived from the
    // id.
    QString id{};
    std::vector<std::pair<QString, double>> lines{}; // product name, quantity
};

// Members are destroyed in reverse order: the router first, then the window with its widgets, then
// the scope holding the database and services. Keep the scope declared first, since the widgets
// use what it owns.
struct OrderListScreenTest : ::testing::Test
{
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;

    OrderListScreenTest()
    {
        signInOffline(scope);
        // Role 1 may open every screen and make returns.
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    }
    // The layout direction belongs to the whole application, so a test that turns it right to left
    // would otherwise change the tests that run after it.
    ~OrderListScreenTest() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    // Writes the order and its lines in one database run, waits for it to finish, and returns the
    // local id used.
    QString add(Shape s)
    {
        const QString id = s.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : s.id;
        OrdersCompanion row = OrdersCompanion::insert(id, s.amount);
        row.orderStatus = s.status;
        row.returnStatus = s.returnStatus;
        row.serverId = s.serverId;
        row.synced = s.synced;
        // Paid equals the total, so no order made here counts as part-paid.
        row.paidAmount = s.amount;
        // Minute 3, for example, gives 1'780'000'180, three minutes after the base.
        row.createdAt = DateTime::fromUnixSeconds(1'780'000'000 + s.minute * 60);
        await(scope.database().run([row, id, s](SqlConnection &c) {
            c.insert(row);
            int n = 0;
            for (const auto &[name, quantity] : s.lines) {
                // Values follow the line's position: the first line is product p-0 at 12.5, the
                // second p-1 at 13.5. The return test expects exactly these prices.
                OrderItemsCompanion item = OrderItemsCompanion::insert(
                    id + QStringLiteral("-") + QString::number(n), id, QStringLiteral("p-%1").arg(n), name, quantity,
                    12.5 + n);
                // Purchase prices climb the same way, 8.0 for the first line and 9.0 for the
                // second.
                item.purchasePrice = 8.0 + n;
                c.insert(item);
                ++n;
            }
        }));
        // The rows are written directly, so the change is announced by hand. This lets a list that
        // is already open pick up an order added later, as the kanban and cell height tests need.
        scope.database().markTablesChanged({QStringLiteral("orders"), QStringLiteral("order_items")});
        return id;
    }

    // Call once per test, after seeding whatever the first load should see. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void open()
    {
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(900, 900);
        window.show();
        router->go(QStringLiteral("/orders"));
        // The screen does not exist until the route is built, so the null check must come first.
        // Any state but loading will do, because some tests open on an empty list.
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->view() != OrderListScreen::View::loading; }));
        // Without the delay, typed text reaches the list as soon as events run, which keeps the
        // search tests quick.
        screen()->searchBar()->setDebounce(0ms);
    }
    // Searched for on each call rather than kept, because navigation can create or remove the
    // screen. It is null before the route is shown.
    OrderListScreen *screen() { return window.findChild<OrderListScreen *>(); }
    OrderListModel *model() { return screen()->model(); }
    // The local ids of the rows, once every row has been read.
    QStringList shown()
    {
        QStringList ids;
        // An empty result also stands for a list that is not showing rows, so wait for an empty
        // list with showsEmpty(), which checks the state and its title.
        if (screen()->view() != OrderListScreen::View::rows)
            return ids;
        for (int row = 0; row < model()->rowCount(); ++row) {
            // A row can be counted before its order is read. Returning nothing rather than a
            // partial list keeps shows() waiting until all rows are there.
            if (!model()->orderAt(row))
                return {};
            ids << model()->orderAt(row)->id;
        }
        return ids;
    }
    // Compares the order of the rows as well as their ids.
    bool shows(const QStringList &ids)
    {
        return waitUntil([&] { return shown() == ids; });
    }
    bool showsEmpty(const QString &title)
    {
        // The title is part of the condition because an empty database and a filter that matches
        // nothing share the same empty view and differ only in wording.
        return waitUntil([&] {
            return screen()->view() == OrderListScreen::View::empty && screen()->emptyState()->title() == title;
        });
    }
    void setMode(OrdersViewMode mode)
    {
        QAction *action = screen()->viewModeAction()->actionFor(mode);
        ASSERT_TRUE(action);
        // Triggers the menu's own action, so the switch takes the same path as a user's choice
        // without the menu being opened.
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Drags the row's card from its end side towards the start by `share` of its width.
    void drag(int row, double share)
    {
        QListView *list = screen()->listView();
        ASSERT_TRUE(waitUntil([&] { return model()->orderAt(row) != nullptr; }));
        // The rectangle is in viewport coordinates, as the mouse events below require. It is empty
        // when the view has no visible place for the row, and the drag would then press on nothing
        // useful.
        const QRect cell = list->visualRect(model()->index(row));
        ASSERT_FALSE(cell.isEmpty());
        // Starts 20 pixels inside the right edge, which is the end side only while the layout runs
        // left to right.
        const QPoint from(cell.right() - 20, cell.center().y());
        const QPoint to(from.x() - int(cell.width() * share), from.y());
        QWidget *viewport = list->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // Moves in eight steps, as a hand would, rather than in one jump. On a cell 800 wide a
        // share of 0.6 travels 480 pixels, 60 at a time.
        for (int step = 1; step <= 8; ++step) {
            const QPoint at(from.x() + (to.x() - from.x()) * step / 8, from.y());
            // Built by hand so that the event reports the left button as held. The button argument
            // is NoButton because a move is not caused by a button changing.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    // Null when no confirmation is open, which is how the tests check that a drag asked nothing.
    VConfirmDialog *dialog() { return window.findChild<VConfirmDialog *>(); }
    // The service belongs to the app scope and so holds its lines across screens. Tests can put a
    // stale line in it before the list opens.
    ReturnItemsNotifier &returnLines() { return scope.appScope().service<ReturnItemsNotifier>(); }
};

TEST_F(OrderListScreenTest, AnEmptyDatabaseShowsZeroFiguresAboveNoOrdersFound)
{
    open();
    ASSERT_TRUE(showsEmpty(QStringLiteral("No orders found")));
    TodayStatsBanner *banner = screen()->banner();
    // The banner has a loading state of its own, so a settled list does not mean its figures are
    // ready.
    ASSERT_TRUE(waitUntil([&] { return banner->state() != TodayStatsBanner::State::loading; }));
    // With no orders the average reads 0.00, so the division by a zero count must not show
    // through.
    EXPECT_EQ(banner->values(), (QStringList{QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(banner->captions(),
              (QStringList{QStringLiteral("Order Count"), QStringLiteral("Total Revenue"), QStringLiteral("Average Order")}));
    EXPECT_TRUE(screen()->title()->isVisible());
    EXPECT_EQ(screen()->title()->text(), QStringLiteral("Orders"));
}

TEST_F(OrderListScreenTest, TheBannerCountsTodayAtTheScreensClockAndReadsAgainOnRefresh)
{
    // 2026-01-01 10:00 local and an hour later.
    const qint64 morning = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).toSecsSinceEpoch();
    // Sets the clock to 11:00 local, so orders at 10:00 fall on the same day whatever time zone
    // the machine uses.
    scope.clock().set(DateTime::fromUnixSeconds(morning + 3600));
    // Unlike add(), this does not announce the table change. The new order reaches the banner only
    // when the test asks for a refresh.
    auto addAt = [&](qint64 at, double amount) {
        OrdersCompanion row = OrdersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), amount);
        row.createdAt = DateTime::fromUnixSeconds(at);
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
    };
    // Today's two orders make 150.00 and average 75.00. The 999 from three days earlier would
    // spoil all three figures if it were counted.
    addAt(morning, 100);
    addAt(morning + 60, 50);
    addAt(morning - 86'400 * 3, 999); // last month
    // Built directly rather than through the router so that it can be given the scope's clock. The
    // local name hides the fixture's screen(), which looks only inside the window.
    OrderListScreen screen(scope.appScope(), nullptr, [this] { return scope.clock().now(); });
    TodayStatsBanner *banner = screen.banner();
    ASSERT_TRUE(waitUntil([&] { return banner->state() == TodayStatsBanner::State::figures; }));
    EXPECT_EQ(banner->values(), (QStringList{QStringLiteral("2"), QStringLiteral("150.00"), QStringLiteral("75.00")}));

    // A new order shows only once the user refreshes.
    addAt(morning + 120, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(banner->values()[0], QStringLiteral("2"));
    screen.refresh();
    // value(0) yields an empty string when the list is empty, so polling stays valid even if the
    // figures disappear during the reload. The total then becomes 150 + 30 = 180.
    ASSERT_TRUE(waitUntil([&] { return banner->values().value(0) == QStringLiteral("3"); }));
    EXPECT_EQ(banner->values()[1], QStringLiteral("180.00"));
}

TEST_F(OrderListScreenTest, AFilterOrASearchMatchingNothingSaysNoMatchingResults)
{
    const QString a = add({.status = QStringLiteral("pending"), .minute = 1, .lines = {{QStringLiteral("Tea"), 1}}});
    open();
    ASSERT_TRUE(shows({a}));

    screen()->applyFilter(OrdersFilterState().copyWith({.status = QStringLiteral("cancelled")}));
    EXPECT_TRUE(showsEmpty(QStringLiteral("No matching results")));
    // A default filter has no active groups, so applying it brings the order back.
    screen()->applyFilter(OrdersFilterState());
    ASSERT_TRUE(shows({a}));

    QTest::mouseClick(screen()->searchToggle(), Qt::LeftButton);
    ASSERT_TRUE(screen()->isSearchOpen());
    // The search bar takes the title's place while it is open.
    EXPECT_FALSE(screen()->title()->isVisible());
    QTest::keyClicks(screen()->searchBar()->lineEdit(), QStringLiteral("coffee"));
    EXPECT_TRUE(showsEmpty(QStringLiteral("No matching results")));
    // The text is kept in the app scope's state, not only in the field, which is why a later visit
    // can still be narrowed by it.
    EXPECT_EQ(scope.appScope().service<OrderListState>().search(), QStringLiteral("coffee"));
    // A product name on a line finds its order.
    screen()->searchBar()->lineEdit()->clear();
    // Typed in lower case against a product stored as "Tea", so the match must ignore case.
    QTest::keyClicks(screen()->searchBar()->lineEdit(), QStringLiteral("tea"));
    EXPECT_TRUE(shows({a}));
}

TEST_F(OrderListScreenTest, ASearchKeptFromAnEarlierVisitStillNarrowsTheListUntilClosed)
{
    const QString a = add({.minute = 1});
    // Must come before open(), to stand for text left behind by an earlier visit.
    scope.appScope().service<OrderListState>().setSearch(QStringLiteral("zzz"));
    open();
    // The title shows, the search is off, but the kept text still narrows the list.
    EXPECT_FALSE(screen()->isSearchOpen());
    EXPECT_TRUE(screen()->title()->isVisible());
    EXPECT_TRUE(showsEmpty(QStringLiteral("No matching results")));

    // The first click opens the search with an empty field, without restoring the kept text. The
    // second closes it, after which the stored text is empty and the order is listed again.
    QTest::mouseClick(screen()->searchToggle(), Qt::LeftButton);
    EXPECT_EQ(screen()->searchBar()->text(), QString());
    QTest::mouseClick(screen()->searchToggle(), Qt::LeftButton);
    EXPECT_EQ(scope.appScope().service<OrderListState>().search(), QString());
    EXPECT_TRUE(shows({a}));
}

TEST_F(OrderListScreenTest, KanbanColumnsPutTheKnownStatusesFirstThenTheOthersAsTheyFirstOccur)
{
    struct Case
    {
        const char *name;
        // Newest first, as the list shows them.
        QStringList statuses;
        QStringList columns;
    };
    // Completed and cancelled have fixed places at the front. Pending has none: it follows
    // completed in the first case although it is newer, and follows refunded in the second because
    // refunded occurs first.
    const Case cases[] = {
        {"pending and completed", {QStringLiteral("pending"), QStringLiteral("completed")},
         {QStringLiteral("completed"), QStringLiteral("pending")}},
        {"refunded, pending, refunded",
         {QStringLiteral("refunded"), QStringLiteral("pending"), QStringLiteral("refunded")},
         {QStringLiteral("refunded"), QStringLiteral("pending")}},
        {"cancelled after the others", {QStringLiteral("confirmed"), QStringLiteral("cancelled"), QStringLiteral("completed")},
         {QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("confirmed")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OrdersKanbanView::columnOrder(c.statuses).join(u','), c.columns.join(u',')) << c.name;
    }

    const Case &shop = cases[1];
    // Minutes fall as the index rises (10, 9, 8), so the list's newest-first order matches the
    // order of the statuses in the case.
    for (int i = 0; i < shop.statuses.size(); ++i)
        add({.status = shop.statuses[i], .minute = 10 - i});
    open();
    setMode(OrdersViewMode::kanban);
    OrdersKanbanView *kanban = screen()->kanbanView();
    ASSERT_TRUE(waitUntil([&] { return kanban->isVisible() && kanban->columnStatuses() == shop.columns; }))
        << kanban->columnStatuses().join(u',').toStdString();
    EXPECT_EQ(kanban->columns()[0]->count(), 2);
    EXPECT_EQ(kanban->columns()[1]->count(), 1);
    EXPECT_EQ(kanban->columns()[0]->width(), OrdersKanbanColumn::columnWidth);
    // The header's count and the column's loaded rows are separate values, so the rows are waited
    // for on their own.
    ASSERT_TRUE(waitUntil([&] { return kanban->columns()[0]->model()->rowCount() == 2; }));

    // A new status arriving gets its column, a known one before the rest.
    add({.status = QStringLiteral("completed"), .minute = 20});
    // The completed column moves in ahead of two existing ones, while refunded and pending keep
    // their order relative to each other.
    ASSERT_TRUE(waitUntil([&] {
        return kanban->columnStatuses() ==
               QStringList({QStringLiteral("completed"), QStringLiteral("refunded"), QStringLiteral("pending")});
    }));
}

TEST_F(OrderListScreenTest, KanbanHeadersNameTheKnownStatusesByDirection)
{
    // The flag selects the right-to-left wording. A status without a translation, such as
    // refunded, keeps its stored text in either direction.
    EXPECT_EQ(OrdersKanbanColumn::labelOf(QStringLiteral("completed"), true), QStringLiteral("مكتمل"));
    EXPECT_EQ(OrdersKanbanColumn::labelOf(QStringLiteral("completed"), false), QStringLiteral("completed"));
    EXPECT_EQ(OrdersKanbanColumn::labelOf(QStringLiteral("refunded"), true), QStringLiteral("refunded"));
    EXPECT_EQ(OrdersKanbanColumn::colorOf(QStringLiteral("cancelled")), OrdersKanbanColumn::cancelledColor);
    EXPECT_EQ(OrdersKanbanColumn::colorOf(QStringLiteral("on_hold")), OrdersKanbanColumn::otherColor);
}

TEST_F(OrderListScreenTest, OnlyCardsOfTheListLayoutNotReturnedInFullCanBeSwiped)
{
    const QString partial = add({.returnStatus = QStringLiteral("partial"), .minute = 3});
    const QString full = add({.returnStatus = QStringLiteral("full"), .minute = 2});
    open();
    ASSERT_TRUE(shows({partial, full}));

    // A fully returned order's card does not move.
    drag(1, 0.6);
    EXPECT_FALSE(dialog());
    // Row 1 is the fully returned order, because its minute is the smaller of the two.
    EXPECT_FALSE(screen()->canSwipe(1));

    // A short drag springs back without asking.
    drag(0, 0.15);
    EXPECT_FALSE(dialog());
    // -1 means that no row is displaced. The partly returned order can be swiped, so here it is
    // the short distance that stops the question.
    EXPECT_EQ(screen()->swipe()->swipingRow(), -1);

    // No other layout swipes.
    for (OrdersViewMode mode : {OrdersViewMode::grid2, OrdersViewMode::grid3, OrdersViewMode::compact}) {
        setMode(mode);
        EXPECT_FALSE(screen()->canSwipe(0)) << OrdersViewModeInfo::of(mode).storageKey;
    }
    // The list layout has to be back before the permission check below, or canSwipe() would be
    // false because of the layout and prove nothing about the permission.
    setMode(OrdersViewMode::list);
    EXPECT_TRUE(screen()->canSwipe(0));

    // Without the returns permission nobody swipes.
    scope.appScope().currentUserProfile().setProfile(profileWith(5, {ModulePermission::order}));
    // The profile changes while the screen is open, so the permission must be looked up again
    // rather than remembered from when the screen was built.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen()->canSwipe(0));
}

TEST_F(OrderListScreenTest, ConfirmingTheReturnFillsItsLinesAndOpensTheFormWithTheOrder)
{
    const QString id = add({.minute = 1,
                            .amount = 62.5,
                            .id = QStringLiteral("ab12cd34-0000-4000-8000-000000000001"),
                            .lines = {{QStringLiteral("Tea"), 2}, {QStringLiteral("شاي"), 3}}});
    // A leftover from an earlier return. Confirming has to replace it, which the later count of
    // exactly two lines proves.
    returnLines().addItem({QStringLiteral("stale"), QStringLiteral("Stale"), 1, 1, 1, 0, 0});
    open();
    ASSERT_TRUE(shows({id}));

    drag(0, 0.6);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->title(), QStringLiteral("Sales Returns"));
    // Without a server id the number is the local id's first eight characters, as stored.
    EXPECT_EQ(dialog()->message(), QStringLiteral("Create Sales Return\n\nOrders #ab12cd34\n62.50"));
    // The card sprang back and stays in the list whatever the answer.
    EXPECT_EQ(screen()->swipe()->swipingRow(), -1);
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == QStringLiteral("/returns/sales/create"); }));
    // The form is handed the local id in the route's extra data, not the shortened number shown in
    // the dialog.
    EXPECT_EQ(router->currentState()->extra.toMap().value(QStringLiteral("order_id")).toString(), id);
    const std::vector<ReturnItemInput> &lines = returnLines().items();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].productId, QStringLiteral("p-0"));
    EXPECT_EQ(lines[0].productName, QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].unitPrice, 12.5);
    EXPECT_DOUBLE_EQ(lines[0].purchasePrice, 8.0);
    // Tax and discount are zero on the return line; add() sets neither on the order's items.
    EXPECT_DOUBLE_EQ(lines[0].tax, 0);
    EXPECT_DOUBLE_EQ(lines[0].discount, 0);
    EXPECT_EQ(lines[1].productName, QStringLiteral("شاي"));
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, 13.5);
}

TEST_F(OrderListScreenTest, AnOrderWithoutLinesStillOpensTheFormAndCancelStaysHere)
{
    const QString id = add({.serverId = QStringLiteral("1042"), .minute = 1});
    returnLines().addItem({QStringLiteral("stale"), QStringLiteral("Stale"), 1, 1, 1, 0, 0});
    open();
    ASSERT_TRUE(shows({id}));

    drag(0, 0.6);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // With a server id present, the dialog shows that number instead of the start of the local id.
    EXPECT_TRUE(dialog()->message().contains(QStringLiteral("Orders #1042")));
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    // Wait until the dialog is really gone, because otherwise the next dialog() call could find
    // the old one and click its button.
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_EQ(router->currentPath(), QStringLiteral("/orders"));
    // Cancelling leaves the return lines as they were, so the stale one is still there.
    EXPECT_EQ(returnLines().items().size(), 1u);
    EXPECT_TRUE(shows({id}));

    drag(0, 0.6);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == QStringLiteral("/returns/sales/create"); }));
    // Confirming an order without lines still clears the stale one, so the form does not open with
    // another order's products.
    EXPECT_TRUE(returnLines().items().empty());
}

TEST_F(OrderListScreenTest, TheCompactLineNumbersByServerIdElseTheLocalIdInCapitals)
{
    const QString onServer = add({.serverId = QStringLiteral("1042"), .minute = 2, .amount = 1234.5, .synced = true});
    const QString local = add({.minute = 1, .id = QStringLiteral("ab12cd34-ef56-4000-8000-000000000002")});
    open();
    setMode(OrdersViewMode::compact);
    ASSERT_TRUE(shows({onServer, local}));
    // The compact layout reuses the same list view and swaps its delegate.
    EXPECT_EQ(screen()->listView()->itemDelegate(), screen()->compactDelegate());
    // Row 0 is the order with the larger minute. Position 0 of the texts is the number and
    // position 2 the amount, written with a thousands separator.
    const QStringList first = OrderCompactDelegate::texts(*model()->orderAt(0));
    EXPECT_EQ(first.value(0), QStringLiteral("#1042"));
    EXPECT_EQ(first.value(2), QStringLiteral("1,234.50"));
    EXPECT_FALSE(OrderCompactDelegate::showsSyncMark(*model()->orderAt(0)));
    EXPECT_EQ(OrderCompactDelegate::texts(*model()->orderAt(1)).value(0), QStringLiteral("#AB12CD34"));
    // The mark is for orders not yet synced, so it appears on the second order and not on the
    // first.
    EXPECT_TRUE(OrderCompactDelegate::showsSyncMark(*model()->orderAt(1)));
    EXPECT_EQ(screen()->cellSize().height(), OrderCompactDelegate::lineHeight);
}

TEST_F(OrderListScreenTest, ClickingACardOpensItsDetail)
{
    const QString id = add({.serverId = QStringLiteral("77"), .minute = 1, .synced = true});
    open();
    ASSERT_TRUE(shows({id}));
    for (OrdersViewMode mode : {OrdersViewMode::grid2, OrdersViewMode::list}) {
        // On the second pass the detail route is still current, so the list screen must still
        // exist inside the window for the mode to be set before the router goes back.
        setMode(mode);
        router->go(QStringLiteral("/orders"));
        ASSERT_TRUE(waitUntil([&] { return screen() && !shown().isEmpty(); }));
        QListView *list = screen()->listView();
        const QRect card = list->visualRect(model()->index(0));
        // Above the card's middle, clear of the repair button near its foot.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.center().x(), card.top() + 24));
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == QStringLiteral("/orders/") + id; }))
            << OrdersViewModeInfo::of(mode).storageKey;
    }
}

TEST_F(OrderListScreenTest, TheFilterButtonCountsTheActiveGroups)
{
    open();
    OrdersFilterAction *button = screen()->filterAction();
    EXPECT_EQ(button->activeCount(), 0);
    EXPECT_EQ(button->label(), QStringLiteral("Filter"));
    // Measured before any filter is applied, to give the width without a badge.
    const int plain = button->sizeHint().width();
    screen()->applyFilter(OrdersFilterState().copyWith(
        {.status = QStringLiteral("pending"), .paymentMethods = QStringList{QStringLiteral("cash")},
         .sort = AmountSort::desc}));
    // Status, payment methods and sort count as one group each. Fields left out of copyWith keep
    // their values, so clearing the status afterwards leaves two.
    EXPECT_EQ(button->activeCount(), 3);
    // The badge takes room of its own.
    EXPECT_GT(button->sizeHint().width(), plain);
    screen()->applyFilter(screen()->filter().copyWith({.clearStatus = true}));
    EXPECT_EQ(button->activeCount(), 2);
}

TEST_F(OrderListScreenTest, APresetAppliesItsFilterAndIsMarkedUsed)
{
    const QString pending = add({.status = QStringLiteral("pending"), .minute = 2});
    const QString done = add({.status = QStringLiteral("completed"), .minute = 1});
    open();
    ASSERT_TRUE(shows({pending, done}));
    const QString json = OrdersFilterState().copyWith({.status = QStringLiteral("pending")}).toJson();
    const QString presetId =
        await(screen()->savedFilters().create(QStringLiteral("orders"), QStringLiteral("Pending"), json));
    SavedFiltersStrip *strip = screen()->savedFiltersStrip();
    // The strip gains its chip some time after the preset is stored, so wait for it before
    // clicking.
    ASSERT_TRUE(waitUntil([&] { return strip->presetChips().size() == 1; }));
    QTest::mouseClick(strip->presetChips()[0], Qt::LeftButton);

    EXPECT_TRUE(shows({pending}));
    EXPECT_EQ(screen()->filter().status(), QStringLiteral("pending"));
    EXPECT_EQ(screen()->filterAction()->activeCount(), 1);
    ASSERT_TRUE(waitUntil([&] {
        // The time of use is written after the click, so the repository is read again on each poll
        // until it appears.
        const auto all = await(screen()->savedFilters().repository().getAll(QStringLiteral("orders"), 7));
        return all.size() == 1 && all[0].lastUsedAt().has_value();
    }));

    // A preset whose text is not a filter clears the list's filter.
    const QString broken =
        await(screen()->savedFilters().create(QStringLiteral("orders"), QStringLiteral("Broken"), QStringLiteral("[1")));
    ASSERT_TRUE(waitUntil([&] { return strip->presetChips().size() == 2; }));
    // The chip is found by its text, so the test does not depend on the order in which the strip
    // shows its presets.
    for (QAbstractButton *chip : strip->presetChips())
        if (chip->text() == QStringLiteral("Broken"))
            QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return screen()->filter().isEmpty(); }));
    EXPECT_TRUE(shows({pending, done}));
    Q_UNUSED(broken);
}

TEST_F(OrderListScreenTest, SavingTheFilterStoresItsJsonAndSaysSoForTwoSeconds)
{
    open();
    screen()->applyFilter(OrdersFilterState().copyWith({.sort = AmountSort::asc}));
    (void)screen()->openSaveSheet();
    SaveFilterSheet *sheet = nullptr;
    // The assignment inside the condition keeps the sheet that ended the wait, so it needs no
    // second search.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<SaveFilterSheet *>()) != nullptr; }));
    sheet->nameField()->lineEdit()->setText(QStringLiteral("Smallest first"));
    sheet->submit();
    VSnackBar *bar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bar = VSnackBar::shown(&window)) != nullptr; }));
    EXPECT_EQ(bar->text(), QStringLiteral("Filter saved"));
    // Checks the configured duration instead of waiting two seconds for the message to go.
    EXPECT_EQ(bar->duration(), 2000ms);
    const auto all = await(screen()->savedFilters().repository().getAll(QStringLiteral("orders"), 7));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name(), QStringLiteral("Smallest first"));
    EXPECT_EQ(all[0].filterJson(), screen()->filter().toJson());
}

// The list's cards share the height of the tallest card it holds: plain cards carry no room for
// the parts only an unsent, part-paid or returned order shows, and such an order arriving grows
// every cell so its card is not cut off.
TEST_F(OrderListScreenTest, ListCellsAreAsTallAsTheTallestHeldCard)
{
    // Synced, paid in full and not returned, these cards show none of the optional parts and give
    // the lowest cell height.
    for (int minute = 1; minute <= 3; ++minute)
        add({.serverId = QString::number(minute), .minute = minute, .synced = true, .lines = {{u"Tea"_qs, 1}}});
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 3; }));
    QCoreApplication::processEvents();
    const int width = screen()->cellSize().width();
    const int plain = screen()->cellSize().height();
    // Requires the plain cell to be more than 20 pixels lower than the height from
    // listCellHeight(), so no room is held for parts that no card shows.
    EXPECT_LT(plain, OrderCardDelegate::listCellHeight(width, 10, screen()->listView()) - 20);

    // synced stays false by default, so this card shows both the unsent and the returned parts.
    // Its large amount also makes for a long figure.
    Shape unsent{.status = u"processing"_qs, .returnStatus = u"partial"_qs, .minute = 9, .amount = 987654.32,
                 .lines = {{u"Cardamom"_qs, 2}}};
    const QString id = add(unsent);
    // The row count can change before the cell size does, so both are part of the wait.
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 4 && screen()->cellSize().height() > plain; }));
    // Every part of every card, the unsent one included, stays inside its cell.
    const OrderCardDelegate *delegate = screen()->findChild<OrderCardDelegate *>();
    ASSERT_TRUE(delegate);
    // All rows share one cell size, so each can be laid out in the same rectangle at the origin
    // without scrolling to it.
    const QRect cell(QPoint(0, 0), screen()->cellSize());
    for (int row = 0; row < model()->rowCount(); ++row) {
        const std::optional<OrderCardLayout> layout =
            delegate->layoutFor(model()->index(row), cell, screen()->listView());
        ASSERT_TRUE(layout);
        for (const OrderCardPiece &piece : layout->pieces())
            EXPECT_TRUE(delegate->cardRect(cell).contains(piece.box)) << row << " " << int(piece.part);
    }
    EXPECT_EQ(model()->orderAt(0)->id, id);
}

TEST_F(OrderListScreenTest, TheViewModeMenuMarksTheCurrentModeAndSwitchesTheLayout)
{
    add({.minute = 1});
    open();
    OrdersViewModeAction *action = screen()->viewModeAction();
    EXPECT_EQ(action->toolTip(), QStringLiteral("View mode"));
    ASSERT_EQ(action->modeMenu()->actions().size(), 5);
    // The current mode is marked twice, by a property and by bold type. Both come from the same
    // choice, so the bold must move when the mode changes.
    EXPECT_TRUE(action->actionFor(OrdersViewMode::list)->property("current").toBool());
    EXPECT_TRUE(action->actionFor(OrdersViewMode::list)->font().bold());

    setMode(OrdersViewMode::grid3);
    // The mode is held by a controller in the app scope, so it does not depend on the screen
    // staying open.
    EXPECT_EQ(scope.appScope().service<OrdersViewModeController>().mode(), OrdersViewMode::grid3);
    EXPECT_TRUE(action->actionFor(OrdersViewMode::grid3)->font().bold());
    EXPECT_FALSE(action->actionFor(OrdersViewMode::list)->font().bold());
    EXPECT_EQ(action->actionFor(OrdersViewMode::grid3)->text(), QStringLiteral("Grid (3)"));
    // Three cards a row, each as tall as the card it shows at that width.
    const QSize cell = screen()->cellSize();
    EXPECT_LE(cell.width() * 3, screen()->listView()->viewport()->width());
    // The order is dereferenced just below, so it must have been read by now.
    ASSERT_TRUE(model()->orderAt(0));
    EXPECT_EQ(cell.height(), OrderCardDelegate::cellHeightFor(cell.width(), 10, *model()->orderAt(0),
                                                              model()->figuresAt(0), screen()->listView()));

    // Sets both the application's and the window's direction. The wording follows the direction,
    // so the tooltip and menu texts turn Arabic while the screen stays open. The fixture's
    // destructor restores the application's direction.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    window.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_EQ(action->toolTip(), QStringLiteral("طريقة العرض"));
    EXPECT_EQ(action->actionFor(OrdersViewMode::grid2)->text(), QStringLiteral("شبكة (٢)"));
}
} // namespace
