#include "app/app_routes.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "features/pos/providers/cart_provider.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "profiles.h"
#include "shared/widgets/v_icon_button.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Shops use laptops of 768 or 800 px: no screen may ask for more height than this.
constexpr int tallestMinimum = 600;

// The window of the application showing one location, signed in with every permission.
class ScreenFitWindow
{
public:
    ScreenFitWindow(TestScope &scope, QSize size) : m_size(size)
    {
        AppScope &app = scope.appScope();
        app.syncEngine().pause();
        await(app.authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
        app.currentUserProfile().setProfile(profileWith(1, {}));
        router = AppRoutes::makeRouter(app);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(router->view());
        window.resize(size);
        window.show();
    }

    void go(const QString &location)
    {
        router->go(location);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        window.resize(m_size);
        QCoreApplication::processEvents();
    }

    QWidget window;
    std::unique_ptr<Router> router;

private:
    QSize m_size;
};

// A location of the pattern, its parameters filled with the id of the records the test writes.
QString fitLocationOf(const QString &pattern)
{
    QString location = pattern;
    location.replace(QRegularExpression(u":[A-Za-z]+"_qs), u"fit-1"_qs);
    return location;
}

// The widget is drawn within the window, and no scrolling area it sits in hides it.
bool fitInView(QWidget *widget, QWidget *window)
{
    if (!widget || !widget->isVisibleTo(window))
        return false;
    QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(box))
        return false;
    for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up) {
            const QRect viewport(up->mapTo(window, QPoint(0, 0)), up->size());
            if (!viewport.contains(box))
                return false;
        }
    }
    return true;
}

// The action a screen is opened for, which must be in view without scrolling.
struct FitMainAction
{
    const char *pattern;
    const char *name;
};
const FitMainAction fitMainActions[] = {
    {"/login", "loginSignInButton"},
    {"/accounts", "accountAddButton"},
    {"/accounts/add", "accountBarSaveButton"},
    {"/products", "productAddButton"},
    {"/contacts", "contactAddButton"},
    {"/contacts/add", "contactBarSave"},
    {"/categories", "categoryAddButton"},
    {"/categories/add", "categoryBarSaveButton"},
    {"/units", "unitsAddButton"},
    {"/stock-take", "stockTakeAdd"},
    {"/returns/sales", "returnAddButton"},
    {"/returns/purchase", "returnAddButton"},
};

// One record of each kind a detail or edit screen opens, under the id the locations name, so
// those screens are measured with their content.
void writeFitRecords(TestScope &scope)
{
    for (const char *table : {"accounts", "categories", "contacts", "orders", "products", "vouchers", "stock_takes",
                              "sales_returns", "purchase_returns"})
        MinimalRows::insert(scope.database(), QString::fromLatin1(table), u"fit-1"_qs);
}

void fillCart(AppScope &scope)
{
    Product p;
    p.name = u"Tea"_qs;
    p.sellingPrice = 5;
    p.quantity = 10;
    // More lines than the cart shows at once.
    for (int i = 0; i < 12; ++i) {
        p.id = u"fit-product-"_qs + QString::number(i);
        scope.service<CartNotifier>().addProduct(p);
    }
}
} // namespace

// A window of a laptop (720 px high once the taskbar and the title take their share) and of a
// phone keeps its size on every screen, and the screen's main action is in view. The till is
// opened with more lines in the cart than it shows: they scroll, the checkout does not.
TEST(AppScreensFit, everyRoutedScreenFitsALaptopAndAPhoneWindow)
{
    for (const QSize size : {QSize(1280, 720), QSize(400, 700)}) {
        TestScope scope;
        writeFitRecords(scope);
        ScreenFitWindow fit(scope, size);
        fillCart(scope.appScope());
        RouteTable table = AppRoutes::table(scope.appScope());
        std::vector<QString> patterns;
        for (const auto *routes : {&table.routes, &table.shell.routes})
            for (const Route &r : *routes)
                patterns.push_back(r.pattern);
        for (const QString &pattern : patterns) {
            // The splash leads on by itself; its page is the start-up's.
            if (pattern == u"/")
                continue;
            fit.go(fitLocationOf(pattern));
            QWidget *page = fit.router->currentPage();
            ASSERT_TRUE(page) << pattern.toStdString();
            const std::string where = pattern.toStdString() + " at " + std::to_string(size.width());
            EXPECT_LE(page->minimumSizeHint().height(), tallestMinimum) << where;
            EXPECT_EQ(fit.window.size(), size) << where;
            for (const FitMainAction &action : fitMainActions) {
                if (pattern == QLatin1String(action.pattern)) {
                    EXPECT_TRUE(fitInView(page->findChild<QWidget *>(QLatin1String(action.name)), &fit.window))
                        << where << ": " << action.name;
                }
            }
        }
    }
}

TEST(AppScreensFit, theTillKeepsItsCheckoutInViewWhileTheCartLinesScroll)
{
    for (const QSize size : {QSize(1280, 720), QSize(1366, 768), QSize(400, 700)}) {
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        TestScope scope;
        ScreenFitWindow fit(scope, size);
        fillCart(scope.appScope());
        fit.go(u"/pos"_qs);
        if (size.width() < 600) {
            auto *cart = fit.window.findChild<VIconButton *>(u"posCartButton"_qs);
            ASSERT_TRUE(fitInView(cart, &fit.window)) << where;
            cart->click();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
        auto *lines = fit.window.findChild<QListView *>(u"cartLines"_qs);
        ASSERT_TRUE(lines) << where;
        EXPECT_GT(lines->verticalScrollBar()->maximum(), 0) << where << ": the lines scroll";
        EXPECT_TRUE(fitInView(fit.window.findChild<QWidget *>(u"cartCheckoutButton"_qs), &fit.window)) << where;
        EXPECT_TRUE(fitInView(fit.window.findChild<QWidget *>(u"cartSummaryGrandTotal"_qs), &fit.window)) << where;
        EXPECT_EQ(fit.window.size(), size) << where;
    }
}
