/*
 * Takes one user from the sign-in form into the shell and out again through the logout dialog. The
 * account has to exist on the loopback server and the locale has to be saved before the window is
 * built. After sign-in the test reads the auth state, the secure store and the profile, then what
 * the sidebar offers and what the router lets through. After sign-out it reads the same three
 * places again, so anything sign-in left behind there shows up.
 */
#include "app/ui/veltano_app.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "features/auth/ui/screens/login_screen.h"
#include "app_look_guard.h"
#include "loopback_server.h"
#include "shared/layouts/main_shell.h"
#include "shared/widgets/v_text_field.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class SignInRoad : public ::testing::Test
{
    AppLookGuard m_look;
};

// The text goes in key by key, so the field's own handling of typing runs as it would for a user.
// The old content is cleared first, or the new text would be added to it.
void inRoadType(QWidget &root, const QString &field, const QString &text)
{
    auto *f = root.findChild<VTextField *>(field);
    ASSERT_TRUE(f) << field.toStdString();
    f->lineEdit()->clear();
    QTest::keyClicks(f->lineEdit(), text);
}

// Gives the module paths of the tiles that show, with the prefix cut off: "sidebarTile:/orders"
// becomes "/orders". A tile inside a hidden parent does not count as visible to the window and is
// left out.
QStringList sidebarPaths(QWidget &window)
{
    QStringList paths;
    for (auto *tile : window.findChildren<QAbstractButton *>()) {
        if (tile->objectName().startsWith(u"sidebarTile:") && tile->isVisibleTo(&window))
            paths << tile->objectName().mid(QStringLiteral("sidebarTile:").size());
    }
    return paths;
}

} // namespace

// A cashier signs in on the real sign-in screen against the loopback server, reaches the shell
// with only the modules of the role, and after signing out the next sign-in inherits nothing.
TEST_F(SignInRoad, aCashierSignsInSeesTheRolesModulesAndSignsOutClean)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.addCashier(u"Salma"_qs, u"salma@demo.test"_qs, u"counter-pass"_qs);
    scope.preferences().setString(u"locale"_qs, u"en"_qs);

    VeltanoApp app(scope.appScope());
    app.resize(1280, 800);
    app.show();
    await(scope.appScope().authNotifier().load());
    Router &router = app.router();
    router.go(u"/login"_qs);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginScreen *>(router.currentPage()) != nullptr; }));

    // Typed with spaces around it and a capital letter, the name must still lead to the demo
    // domain that is checked after sign-in.
    inRoadType(app, u"loginTenantField"_qs, u"  Demo "_qs);
    inRoadType(app, u"loginEmailField"_qs, u"salma@demo.test"_qs);
    inRoadType(app, u"loginPasswordField"_qs, u"counter-pass"_qs);
    QTest::mouseClick(app.findChild<QAbstractButton *>(u"loginSignInButton"_qs), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/dashboard" && router.isShellShown(); }))
        << router.currentPath().toStdString();
    const AuthState &auth = scope.appScope().authNotifier().state();
    EXPECT_EQ(auth.tenantDomain, server.demoDomain());
    EXPECT_EQ(scope.secureStore().values().value(u"tenant_domain"_qs), server.demoDomain());
    const CurrentUserProfile &profile = scope.appScope().currentUserProfile().state();
    EXPECT_EQ(profile.name, u"Salma"_qs);
    EXPECT_EQ(profile.roleId, 2);

    const QStringList shown = sidebarPaths(app);
    EXPECT_TRUE(shown.contains(u"/dashboard"_qs)) << shown.join(u' ').toStdString();
    EXPECT_TRUE(shown.contains(u"/orders"_qs));
    EXPECT_TRUE(app.findChild<QWidget *>(u"sidebarPosButton"_qs)->isVisibleTo(&app));
    EXPECT_FALSE(shown.contains(u"/products"_qs));
    EXPECT_FALSE(shown.contains(u"/accounts"_qs));
    // A missing tile only hides the way in. Going to the path directly shows that the router holds
    // the page back as well.
    router.go(u"/products"_qs);
    EXPECT_EQ(router.currentPage()->objectName(), u"notPermittedPage"_qs);

    QTest::mouseClick(app.findChild<QAbstractButton *>(u"sidebarLogout"_qs), Qt::LeftButton);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = app.findChild<QWidget *>(u"logoutDialog"_qs)) != nullptr; }));
    auto *confirm = dialog->findChild<QAbstractButton *>(u"confirmDialogConfirm"_qs);
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/login" && !router.isShellShown(); }));
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
    EXPECT_EQ(scope.appScope().currentUserProfile().state(), CurrentUserProfile{});
    // The store is waited for because it may be emptied after the route has changed. On failure
    // the message lists the keys that are left, not their values.
    ASSERT_TRUE(waitUntil([&] { return scope.secureStore().values().isEmpty(); }))
        << scope.secureStore().values().keys().join(u' ').toStdString();
}
