#include "../stock_take_shop.h"

#include "std_text.h"
#include "core/sync/sync_queue_dao.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// The queued payload with the local ids named in it spelt out.
QString filled(QString text, const QList<QPair<QString, QString>> &names)
{
    for (const auto &[name, value] : names)
        text.replace(name, value);
    return text;
}

} // namespace

TEST(StockTakeReference, followsTheHighestNumberOfAnyStoredReference)
{
    const struct
    {
        QStringList stored;
        const char *next;
    } cases[] = {
        {{}, "ST-0001"},
        {{u"ST-0009"_qs, u"ST-0010"_qs}, "ST-0011"},
        {{u"X-5"_qs}, "ST-0001"},
        {{u"ST-9999"_qs}, "ST-10000"},
        {{u"old ST-0041 (copy)"_qs, u"ST-7"_qs}, "ST-0042"},
        {{u"ST-12-ST-99"_qs}, "ST-0013"},
        {{u"st-0050"_qs}, "ST-0001"},
        {{u"ST-99999999999999999999"_qs, u"ST-0003"_qs}, "ST-0004"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.join(u", "_qs).toStdString());
        EXPECT_EQ(StockTakeRepository::referenceAfter(c.stored), QString::fromLatin1(c.next));
    }
}

TEST(StockTakeReference, aCancelledStockTakeStillCountsAndADeletedOneNoLonger)
{
    StockTakeShop shop;
    EXPECT_EQ(await(shop.takes.getNextReference()), u"ST-0001"_qs);
    shop.stored(u"cancelled"_qs, {}, {}, u"ST-0007"_qs);
    const QString last = shop.stored(u"in_progress"_qs, {}, {}, u"ST-0008"_qs);
    EXPECT_EQ(await(shop.takes.getNextReference()), u"ST-0009"_qs);
    await(shop.takes.deleteStockTake(last));
    EXPECT_EQ(await(shop.takes.getNextReference()), u"ST-0008"_qs);
}

TEST(StockTakeCreate, snapshotsEveryActiveLineAndQueuesTheStoreEntryWithIt)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 12, u"31"_qs);
    const QString shirt = shop.product({u"Shirt"_qs, 99, u"40"_qs, true, {}, true});
    const QString large = shop.variant(shirt, u"Large"_qs, 2.5, 2, true, u"88"_qs);
    const QString small = shop.variant(shirt, u"Small"_qs, 4, 1);
    shop.variant(shirt, u"Retired"_qs, 8, 0, false);
    const QString sugar = shop.product(u"Apple juice"_qs, -3);
    shop.product({u"Gone"_qs, 5, {}, false});
    const QString hat = shop.product({u"Hat"_qs, 6, {}, true, {}, true});
    shop.variant(hat, u"Old"_qs, 1, 0, false);

    const QString id = shop.create(u"full"_qs, {}, u"Year end"_qs, u"ST-0003"_qs);

    const StockTake take = shop.take(id);
    EXPECT_EQ(take.reference, u"ST-0003"_qs);
    EXPECT_EQ(take.status, u"in_progress"_qs);
    EXPECT_EQ(take.scopeType, u"full"_qs);
    EXPECT_EQ(take.notes, u"Year end"_qs);
    EXPECT_FALSE(take.synced);
    EXPECT_EQ(take.createdAt.toUnixSeconds(), StockTakeShop::march5.toUnixSeconds());

    const std::vector<StockTakeItem> lines = shop.items(id);
    ASSERT_EQ(lines.size(), 4u);
    const struct
    {
        QString name;
        QString product;
        std::optional<QString> variant;
        double system;
    } expected[] = {
        {u"Apple juice"_qs, sugar, {}, -3},
        {u"Shirt - Large"_qs, shirt, large, 2.5},
        {u"Shirt - Small"_qs, shirt, small, 4},
        {u"Tea"_qs, tea, {}, 12},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(lines[i].productName, expected[i].name);
        EXPECT_EQ(lines[i].productId, expected[i].product);
        EXPECT_EQ(lines[i].variantId, expected[i].variant);
        EXPECT_EQ(lines[i].systemQuantity, expected[i].system);
        EXPECT_EQ(lines[i].countedQuantity, 0.0);
        EXPECT_EQ(lines[i].variance, -expected[i].system);
        EXPECT_FALSE(lines[i].countedAt.has_value());
    }

    const std::vector<SyncQueueData> queue = shop.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].endpoint, u"/stock-take/store"_qs);
    EXPECT_EQ(queue[0].entityType, u"stock_take"_qs);
    EXPECT_EQ(queue[0].entityId, id);
    EXPECT_EQ(queue[0].method, u"POST"_qs);
    EXPECT_EQ(queue[0].operation, u"create"_qs);
    EXPECT_EQ(queue[0].priority, 1);
    EXPECT_EQ(queue[0].status, u"pending"_qs);
    // Product and variant ids go as text, the server's where there is one.
    EXPECT_EQ(
        queue[0].payload,
        filled(u"{\"local_id\":\"ID\",\"reference\":\"ST-0003\",\"date\":\"2026-03-05T14:20:00.000\","
               u"\"notes\":\"Year end\",\"status\":\"in_progress\",\"scope_type\":\"full\",\"scope_value\":null,"
               u"\"items\":[{\"product_id\":\"SUGAR\",\"product_name\":\"Apple juice\",\"system_quantity\":-3.0,"
               u"\"counted_quantity\":0.0},{\"product_id\":\"40\",\"variant_id\":\"88\",\"product_name\":\"Shirt - "
               u"Large\","
               u"\"system_quantity\":2.5,\"counted_quantity\":0.0},{\"product_id\":\"40\",\"variant_id\":\"SMALL\","
               u"\"product_name\":\"Shirt - "
               u"Small\",\"system_quantity\":4.0,\"counted_quantity\":0.0},{\"product_id\":\"31\","
               u"\"product_name\":\"Tea\",\"system_quantity\":12.0,\"counted_quantity\":0.0}]}"_qs,
               {{u"SUGAR"_qs, sugar}, {u"SMALL"_qs, small}, {u"ID"_qs, id}}));
}

TEST(StockTakeCreate, aScopeChoosesItsActiveProductsOnly)
{
    StockTakeShop shop;
    const QString drinks = shop.category(u"Drinks"_qs);
    const QString tea = shop.product({u"Tea"_qs, 1, {}, true, drinks});
    const QString coffee = shop.product({u"Coffee"_qs, 2, {}, true, drinks});
    const QString oldCola = shop.product({u"Old cola"_qs, 3, {}, false, drinks});
    const QString bread = shop.product(u"Bread"_qs, 4);
    const QString empty = shop.category(u"Empty"_qs);
    shop.product({u"Retired"_qs, 1, {}, false, empty});

    const struct
    {
        const char *name;
        QString scopeType;
        std::optional<QString> scopeValue;
        QStringList lines;
    } cases[] = {
        {"a category", u"category"_qs, drinks, {u"Coffee"_qs, u"Tea"_qs}},
        {"a category without active products", u"category"_qs, empty, {}},
        {"no category", u"category"_qs, {}, {}},
        {"an empty category id", u"category"_qs, u""_qs, {}},
        {"chosen products, blanks, repeats and an inactive one",
         u"product"_qs,
         u" "_qs + tea + u", ,"_qs + bread + u","_qs + tea + u","_qs + oldCola,
         {u"Bread"_qs, u"Tea"_qs}},
        {"only missing and inactive products", u"product"_qs, StockTakeShop::newId() + u","_qs + oldCola, {}},
        {"no products", u"product"_qs, u" , "_qs, {}},
        {"a quote in the list binds as a value", u"product"_qs, u"x' OR '1'='1"_qs, {}},
        {"full", u"full"_qs, {}, {u"Bread"_qs, u"Coffee"_qs, u"Tea"_qs}},
        {"an unknown scope counts everything", u"shelf"_qs, u"A1"_qs, {u"Bread"_qs, u"Coffee"_qs, u"Tea"_qs}},
    };
    (void)coffee;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = shop.create(c.scopeType, c.scopeValue);
        QStringList names;
        for (const StockTakeItem &line : shop.items(id))
            names << line.productName;
        EXPECT_EQ(names, c.lines);
        EXPECT_EQ(shop.take(id).scopeValue, c.scopeValue);
    }
}

TEST(StockTakeCount, storesTheCountAndQueuesItOnlyForAStockTakeTheServerKnows)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 10, u"12"_qs);
    const QString local = shop.product(u"Local"_qs, 10);
    const QString shirt = shop.product({u"Shirt"_qs, 0, u"AB-7"_qs, true, {}, true});
    const QString known = shop.variant(shirt, u"L"_qs, 3, 0, true, u"88"_qs);
    const QString unknown = shop.variant(shirt, u"S"_qs, 3, 1);

    const QString unsynced = shop.stored(u"in_progress"_qs, {}, {{tea, 10}});
    const QString synced = shop.stored(u"in_progress"_qs, u"57"_qs,
                                       {{tea, 10, {}, {}, u"A"_qs},
                                        {local, 10, {}, {}, u"B"_qs},
                                        {shirt, 3, {}, known, u"C"_qs},
                                        {shirt, 3, {}, unknown, u"D"_qs}});
    const QString syncedText = shop.stored(u"draft"_qs, u"st-9"_qs, {{tea, 10}});

    await(shop.takes.updateItemCount(shop.items(unsynced)[0].id, 7));
    const StockTakeItem counted = shop.items(unsynced)[0];
    EXPECT_EQ(counted.countedQuantity, 7.0);
    EXPECT_EQ(counted.variance, -3.0);
    EXPECT_FALSE(counted.synced);
    ASSERT_TRUE(counted.countedAt.has_value());
    EXPECT_EQ(counted.countedAt->toUnixSeconds(), StockTakeShop::march5.toUnixSeconds());
    EXPECT_TRUE(shop.queue().empty()) << "the count reaches the server with the completion";

    const std::vector<StockTakeItem> lines = shop.items(synced);
    const struct
    {
        const char *name;
        QString lineId;
        double count;
        QString payload;
    } cases[] = {
        {"a product the server knows", lines[0].id, 12,
         u"{\"stock_take_id\":57,\"product_id\":12,\"physical_quantity\":12.0}"_qs},
        {"a product only here goes by its local id", lines[1].id, 0,
         u"{\"stock_take_id\":57,\"product_id\":\"LOCAL\",\"physical_quantity\":0.0}"_qs},
        {"a known variant", lines[2].id, 2.5,
         u"{\"stock_take_id\":57,\"product_id\":\"AB-7\",\"variant_id\":88,\"physical_quantity\":2.5}"_qs},
        {"a variant only here is left out", lines[3].id, 1,
         u"{\"stock_take_id\":57,\"product_id\":\"AB-7\",\"physical_quantity\":1.0}"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = shop.queue().size();
        await(shop.takes.updateItemCount(c.lineId, c.count));
        const std::vector<SyncQueueData> queue = shop.queue();
        ASSERT_EQ(queue.size(), before + 1);
        EXPECT_EQ(queue.back().endpoint, u"/stock-take/count"_qs);
        EXPECT_EQ(queue.back().entityType, u"stock_take_count"_qs);
        EXPECT_EQ(queue.back().entityId, c.lineId);
        EXPECT_EQ(queue.back().operation, u"update"_qs);
        EXPECT_EQ(queue.back().priority, 1);
        EXPECT_EQ(queue.back().payload, filled(c.payload, {{u"LOCAL"_qs, local}}));
    }

    await(shop.takes.updateItemCount(shop.items(syncedText)[0].id, 4));
    EXPECT_EQ(shop.queue().back().payload,
              u"{\"stock_take_id\":\"st-9\",\"product_id\":12,\"physical_quantity\":4.0}"_qs);

    const size_t before = shop.queue().size();
    EXPECT_EQ(stockTakeRefusalOf(shop.takes.updateItemCount(StockTakeShop::newId(), 3)), QString());
    EXPECT_EQ(shop.queue().size(), before);
}

TEST(StockTakeCount, aFinishedStockTakeKeepsItsCounts)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 10, u"12"_qs);
    int serverId = 5;
    for (const QString &status : {u"completed"_qs, u"cancelled"_qs}) {
        SCOPED_TRACE(status.toStdString());
        const QString id = shop.stored(status, QString::number(serverId++), {{tea, 10, 9}});
        const QString line = shop.items(id)[0].id;
        EXPECT_EQ(stockTakeRefusalOf(shop.takes.updateItemCount(line, 3)),
                  u"StockTakeValidationException: "_qs + StockTakeRepository::countClosedMessage());
        EXPECT_EQ(shop.items(id)[0].countedQuantity, 9.0);
    }
    EXPECT_TRUE(shop.queue().empty());
}

TEST(StockTakeComplete, refusesUntilEveryLineIsCountedAndWritesNothingMeanwhile)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4);
    const struct
    {
        const char *name;
        std::optional<QString> id; // none: a stored one with the status and lines below
        QString status;
        std::vector<StockTakeShop::LineSpec> lines;
        QString refusal;
    } cases[] = {
        {"unknown", StockTakeShop::newId(), {}, {}, u"StockTakeValidationException: Stock take not found"_qs},
        {"completed",
         {},
         u"completed"_qs,
         {{tea, 4, 4}},
         u"StockTakeValidationException: Only in-progress stock takes can be completed"_qs},
        {"a draft from the server",
         {},
         u"draft"_qs,
         {{tea, 4, 4}},
         u"StockTakeValidationException: Only in-progress stock takes can be completed"_qs},
        {"no lines", {}, u"in_progress"_qs, {}, u"StockTakeValidationException: Cannot complete: stock take has no items."_qs},
        {"three never counted",
         {},
         u"in_progress"_qs,
         {{tea, 4}, {tea, 0}, {tea, 1, 0}, {tea, 2}},
         u"StockTakeValidationException: Cannot complete: 3 item(s) have no physical count recorded. Enter a count "
         u"for every item, or cancel the stock take if you do not intend to adjust inventory."_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.id ? *c.id : shop.stored(c.status, {}, c.lines);
        EXPECT_EQ(stockTakeRefusalOf(shop.takes.complete(id)), c.refusal);
        if (!c.id) {
            EXPECT_EQ(shop.take(id).status, c.status);
        }
    }
    EXPECT_TRUE(shop.queue().empty());
}

TEST(StockTakeComplete, sendsEveryCountAndLeavesTheDevicesQuantitiesAlone)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 10, u"12"_qs);
    const QString local = shop.product(u"Local"_qs, 4);
    const QString shirt = shop.product({u"Shirt"_qs, 7, u"40"_qs, true, {}, true});
    const QString large = shop.variant(shirt, u"L"_qs, 3, 0, true, u"88"_qs);
    const QString small = shop.variant(shirt, u"S"_qs, 5, 1);
    const QString take = shop.create();
    const std::vector<StockTakeItem> lines = shop.items(take);
    ASSERT_EQ(lines.size(), 4u);
    // Local, Shirt - L, Shirt - S, Tea; a count of 0 is a count.
    const double counts[] = {0, 3, 9, 7};
    for (size_t i = 0; i < lines.size(); ++i)
        await(shop.takes.updateItemCount(lines[i].id, counts[i]));

    await(shop.takes.complete(take));

    EXPECT_EQ(shop.take(take).status, u"completed"_qs);
    EXPECT_FALSE(shop.take(take).synced);
    for (const auto &[table, row, quantity] : {std::tuple{u"products"_qs, tea, 10.0},
                                               {u"products"_qs, local, 4.0},
                                               {u"products"_qs, shirt, 7.0},
                                               {u"product_variants"_qs, large, 3.0},
                                               {u"product_variants"_qs, small, 5.0}})
        EXPECT_EQ(shop.stock(table, row), quantity);
    const std::vector<SyncQueueData> queue = shop.queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1].endpoint, u"/stock-take/complete"_qs);
    EXPECT_EQ(queue[1].entityType, u"stock_take"_qs);
    EXPECT_EQ(queue[1].entityId, take);
    EXPECT_EQ(queue[1].operation, u"update"_qs);
    EXPECT_EQ(queue[1].priority, 1);
    EXPECT_EQ(queue[1].payload,
              filled(u"{\"id\":\"TAKE\",\"status\":\"completed\",\"items\":[{\"product_id\":\"LOCAL\","
                     u"\"system_quantity\":4.0,\"counted_quantity\":0.0,\"variance\":-4.0},{\"product_id\":40,"
                     u"\"system_quantity\":3.0,\"counted_quantity\":3.0,\"variance\":0.0,\"variant_id\":88},"
                     u"{\"product_id\":40,\"system_quantity\":5.0,\"counted_quantity\":9.0,\"variance\":4.0,"
                     u"\"variant_id\":\"SMALL\"},{\"product_id\":12,\"system_quantity\":10.0,\"counted_quantity\":7.0,"
                     u"\"variance\":-3.0}]}"_qs,
                     {{u"TAKE"_qs, take}, {u"LOCAL"_qs, local}, {u"SMALL"_qs, small}}));
}

TEST(StockTakeComplete, twoQuickCompletionsCompleteOnce)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4, u"3"_qs);
    const QString id = shop.stored(u"in_progress"_qs, u"70"_qs, {{tea, 4, 4}});
    // Both are asked for before either has committed, as two quick taps would.
    std::optional<QString> first;
    std::optional<QString> second;
    auto tap = [&](std::optional<QString> &outcome) -> QCoro::Task<void> {
        try {
            auto completing = shop.takes.complete(id);
            co_await completing;
            outcome = QString();
        } catch (const StockTakeValidationException &e) {
            outcome = e.textForm();
        }
    };
    auto a = tap(first);
    auto b = tap(second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(*first, QString());
    EXPECT_EQ(*second, u"StockTakeValidationException: Only in-progress stock takes can be completed"_qs);
    EXPECT_EQ(shop.queue().size(), 1u);
    EXPECT_EQ(shop.queue()[0].payload,
              u"{\"id\":70,\"status\":\"completed\",\"items\":[{\"product_id\":3,\"system_quantity\":4.0,"
              u"\"counted_quantity\":4.0,\"variance\":0.0}]}"_qs);
}

TEST(StockTakeCancel, refusesAFinishedStockTakeAndQueuesTheCancellation)
{
    StockTakeShop shop;
    const struct
    {
        QString status;
        std::optional<QString> serverId;
        QString refusal;
        QString payload;
    } cases[] = {
        {u"completed"_qs, u"4"_qs, u"StockTakeValidationException: Completed stock takes cannot be cancelled"_qs, {}},
        {u"cancelled"_qs, u"5"_qs, u"StockTakeValidationException: Stock take is already cancelled"_qs, {}},
        {u"in_progress"_qs, u"57"_qs, {}, u"{\"id\":57,\"status\":\"cancelled\"}"_qs},
        {u"draft"_qs, u"x-1"_qs, {}, u"{\"id\":\"x-1\",\"status\":\"cancelled\"}"_qs},
        {u"recounting"_qs, {}, {}, u"{\"id\":\"ID\",\"status\":\"cancelled\"}"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        const QString id = shop.stored(c.status, c.serverId, {});
        const size_t before = shop.queue().size();
        EXPECT_EQ(stockTakeRefusalOf(shop.takes.cancel(id)), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(shop.take(id).status, c.status);
            EXPECT_EQ(shop.queue().size(), before);
            continue;
        }
        EXPECT_EQ(shop.take(id).status, u"cancelled"_qs);
        ASSERT_EQ(shop.queue().size(), before + 1);
        EXPECT_EQ(shop.queue().back().endpoint, u"/stock-take/complete"_qs);
        EXPECT_EQ(shop.queue().back().operation, u"update"_qs);
        EXPECT_EQ(shop.queue().back().payload, filled(c.payload, {{u"ID"_qs, id}}));
    }
    EXPECT_EQ(stockTakeRefusalOf(shop.takes.cancel(StockTakeShop::newId())), u"StockTakeValidationException: Stock take not found"_qs);
}

TEST(StockTakeDelete, aStockTakeTheServerNeverKnewTakesItsUnsentChangesWithIt)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4);
    const QString keep = shop.create();
    const QString gone = shop.create();
    ASSERT_EQ(shop.queue().size(), 2u);
    // A store entry that failed once is still unsent.
    await(shop.db.rawExecute(u"UPDATE sync_queue SET status = 'failed' WHERE entity_id = ?"_qs, {gone}));

    await(shop.takes.deleteStockTake(gone));

    EXPECT_FALSE(await(shop.takes.getById(gone)).has_value());
    EXPECT_EQ(count(shop.db, u"stock_take_items"_qs, u"stock_take_id = ?"_qs, {gone}), 0);
    const std::vector<SyncQueueData> queue = shop.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].entityId, keep);
    (void)tea;
}

TEST(StockTakeDelete, waitsWhileTheStoreEntryMayAlreadyBeWithTheServer)
{
    StockTakeShop shop;
    shop.product(u"Tea"_qs, 4);
    const struct
    {
        const char *name;
        QString status;
        std::optional<QString> error;
    } cases[] = {
        {"on its way", u"in_progress"_qs, {}},
        {"sent in a batch whose reply was not read", u"pending"_qs, SyncQueueDao::sentInBatch},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = shop.create();
        await(shop.db.rawExecute(u"UPDATE sync_queue SET status = ?, error_message = ? WHERE entity_id = ?"_qs,
                                 {c.status, StockTakeShop::orNull(c.error), id}));
        EXPECT_EQ(stockTakeRefusalOf(shop.takes.deleteStockTake(id)),
                  u"StockTakeValidationException: This stock take is being sent to the server; try again in a "
                  u"moment."_qs);
        EXPECT_TRUE(await(shop.takes.getById(id)).has_value());
        EXPECT_EQ(shop.items(id).size(), 1u);
        EXPECT_EQ(count(shop.db, u"sync_queue"_qs, u"entity_id = ?"_qs, {id}), 1);
    }
}

TEST(StockTakeDelete, aStockTakeTheServerKnowsIsCancelledThereAndACompletedOneStays)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4, u"2"_qs);
    const QString synced = shop.stored(u"cancelled"_qs, u"57"_qs, {{tea, 4, 1}});
    await(shop.takes.deleteStockTake(synced));
    EXPECT_FALSE(await(shop.takes.getById(synced)).has_value());
    EXPECT_EQ(count(shop.db, u"stock_take_items"_qs), 0);
    ASSERT_EQ(shop.queue().size(), 1u);
    EXPECT_EQ(shop.queue()[0].endpoint, u"/stock-take/complete"_qs);
    EXPECT_EQ(shop.queue()[0].operation, u"delete"_qs);
    EXPECT_EQ(shop.queue()[0].entityId, synced);
    EXPECT_EQ(shop.queue()[0].payload, u"{\"id\":57,\"status\":\"cancelled\"}"_qs);

    const QString completed = shop.stored(u"completed"_qs, u"58"_qs, {{tea, 4, 4}});
    EXPECT_EQ(stockTakeRefusalOf(shop.takes.deleteStockTake(completed)),
              u"StockTakeValidationException: Completed stock takes cannot be deleted"_qs);
    EXPECT_EQ(shop.items(completed).size(), 1u);
    EXPECT_EQ(stockTakeRefusalOf(shop.takes.deleteStockTake(StockTakeShop::newId())),
              u"StockTakeValidationException: Stock take not found"_qs);
    EXPECT_EQ(shop.queue().size(), 1u);
}

TEST(StockTakeWrites, aQueueThatRefusesTheChangeLeavesTheStockTakeAsItWas)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4, u"2"_qs);
    const QString counting = shop.stored(u"in_progress"_qs, u"57"_qs, {{tea, 4, 4}}, u"ST-0001"_qs);
    const QString line = shop.items(counting)[0].id;
    const QString known = shop.stored(u"draft"_qs, u"58"_qs, {{tea, 4}}, u"ST-0002"_qs);
    refuseQueueInserts(shop.scope);

    const auto snapshot = [&] {
        return texts(shop.db, u"SELECT id || status || synced FROM stock_takes ORDER BY id"_qs).join(u',') + u'|' +
               texts(shop.db, u"SELECT id || counted_quantity || COALESCE(counted_at, '-') FROM stock_take_items "
                              u"ORDER BY id"_qs)
                   .join(u',');
    };
    const QString before = snapshot();
    const struct
    {
        const char *name;
        std::function<QCoro::Task<void>()> write;
    } cases[] = {
        {"create",
         [&]() -> QCoro::Task<void> {
             auto creating = shop.takes.create(StockTakeShop::march5, {}, u"ST-0003"_qs, u"full"_qs, {});
             co_await creating;
         }},
        {"count", [&] { return shop.takes.updateItemCount(line, 9); }},
        {"complete", [&] { return shop.takes.complete(counting); }},
        {"cancel", [&] { return shop.takes.cancel(known); }},
        {"delete", [&] { return shop.takes.deleteStockTake(known); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(stockTakeRefusalOf(c.write()).contains(u"queue refused"_qs));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(shop.queue().empty());
    }
}

TEST(StockTakeWithItems, countsMatchedLinesExactly)
{
    StockTakeShop shop;
    const QString tea = shop.product(u"Tea"_qs, 4);
    const QString id = shop.stored(u"completed"_qs, {}, {{tea, 5, 10}, {tea, 3, 0}, {tea, 0}, {tea, 1, 0}, {tea, 2.5, 2.5}});
    const StockTakeWithItems loaded = await(shop.takes.getWithItems(id)).value();
    EXPECT_EQ(loaded.totalItems(), 5);
    EXPECT_EQ(loaded.matchedItems(), 2);
    EXPECT_EQ(loaded.varianceItems(), 3);
    EXPECT_FALSE(await(shop.takes.getWithItems(StockTakeShop::newId())).has_value());
}
