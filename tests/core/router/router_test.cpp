/*
 * Follows a location through the Router: matching it against the route table, asking the guard,
 * building the page, and keeping the stack that go, push and pop change. A small table builds
 * StatePage widgets that keep the RouteState they were given, so a test can compare what reached
 * the builder. Page deletion and the delivery of a push's result may wait for the event loop, so
 * helpers and explicit processEvents() calls drive those steps before the outcome is checked.
 */
#include "core/router/router.h"

#include "core/router/route_message_page.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QPromise>
#include <QStackedWidget>

#include <stdexcept>

namespace {
// A page that remembers what its builder was handed.
class StatePage : public QLabel
{
public:
    StatePage(QString screen, RouteState state) : screen(std::move(screen)), state(std::move(state)) {}
    QString screen;
    RouteState state;
};

// Makes a route whose builder returns a StatePage labelled with the screen's name. The name may be
// empty, which leaves the route reachable by its path only. The builder captures the screen by
// value because it runs long after this call has returned.
Route page(const char *pattern, const char *name, const char *screen)
{
    const QString s = QString::fromLatin1(screen);
    return {QString::fromLatin1(pattern), QString::fromLatin1(name), s,
            [s](const RouteState &state) -> QWidget * { return new StatePage(s, state); }};
}

// A small table with the shapes the application's table has: fixed segments listed before a
// parameter at the same place, a parameter in the middle, two parameters, and a shell.
RouteTable smallTable()
{
    RouteTable t;
    t.routes = {page("/", "splash", "Splash"), page("/login", "login", "Login"),
                page("/scanner", "scanner", "Scanner")};
    // The shell is handed the widget that holds its pages and must place it inside its own frame;
    // the parent link is what makes a page a descendant of the frame. The object name lets a test
    // find the frame from the router's view.
    t.shell.builder = [](Router &, QWidget *pages) -> QWidget * {
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("frame"));
        pages->setParent(frame);
        return frame;
    };
    // Order matters, since the first route that fits wins. With "/vouchers/:id" ahead of
    // "/vouchers/new", the latter would open the detail page with "new" as its id.
    t.shell.routes = {
        page("/dashboard", "dashboard", "Dashboard"),
        page("/vouchers", "vouchers", "VoucherList"),
        page("/vouchers/new", "journal-entry", "JournalEntry"),
        page("/vouchers/:id", "voucher-detail", "VoucherDetail"),
        page("/purchase-orders/:id", "purchase-order-detail", "PurchaseOrderDetail"),
        page("/purchase-orders/edit/:id", "purchase-order-edit", "PurchaseOrderForm"),
        page("/purchase-orders/:id/grn/new", "", "GrnForm"),
        page("/hr/payslip/:payrollId/:contactId", "hr-payslip", "Payslip"),
    };
    return t;
}

// Gives null when the page on show is not a StatePage, such as the not-found page or a widget
// supplied by the guard. StatePage has no Q_OBJECT, so dynamic_cast is needed to tell it from a
// plain QLabel.
StatePage *current(const Router &router)
{
    return dynamic_cast<StatePage *>(router.currentPage());
}

void flushDeletes()
{
    // Carries out pending deleteLater() calls for all receivers in this thread. They are requested
    // by type because a plain processEvents() may leave them waiting when no event loop is
    // running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The task's result, once the event loop has delivered it.
QCoro::Task<void> collect(QCoro::Task<QVariant> task, std::optional<QVariant> &out)
{
    // The task is taken by value so that it lives in the coroutine's frame while suspended. The
    // result goes through a reference, so the caller's variable must outlive the wait.
    out = co_await std::move(task);
}

void settle(QCoro::Task<QVariant> &&task, std::optional<QVariant> &out)
{
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and carries on
    // without its handle. If the awaited task is still open after the events are processed, out
    // simply stays empty and is filled later.
    collect(std::move(task), out);
    QCoreApplication::processEvents();
}
} // namespace

TEST(Router, theFirstRouteCoveringTheWholePathWinsAndHandsOverItsParameters)
{
    Router router(smallTable());
    struct Case
    {
        const char *location;
        const char *screen;
        QHash<QString, QString> params;
    };
    // The parameters are compared in full, so a route must hand over exactly those its pattern
    // names. Values arrive decoded, "a%20b" as "a b", and a trailing slash makes no difference.
    const Case cases[] = {
        {"/vouchers/new", "JournalEntry", {}},
        {"/vouchers/abc", "VoucherDetail", {{u"id"_qs, u"abc"_qs}}},
        {"/vouchers", "VoucherList", {}},
        // "/purchase-orders/:id" covers two segments only, so "edit" is never taken for an id.
        {"/purchase-orders/edit/9", "PurchaseOrderForm", {{u"id"_qs, u"9"_qs}}},
        {"/purchase-orders/edit", "PurchaseOrderDetail", {{u"id"_qs, u"edit"_qs}}},
        {"/purchase-orders/12/grn/new", "GrnForm", {{u"id"_qs, u"12"_qs}}},
        {"/hr/payslip/7/C-3", "Payslip", {{u"payrollId"_qs, u"7"_qs}, {u"contactId"_qs, u"C-3"_qs}}},
        {"/vouchers/a%20b", "VoucherDetail", {{u"id"_qs, u"a b"_qs}}},
        {"/vouchers/", "VoucherList", {}},
        {"/", "Splash", {}},
    };
    for (const Case &c : cases) {
        const auto m = router.match(QString::fromLatin1(c.location));
        ASSERT_TRUE(m) << c.location;
        EXPECT_EQ(m->route->screen, QString::fromLatin1(c.screen)) << c.location;
        EXPECT_EQ(m->state.pathParameters, c.params) << c.location;
    }
    // In turn: a segment too many, one too few, a missing parameter, an unknown path, and a path
    // differing only in letter case.
    for (const char *unmatched : {"/vouchers/1/2", "/purchase-orders", "/hr/payslip/7", "/nowhere", "/Vouchers"})
        EXPECT_FALSE(router.match(QString::fromLatin1(unmatched))) << unmatched;
}

TEST(Router, queryParametersAndTheExtraReachTheBuilder)
{
    Router router(smallTable());
    // The query must be split before it is decoded: decoding "x=a%26b" first would cut the value
    // at the ampersand and leave just "a". The extra travels beside the location and does not show
    // up in currentLocation().
    router.go(u"/scanner?mode=stockTake&x=a%26b"_qs, QVariantMap{{u"order_id"_qs, u"o-1"_qs}});
    StatePage *shown = current(router);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->screen, u"Scanner"_qs);
    EXPECT_EQ(shown->state.query(u"mode"_qs), u"stockTake"_qs);
    EXPECT_EQ(shown->state.query(u"x"_qs), u"a&b"_qs);
    EXPECT_FALSE(shown->state.query(u"other"_qs));
    EXPECT_EQ(shown->state.extra.toMap().value(u"order_id"_qs), u"o-1"_qs);
    EXPECT_EQ(router.currentPath(), u"/scanner"_qs);
    EXPECT_EQ(router.currentLocation(), u"/scanner?mode=stockTake&x=a%26b"_qs);
}

TEST(Router, namedLocationsFillTheirParametersAndRejectWhatTheyCannotBuild)
{
    Router router(smallTable());
    // The slash inside the value has to be encoded. Written plainly, "/hr/payslip/7/a/b" has five
    // segments and would no longer fit the pattern's four.
    EXPECT_EQ(router.locationOf(u"hr-payslip"_qs, {{u"payrollId"_qs, u"7"_qs}, {u"contactId"_qs, u"a/b"_qs}}),
              u"/hr/payslip/7/a%2Fb"_qs);
    EXPECT_EQ(router.locationOf(u"scanner"_qs, {}, {{u"mode"_qs, u"pos"_qs}}), u"/scanner?mode=pos"_qs);
    EXPECT_THROW(router.locationOf(u"voucher-detail"_qs), std::invalid_argument);
    EXPECT_THROW(router.locationOf(u"no-such-route"_qs), std::invalid_argument);
    EXPECT_THROW(router.locationOf(QString()), std::invalid_argument); // unnamed routes are reached by path

    // A parameter that needed encoding arrives as it was given.
    router.goNamed(u"voucher-detail"_qs, {{u"id"_qs, u"x/y z"_qs}});
    ASSERT_TRUE(current(router));
    EXPECT_EQ(current(router)->state.param(u"id"_qs), u"x/y z"_qs);
}

TEST(Router, anUnknownPathOpensTheNotFoundPageAcrossTheWholeWindow)
{
    Router router(smallTable());
    router.go(u"/dashboard"_qs);
    ASSERT_TRUE(router.isShellShown());
    // An unknown path raises no error and is still reported as the current one. The page is shown
    // outside the shell, although the previous page was inside it, and its message keeps the
    // query.
    router.go(u"/no/such/page?x=1"_qs);
    auto *notFound = qobject_cast<RouteMessagePage *>(router.currentPage());
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->message(), u"/no/such/page?x=1"_qs);
    EXPECT_EQ(router.currentPath(), u"/no/such/page"_qs);
    EXPECT_FALSE(router.isShellShown());
}

TEST(Router, goReplacesTheStackAndPopOnlyClosesPushedLocations)
{
    Router router(smallTable());
    router.go(u"/"_qs);
    // The only entry on the stack cannot be closed, so pop reports false.
    EXPECT_FALSE(router.pop());
    router.go(u"/login"_qs);
    EXPECT_EQ(router.stackPaths(), QStringList{u"/login"_qs});
    // A QPointer turns null when its widget is destroyed. The pushes below merely cover this page;
    // it is the later go that removes it.
    QPointer<QWidget> login = router.currentPage();
    (void)router.push(u"/dashboard"_qs);
    (void)router.push(u"/vouchers/5"_qs);
    EXPECT_EQ(router.stackPaths(), (QStringList{u"/login"_qs, u"/dashboard"_qs, u"/vouchers/5"_qs}));
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.currentPath(), u"/dashboard"_qs);
    router.go(u"/vouchers"_qs);
    EXPECT_EQ(router.stackPaths(), QStringList{u"/vouchers"_qs});
    // Replaced pages are deleted late, so the pending deletions must run before the pointer can be
    // expected to be null.
    flushDeletes();
    EXPECT_TRUE(login.isNull()) << "a page replaced by go is destroyed";
}

TEST(Router, goAskedGoesOnlyWhenEveryOpenPageWithALeaveCheckLetsIt)
{
    Router router(smallTable());
    router.go(u"/dashboard"_qs);
    (void)router.push(u"/vouchers/new"_qs);
    (void)router.push(u"/vouchers/5"_qs);
    QStringList asked;
    // The journal entry asks its user: the answer comes when the test gives it.
    std::shared_ptr<QPromise<bool>> answer;
    // This check belongs to a page that is closed again just below. Closing it with pop must not
    // consult it, or the list of asked pages would hold an extra "detail".
    Router::setLeaveCheck(router.currentPage(), [&]() -> QCoro::Task<bool> {
        asked << u"detail"_qs;
        co_return true;
    });
    ASSERT_TRUE(router.pop());
    // The pop has brought the journal entry back to the top, so the check lands on that page. Each
    // call makes a new promise, since a finished one cannot give a second answer.
    Router::setLeaveCheck(router.currentPage(), [&]() -> QCoro::Task<bool> {
        asked << u"entry"_qs;
        answer = std::make_shared<QPromise<bool>>();
        answer->start();
        const QFuture<bool> given = answer->future();
        co_return co_await given;
    });
    (void)router.push(u"/vouchers/5"_qs);
    Router::setLeaveCheck(router.currentPage(), [&]() -> QCoro::Task<bool> {
        asked << u"detail"_qs;
        co_return true;
    });

    // Runs until it has to wait: the detail page agrees at once, then the entry's check suspends.
    // Both names are therefore recorded by the time the call returns, and the dashboard at the
    // bottom has no check to add.
    auto firstTry = router.goAsked(u"/login"_qs);
    EXPECT_EQ(asked, (QStringList{u"detail"_qs, u"entry"_qs})) << "the top page is asked first";
    // One request is still undecided, so this one is turned down straight away and no page is
    // asked again.
    auto meanwhile = router.goAsked(u"/scanner"_qs);
    EXPECT_FALSE(QCoro::waitFor(meanwhile)) << "a second move waits for no answer of its own";
    // The refusal comes from the lower page after the top one has agreed. The router must close
    // nothing until all answers are in, or the detail page would already be gone.
    answer->addResult(false);
    answer->finish();
    EXPECT_FALSE(QCoro::waitFor(firstTry));
    EXPECT_EQ(router.currentPath(), u"/vouchers/5"_qs) << "a page that keeps the user keeps every page";

    // Asks from the top again, which replaces answer with a new promise before the call returns.
    // The lines below therefore reply to the second question, not to the finished first one.
    auto secondTry = router.goAsked(u"/login"_qs);
    answer->addResult(true);
    answer->finish();
    EXPECT_TRUE(QCoro::waitFor(secondTry));
    EXPECT_EQ(router.stackPaths(), QStringList{u"/login"_qs});
    // A page without a check is left at once; go() itself asks nobody.
    router.go(u"/vouchers/new"_qs);
    Router::setLeaveCheck(router.currentPage(), [&]() -> QCoro::Task<bool> { co_return false; });
    router.go(u"/dashboard"_qs);
    EXPECT_EQ(router.currentPath(), u"/dashboard"_qs);
    // The refusing check went away with its page, so it no longer holds the user back here.
    auto unchecked = router.goAsked(u"/login"_qs);
    EXPECT_TRUE(QCoro::waitFor(unchecked));
}

TEST(Router, aPushCompletesWithWhatThePushedScreenClosesWith)
{
    Router router(smallTable());
    router.go(u"/dashboard"_qs);
    // Two levels of emptiness are told apart: no optional value means the push is still open,
    // while an invalid QVariant inside means it ended without a result.
    std::optional<QVariant> scanned;
    settle(router.push(u"/scanner?mode=pos"_qs), scanned);
    EXPECT_FALSE(scanned) << "the opener waits while the pushed screen is open";
    EXPECT_TRUE(router.pop(u"6291234567890"_qs));
    // The value given to pop reaches the opener when its coroutine resumes, so the events are
    // processed before looking at it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->toString(), u"6291234567890"_qs);
    EXPECT_EQ(router.currentPath(), u"/dashboard"_qs);

    // Closing without a result, and being removed by a go, both complete with nothing.
    std::optional<QVariant> closed;
    settle(router.push(u"/vouchers/1"_qs), closed);
    router.pop();
    QCoreApplication::processEvents();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->isValid());
    std::optional<QVariant> replaced;
    settle(router.push(u"/vouchers/2"_qs), replaced);
    // Removing a pushed page this way must complete its task as well, or the code awaiting the
    // push would never continue.
    router.go(u"/login"_qs);
    QCoreApplication::processEvents();
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->isValid());
}

TEST(Router, theShellStaysBetweenItsRoutesAndGoesWithTheLastOfThem)
{
    Router router(smallTable());
    router.go(u"/login"_qs);
    EXPECT_FALSE(router.isShellShown());
    router.go(u"/dashboard"_qs);
    ASSERT_TRUE(router.isShellShown());
    QPointer<QWidget> frame = router.view()->findChild<QWidget *>(u"frame"_qs);
    ASSERT_TRUE(frame);
    auto *view = static_cast<QStackedWidget *>(router.view());
    // For a shell route the view shows the frame and the page sits inside it, whereas a top-level
    // page is itself the view's current widget.
    EXPECT_EQ(view->currentWidget(), frame.data());
    EXPECT_TRUE(frame->isAncestorOf(router.currentPage()));

    router.go(u"/vouchers/new"_qs);
    // Comparing pointers shows that the frame was kept between two shell routes, not merely
    // rebuilt to look alike.
    EXPECT_EQ(router.view()->findChild<QWidget *>(u"frame"_qs), frame.data()) << "the same shell";
    EXPECT_TRUE(frame->isAncestorOf(router.currentPage()));

    // A top-level route pushed over the shell covers it; closing it shows the shell again.
    (void)router.push(u"/scanner"_qs);
    EXPECT_EQ(view->currentWidget(), router.currentPage());
    EXPECT_FALSE(frame->isAncestorOf(router.currentPage()));
    router.pop();
    EXPECT_EQ(view->currentWidget(), frame.data());

    router.go(u"/login"_qs);
    EXPECT_FALSE(router.isShellShown());
    flushDeletes();
    EXPECT_TRUE(frame.isNull());
}

TEST(Router, theGuardRedirectsOrReplacesBeforeAScreenIsBuilt)
{
    bool signedIn = false;
    bool permitted = false;
    int built = 0;
    RouteTable table = smallTable();
    // Wraps the shell builders so that each page built is counted. The former builder is copied
    // into the wrapper, since assigning to r.builder would otherwise destroy the function being
    // wrapped.
    for (Route &r : table.shell.routes) {
        auto inner = r.builder;
        r.builder = [inner, &built](const RouteState &s) {
            ++built;
            return inner(s);
        };
    }
    // The guard reads the flags by reference, so changing one alters its answer the next time it
    // is asked. Routes outside the shell are allowed first; without that, a signed-out user
    // redirected to "/login" would be redirected there again.
    Router router(std::move(table), [&](const RouteMatch &m) {
        if (!m.inShell)
            return GuardDecision::allow();
        if (!signedIn)
            return GuardDecision::redirect(u"/login"_qs);
        if (!permitted && m.state.path.startsWith(u"/vouchers"))
            return GuardDecision::replace([](const RouteState &) { return new QLabel(u"denied"_qs); });
        return GuardDecision::allow();
    });
    router.go(u"/vouchers/3"_qs);
    EXPECT_EQ(router.currentPath(), u"/login"_qs);
    EXPECT_EQ(built, 0);

    signedIn = true;
    // Replacing differs from redirecting: the path stays at "/vouchers/3" while another widget is
    // shown, and the route's own builder is not run.
    router.go(u"/vouchers/3"_qs);
    auto *denied = qobject_cast<QLabel *>(router.currentPage());
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->text(), u"denied"_qs);
    EXPECT_EQ(router.currentPath(), u"/vouchers/3"_qs);
    EXPECT_EQ(built, 0);

    // The permission arrives: asking again builds the screen in place.
    permitted = true;
    router.refresh();
    ASSERT_TRUE(current(router));
    EXPECT_EQ(current(router)->screen, u"VoucherDetail"_qs);
    EXPECT_EQ(built, 1);
    // With nothing changed the page must survive a refresh; rebuilding it would discard whatever
    // state it holds.
    router.refresh();
    EXPECT_EQ(built, 1) << "an unchanged answer keeps the page";

    // Signing out sends the router to the sign-in page.
    signedIn = false;
    router.refresh();
    EXPECT_EQ(router.stackPaths(), QStringList{u"/login"_qs});
}

TEST(Router, aRedirectLoopEndsAtTheNotFoundPage)
{
    // The answers alternate between "/login" and "/scanner" and never settle, so the router has to
    // give up by itself for go to return at all.
    Router router(smallTable(), [](const RouteMatch &m) {
        return GuardDecision::redirect(m.state.path == u"/login" ? u"/scanner"_qs : u"/login"_qs);
    });
    router.go(u"/"_qs);
    EXPECT_TRUE(qobject_cast<RouteMessagePage *>(router.currentPage()));
}

TEST(Router, widgetsFindTheRouterOfTheViewTheyAreShownIn)
{
    auto router = std::make_unique<Router>(smallTable());
    router->go(u"/dashboard"_qs);
    QWidget *page = router->currentPage();
    EXPECT_EQ(Router::of(page), router.get());
    QLabel outside;
    EXPECT_EQ(Router::of(&outside), nullptr);

    // A view that outlives its router (it belongs to a window) no longer names it.
    QWidget window;
    // Giving the view to the window keeps it and its page alive when the router is destroyed. The
    // lookup must then answer null, not a pointer to the deleted router.
    router->view()->setParent(&window);
    router.reset();
    EXPECT_EQ(Router::of(page), nullptr);
}

TEST(Router, locationChangedTellsEachNewPath)
{
    Router router(smallTable());
    QStringList seen;
    QObject::connect(&router, &Router::locationChanged, [&](const QString &p) { seen << p; });
    router.go(u"/"_qs);
    (void)router.push(u"/scanner?mode=pos"_qs);
    router.pop();
    router.go(u"/dashboard"_qs);
    // The signal carries the path without its query, so "/scanner?mode=pos" appears as "/scanner".
    // Closing a page also reports the path it returns to, which is why "/" is seen twice.
    EXPECT_EQ(seen, (QStringList{u"/"_qs, u"/scanner"_qs, u"/"_qs, u"/dashboard"_qs}));
}
