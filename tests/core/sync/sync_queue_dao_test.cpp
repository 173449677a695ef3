#include "core/sync/sync_queue_dao.h"

#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

void enqueue(AppDatabase &db, const QString &status, qint64 retries)
{
    await(db.rawExecute(QStringLiteral("INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, "
                                       "method, status, retry_count) VALUES ('product', ?, 'create', '{}', "
                                       "'/products', 'POST', ?, ?)"),
                        {QStringLiteral("p-%1-%2").arg(status).arg(retries), status, retries},
                        {QStringLiteral("sync_queue")}));
}


} // namespace

TEST(SyncQueueDao, countsWhatIsStillToSendAndWhatWasGivenUp)
{
    TestScope scope;
    SyncQueueDao dao(scope.database());
    std::optional<int> pending, givenUp;
    auto pendingWatch = dao.watchPendingCount([&](int n) { pending = n; });
    auto givenUpWatch = dao.watchGivenUpCount([&](int n) { givenUp = n; });
    ASSERT_TRUE(waitUntil([&] { return pending && givenUp; }));
    EXPECT_EQ(*pending, 0);
    EXPECT_EQ(*givenUp, 0);

    enqueue(scope.database(), QStringLiteral("pending"), 0);
    enqueue(scope.database(), QStringLiteral("failed"), SyncQueueDao::maxRetries - 1);
    enqueue(scope.database(), QStringLiteral("failed"), SyncQueueDao::maxRetries);
    enqueue(scope.database(), QStringLiteral("failed"), SyncQueueDao::maxRetries + 3);
    enqueue(scope.database(), QStringLiteral("in_progress"), 0);
    enqueue(scope.database(), QStringLiteral("completed"), 0);
    EXPECT_TRUE(waitUntil([&] { return pending == 2 && givenUp == 2; }))
        << "pending " << pending.value_or(-1) << ", given up " << givenUp.value_or(-1);

    await(scope.database().rawExecute(QStringLiteral("UPDATE sync_queue SET status = ? WHERE status = ?"),
                                      {QStringLiteral("completed"), QStringLiteral("pending")},
                                      {QStringLiteral("sync_queue")}));
    EXPECT_TRUE(waitUntil([&] { return pending == 1; }));

    pendingWatch.reset();
    enqueue(scope.database(), QStringLiteral("pending"), 1);
    QTest::qWait(50);
    EXPECT_EQ(pending, 1) << "a stopped watch hears nothing more";
}

TEST(SyncQueueDao, theScopesDaoFollowsAReopenedDatabase)
{
    TestScope scope;
    enqueue(scope.database(), QStringLiteral("pending"), 0);
    scope.appScope().syncQueueDao();
    scope.reopenDatabase();
    std::optional<int> pending;
    auto watch = scope.appScope().syncQueueDao().watchPendingCount([&](int n) { pending = n; });
    EXPECT_TRUE(waitUntil([&] { return pending == 1; }));
}
