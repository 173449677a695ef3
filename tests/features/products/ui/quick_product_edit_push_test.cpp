/*
 * Drives the quick edit screen against a loopback server and checks what the saved prices become
 * there. A typed price goes through the grid model and the screen's save, and reaches the server
 * when `pass()` asks the engine to push. The checks then compare the local row, the server's
 * record and the requests it received. Products must be pushed once before the server helpers can
 * look them up, and `open()` has to come before `load()`, `typePrice()` and `save()`.
 */
#include "features/products/ui/screens/quick_product_edit_screen.h"

#include "features/brands/catalogue_screen_driving.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/sync/sync_engine.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_edit_model.h"
#include "shared/widgets/v_button.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

using json = nlohmann::ordered_json;
using namespace CatalogueScreenDriving;

namespace {

// The screen of a shop signed in to the loopback server, whose engine pushes only when asked.
struct PushedShop
{
    TestScope scope;
    LoopbackServer server{scope};
    // Declared after the scope and the server, so it is destroyed before them; the window below
    // goes earlier still, taking the screen with it.
    std::unique_ptr<SyncEngine> engine;
    ProductRepository &products = scope.appScope().service<ProductRepository>();
    QWidget window;
    QuickProductEditScreen *screen = nullptr;

    PushedShop()
    {
        server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        // Waits made through this hook finish at once, so they cost the test no real time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    // Runs before any member is destroyed, so the engine gets the chance to finish its reports
    // while the server and scope still exist.
    ~PushedShop() { idle(); }

    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    void pass()
    {
        await(engine->pushPending());
        idle();
    }
    Product row(const QString &id) { return await(products.getById(id)).value(); }
    std::optional<json> onServer(const QString &id)
    {
        // Needs a product that already has a server id, since the optional is read without a
        // check.
        const Product p = row(id);
        return server.server().pushStore().record(u"product"_qs, p.serverId->toLongLong());
    }
    // The selling prices of the updates the server received for a product, as sent (a refused
    // one sent again appears twice).
    std::vector<double> pricesSent(const QString &id)
    {
        const qint64 serverId = row(id).serverId->toLongLong();
        std::vector<double> prices;
        for (const RecordedRequest &request : server.server().requestsTo(u"/api/v1/product/update"_qs))
            if (request.json()["id"] == serverId)
                prices.push_back(request.json()["selling_price"].get<double>());
        return prices;
    }
    void open()
    {
        screen = new QuickProductEditScreen(scope.appScope());
        (new QVBoxLayout(&window))->addWidget(screen);
        window.resize(1280, 800);
        window.show();
        settle();
    }
    void load()
    {
        press(screen->findChild<VButton *>(u"quickEditLoadButton"_qs));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }
    void typePrice(int row, const QString &text)
    {
        ASSERT_TRUE(screen->model().setData(screen->model().indexOf(row, u"sellingPrice"), text));
    }
    void save()
    {
        press(screen->findChild<VButton *>(u"quickEditSaveButton"_qs));
        ASSERT_TRUE(waitUntil([&] { return !screen->isSaving() && !screen->isLoading(); }));
        settle();
    }
};

} // namespace

TEST(QuickProductEditPush, eachSavedRowLandsOnceAndARowSavedTwiceBeforeItsPushLandsBoth)
{
    PushedShop shop;
    QStringList ids;
    for (const char *name : {"Apple", "Banana", "Cherry"}) {
        NewProduct product;
        product.name = QString::fromLatin1(name);
        product.sellingPrice = 10;
        product.quantity = 4;
        ids << await(shop.products.create(product));
    }
    shop.pass();
    for (const QString &id : ids)
        ASSERT_TRUE(shop.row(id).serverId.has_value());

    shop.open();
    shop.load();
    // Rows are addressed by position from here on: row 0 is taken to be `ids[0]`, Apple, and row 1
    // Banana.
    ASSERT_EQ(shop.screen->model().rowCount(), 3);
    shop.typePrice(0, u"11"_qs);
    shop.typePrice(1, u"21"_qs);
    shop.save();
    // Apple again, before anything was pushed.
    shop.typePrice(0, u"12.5"_qs);
    shop.save();
    shop.pass();
    // A second pass leaves room for an update that was refused in the first and has to be sent
    // again.
    shop.pass();

    // The server counts each update it took in the record's version, from 1.
    const auto taken = [&](const QString &id) {
        const json record = shop.onServer(id).value();
        const auto version = record.find("version");
        // A version of 3 means two updates taken; a record without an integer version counts as
        // none.
        return version != record.end() && version->is_number_integer() ? version->get<int>() - 1 : 0;
    };
    EXPECT_EQ(taken(ids[0]), 2) << "both of Apple's saves land";
    EXPECT_EQ(taken(ids[1]), 1) << "Banana's one save lands once";
    EXPECT_EQ(taken(ids[2]), 0) << "an untouched row is not sent";
    const std::vector<double> apple = shop.pricesSent(ids[0]);
    ASSERT_FALSE(apple.empty());
    // Only the ends are compared, because a resend may repeat a price: 11, 12.5, 12.5 would pass
    // too.
    EXPECT_EQ(apple.front(), 11.0);
    EXPECT_EQ(apple.back(), 12.5);
    EXPECT_EQ(shop.pricesSent(ids[1]), std::vector<double>{21.0});
    EXPECT_EQ((*shop.onServer(ids[0]))["selling_price"], 12.5) << "the later save lands last";
    EXPECT_EQ((*shop.onServer(ids[0]))["name"], "Apple");
    EXPECT_EQ((*shop.onServer(ids[1]))["selling_price"], 21.0);
    EXPECT_EQ((*shop.onServer(ids[2]))["selling_price"], 10.0);
    for (const QString &id : ids)
        EXPECT_TRUE(shop.row(id).synced) << id.toStdString();
}
