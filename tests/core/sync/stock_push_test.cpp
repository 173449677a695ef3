/*
 * Runs stock changes through the real repositories and a SyncEngine of its own against an
 * in-process server, then compares three places: the requests the server recorded, the server's
 * product store, and the local row with its queue. Each test sets up products, changes their stock
 * through a repository, which queues the change, and calls push() to send the queue. The fixture's
 * engine is the one that sends, since the application's own is paused, so nothing should leave
 * before push() is called.
 */
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/products/data/product_repository.h"
#include "features/stock/data/opening_inventory_repository.h"
#include "features/stock/data/stock_repository.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "products_table.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

// Stock changes on their way to the loopback server: an adjustment of a product the server does
// not know yet waits for the product's create and goes with its server id, the stock the server
// counted comes back into the product on either road, and opening quantities reach the product.

namespace {

using json = nlohmann::ordered_json;

// Each test gets a new scope, server and engine, so recorded requests and queue rows do not carry
// over from one test to the next.
class StockPushTest : public ::testing::Test
{
protected:
    StockPushTest()
    {
        loopback.signInDemo(scope);
        // Two engines working on one queue could send the same row twice or at a time the test
        // does not expect, so the application's engine is stopped before this one is built.
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        // An hour puts a pass triggered by queuing far beyond the end of a test, which leaves
        // push() to start it.
        timing.afterEnqueue = std::chrono::hours(1);
        // Returns at once, so pauses the engine takes through this hook cost the test no time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    // The engine must be idle before the members go, because work still running would use the
    // scope and the server while they are being destroyed.
    ~StockPushTest() override
    {
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    AppDatabase &db() { return scope.database(); }
    PushStore &store() { return loopback.server().pushStore(); }
    StockRepository &stock() { return scope.appScope().service<StockRepository>(); }

    // Awaiting the pass is not enough: reports may still be in flight after it, so this also waits
    // until the engine has none and is not busy.
    void push()
    {
        await(engine->pushPending());
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    // Reads the row afresh on each call, so a check after push() sees what the sync wrote. A
    // missing product raises through at(0).
    Product product(const QString &id) { return await(db().select(ProductsTable{}, u"id = ?"_qs, {id})).at(0); }
    // A product the server holds with this stock, known here under its server id.
    QString knownProduct(double serverStock, double localStock)
    {
        const qint64 serverId = store().insert(u"product"_qs, json{{"name", "Tea"}, {"quantity", serverStock}});
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        MinimalRows::insert(db(), u"products"_qs, id,
                            {{u"name"_qs, u"Tea"_qs},
                             {u"server_id"_qs, QString::number(serverId)},
                             {u"quantity"_qs, localStock},
                             {u"synced"_qs, qint64(1)}});
        return id;
    }
    // A product made as the catalogue makes one: its row and its queued create.
    QString createdProduct(const QString &name, double quantity = 0)
    {
        NewProduct product;
        product.name = name;
        product.quantity = quantity;
        return await(scope.appScope().service<ProductRepository>().create(product));
    }
    // Every row that is not completed, failed ones included, in the order of queuing. An empty
    // result therefore means that each change went through.
    std::vector<SyncQueueData> pending()
    {
        return await(db().select(SyncQueueTable{}, u"status <> 'completed'"_qs, {}, u"id"_qs));
    }

    // Members are destroyed in reverse order, so the engine goes first, then the server, and last
    // the scope that both were built from.
    TestScope scope;
    LoopbackServer loopback{scope};
    std::unique_ptr<SyncEngine> engine;
};

} // namespace

// The device goes from 5 to 8 to 7, and the server must reach 7 by the same steps, 5 + 3 - 1. A
// create that already carried 7 would end at 9 once the two deltas were added.
TEST_F(StockPushTest, anAdjustmentOfAnUnsyncedProductArrivesAfterItsCreateWithItsDelta)
{
    const QString id = createdProduct(u"Cardamom"_qs, 5);
    EXPECT_DOUBLE_EQ(await(stock().adjustStock({id, 3, true, StockAdjustmentReason::purchase, {}})), 8);
    EXPECT_DOUBLE_EQ(await(stock().adjustStock({id, 1, false, StockAdjustmentReason::damage, {}})), 7);
    push();

    const QString serverId = product(id).serverId.value_or(QString());
    ASSERT_FALSE(serverId.isEmpty()) << "the create went through";
    const auto adjustments = loopback.server().requestsTo(u"/api/v1/product/stock-adjustment"_qs);
    // ASSERT, because the checks below index both requests. Their order matters too, the increase
    // before the decrease.
    ASSERT_EQ(adjustments.size(), 2);
    for (const RecordedRequest &request : adjustments)
        EXPECT_EQ(json::parse(request.body.toStdString()).at("product_id"), json(serverId.toLongLong()))
            << "sent with the server id, never the local one";
    EXPECT_EQ(json::parse(adjustments[0].body.toStdString()).at("quantity_delta"), json(3.0));
    EXPECT_EQ(json::parse(adjustments[1].body.toStdString()).at("quantity_delta"), json(-1.0));
    EXPECT_EQ(store().record(u"product"_qs, serverId.toLongLong())->at("quantity"), json(7.0));
    EXPECT_DOUBLE_EQ(product(id).quantity, 7);
    EXPECT_TRUE(product(id).synced);
    EXPECT_TRUE(pending().empty());
}

TEST_F(StockPushTest, theStockTheServerCountedBecomesTheProductsOnEitherRoad)
{
    const struct
    {
        const char *name;
        // Creations queued beside it, so the pass sends those in a batch and this row alone.
        int besideBatch;
    } roads[] = {{"sent inline", 0}, {"sent beside a batch", 2}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        // The server counted 10 where this device had 7: the sale of another device.
        const QString id = knownProduct(10, 7);
        for (int i = 0; i < road.besideBatch; ++i)
            createdProduct(u"Filler"_qs);
        // Locally 7 + 2 gives 9, but the server adds the same 2 to its 10 and answers 12. The
        // product must take the 12, or the device would keep a count that misses the other change.
        await(stock().adjustStock({id, 2, true, StockAdjustmentReason::purchase, {}}));
        EXPECT_DOUBLE_EQ(product(id).quantity, 9);
        push();
        EXPECT_DOUBLE_EQ(product(id).quantity, 12);
        EXPECT_TRUE(product(id).synced);
        EXPECT_TRUE(product(id).lastSynced.has_value());
        EXPECT_TRUE(pending().empty());
        if (road.besideBatch > 0) {
            EXPECT_FALSE(loopback.server().requestsTo(u"/api/v1/sync/batch"_qs).isEmpty());
        }
    }
}

// The local change is not undone: 10 - 1 stays 9 and the product stays unsynced. The refused row
// remains in the queue as failed, so the difference from the server is still on record.
TEST_F(StockPushTest, anAdjustmentOfAProductTheServerLostIsRefusedAndLeavesTheStockAlone)
{
    const QString id = knownProduct(10, 10);
    // Changes only the local row, so the device now sends an id for which the server's store has
    // no product.
    execute(db(), u"UPDATE products SET server_id = '9999' WHERE id = ?"_qs, {id});
    await(stock().adjustStock({id, 1, false, StockAdjustmentReason::damage, {}}));
    push();
    EXPECT_DOUBLE_EQ(product(id).quantity, 9);
    EXPECT_FALSE(product(id).synced);
    const auto rows = pending();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().status, u"failed");
}

// Opening quantities replace the stock and are not added to it: 4 becomes 30, not 34, and 1
// becomes 12.5, not 13.5. Both products go in one call, although only one has a server id at that
// point.
TEST_F(StockPushTest, openingQuantitiesReachTheServersProductsAndAnUnsyncedOneWaitsForItsCreate)
{
    const QString known = knownProduct(4, 4);
    const QString fresh = createdProduct(u"Saffron"_qs, 1);
    await(scope.appScope().service<OpeningInventoryRepository>().updateQuantities({{known, 30}, {fresh, 12.5}}));
    push();
    const qint64 knownServer = product(known).serverId->toLongLong();
    EXPECT_EQ(store().record(u"product"_qs, knownServer)->at("quantity"), json(30.0));
    // Checked before the next line dereferences it; without a server id the create did not go
    // through and there is no record to look up.
    ASSERT_TRUE(product(fresh).serverId.has_value());
    EXPECT_EQ(store().record(u"product"_qs, product(fresh).serverId->toLongLong())->at("quantity"), json(12.5));
    EXPECT_TRUE(pending().empty());
}
