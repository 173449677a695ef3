/*
 * Checks the scanner screen through the application's own routes: which mode a location selects,
 * and what an opener receives when the user leaves. The first test only navigates and reads the
 * mode; the second shows the router's view in a window, awaits the pushed page in a coroutine and
 * clicks the back button to complete it.
 */
#include "features/scanner/ui/screens/scanner_screen.h"

#include "app/app_routes.h"
#include "core/router/router.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QTest>

TEST(ScannerScreen, theRouteOpensTheScannerForTheModeItNamesAndTheTillOtherwise)
{
    TestScope scope;
    auto router = AppRoutes::makeRouter(scope.appScope());
    // Mode names match by exact case, so "StockTake" falls back to pos just as an empty or absent
    // mode does.
    struct Case
    {
        const char *location;
        ScanMode mode;
    } const cases[] = {
        {"/scanner?mode=productSearch", ScanMode::productSearch},
        {"/scanner?mode=stockTake", ScanMode::stockTake},
        {"/scanner?mode=pos", ScanMode::pos},
        {"/scanner?mode=StockTake", ScanMode::pos},
        {"/scanner?mode=", ScanMode::pos},
        {"/scanner", ScanMode::pos},
    };
    for (const Case &c : cases) {
        router->go(QString::fromLatin1(c.location));
        auto *screen = qobject_cast<ScannerScreen *>(router->currentPage());
        ASSERT_TRUE(screen) << c.location;
        EXPECT_EQ(screen->mode(), c.mode) << c.location;
    }
}

TEST(ScannerScreen, itSaysTheCameraIsNotSupportedAndGoingBackGivesTheOpenerNothing)
{
    TestScope scope;
    QWidget host;
    host.resize(420, 700);
    auto router = AppRoutes::makeRouter(scope.appScope());
    // isVisible() is true only inside a shown window, so the view is put into a host before the
    // visibility checks and the click.
    router->view()->setParent(&host);
    router->view()->resize(host.size());
    host.show();
    // Gives the pushed scanner a page to return to; the path is checked after going back.
    router->go(u"/login"_qs);

    for (bool arabic : {false, true}) {
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        bool answered = false;
        // Starts as a valid value, so the later isValid() check can pass only if the pop delivered
        // an empty answer.
        QVariant answer = u"unset"_qs;
        auto opener = [&]() -> QCoro::Task<void> {
            auto pushed = router->pushNamed(u"scanner"_qs, {}, {{u"mode"_qs, u"stockTake"_qs}});
            answer = co_await pushed;
            answered = true;
        };
        // The coroutine runs at once up to its co_await, so the scanner is already the current
        // page on the next line. The lambda and the locals it refers to must outlive the task,
        // which waitFor finishes within this pass.
        auto opening = opener();
        auto *screen = qobject_cast<ScannerScreen *>(router->currentPage());
        ASSERT_TRUE(screen);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ScannerScreen::isSupported());
        EXPECT_EQ(screen->findChild<VText *>(u"scannerTitle"_qs)->text(),
                  arabic ? u"ماسح الباركود"_qs : u"Barcode Scanner"_qs);
        // In English in both languages.
        EXPECT_EQ(screen->findChild<VText *>(u"scannerUnsupportedText"_qs)->text(),
                  u"Camera scanner is not supported on this platform"_qs);
        EXPECT_TRUE(screen->findChild<QWidget *>(u"scannerUnsupportedIcon"_qs)->isVisible());

        auto *back = screen->findChild<VIconButton *>(u"scannerBack"_qs);
        ASSERT_TRUE(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QCoro::waitFor(opening);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(answer.isValid());
        EXPECT_EQ(router->currentPath(), u"/login"_qs);
    }
    // The direction belongs to the whole application and would carry over into later tests.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
