#include "app/ui/veltano_app.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "features/auth/ui/screens/login_screen.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/pos/ui/widgets/product_grid.h"
#include "app_look_guard.h"
#include "loopback_server.h"
#include "push_store.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text_field.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>

// The road a newcomer takes on the first day, through the whole window against the loopback
// server: sign in, add a product, see it reach the server, sell it at the till and find the
// sale on the server.

namespace {

using json = nlohmann::ordered_json;

void type(QWidget &root, const QString &field, const QString &text)
{
    auto *f = root.findChild<VTextField *>(field);
    ASSERT_TRUE(f) << field.toStdString();
    f->lineEdit()->selectAll();
    QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(f->lineEdit(), text);
}

void click(QWidget &root, const QString &name)
{
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        button = root.findChild<QAbstractButton *>(name);
        return button && button->isVisible() && button->isEnabled();
    })) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// An id as text, whether the server wrote it as a number or a string.
std::string idText(const json &id)
{
    return id.is_string() ? id.get<std::string>() : id.dump();
}

} // namespace

TEST(NewcomerWalk, addsAProductSeesItOnTheServerSellsItAndFindsTheSaleThere)
{
    AppLookGuard look;
    TestScope scope;
    LoopbackServer server(scope);
    scope.preferences().setString(u"locale"_qs, u"en"_qs);

    VeltanoApp app(scope.appScope());
    app.resize(1280, 800);
    app.show();
    await(scope.appScope().authNotifier().load());
    Router &router = app.router();
    router.go(u"/login"_qs);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginScreen *>(router.currentPage()) != nullptr; }));
    type(app, u"loginTenantField"_qs, server.demo().subdomain);
    type(app, u"loginEmailField"_qs, server.demo().email);
    type(app, u"loginPasswordField"_qs, server.demo().password);
    click(app, u"loginSignInButton"_qs);
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/dashboard" && router.isShellShown(); }))
        << router.currentPath().toStdString();

    // A new product, typed into the product form.
    router.go(u"/products/add"_qs);
    ASSERT_TRUE(waitUntil([&] { return app.findChild<VTextField *>(u"productNameField"_qs) != nullptr; }));
    type(app, u"productNameField"_qs, u"Walnut honey"_qs);
    type(app, u"productCodeField"_qs, u"HONEY-1"_qs);
    type(app, u"productSellingPriceField"_qs, u"42.5"_qs);
    type(app, u"productQuantityField"_qs, u"6"_qs);
    click(app, u"productSaveButton"_qs);
    ASSERT_TRUE(waitUntil([&] { return router.currentPath() == u"/products"; })) << router.currentPath().toStdString();

    // The engine pushes the queued product (a test does not wait out its pause after a change).
    PushStore &store = server.server().pushStore();
    auto serverProduct = [&]() -> std::optional<json> {
        for (const json &record : store.records(u"product"_qs))
            if (record.value("name", json()) == "Walnut honey")
                return record;
        return std::nullopt;
    };
    auto localRow = [&] {
        return await(scope.appScope().appDatabase().rawSelect(
            u"SELECT server_id, synced FROM products WHERE name = ?"_qs, {u"Walnut honey"_qs}));
    };
    // The engine may already be under way (the first pull after sign-in); the row is marked
    // once the server's answer is written back.
    await(scope.appScope().syncEngine().pushPending());
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = localRow();
        return rows.size() == 1 && rows[0].text(u"synced") == u"1" && !rows[0].text(u"server_id").isEmpty();
    }));
    ASSERT_TRUE(serverProduct().has_value());
    const json product = *serverProduct();
    EXPECT_EQ(localRow()[0].text(u"server_id").toStdString(), idText(product["id"]));

    // At the till: found by its name, tapped into the cart, paid in cash.
    router.go(u"/pos"_qs);
    PosScreen *till = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (till = qobject_cast<PosScreen *>(router.currentPage())) != nullptr; }));
    QTest::keyClicks(till->searchBar()->lineEdit(), u"walnut"_qs);
    ProductGrid *grid = till->grid();
    ASSERT_TRUE(waitUntil([&] {
        return grid->model()->rowCount() == 1 && grid->productAt(0)->name == u"Walnut honey" &&
               grid->cardRect(0).isValid();
    }));
    QTest::mouseClick(grid->listView()->viewport(), Qt::LeftButton, {}, grid->cardRect(0).center());
    click(app, u"cartCheckoutButton"_qs);
    const auto ordersBefore = store.records(u"order"_qs).size();
    click(app, u"checkoutPlaceOrder"_qs);
    ASSERT_TRUE(waitUntil([&] {
        const VSnackBar *bar = VSnackBar::shown(&app);
        return bar && bar->text().startsWith(u"Order #"_qs);
    }));

    // The sale is on the server, naming the product by its server id.
    ASSERT_EQ(store.records(u"order"_qs).size(), ordersBefore + 1);
    const json order = store.records(u"order"_qs).back();
    ASSERT_TRUE(order.contains("order_details")) << order.dump();
    const json &lines = order["order_details"];
    ASSERT_EQ(lines.size(), 1u) << order.dump();
    EXPECT_EQ(idText(lines[0]["product_id"]), idText(product["id"])) << order.dump();
    EXPECT_EQ(lines[0]["quantity"], 1.0);
    EXPECT_EQ(lines[0]["price"], 42.5);
    EXPECT_EQ(order["order_amount"], 42.5);
}
