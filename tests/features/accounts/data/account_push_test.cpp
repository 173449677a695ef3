/*
 * Follows one account all the way to the server: AccountRepository writes and queues, SyncEngine
 * pushes, and LoopbackServer keeps the records and notes the requests. The test starts each push
 * itself with pushPending, then waits until the engine is idle before it reads the row, the
 * records or the queue.
 */
#include "features/accounts/data/account_repository.h"

#include "db_probe.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

// What the repository queues is what the tenant server takes: an account made offline and
// edited before it was sent reaches the server once, as edited, and a later edit reaches the
// same record.
TEST(AccountPush, anAccountMadeOfflineReachesTheServerOnceAndItsLaterEditFollows)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    SyncEngine::Timing timing;
    // An hour's delay keeps the engine from pushing on its own, so the creation and its edit are
    // both queued before the first push.
    timing.afterEnqueue = std::chrono::hours(1);
    timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    SyncEngine engine(scope.appScope(), timing, &DateTime::now);
    auto idle = [&] { return waitUntil([&] { return engine.reportsInFlight() == 0 && !engine.isBusy(); }); };
    AccountRepository &repo = scope.appScope().service<AccountRepository>();
    PushStore &store = server.server().pushStore();
    // Collects every record with the code, so a size of 1 also shows that no duplicate was made.
    auto onServerWithCode = [&](const char *code) {
        std::vector<json> found;
        for (const json &record : store.records(u"account"_qs))
            if (record.value("code", "") == code)
                found.push_back(record);
        return found;
    };

    scope.setOnline(false);
    AccountFields float_;
    float_.code = u"1199"_qs;
    float_.name = u"Card Float"_qs;
    float_.type = u"asset"_qs;
    float_.nature = u"debit"_qs;
    float_.openingBalance = 25;
    const QString id = await(repo.create(float_));
    // No server id exists yet, so this edit has to change the queued creation rather than add a
    // request.
    float_.name = u"Card Float A"_qs;
    await(repo.update(id, float_));

    scope.setOnline(true);
    await(engine.pushPending());
    ASSERT_TRUE(idle());
    const std::optional<Account> pushed = await(repo.getById(id));
    ASSERT_TRUE(pushed);
    ASSERT_TRUE(pushed->serverId) << "the server id was written back";
    EXPECT_TRUE(pushed->synced);
    std::vector<json> records = onServerWithCode("1199");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["id"], pushed->serverId->toLongLong());
    EXPECT_EQ(records[0]["name_en"], "Card Float A") << "the edit went in the creation";
    EXPECT_EQ(records[0]["opening_balance"], 25.0);

    float_.name = u"Card Float B"_qs;
    await(repo.update(id, float_));
    await(engine.pushPending());
    ASSERT_TRUE(idle());
    // The path carries the server's id, not the local one. Had the first edit been sent as a
    // request of its own, there would be two.
    const auto puts = server.server().requestsTo(u"/api/v1/accounts/"_qs + *pushed->serverId);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.front().method, "PUT");
    records = onServerWithCode("1199");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["name"], "Card Float B");
    // Three writes leave two queue rows: the creation with the first edit in it, and the later
    // update.
    EXPECT_EQ(texts(scope.database(), u"SELECT status FROM sync_queue ORDER BY id"_qs),
              (QStringList{u"completed"_qs, u"completed"_qs}));
}
