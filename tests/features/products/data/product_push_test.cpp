/*
 * Drives a product through the sync engine against a loopback server, from its creation through
 * two edits to its deletion. Each repository write queues a change, pass() pushes what is pending,
 * and the test then compares the local row, the queue statuses and the server's own record. Shop
 * ties the repository, the engine and the server to one scope, and waits for the engine to fall
 * idle before they are torn down.
 */
#include "features/products/data/product_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// A scope signed in to the loopback server, and an engine that pushes only when asked: its
// push after an enqueue is an hour away, and its waits are skipped.
struct Shop
{
    // The order of the members matters: the server is built on the scope, and destruction runs
    // backwards, so the engine goes before the server and the scope.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    ProductRepository &products = scope.appScope().service<ProductRepository>();

    Shop()
    {
        server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    // Gives reports and sync work still running time to end before the members they use are
    // destroyed.
    ~Shop() { idle(); }

    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    void pass() { await(engine->pushPending()); }
    PushStore &store() { return server.server().pushStore(); }
    Product row(const QString &id) { return await(products.getById(id)).value(); }
    // Reads serverId unchecked, so the product must have been pushed before.
    std::optional<json> onServer(const Product &p) { return store().record(u"product"_qs, p.serverId->toLongLong()); }
    QStringList statuses() { return texts(scope.database(), u"SELECT status FROM sync_queue ORDER BY id"_qs); }
    ProductChanges rename(const QString &name, double price)
    {
        ProductChanges c;
        c.name = name;
        c.sellingPrice = price;
        return c;
    }
};

} // namespace

TEST(ProductPush, aPushedProductGetsItsServerIdAndItsEditsAndDeletionLandThere)
{
    Shop shop;
    NewProduct tea;
    tea.name = u"Tea"_qs;
    tea.code = u"00123"_qs;
    tea.sellingPrice = 10;
    const QString id = await(shop.products.create(tea));
    shop.pass();

    const Product pushed = shop.row(id);
    ASSERT_TRUE(pushed.serverId.has_value());
    EXPECT_TRUE(pushed.synced);
    std::optional<json> record = shop.onServer(pushed);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["name"], "Tea");
    EXPECT_EQ((*record)["product_code"], "00123");

    // Two edits made offline against the same version: both land, the later one last.
    await(shop.products.update(id, shop.rename(u"Black Tea"_qs, 11)));
    // No push runs between the two edits, so the second carries the same version as the first and
    // meets a conflict on the server.
    await(shop.products.update(id, shop.rename(u"Green Tea"_qs, 12)));
    shop.pass();
    // The second pass is for the edit that the conflict held back in the first.
    shop.pass();
    // The conflict also asked for a pull; it ends before the deletion below is made.
    ASSERT_TRUE(shop.idle());
    EXPECT_EQ(shop.statuses(), (QStringList{u"completed"_qs, u"completed"_qs, u"completed"_qs}));
    record = shop.onServer(pushed);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["name"], "Green Tea");
    EXPECT_EQ((*record)["selling_price"], 12.0);
    const auto updates = shop.server.server().requestsTo(u"/api/v1/product/update"_qs);
    // A lower bound, since the edit that met the conflict may be sent more than once.
    ASSERT_GE(updates.size(), 2);
    EXPECT_EQ(updates.front().json()["id"], pushed.serverId->toLongLong()) << "the local id went as the server's";

    await(shop.products.remove(id));
    shop.pass();
    EXPECT_EQ(shop.statuses().last(), u"completed");
    EXPECT_FALSE(shop.onServer(pushed).has_value()) << "deleted on the server";
    // The deletion leaves the local row in place, so getById still finds it.
    EXPECT_FALSE(shop.row(id).active);
}
