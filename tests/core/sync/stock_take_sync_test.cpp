/*
 * Drives a stock take through its whole life against a loopback server: created and counted on the
 * device, pushed, completed or cancelled or deleted, and pulled back. Each test builds a fresh
 * shop, puts products on one or both sides, then creates the take, because its lines come from the
 * products that exist at that moment. Local changes wait in sync_queue until a push, and server
 * changes reach the device only on a pull, so the order of those calls is what the tests vary.
 * Results are read from three places: the local tables, the queue's statuses and the server's
 * stored records.
 */
#include "features/stock_take/data/stock_take_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "minimal_rows.h"
#include "sync_shop.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/app_scope.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_timestamps.h"
#include "core/sync/unified_pull_service.h"
#include "push_store.h"
#include "sync_queue_table.h"
#include "tenant_state.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <set>

using json = nlohmann::ordered_json;

namespace {

// A shop that pushes and pulls when asked, with products the server holds too (the same ids on
// both sides) and one it has not heard of yet.
struct StockTakeSyncShop : SyncShop
{
    // The base's scope is constructed before this member, so the reference binds to a service that
    // already has its scope.
    StockTakeRepository &takes = scope.appScope().service<StockTakeRepository>();

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A product on the server and on the device; returns the local id.
    QString sharedProduct(const QString &name, double quantity, bool hasVariants = false)
    {
        // The server record comes first because its returned id has to go into the local row's
        // server_id.
        const qint64 serverId =
            store().insert(u"product"_qs, {{"name", name.toStdString()}, {"quantity", quantity},
                                           {"has_variants", hasVariants}, {"status", 1}});
        const QString id = newId();
        // The row is written straight into the table and marked synced, so sharing a product adds
        // nothing to the queue that the tests inspect.
        MinimalRows::insert(db, u"products"_qs, id,
                            {{u"server_id"_qs, QString::number(serverId)},
                             {u"name"_qs, name},
                             {u"quantity"_qs, quantity},
                             {u"has_variants"_qs, qint64(hasVariants)},
                             {u"synced"_qs, qint64(1)}});
        return id;
    }
    // The product must come from sharedProduct first. Its server id is read back from the local
    // row to link the server's variant, while the local variant row links to the product by local
    // id.
    QString sharedVariant(const QString &productId, const QString &name, double quantity)
    {
        const QString productServerId =
            texts(db, u"SELECT server_id FROM products WHERE id = ?"_qs, {productId}).value(0);
        const qint64 serverId =
            store().insert(u"product-variant"_qs, {{"product_id", productServerId.toLongLong()},
                                                   {"name", name.toStdString()},
                                                   {"quantity", quantity}});
        const QString id = newId();
        MinimalRows::insert(db, u"product_variants"_qs, id,
                            {{u"server_id"_qs, QString::number(serverId)},
                             {u"product_id"_qs, productId},
                             {u"name"_qs, name},
                             {u"quantity"_qs, quantity}});
        return id;
    }
    // The number is fixed, so a test creates one stock take per shop. Products and variants have
    // to be in place beforehand, since the lines are made here.
    QString create()
    {
        return await(takes.create(DateTime::now(), {}, u"ST-0001"_qs, u"full"_qs, {}));
    }
    // Gives nullopt both for a missing row and for a row whose server_id is still null, so an
    // empty result means "not known to the server yet" only when the row is known to exist. The
    // table name is joined into the text because SQL cannot bind an identifier.
    std::optional<QString> serverIdOf(const QString &table, const QString &id)
    {
        const SqlRows rows = await(db.rawSelect(u"SELECT server_id FROM "_qs + table + u" WHERE id = ?"_qs, {id}));
        if (rows.empty() || isNull(rows[0].value(u"server_id")))
            return std::nullopt;
        return rows[0].text(u"server_id");
    }
    // One "entity:status" text per queue row in id order, so a comparison checks the order of the
    // changes as well as their outcome.
    QStringList queueStatuses()
    {
        return texts(db, u"SELECT entity_type || ':' || status FROM sync_queue ORDER BY id"_qs);
    }
};

std::vector<json> storedTakes(PushStore &store)
{
    return store.records(u"stock-take"_qs);
}

} // namespace

TEST(StockTakeSync, countsReachTheServerAndTheCompletedCountsComeBackThroughThePull)
{
    StockTakeSyncShop shop;
    const QString tea = shop.sharedProduct(u"Tea"_qs, 10);
    // The shirt itself gets no line because it has variants; Large stands in for it, which is why
    // two lines are expected and not three.
    const QString shirt = shop.sharedProduct(u"Shirt"_qs, 0, true);
    const QString large = shop.sharedVariant(shirt, u"Large"_qs, 3);
    const QString take = shop.create();

    // Pushing before any count gives the take its server id, so creation, counts and completion
    // travel as separate queue entries.
    shop.push();
    const std::optional<QString> serverId = shop.serverIdOf(u"stock_takes"_qs, take);
    ASSERT_TRUE(serverId.has_value()) << shop.queueStatuses().join(u' ').toStdString();
    ASSERT_EQ(storedTakes(shop.store()).size(), 1u);
    EXPECT_EQ(storedTakes(shop.store())[0].at("local_id"), take.toStdString());

    // Lines by name: "Shirt - Large", "Tea".
    const std::vector<StockTakeItem> lines = await(shop.takes.getItems(take));
    ASSERT_EQ(lines.size(), 2u);
    // Large was expected at 3 and is counted 5, a variance of +2; tea was expected at 10 and is
    // counted 7, a variance of -3.
    await(shop.takes.updateItemCount(lines[0].id, 5));
    await(shop.takes.updateItemCount(lines[1].id, 7));
    shop.push();
    EXPECT_EQ(count(shop.db, u"stock_take_items"_qs, u"synced = 1"_qs), 2) << "each accepted count marks its line";
    json onServer = storedTakes(shop.store())[0];
    ASSERT_TRUE(onServer.at("items").is_array());

    await(shop.takes.complete(take));
    shop.push();
    // Sent entries stay in the queue as completed, so the full history is visible: the creation,
    // one entry per counted line, and the completion last.
    EXPECT_EQ(shop.queueStatuses(),
              (QStringList{u"stock_take:completed"_qs, u"stock_take_count:completed"_qs,
                           u"stock_take_count:completed"_qs, u"stock_take:completed"_qs}));
    onServer = storedTakes(shop.store())[0];
    EXPECT_EQ(onServer.at("status"), "completed");
    // sharedProduct and sharedVariant filled server_id, so these optionals hold a value when
    // dereferenced.
    const qint64 teaOnServer = shop.serverIdOf(u"products"_qs, tea)->toLongLong();
    const qint64 largeOnServer = shop.serverIdOf(u"product_variants"_qs, large)->toLongLong();
    EXPECT_EQ(shop.store().record(u"product"_qs, teaOnServer)->at("quantity"), 7.0);
    EXPECT_EQ(shop.store().record(u"product-variant"_qs, largeOnServer)->at("quantity"), 5.0);
    EXPECT_EQ(await(shop.db.rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {tea}))[0].real(u"quantity"), 10.0)
        << "completing changes nothing on the device by itself";

    // The server adjusted its quantities when the take was completed; this pull is the step that
    // moves tea from 10 to 7 on the device.
    shop.pull(u"products"_qs);
    shop.pull(u"stock_takes"_qs);
    EXPECT_EQ(await(shop.db.rawSelect(u"SELECT quantity FROM products WHERE id = ?"_qs, {tea}))[0].real(u"quantity"), 7.0);
    EXPECT_EQ(texts(shop.db, u"SELECT status || '/' || synced FROM stock_takes"_qs), QStringList{u"completed/1"_qs});
    // SQLite turns REAL values into text with a decimal point, hence "5.0". A null in any of the
    // joined columns would make the whole text null, so this also proves that both lines kept
    // their count and variance.
    EXPECT_EQ(texts(shop.db, u"SELECT product_name || '|' || counted_quantity || '|' || variance || '|' || synced "
                             u"FROM stock_take_items ORDER BY product_name"_qs),
              (QStringList{u"Shirt - Large|5.0|2.0|1"_qs, u"Tea|7.0|-3.0|1"_qs}));
}

TEST(StockTakeSync, aStockTakeCompletedBeforeTheServerKnewItArrivesWithItsOwnServerId)
{
    StockTakeSyncShop shop;
    const QString tea = shop.sharedProduct(u"Tea"_qs, 4);
    const QString take = shop.create();
    // Tea is the shop's one product, so the take has a single line and index 0 is that line.
    await(shop.takes.updateItemCount(await(shop.takes.getItems(take))[0].id, 6));
    await(shop.takes.complete(take));

    // The completion needs the id the server assigns when it stores the take, and that id does not
    // exist while the creation is unsent. Two pushes leave room for both steps; the test fixes the
    // outcome, not which push carried what.
    shop.push();
    shop.push();
    ASSERT_EQ(storedTakes(shop.store()).size(), 1u);
    const json onServer = storedTakes(shop.store())[0];
    EXPECT_EQ(onServer.at("status"), "completed");
    EXPECT_EQ(onServer.at("items").at(0).at("physical_quantity"), 6.0);
    // Exactly one completion may go out, and its id must be the server's. Sending the local id,
    // the one known when complete() ran, would fail the comparison below.
    const QList<RecordedRequest> completions = shop.server.server().requestsTo(u"/api/v1/stock-take/complete"_qs);
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(json::parse(completions[0].body.toStdString()).at("id"), onServer.at("id"));
    EXPECT_EQ(shop.store().record(u"product"_qs, shop.serverIdOf(u"products"_qs, tea)->toLongLong())->at("quantity"),
              6.0);
}

TEST(StockTakeSync, aStockTakeOfAProductTheServerHasNotHeardOfWaitsForIt)
{
    StockTakeSyncShop shop;
    const QString local = StockTakeSyncShop::newId();
    // No server_id is given, and nothing is queued for the product itself, so pushing alone can
    // never make it known to the server.
    MinimalRows::insert(shop.db, u"products"_qs, local, {{u"name"_qs, u"New tea"_qs}, {u"quantity"_qs, 2.0}});
    const QString take = shop.create();

    shop.push();
    EXPECT_TRUE(storedTakes(shop.store()).empty());
    // Pending, not failed: the take is held back without being given up, so a later push can still
    // send it.
    EXPECT_EQ(shop.queueStatuses(), QStringList{u"stock_take:pending"_qs});

    // Stands in for the product's own upload: the record appears on the server and the local row
    // learns its id. After that the same queue entry goes through unchanged.
    const qint64 productOnServer = shop.store().insert(u"product"_qs, {{"name", "New tea"}, {"quantity", 2.0}});
    execute(shop.db, u"UPDATE products SET server_id = ? WHERE id = ?"_qs, {QString::number(productOnServer), local});
    shop.push();
    ASSERT_EQ(storedTakes(shop.store()).size(), 1u);
    EXPECT_EQ(storedTakes(shop.store())[0].at("items").at(0).at("product_id"), json(productOnServer));
    EXPECT_TRUE(shop.serverIdOf(u"stock_takes"_qs, take).has_value());
}

TEST(StockTakeSync, aDeletedStockTakeTheServerNeverKnewNeverArrives)
{
    StockTakeSyncShop shop;
    shop.sharedProduct(u"Tea"_qs, 4);
    const QString take = shop.create();
    // Deleting a take that was never sent removes its waiting creation from the queue too, so the
    // push that follows has nothing to send, neither the take nor its deletion.
    await(shop.takes.deleteStockTake(take));
    shop.push();
    EXPECT_TRUE(storedTakes(shop.store()).empty());
    EXPECT_TRUE(shop.server.server().requestsTo(u"/api/v1/stock-take/store"_qs).isEmpty());
    EXPECT_TRUE(shop.queueStatuses().isEmpty());

    shop.pull(u"stock_takes"_qs);
    EXPECT_EQ(count(shop.db, u"stock_takes"_qs), 0);
}

TEST(StockTakeSync, aCountOnAStockTakeCancelledElsewhereIsRefusedByTheServerAndKeptHere)
{
    StockTakeSyncShop shop;
    shop.sharedProduct(u"Tea"_qs, 4);
    const QString take = shop.create();
    shop.push();
    const qint64 serverId = shop.serverIdOf(u"stock_takes"_qs, take)->toLongLong();
    // A copy of the server's record is edited and put back, which plays another device cancelling
    // the take while this one still believes it is open.
    json cancelled = *shop.store().record(u"stock-take"_qs, serverId);
    cancelled["status"] = "cancelled";
    shop.store().replace(u"stock-take"_qs, serverId, cancelled, shop.server.demoTenant().changes);

    await(shop.takes.updateItemCount(await(shop.takes.getItems(take))[0].id, 3));
    shop.push();
    // The refusal marks the queue entry as failed but does not roll back the line: the 3 entered
    // here stays.
    EXPECT_EQ(await(shop.takes.getItems(take))[0].countedQuantity, 3.0);
    EXPECT_EQ(shop.queueStatuses().last(), u"stock_take_count:failed"_qs);

    // The device learns of the cancellation from this pull, not from the refused count.
    shop.pull(u"stock_takes"_qs);
    EXPECT_EQ(texts(shop.db, u"SELECT status FROM stock_takes"_qs), QStringList{u"cancelled"_qs});
}

TEST(StockTakeSync, aStockTakeOfAProductWithVariantsKeepsOneLinePerVariantThroughItsFirstSync)
{
    StockTakeSyncShop shop;
    const QString shirt = shop.sharedProduct(u"Shirt"_qs, 0, true);
    const QString large = shop.sharedVariant(shirt, u"Large"_qs, 3);
    const QString small = shop.sharedVariant(shirt, u"Small"_qs, 2);
    const QString take = shop.create();
    shop.push();
    ASSERT_EQ(storedTakes(shop.store()).size(), 1u);
    const json onServer = storedTakes(shop.store())[0];
    // A set ignores the order of the items, and an item without variant_id would add a null
    // element, so a line for the shirt itself would make the comparison fail.
    std::set<json> variantsOnServer;
    for (const json &item : onServer.at("items"))
        variantsOnServer.insert(item.value("variant_id", json()));
    // By their server ids, as text like the product's.
    EXPECT_EQ(variantsOnServer, (std::set<json>{json(shop.serverIdOf(u"product_variants"_qs, large)->toStdString()),
                                                json(shop.serverIdOf(u"product_variants"_qs, small)->toStdString())}));

    shop.pull(u"stock_takes"_qs);
    // The server names variants by its own ids, yet after the pull the lines must still hold the
    // local ones. IFNULL keeps a line that lost its variant visible as "none" instead of turning
    // the whole text null.
    EXPECT_EQ(texts(shop.db,
                    u"SELECT product_name || '|' || IFNULL(variant_id, 'none') FROM stock_take_items "
                    u"WHERE stock_take_id = ? ORDER BY product_name"_qs,
                    {take}),
              (QStringList{u"Shirt - Large|"_qs + large, u"Shirt - Small|"_qs + small}));
}

TEST(StockTakeSync, aDeletedStockTakeTheServerKnewStaysDeleted)
{
    for (const bool cancelledFirst : {false, true}) {
        SCOPED_TRACE(cancelledFirst ? "cancelled, then deleted" : "deleted in progress");
        // A new shop for each case, so the request count at the end starts from zero.
        StockTakeSyncShop shop;
        shop.sharedProduct(u"Tea"_qs, 4);
        const QString take = shop.create();
        shop.push();
        ASSERT_TRUE(shop.serverIdOf(u"stock_takes"_qs, take).has_value());
        if (cancelledFirst) {
            await(shop.takes.cancel(take));
            shop.push();
        }
        await(shop.takes.deleteStockTake(take));
        // Pulled before the deletion is pushed: the server still lists the take, and the pull must
        // not bring it back.
        shop.pull(u"stock_takes"_qs);
        EXPECT_EQ(count(shop.db, u"stock_takes"_qs), 0) << "back while its deletion waits";

        shop.push();
        shop.pull(u"stock_takes"_qs);
        EXPECT_EQ(count(shop.db, u"stock_takes"_qs), 0) << "back once its deletion reached the server";
        EXPECT_EQ(count(shop.db, u"stock_take_items"_qs), 0);

        // The queue forgets a sent change after a while; the deletion is remembered past it.
        await(shop.db.rawExecute(u"UPDATE sync_queue SET created_at = created_at - ?"_qs,
                                 {SyncQueueDao::completedKeepSeconds + 60}));
        // The entries were just aged to 60 seconds beyond the keeping time, so this removes them.
        // The assertion below confirms it; with the delete entry still there, the last pull would
        // not test the memory outside the queue.
        await(shop.scope.appScope().syncQueueDao().clearCompleted());
        ASSERT_EQ(count(shop.db, u"sync_queue"_qs, u"operation = 'delete'"_qs), 0);
        SyncTimestamps::clear(shop.scope.preferences(), u"stock_takes"_qs); // a full listing
        shop.pull(u"stock_takes"_qs);
        EXPECT_EQ(count(shop.db, u"stock_takes"_qs), 0) << "back once the queue forgot its deletion";
        // Cancelling and deleting both reach the server through this endpoint. A take deleted in
        // progress makes one request; one cancelled first makes two, the cancellation and then the
        // deletion.
        const qsizetype cancellations = shop.server.server().requestsTo(u"/api/v1/stock-take/complete"_qs).size();
        EXPECT_EQ(cancellations, cancelledFirst ? 2 : 1);
    }
}
