/*
 * Runs the product export through its screen, from the button press to the finished CSV file, and
 * checks the routes to the export and import screens. The export tests use the shared fixture:
 * they press a button, wait for the screen's result or error, let the widgets settle and then read
 * the texts shown. The route test builds a real router instead and clicks through to the screens
 * and back.
 */
#include "features/products/ui/screens/product_export_screen.h"

#include "product_file_screens_fixture.h"
#include "std_text.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "profiles.h"
#include "shared/widgets/v_button.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(ProductExportScreen, exportingShowsTheCountAndThePathAndShareHandsOverThatFile)
{
    ProductFileScreenFixture<ProductExportScreen> f;
    f.addProduct(u"p1"_qs, u"Tea"_qs, 10);
    f.addProduct(u"p2"_qs, u"Bread"_qs, 2.5);
    ProductExportScreen &screen = f.open();
    QStringList shared;
    // Replaces the sharing step with a recorder, so that pressing the button only notes which path
    // was handed over.
    screen.setShareAction([&](const QString &path) { shared << path; });
    EXPECT_FALSE(f.shown("exportResult"));
    EXPECT_FALSE(f.shown("exportError"));

    f.press("exportButton");
    ASSERT_TRUE(waitUntil([&] { return screen.result().has_value(); }));
    // The result can be set before the widgets that show it are up to date, so pending events are
    // run before any text is read.
    f.settle();
    EXPECT_EQ(s(f.text("exportDoneText")), "Export completed successfully");
    EXPECT_EQ(s(f.text("exportCount")), "2 Products");
    const QString path = screen.result()->filePath;
    EXPECT_EQ(s(f.text("exportPath")), s(path));
    EXPECT_TRUE(path.startsWith(f.scope.dataDir() + u"/products_export_"_qs)) << s(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Tea was inserted first but ends the file, so the rows do not follow the order of insertion.
    // No line break follows the last row, and the whole price 10 is written as 10.0.
    EXPECT_TRUE(file.readAll().endsWith("\r\n,Tea,,10.0,0.0,0.0,0.0,0.0,flat,,,"));

    f.press("shareButton");
    EXPECT_EQ(shared, QStringList{path});
}

TEST(ProductExportScreen, withNothingToExportItSaysSoInTheInterfaceLanguage)
{
    struct Case
    {
        Qt::LayoutDirection direction;
        const char *message;
    };
    for (const Case &c :
         {Case{Qt::LeftToRight, "No products to export"}, Case{Qt::RightToLeft, "لا توجد منتجات للتصدير"}}) {
        SCOPED_TRACE(c.message);
        // A fresh fixture for each language, with an empty database: no product is added, which
        // leads to the error.
        ProductFileScreenFixture<ProductExportScreen> f(c.direction);
        ProductExportScreen &screen = f.open();
        f.press("exportButton");
        ASSERT_TRUE(waitUntil([&] { return screen.error().has_value(); }));
        f.settle();
        EXPECT_EQ(s(f.text("exportErrorText")), c.message);
        EXPECT_FALSE(f.shown("exportResult"));
        EXPECT_FALSE(screen.isExporting());
        EXPECT_TRUE(screen.findChild<VButton *>(u"exportButton"_qs)->isEnabled()) << "a second try is possible";
    }
}

TEST(ProductFileRoutes, bothRoutesOpenTheirScreensAndTheBackButtonReturnsToTheList)
{
    TestScope scope;
    signInOffline(scope);
    scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
    auto router = AppRoutes::makeRouter(scope.appScope());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    window.resize(1280, 800);
    window.show();
    router->go(u"/products"_qs);
    QCoreApplication::processEvents();

    for (const char *path : {"/products/export", "/products/import"}) {
        SCOPED_TRACE(path);
        router->push(QString::fromLatin1(path));
        QCoreApplication::processEvents();
        // Both screens derive from the same page class, so one cast serves both, and the object
        // name tells which one opened.
        auto *page = qobject_cast<ProductFilePage *>(router->currentPage());
        ASSERT_TRUE(page);
        EXPECT_EQ(s(page->objectName()),
                  QByteArray(path) == "/products/export" ? "productExportScreen" : "productImportScreen");
        auto *back = page->findChild<QWidget *>(u"backButton"_qs);
        ASSERT_TRUE(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        QCoreApplication::processEvents();
        // The page was pushed on top of the list, so going back must leave the list as the single
        // entry. The second round starts from that same stack.
        EXPECT_EQ(router->stackPaths(), QStringList{u"/products"_qs});
    }
}
