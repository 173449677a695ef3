/*
 * Tests the More page: which module cards a profile may see, how the grid sizes them, and how the
 * cards and the logout button behave when clicked. MoreWindow signs in, sets the profile and
 * builds the real router in a window, so visibility, geometry and navigation are read from live
 * widgets. The static functions of MoreScreen are also checked directly with tables of cases.
 * Resizes, profile changes and sign-out are followed by processEvents, because the widgets update
 * from the event loop.
 */
#include "features/more/ui/screens/more_screen.h"

#include "app/app_routes.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "loopback_server.h"
#include "profiles.h"
#include "shared/layouts/app_modules.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {
using P = ModulePermission;

QStringList pathsOf(const std::vector<const AppModule *> &modules)
{
    QStringList out;
    for (const AppModule *m : modules)
        out << m->path;
    return out;
}

// The More screen at "/more" in a signed-in window of the given width.
struct MoreWindow
{
    // Sign-in and profile are set before the router is built and sent to "/more", so the first
    // page is already that of a signed-in user. The profile can still be changed later through the
    // scope.
    MoreWindow(TestScope &scope, CurrentUserProfile profile, int width)
    {
        await(scope.appScope().authNotifier().setAuth(LoopbackServer::unansweredDomain(), QStringLiteral("token")));
        scope.appScope().currentUserProfile().setProfile(std::move(profile));
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(width, 900);
        window.show();
        router->go(QStringLiteral("/more"));
        QCoreApplication::processEvents();
    }
    MoreScreen *screen() const { return window.findChild<MoreScreen *>(); }
    // Collects cards by the "moreCard:" prefix of their object names, in the order findChildren
    // returns them, which the tests compare with the module order. isVisibleTo leaves out cards
    // that are hidden but keeps those merely scrolled out of sight.
    std::vector<QAbstractButton *> cards() const
    {
        std::vector<QAbstractButton *> out;
        for (auto *b : window.findChildren<QAbstractButton *>())
            if (b->objectName().startsWith(u"moreCard:") && b->isVisibleTo(&window))
                out.push_back(b);
        return out;
    }
    QStringList cardPaths() const
    {
        QStringList out;
        for (auto *c : cards())
            out << c->property("navPath").toString();
        return out;
    }

    // Declared before the window so that it is destroyed after it: the router's view is a child of
    // the window and goes while the router still exists.
    std::unique_ptr<Router> router;
    QWidget window;
};
} // namespace

TEST(MoreScreen, showsTheModulesTheRoleMayOpenInTheirOrder)
{
    const QStringList all = {u"/products"_qs, u"/categories"_qs,    u"/brands"_qs,
                             u"/units"_qs,    u"/contacts"_qs,      u"/vouchers"_qs,
                             u"/purchase"_qs, u"/returns/sales"_qs, u"/returns/purchase"_qs,
                             u"/reports"_qs,  u"/stock"_qs,         u"/stock-take"_qs,
                             u"/hr"_qs,       u"/fixed-assets"_qs,  u"/service-items"_qs,
                             u"/partners"_qs, u"/currency"_qs,      u"/tax"_qs,
                             u"/users"_qs,    u"/settings"_qs};
    // The expected paths keep the module order, not the order of the permissions: employeeRole,
    // brand and order give brands before users. "/service-items" is in each list, even that of an
    // empty profile, so it needs no permission.
    const std::pair<CurrentUserProfile, QStringList> cases[] = {
        {profileWith(1, {}), all},
        {profileWith(3, {P::returns}), {u"/returns/sales"_qs, u"/returns/purchase"_qs, u"/service-items"_qs}},
        {profileWith(3, {P::account}), {u"/service-items"_qs, u"/tax"_qs}},
        {profileWith(3, {P::employeeRole, P::brand, P::order}), {u"/brands"_qs, u"/service-items"_qs, u"/users"_qs}},
        {CurrentUserProfile{}, {u"/service-items"_qs}},
    };
    for (const auto &[profile, paths] : cases)
        EXPECT_EQ(pathsOf(MoreScreen::visibleModules(profile)), paths) << paths.join(u' ').toStdString();

    TestScope scope;
    MoreWindow w(scope, profileWith(3, {P::returns}), 400);
    EXPECT_EQ(w.cardPaths(), (QStringList{u"/returns/sales"_qs, u"/returns/purchase"_qs, u"/service-items"_qs}));
    // The grid follows the profile while the screen is open.
    scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.cardPaths(), all);
}

// The column counts match the inner width divided by 172 (160 plus the gap of 12) rounded up, and
// at least 1. A width of 328 gives 2 columns and (328 - 12) / 2 = 158 per cell. The edge lies
// between 172, still one column, and 173, which gives two of 161 / 2 = 80 after rounding down. A
// width of 0 must give one column without dividing by zero.
TEST(MoreScreen, theGridHasAsManyColumnsAsFitCellsOfAtMost160)
{
    const struct
    {
        int inner, columns, cell;
    } cases[] = {{328, 2, 158}, {768, 5, 144}, {100, 1, 100}, {172, 1, 172}, {173, 2, 80}, {0, 1, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(MoreScreen::columnsFor(c.inner), c.columns) << c.inner;
        EXPECT_EQ(MoreScreen::cellWidthFor(c.inner), c.cell) << c.inner;
    }

    // A page 360 wide: two square columns of 158 inside margins of 16, 12 apart.
    TestScope scope;
    MoreWindow w(scope, profileWith(1, {}), 360);
    auto *scroll = w.screen()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // Measured from the viewport and not from the window, so a scroll bar that takes up width does
    // not upset the expected positions.
    const int inner = scroll->viewport()->width() - 2 * MoreScreen::gridMargin;
    const auto cards = w.cards();
    ASSERT_EQ(cards.size(), 20u);
    const int cell = MoreScreen::cellWidthFor(inner);
    EXPECT_EQ(cards[0]->geometry(), QRect(16, 16, cell, cell));
    EXPECT_EQ(cards[1]->geometry(), QRect(16 + cell + 12, 16, cell, cell));
    // The third card starts the second row, which shows that there are exactly two columns.
    EXPECT_EQ(cards[2]->geometry().topLeft(), QPoint(16, 16 + cell + 12));
    // The logout button stays under the grid, outside what scrolls.
    auto *logout = w.screen()->findChild<VButton *>(u"moreLogoutButton"_qs);
    ASSERT_TRUE(logout);
    EXPECT_FALSE(scroll->isAncestorOf(logout));
    EXPECT_EQ(logout->label(), u"Logout"_qs);
}

TEST(MoreScreen, aCardReplacesTheLocationAndLogoutSignsOut)
{
    TestScope scope;
    MoreWindow w(scope, profileWith(1, {}), 400);
    QTest::mouseClick(w.window.findChild<QAbstractButton *>(u"moreCard:/returns/purchase"_qs), Qt::LeftButton);
    // A stack holding just the card's path shows that "/more" was replaced, not covered; the test
    // therefore has to go back to it before logging out.
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/returns/purchase"_qs});

    w.router->go(u"/more"_qs);
    QCoreApplication::processEvents();
    QTest::mouseClick(w.screen()->findChild<VButton *>(u"moreLogoutButton"_qs), Qt::LeftButton);
    auto *dialog = w.window.findChild<VConfirmDialog *>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.router->stackPaths(), QStringList{u"/login"_qs});
    EXPECT_FALSE(scope.appScope().authNotifier().state().isSignedIn());
}

TEST(MoreScreen, thePointOfSaleButtonOfANarrowWindowLeavesTheLogoutButtonUncovered)
{
    TestScope scope;
    MoreWindow w(scope, profileWith(1, {}), 400);
    // The two buttons have different parents, so their rectangles can be compared only once both
    // are mapped to the window.
    const auto inWindow = [&](const QWidget *widget) {
        return QRect(widget->mapTo(&w.window, QPoint(0, 0)), widget->size());
    };
    const auto *logout = w.screen()->findChild<VButton *>(u"moreLogoutButton"_qs);
    const auto *pos = w.window.findChild<QAbstractButton *>(u"bottomBarPosButton"_qs);
    ASSERT_TRUE(logout && pos);
    // Resizes the window and checks the logout button against whichever layout results. In the
    // wide case the gap below it is worked out from QRect::bottom(), which is the last row inside
    // the rectangle, hence the - 1: a page from 0 with height 900 and a bottom of 883 gives 900 -
    // 883 + 0 - 1 = 16.
    const auto check = [&](int width) {
        SCOPED_TRACE(width);
        w.window.resize(width, 900);
        QCoreApplication::processEvents();
        // A second pass, because handling the resize can itself post further layout events.
        QCoreApplication::processEvents();
        if (pos->isVisible())
            EXPECT_FALSE(inWindow(pos).intersects(inWindow(logout)));
        else
            // The wide layout has no button over the page: the margin is the grid's own.
            EXPECT_EQ(w.screen()->height() - inWindow(logout).bottom() + inWindow(w.screen()).top() - 1,
                      MoreScreen::gridMargin);
    };
    // Goes narrow, wide and narrow again. The visibility checks in between make sure that both
    // branches of the lambda really ran, and that the same button comes back after being hidden.
    check(400);
    EXPECT_TRUE(pos->isVisible());
    check(1280);
    EXPECT_FALSE(pos->isVisible());
    check(360);
    EXPECT_TRUE(pos->isVisible());
}
