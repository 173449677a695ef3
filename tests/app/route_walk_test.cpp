#include "app/app_routes.h"
#include "app/ui/veltano_app.h"
#include "app_look_guard.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/layouts/app_modules.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/v_icon_button.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <chrono>

// Every screen of the route table, walked through the root window as a user would: where the
// shell offers it, and how it is left again, by its back button and by Escape, whether it was
// opened over its module's screen or alone (after a save, from a link).

namespace {
using namespace std::chrono_literals;

// A location of the route, its parameters filled in.
QString routeWalkLocation(const QString &pattern)
{
    QStringList segments = pattern.split(u'/');
    for (QString &segment : segments)
        if (segment.startsWith(u':'))
            segment = u"1"_qs;
    return segments.join(u'/');
}

// A later start in English, signed in as a user of role 1, set up before the window reads it.
struct RouteWalkSignIn
{
    explicit RouteWalkSignIn(TestScope &scope)
    {
        scope.appScope().syncEngine().pause();
        scope.preferences().setString(u"locale"_qs, u"en"_qs);
        await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
        CurrentUserProfile admin;
        admin.roleId = CurrentUserProfile::superAdminRoleId;
        scope.appScope().currentUserProfile().setProfile(admin);
    }
};

class RouteWalk
{
public:
    RouteWalk(TestScope &scope, int width) : signIn(scope), app(scope.appScope())
    {
        app.setBackgroundSyncDelay(std::chrono::hours(1));
        app.resize(width, 800);
        app.show();
        go(u"/dashboard"_qs);
    }

    Router &router() { return app.router(); }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void go(const QString &location)
    {
        router().go(location);
        settle();
    }
    void push(const QString &location)
    {
        (void)router().push(location);
        settle();
    }
    // Escape where the user is: the focused control of the page, else the page.
    void escape()
    {
        QWidget *page = router().currentPage();
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus && page && page->isAncestorOf(focus) ? focus : page;
        QTest::keyClick(target ? target : &app, Qt::Key_Escape);
        settle();
    }
    // The page's visible back button: a button saying "Back".
    QAbstractButton *backButton()
    {
        QWidget *page = router().currentPage();
        if (!page)
            return nullptr;
        for (auto *button : page->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(&app) &&
                (button->toolTip() == u"Back" || button->text() == u"Back" || button->accessibleName() == u"Back"))
                return button;
        return nullptr;
    }
    bool offered(const QString &name)
    {
        auto *w = app.findChild<QWidget *>(name);
        return w && w->isVisibleTo(&app);
    }

    AppLookGuard look;
    RouteWalkSignIn signIn;
    VeltanoApp app;
};

std::vector<Route> routeWalkShellRoutes(TestScope &scope)
{
    return AppRoutes::table(scope.appScope()).shell.routes;
}
} // namespace

// Each screen's module is offered by the shell at both widths: a sidebar tile on a wide window;
// a bottom-bar entry, the round till button or a card of the More screen on a narrow one.
TEST(RouteWalk, everyRoutedScreenIsOfferedByTheShellAtBothWidths)
{
    TestScope scope;
    const std::vector<Route> routes = routeWalkShellRoutes(scope);
    for (const int width : {1280, 400}) {
        RouteWalk walk(scope, width);
        for (const Route &r : routes) {
            const QString path = routeWalkLocation(r.pattern);
            const AppModule *owner = AppModules::ownerOf(path);
            const QString where = r.pattern + u" at "_qs + QString::number(width);
            if (!owner) {
                EXPECT_EQ(path, u"/more"_qs) << where.toStdString() << " belongs to no module";
                continue;
            }
            const QString module = owner->path;
            if (width > 600) {
                walk.go(u"/dashboard"_qs);
                const bool offered = module == u"/pos" ? walk.offered(u"sidebarPosButton"_qs)
                                                       : walk.offered(u"sidebarTile:"_qs + module);
                EXPECT_TRUE(offered) << where.toStdString() << ": no sidebar entry for " << module.toStdString();
                continue;
            }
            if (module == u"/pos") {
                EXPECT_TRUE(walk.offered(u"bottomBarPosButton"_qs)) << where.toStdString();
                continue;
            }
            bool onBar = false;
            for (int i = 0; i < 4; ++i)
                onBar = onBar || MainShell::navPathFor(i) == module;
            if (onBar)
                continue;
            walk.go(u"/more"_qs);
            EXPECT_TRUE(walk.offered(u"moreCard:"_qs + module))
                << where.toStdString() << ": neither the bottom bar nor More offers " << module.toStdString();
        }
    }
    // A screen that belongs to a module but opens from no entry of its own is linked from one.
    RouteWalk walk(scope, 1280);
    walk.go(u"/stock"_qs);
    auto *opening = walk.app.findChild<QAbstractButton *>(u"stockOpeningInventoryButton"_qs);
    ASSERT_TRUE(opening && opening->isVisibleTo(&walk.app));
    QTest::mouseClick(opening, Qt::LeftButton);
    walk.settle();
    EXPECT_EQ(walk.router().stackPaths(), (QStringList{u"/stock"_qs, u"/opening-inventory"_qs}));
}

// A screen below its module's first screen shows a back button, and the button and Escape both
// lead out: back to what it was opened over, or, opened alone, to its module's first screen.
TEST(RouteWalk, everyScreenBelowAModuleIsLeftByItsBackButtonAndByEscape)
{
    TestScope scope;
    const std::vector<Route> routes = routeWalkShellRoutes(scope);
    RouteWalk walk(scope, 1280);
    for (const Route &r : routes) {
        const QString path = routeWalkLocation(r.pattern);
        const QString parent = AppModules::parentOf(path);
        if (parent.isEmpty())
            continue;
        const std::string where = r.pattern.toStdString();

        walk.go(path);
        ASSERT_EQ(walk.router().currentPath(), path) << where;
        QAbstractButton *back = walk.backButton();
        EXPECT_TRUE(back) << where << " opened alone has no back button";
        if (back) {
            QTest::mouseClick(back, Qt::LeftButton);
            walk.settle();
            EXPECT_EQ(walk.router().stackPaths(), QStringList{parent}) << where << ": its back button";
        }
        walk.go(path);
        walk.escape();
        EXPECT_EQ(walk.router().stackPaths(), QStringList{parent}) << where << ": Escape";

        walk.go(parent);
        walk.push(path);
        ASSERT_EQ(walk.router().stackPaths(), (QStringList{parent, path})) << where;
        EXPECT_TRUE(walk.backButton()) << where << " opened over its module has no back button";
        walk.escape();
        EXPECT_EQ(walk.router().stackPaths(), QStringList{parent}) << where << ": Escape over its module";
    }
}

// A module's first screen is left through the shell; on a narrow window back and Escape lead
// home, and Escape at home never closes the application.
TEST(RouteWalk, aModulesFirstScreenGoesHomeOnANarrowWindowAndEscapeNeverCloses)
{
    TestScope scope;
    RouteWalk walk(scope, 400);
    int exits = 0;
    MainShell *shell = walk.app.findChild<MainShell *>();
    ASSERT_TRUE(shell);
    shell->setExitHandler([&] { ++exits; });
    for (const char *module : {"/products", "/stock", "/more", "/orders"}) {
        walk.go(QString::fromLatin1(module));
        walk.escape();
        EXPECT_EQ(walk.router().stackPaths(), QStringList{u"/dashboard"_qs}) << module;
    }
    walk.escape();
    walk.escape();
    EXPECT_EQ(walk.router().currentPath(), u"/dashboard"_qs);
    EXPECT_EQ(exits, 0);
}

// The page shown where the role lacks the permission is no dead end either.
TEST(RouteWalk, aPageTheRoleMayNotOpenStillLeadsBack)
{
    TestScope scope;
    RouteWalk walk(scope, 1280);
    scope.appScope().currentUserProfile().setProfile(profileWith(4, {ModulePermission::report}));
    walk.go(u"/orders/5"_qs);
    ASSERT_EQ(walk.router().currentPage()->objectName(), u"notPermittedPage"_qs);
    QAbstractButton *back = walk.backButton();
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    walk.settle();
    EXPECT_EQ(walk.router().stackPaths(), QStringList{u"/orders"_qs});
    walk.go(u"/orders/5"_qs);
    walk.escape();
    EXPECT_EQ(walk.router().stackPaths(), QStringList{u"/orders"_qs});
}
