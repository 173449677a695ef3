/*
 * Checks the application's routes from two sides: what the table says (the screen a path matches,
 * its parameters, whether it lies in the shell) and what the guard lets a sign-in and profile
 * open. The first kind calls match() or walks the table; the second calls go() and reads the page
 * and stack that result. Each test has its own TestScope. Tests that sign in pause the sync engine
 * first, and tests that turn the layout direction set it back, since it belongs to the whole
 * application.
 */
#include "app/app_routes.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/route_message_page.h"
#include "core/sync/sync_engine.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/layouts/app_modules.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

namespace {
using P = ModulePermission;

// Placeholder pages share one object name, so for them the "screen" property tells which screen is
// meant; other pages are known by their object name. With no page the result is empty, and a
// comparison fails instead of crashing.
QString screenShown(const Router &router)
{
    QWidget *page = router.currentPage();
    if (!page)
        return {};
    if (page->objectName() == u"placeholderPage")
        return page->property("screen").toString();
    return page->objectName();
}
} // namespace

// Looks at matches alone: there is no go(), so no sign-in is needed, and the screen name is read
// from the matched route rather than from a page.
TEST(AppRoutes, fixedSegmentsWinOverParametersAndFullWindowRoutesStayOutsideTheShell)
{
    TestScope scope;
    auto router = AppRoutes::makeRouter(scope.appScope());
    struct Case
    {
        const char *location;
        const char *screen;
        bool inShell;
        QHash<QString, QString> params;
    };
    // The row for /vouchers/closing shows the other side of the rule: "closing" is no fixed
    // segment there, so it becomes the id. The scanner row expects no parameters, because its mode
    // is in the query and not in the path.
    const Case cases[] = {
        {"/vouchers/new", "JournalEntryFormScreen", true, {}},
        {"/vouchers/quick-receipt", "QuickReceiptScreen", true, {}},
        {"/vouchers/quick-payment", "QuickPaymentScreen", true, {}},
        {"/vouchers/closing", "VoucherDetailScreen", true, {{u"id"_qs, u"closing"_qs}}},
        {"/purchase-orders/new", "PurchaseOrderFormScreen", true, {}},
        {"/purchase-orders/edit/4", "PurchaseOrderFormScreen", true, {{u"id"_qs, u"4"_qs}}},
        {"/purchase-orders/4", "PurchaseOrderDetailScreen", true, {{u"id"_qs, u"4"_qs}}},
        {"/purchase-orders/4/grn/new", "GrnFormScreen", true, {{u"id"_qs, u"4"_qs}}},
        {"/purchase-orders/4/invoice", "PurchaseInvoiceScreen", true, {{u"id"_qs, u"4"_qs}}},
        {"/purchase-invoices/new", "DirectPurchaseInvoiceScreen", true, {}},
        {"/returns/sales/create", "CreateSalesReturnScreen", true, {}},
        {"/returns/purchase/create", "CreatePurchaseReturnScreen", true, {}},
        {"/returns/sales/r-9", "SalesReturnDetailScreen", true, {{u"id"_qs, u"r-9"_qs}}},
        {"/accounts/edit/3", "AddEditAccountScreen", true, {{u"id"_qs, u"3"_qs}}},
        {"/accounts/3/statement", "AccountStatementScreen", true, {{u"id"_qs, u"3"_qs}}},
        {"/hr/payslip/P1/C2", "PayslipScreen", true, {{u"payrollId"_qs, u"P1"_qs}, {u"contactId"_qs, u"C2"_qs}}},
        {"/more", "MoreScreen", true, {}},
        {"/", "SplashScreen", false, {}},
        {"/login", "LoginScreen", false, {}},
        {"/register", "RegisterScreen", false, {}},
        {"/scanner?mode=stockTake", "ScannerScreen", false, {}},
        {"/language-picker", "LanguagePickerScreen", false, {}},
    };
    for (const Case &c : cases) {
        const auto m = router->match(QString::fromLatin1(c.location));
        // Stops the test on a missing match, since the lines below dereference it.
        ASSERT_TRUE(m) << c.location;
        EXPECT_EQ(m->route->screen, QString::fromLatin1(c.screen)) << c.location;
        EXPECT_EQ(m->inShell, c.inShell) << c.location;
        EXPECT_EQ(m->state.pathParameters, c.params) << c.location;
    }
    // An unknown path must give no match at all; being the beginning of /language-picker is not
    // enough for /language.
    EXPECT_FALSE(router->match(u"/products/detail"_qs));
    EXPECT_FALSE(router->match(u"/language"_qs));

    // Names are the navigation vocabulary: each names one route.
    QSet<QString> names;
    RouteTable table = AppRoutes::table(scope.appScope());
    // Both lists feed one set of names, so a name used once outside the shell and once inside it
    // fails too.
    for (const auto *routes : {&table.routes, &table.shell.routes}) {
        for (const Route &r : *routes) {
            if (r.name.isEmpty())
                continue;
            EXPECT_FALSE(names.contains(r.name)) << r.name.toStdString();
            names.insert(r.name);
            // A pattern with a parameter is left out: its location needs a value, so it could not
            // equal the pattern.
            if (!r.pattern.contains(u':')) {
                EXPECT_EQ(router->locationOf(r.name), r.pattern);
            }
        }
    }
}

// A page of a screen not built yet says what it will hold, in the interface language, in words
// a shop's staff read: no class name, no identifier.
TEST(AppRoutes, aScreenNotBuiltYetSaysWhatItWillHoldInTheInterfaceLanguage)
{
    TestScope scope;
    // Every route is built, the reports that ask the server on opening among them: signed in to a
    // shop on loopback that never answers, nothing leaves the machine.
    scope.appScope().syncEngine().pause();
    await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    // Catches a small letter followed directly by a capital, and the word "Screen" itself:
    // "stockTake" is found, "Stock take" and "PDF" pass.
    const QRegularExpression identifier(u"[A-Za-z]*[a-z][A-Z][A-Za-z]*|Screen"_qs);
    RouteTable table = AppRoutes::table(scope.appScope());
    int placeholders = 0;
    QSet<QString> dashboardTexts;
    for (const Route &r : table.shell.routes) {
        RouteState state;
        // The raw pattern serves as the location and the path parameters stay empty, so a builder
        // has to cope without an id.
        state.path = state.location = r.pattern;
        std::unique_ptr<QWidget> built(r.builder(state));
        // The not-permitted page is a RouteMessagePage as well, so the cast alone does not pick
        // out placeholders; the object name does.
        auto *page = qobject_cast<RouteMessagePage *>(built.get());
        if (!page || page->objectName() != u"placeholderPage")
            continue;
        ++placeholders;
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The direction selects the language here. The page is not built again in between, so
            // title() and message() have to follow the change on a page that already exists.
            QGuiApplication::setLayoutDirection(direction);
            const QString where = r.pattern + (direction == Qt::RightToLeft ? u" (ar)"_qs : u" (en)"_qs);
            EXPECT_FALSE(page->title().isEmpty()) << where.toStdString();
            for (const QString &text : {page->title(), page->message()}) {
                const auto found = identifier.match(text);
                EXPECT_FALSE(found.hasMatch()) << where.toStdString() << ": \"" << found.captured().toStdString()
                                               << "\" in " << text.toStdString();
            }
            // Each page says what it holds, not only that it is missing.
            EXPECT_GT(page->message().size(), 40) << where.toStdString();
            // Works both ways: the Arabic message must contain an Arabic letter and the English
            // one must not, so a text left untranslated fails.
            const bool arabic = page->message().contains(QRegularExpression(u"[\\x{0600}-\\x{06FF}]"_qs));
            EXPECT_EQ(arabic, direction == Qt::RightToLeft) << where.toStdString();
            if (r.pattern == u"/dashboard")
                dashboardTexts << page->title() + u'|' + page->message();
        }
        // The inner loop ends in right-to-left; the next page's builder must not inherit that.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Fewer as screens are built; none once every route of the shell has its screen.
    RecordProperty("placeholders", placeholders);
    // Texts are gathered only from placeholders, so the set stays empty as long as /dashboard
    // builds something else.
    EXPECT_TRUE(dashboardTexts.isEmpty()) << "the dashboard is a screen of its own";
}

// The table of modules lives apart from the route table; every place the navigation offers must
// still open a screen of the shell, not the not-found page.
TEST(AppRoutes, everyModuleTheNavigationOffersOpensAShellRoute)
{
    TestScope scope;
    auto router = AppRoutes::makeRouter(scope.appScope());
    // Paths offered in several places appear more than once here, which merely matches them again.
    QStringList offered;
    for (const AppModule &m : AppModules::all())
        offered << m.path << m.ownedPaths;
    for (const AppNavGroup &group : AppModules::sidebarGroups())
        offered << group.paths;
    offered << AppModules::morePaths();
    for (const QString &path : offered) {
        const auto m = router->match(path);
        ASSERT_TRUE(m) << path.toStdString();
        EXPECT_TRUE(m->inShell) << path.toStdString();
    }
    QStringList inSidebar;
    for (const AppNavGroup &group : AppModules::sidebarGroups())
        inSidebar << group.paths;
    for (const QString &path : AppModules::morePaths()) {
        EXPECT_TRUE(AppModules::module(path)) << path.toStdString() << " is offered on the More screen but no module";
        // A wide window has no More screen: its sidebar offers all the same.
        EXPECT_TRUE(inSidebar.contains(path)) << path.toStdString() << " is on the More screen but not in the sidebar";
    }
    // Sign-in is the exception: it must have a route, but outside the shell, because the shell is
    // what a signed-out user is turned away from.
    const auto signIn = router->match(AppModules::signInPath);
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->inShell);
}

// One router goes through both states, signed out and then signed in under a series of profiles,
// so the guard has to judge afresh at each go().
TEST(AppRoutes, shellRoutesNeedASignInAndModuleRoutesTheirPermission)
{
    TestScope scope;
    AppScope &app = scope.appScope();
    // The shop is a refused loopback port and the engine stays paused: no sign-in starts a cycle.
    app.syncEngine().pause();
    auto router = AppRoutes::makeRouter(app);
    // Awaited so that the first go() meets a finished load and not one still under way.
    await(app.authNotifier().load());

    // Signed out: every shell route leads to sign-in, the full-window routes open.
    for (const char *path : {"/dashboard", "/orders/5", "/more"}) {
        router->go(QString::fromLatin1(path));
        // Compares the whole stack and not just its top: the refused page must not lie beneath
        // sign-in, where going back would reach it.
        EXPECT_EQ(router->stackPaths(), QStringList{u"/login"_qs}) << path;
    }
    router->go(u"/scanner?mode=pos"_qs);
    EXPECT_EQ(router->currentPath(), u"/scanner"_qs);

    await(app.authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    struct Case
    {
        CurrentUserProfile profile;
        const char *path;
        const char *shown;
    };
    // With 4, the listed permissions decide: report opens /reports/aging but not /tax, which
    // account opens. With 1, both rows open without any listed. The blank profile shows which
    // pages need no more than the sign-in: /service-items and /more open, /dashboard does not.
    const Case cases[] = {
        {profileWith(4, {P::report}), "/orders/5", "notPermittedPage"},
        {profileWith(4, {P::report}), "/reports/aging", "AgingReportScreen"},
        {profileWith(4, {P::report}), "/tax", "notPermittedPage"},
        {profileWith(4, {P::account}), "/tax", "taxScreen"},
        {profileWith(1, {}), "/orders/5", "orderDetailScreen"},
        {profileWith(1, {}), "/users", "usersScreen"},
        {CurrentUserProfile{}, "/service-items", "ServiceItemListScreen"},
        {CurrentUserProfile{}, "/more", "moreScreen"},
        {CurrentUserProfile{}, "/dashboard", "notPermittedPage"},
    };
    for (const Case &c : cases) {
        app.currentUserProfile().setProfile(c.profile);
        router->go(QString::fromLatin1(c.path));
        // A missing permission changes the page but not the path: /orders/5 stays current while
        // notPermittedPage is shown. A missing sign-in, above, leads to another path instead.
        EXPECT_EQ(router->currentPath(), QString::fromLatin1(c.path));
        EXPECT_EQ(screenShown(*router), QString::fromLatin1(c.shown)) << c.path;
    }

    app.currentUserProfile().setProfile(profileWith(4, {}));
    router->go(u"/orders"_qs);
    // A placeholder would pass this cast too; the title below is what settles that the page is a
    // refusal.
    auto *denied = qobject_cast<RouteMessagePage *>(router->currentPage());
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->title(), u"Not permitted"_qs);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(denied->title(), u"غير مسموح"_qs);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// After the one go() to the dashboard, the test never navigates again: both later changes of page
// must come from the router reacting to the profile and to the sign-out by itself.
TEST(AppRoutes, theGuardAsksAgainWhenTheProfileOrTheSignInChanges)
{
    TestScope scope;
    AppScope &app = scope.appScope();
    app.syncEngine().pause();
    await(app.authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    auto router = AppRoutes::makeRouter(app);
    // The cached profile has not arrived yet when the dashboard opens.
    router->go(u"/dashboard"_qs);
    EXPECT_EQ(screenShown(*router), u"notPermittedPage"_qs);
    app.currentUserProfile().setProfile(profileWith(5, {P::dashboard}));
    EXPECT_EQ(screenShown(*router), u"dashboardScreen"_qs);
    EXPECT_EQ(router->currentPath(), u"/dashboard"_qs);

    // Signed out elsewhere (settings, an expired token): the shell gives way to sign-in.
    await(app.authNotifier().logout());
    // Sign-in stands alone on the stack, so the dashboard is not left underneath.
    EXPECT_EQ(router->stackPaths(), QStringList{u"/login"_qs});
    EXPECT_FALSE(router->isShellShown());
}
