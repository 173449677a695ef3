/*
 * Sends queued category changes through a real SyncEngine to a local server and checks the records
 * that arrive there. A parent and its child are created before any push, so the child's change has
 * to wait until the parent has its server id. The edit and the deletion then go out under the same
 * child, and in the end every queue row must be marked completed.
 */
#include "features/categories/data/category_repository.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

// What the repository queues is what the tenant server takes: the tree's creations get their
// server ids, and the edit and the deletion that follow reach the same records.
TEST(CategoryPush, aNewBranchReachesTheServerAndItsEditAndDeletionFollow)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    SyncEngine::Timing timing;
    timing.afterEnqueue = std::chrono::milliseconds(20);
    // Any pause the engine asks for ends at once, so the test never sleeps.
    timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    SyncEngine engine(scope.appScope(), timing, &DateTime::now);
    CategoryRepository &repo = scope.appScope().service<CategoryRepository>();
    // The id must have a row, as the result is dereferenced unchecked. The value stays empty until
    // a push has brought the server's id back.
    auto serverId = [&](const QString &id) { return await(repo.getById(id))->serverId; };
    auto passUntilSent = [&] {
        // More than one pass is needed: Snacks gets its server id in one, and Chips can go out
        // only in a later one. Ageing the queue by 60 seconds in between stands in for waiting.
        for (int i = 0; i < 3; ++i) {
            await(engine.pushPending());
            // The next pass takes what waited for a parent's server id.
            await(scope.database().rawExecute(u"UPDATE sync_queue SET created_at = created_at - 60"_qs, {},
                                              {u"sync_queue"_qs}));
        }
    };

    const QString snacks = await(repo.create(u"Snacks"_qs, u"وجبات خفيفة"_qs));
    // Snacks has only its local id at this point, so that is the parent the queued change names.
    const QString chips = await(repo.create(u"Chips"_qs, std::nullopt, snacks, 2));
    passUntilSent();
    ASSERT_TRUE(serverId(snacks));
    ASSERT_TRUE(serverId(chips));
    EXPECT_TRUE(await(repo.getById(chips))->synced);
    PushStore &store = server.server().pushStore();
    const qint64 snacksOnServer = serverId(snacks)->toLongLong();
    const qint64 chipsOnServer = serverId(chips)->toLongLong();
    const std::optional<json> root = store.record(u"category"_qs, snacksOnServer);
    ASSERT_TRUE(root);
    EXPECT_EQ((*root)["name"], "Snacks");
    // A root has no parent in the local row, but the server's record holds 0 for it.
    EXPECT_EQ((*root)["parent_id"], 0);
    ASSERT_TRUE(store.record(u"category"_qs, chipsOnServer));

    await(repo.update(chips, u"Crisps"_qs, std::nullopt, std::nullopt, 3));
    passUntilSent();
    const std::optional<json> renamed = store.record(u"category"_qs, chipsOnServer);
    ASSERT_TRUE(renamed);
    EXPECT_EQ((*renamed)["name"], "Crisps");

    await(repo.remove(chips));
    passUntilSent();
    // The server drops the record, unlike the local table, where a deletion keeps the row.
    EXPECT_FALSE(store.record(u"category"_qs, chipsOnServer)) << "the deletion reached the server's record";
    EXPECT_TRUE(store.record(u"category"_qs, snacksOnServer));
    for (const SyncQueueData &row : await(scope.database().select(SyncQueueTable{})))
        EXPECT_EQ(row.status, u"completed") << row.operation.toStdString();
}
