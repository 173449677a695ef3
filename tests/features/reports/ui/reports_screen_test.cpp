/*
 * Opens the reports hub through the real router and checks its grid, its card texts and the
 * navigation its cards start. The desk sets the application's layout direction, signs in, builds
 * the routes in a window of the wanted width and waits for the hub to appear. The direction is
 * shared by the whole application, so a desk has to be gone before one with another direction is
 * made.
 */
#include "features/reports/ui/screens/reports_screen.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "profiles.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The hub as the navigation opens it, in a signed-in window of the width and direction given.
struct ReportsHubDesk
{
    // Destroyed in reverse: the router goes first, then the window that holds its view, and last
    // the scope both depend on.
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;

    ReportsHubDesk(int width, Qt::LayoutDirection direction)
    {
        // Screens read their direction as the application gives it when they are made.
        QGuiApplication::setLayoutDirection(direction);
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.setLayoutDirection(direction);
        window.resize(width, 900);
        window.show();
        router->go(u"/reports"_qs);
        waitUntil([&] { return hub() != nullptr; });
    }
    // The direction outlives the desk, so leaving it right to left would change the tests that run
    // afterwards.
    ~ReportsHubDesk() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    ReportsScreen *hub() const { return window.findChild<ReportsScreen *>(); }
};

TEST(ReportsScreen, TwoColumnsBelowSixHundredThreeFrom)
{
    for (const auto &[width, columns] : {std::pair{599, 2}, std::pair{600, 3}}) {
        ReportsHubDesk desk(width, Qt::LeftToRight);
        ASSERT_TRUE(desk.hub());
        EXPECT_EQ(desk.hub()->columnCount(), columns) << width;
        // The card of the next row starts under the first one.
        QWidget *first = desk.hub()->card(u"trial-balance"_qs);
        // The names follow the order of the cards, so the index equal to the column count is the
        // first card of the second row: the third card with two columns, the fourth with three.
        QWidget *nextRow = desk.hub()->card(QString::fromLatin1(ReportsScreen::routeNames()[std::size_t(columns)]));
        // Until the layout has run, the positions and the ratio below would be meaningless.
        ASSERT_TRUE(waitUntil([&] { return first->width() > 0; }));
        EXPECT_EQ(nextRow->x(), first->x()) << width;
        EXPECT_GT(nextRow->y(), first->y()) << width;
        const double ratio = double(first->width()) / first->height();
        // Cards are wider than tall in three columns and taller than wide in two. The tolerance
        // takes up the rounding to whole pixels.
        EXPECT_NEAR(ratio, columns == 3 ? 1.1 : 0.82, 0.02) << width;
    }
}

TEST(ReportsScreen, CardsSpeakTheLayoutsLanguageAndPointTheWayItReads)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        const char16_t *title;
        bool pointsLeft;
    };
    for (const Case &c :
         {Case{Qt::RightToLeft, u"ميزان المراجعة", true}, Case{Qt::LeftToRight, u"Trial Balance", false}}) {
        ReportsHubDesk desk(900, c.direction);
        QAbstractButton *card = desk.hub()->card(u"trial-balance"_qs);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->findChild<VText *>(u"reportCardTitle"_qs)->text(), QString::fromUtf16(c.title));
        EXPECT_EQ(card->findChild<QLabel *>(u"reportCardArrow"_qs)->property("pointsLeft").toBool(), c.pointsLeft);
    }
}

TEST(ReportsScreen, ACardPushesItsReportOverTheHub)
{
    ReportsHubDesk desk(900, Qt::LeftToRight);
    EXPECT_EQ(ReportsScreen::routeNames().size(), 9U);
    // The path is not the card's name: aging-report leads to /reports/aging.
    for (const auto &[name, path] :
         {std::pair{"aging-report", u"/reports/aging"}, std::pair{"inventory-report", u"/reports/inventory"}}) {
        // Returns to the hub between rounds, so that the second report is not stacked on the first
        // and the exact stack below holds.
        desk.router->go(u"/reports"_qs);
        ASSERT_TRUE(waitUntil([&] { return desk.hub() && desk.hub()->isVisible(); }));
        QAbstractButton *card = desk.hub()->card(QString::fromLatin1(name));
        ASSERT_TRUE(card) << name;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        // The copy is needed because C++17 does not let a lambda capture a structured binding by
        // reference.
        ASSERT_TRUE(waitUntil([&, path = path] { return desk.router->currentPath() == QString::fromUtf16(path); })) << name;
        EXPECT_EQ(desk.router->stackPaths(), (QStringList{u"/reports"_qs, QString::fromUtf16(path)})) << name;
    }
}

} // namespace
