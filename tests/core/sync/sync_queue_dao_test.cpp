/*
 * Follows queued changes through SyncQueueDao on a test database: enqueue or a transaction's
 * Writer stores a row, claimPending hands it out as in_progress, and then it is settled, released,
 * handed back, or marked failed and later retried or archived. The Queue struct gives the later
 * tests a DAO on a clock and a tenant they control, and its put() writes rows straight into the
 * state a test needs. Database calls are awaited, while watches report in their own time and are
 * polled with waitUntil().
 */
#include "core/sync/sync_queue_dao.h"

#include "core/db/app_database.h"
#include "db_probe.h"
#include "sync_archive_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

namespace {

// The entity id is built from status and count, so a failed row with 9 retries becomes p-failed-9
// and the test's rows stay apart. The insert goes round the DAO, and the watched counts still have
// to notice it.
void enqueue(AppDatabase &db, const QString &status, qint64 retries)
{
    await(db.rawExecute(QStringLiteral("INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, "
                                       "method, status, retry_count) VALUES ('product', ?, 'create', '{}', "
                                       "'/products', 'POST', ?, ?)"),
                        {QStringLiteral("p-%1-%2").arg(status).arg(retries), status, retries},
                        {QStringLiteral("sync_queue")}));
}

} // namespace

// Pending counts the pending rows and the failed ones below maxRetries; given up counts the failed
// rows from maxRetries on. Rows in_progress or completed belong to neither.
TEST(SyncQueueDao, countsWhatIsStillToSendAndWhatWasGivenUp)
{
    TestScope scope;
    SyncQueueDao dao(scope.database());
    // Empty until the first callback, which tells "no report yet" from a reported 0. They are
    // declared before the watches that write to them, so they outlive those watches.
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
    // The pending two are the pending row and the failed one at maxRetries - 1; the given up two
    // are those at maxRetries and maxRetries + 3.
    EXPECT_TRUE(waitUntil([&] { return pending == 2 && givenUp == 2; }))
        << "pending " << pending.value_or(-1) << ", given up " << givenUp.value_or(-1);

    await(scope.database().rawExecute(QStringLiteral("UPDATE sync_queue SET status = ? WHERE status = ?"),
                                      {QStringLiteral("completed"), QStringLiteral("pending")},
                                      {QStringLiteral("sync_queue")}));
    EXPECT_TRUE(waitUntil([&] { return pending == 1; }));

    pendingWatch.reset();
    enqueue(scope.database(), QStringLiteral("pending"), 1);
    // The real count is 2 by now. The wait leaves time for a late callback, so a watch that was
    // still running would be caught.
    QTest::qWait(50);
    EXPECT_EQ(pending, 1) << "a stopped watch hears nothing more";
}

TEST(SyncQueueDao, theScopesDaoFollowsAReopenedDatabase)
{
    TestScope scope;
    enqueue(scope.database(), QStringLiteral("pending"), 0);
    // Asks for the DAO once while the old database is open. Without this line the first request
    // would come after the reopening, and a DAO that kept the old database would go unnoticed.
    scope.appScope().syncQueueDao();
    scope.reopenDatabase();
    std::optional<int> pending;
    auto watch = scope.appScope().syncQueueDao().watchPendingCount([&](int n) { pending = n; });
    EXPECT_TRUE(waitUntil([&] { return pending == 1; }));
}

namespace {

// A queue on the scope's database with a clock and a signed-in tenant the test controls.
struct Queue
{
    // Declared first because dao is built from scope.database(); being first it is also destroyed
    // last, after the DAO that uses it.
    TestScope scope;
    // Read through a lambda when the DAO needs it, so assigning to it switches the signed-in
    // tenant and clear() signs out.
    QString tenant = u"shop.example.app"_qs;
    // This lambda and the tenant one capture this, so a Queue has to stay where it was built: a
    // copy would go on reading the first one's clock and tenant.
    SyncQueueDao dao{scope.database(), [this] { return scope.clock().now(); }};
    Queue()
    {
        dao.setTenantSource([this] { return tenant; });
    }

    AppDatabase &db() { return scope.database(); }
    // A row as another part of the program (or an older version) left it.
    qint64 put(const QString &status, qint64 retries, qint64 priority = 1, qint64 ageSeconds = 0,
               const QString &entityId = {}, const QVariant &rowTenant = QVariant(u"shop.example.app"_qs))
    {
        // Backdating against the test clock makes a row 61 minutes old without any waiting.
        const qint64 created = scope.clock().now().toUnixSeconds() - ageSeconds;
        // A null QVariant is stored as SQL NULL, a row that names no tenant. Leaving the argument
        // out gives the signed-in tenant instead.
        SqlValue tenantValue = rowTenant.isNull() ? SqlValue() : SqlValue(rowTenant.toString());
        // An empty entityId is replaced by a fresh UUID, so two rows belong to the same record
        // only when a test asks for it.
        await(
            db().rawExecute(u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
                            "status, retry_count, priority, created_at, tenant_domain) VALUES ('product', ?, 'create', "
                            "'{}', '/product/store', 'POST', ?, ?, ?, ?, ?)"_qs,
                            {entityId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : entityId, status,
                             retries, priority, created, tenantValue},
                            {u"sync_queue"_qs}));
        // The id is fetched in a second call, so nothing else may insert on this connection in
        // between.
        return await(db().run([](SqlConnection &c) { return c.lastInsertRowId(); }));
    }
    std::optional<SyncQueueData> row(qint64 id)
    {
        return await(db().run([id](SqlConnection &c) { return c.selectSingle<SyncQueueTable>(u"id = ?"_qs, {id}); }));
    }
    std::vector<qint64> ids(const std::vector<SyncQueueData> &rows)
    {
        std::vector<qint64> out;
        for (const auto &r : rows)
            out.push_back(r.id);
        return out;
    }
};

} // namespace

TEST(SyncQueueDao, enqueueStoresAPendingRowWithAFreshKeyOrTheGivenOne)
{
    Queue q;
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    await(q.dao.enqueue(u"/product/store"_qs, u"p1"_qs, u"product"_qs, u"POST"_qs, u"create"_qs,
                        u"{\"name\":\"Tea\"}"_qs));
    await(
        q.dao.enqueue(u"/order/store"_qs, u"o1"_qs, u"order"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs, 0, u"sale-o1"_qs));
    EXPECT_EQ(hooks, 2);

    const auto rows = await(q.dao.getAll());
    ASSERT_EQ(rows.size(), 2u);
    // The rows are told apart by entity id, so the test does not depend on the order of getAll().
    const SyncQueueData &product = rows[0].entityId == u"p1" ? rows[0] : rows[1];
    const SyncQueueData &order = rows[0].entityId == u"o1" ? rows[0] : rows[1];
    EXPECT_EQ(product.status, u"pending");
    EXPECT_EQ(product.retryCount, 0);
    EXPECT_EQ(product.priority, 1);
    EXPECT_FALSE(product.errorMessage);
    EXPECT_EQ(product.payload, u"{\"name\":\"Tea\"}");
    EXPECT_EQ(QUuid::fromString(product.idempotencyKey).version(), QUuid::Random)
        << product.idempotencyKey.toStdString();
    EXPECT_EQ(product.tenantDomain, std::optional<QString>(q.tenant));
    EXPECT_EQ(order.idempotencyKey, u"sale-o1");
    EXPECT_EQ(order.priority, 0);
}

TEST(SyncQueueDao, aLocalWriteAndItsQueueRowCommitTogetherOrNotAtAll)
{
    Queue q;
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    // The throw comes after both inserts, so the failing run has a brand row and a queue row to
    // undo. The second run, with fail off, shows that the same inserts work.
    const auto write = [&](bool fail) {
        return q.dao.transaction([fail](SqlConnection &c, SyncQueueDao::Writer &queue) {
            c.execute(u"INSERT INTO brands (id, name) VALUES ('b1', 'Acme')"_qs);
            queue.enqueue({u"/brand/store"_qs, u"b1"_qs, u"brand"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs});
            if (fail)
                throw DatabaseException(u"the caller's next statement failed"_qs);
        });
    };
    EXPECT_THROW(await(write(true)), DatabaseException);
    EXPECT_TRUE(await(q.dao.getAll()).empty()) << "the queue row went with the rolled-back write";
    EXPECT_TRUE(await(q.db().rawSelect(u"SELECT id FROM brands"_qs)).empty());
    EXPECT_EQ(hooks, 0) << "nothing to push after a rollback";

    await(write(false));
    EXPECT_EQ(await(q.dao.getAll()).size(), 1u);
    EXPECT_EQ(await(q.db().rawSelect(u"SELECT id FROM brands"_qs)).size(), 1u);
    // Still 1 after two runs that both reached enqueue: the hook follows the commit and not the
    // call.
    EXPECT_EQ(hooks, 1);
}

// Here the exception comes out of queue.enqueue itself, after the brand insert. It leaves the
// lambda, undoes the transaction and reaches the caller as NoTenant, just as a direct enqueue
// reports it.
TEST(SyncQueueDao, withoutASignedInTenantNothingIsQueuedAndTheCallersWriteRollsBack)
{
    Queue q;
    q.tenant.clear();
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    EXPECT_THROW(await(q.dao.transaction([](SqlConnection &c, SyncQueueDao::Writer &queue) {
                     c.execute(u"INSERT INTO brands (id, name) VALUES ('b1', 'Acme')"_qs);
                     queue.enqueue({u"/brand/store"_qs, u"b1"_qs, u"brand"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs});
                 })),
                 SyncQueueDao::NoTenant);
    EXPECT_THROW(await(q.dao.enqueue(u"/x"_qs, u"1"_qs, u"product"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs)),
                 SyncQueueDao::NoTenant);
    EXPECT_TRUE(await(q.dao.getAll()).empty()) << "no row without a tenant to send it to";
    EXPECT_TRUE(await(q.db().rawSelect(u"SELECT id FROM brands"_qs)).empty()) << "the local write went with it";
    EXPECT_EQ(hooks, 0);
}

TEST(SyncQueueDao, theMarkOfAnUnreadBatchReplySurvivesClaimsAndResetsButNotASettlement)
{
    Queue q;
    // The mark is kept in the error text. Claiming clears an ordinary error such as HTTP 502 but
    // has to recognise this one and leave it.
    const QString mark = SyncQueueDao::sentInBatchBut(u"conflict without existing_id"_qs);
    const qint64 marked = q.put(u"pending"_qs, 0, 1, 100);
    await(q.dao.markStatus(marked, u"pending"_qs, mark));
    const qint64 plain = q.put(u"failed"_qs, 1, 1, 100);
    await(q.dao.markStatus(plain, u"failed"_qs, u"HTTP 502"_qs));

    const auto claimed = await(q.dao.claimPending());
    ASSERT_EQ(claimed.size(), 2u);
    EXPECT_EQ(q.row(marked)->errorMessage, mark);
    EXPECT_FALSE(q.row(plain)->errorMessage);

    // Released as claimed: back to pending, nothing counted, the mark kept.
    EXPECT_EQ(await(q.dao.releaseClaimed({marked, plain})), 2);
    EXPECT_EQ(q.row(marked)->status, u"pending");
    EXPECT_EQ(q.row(marked)->errorMessage, mark);
    EXPECT_EQ(q.row(plain)->retryCount, 1);

    // A fresh row still "in_progress": only a reset that asks for no age takes it.
    await(q.dao.claimPending());
    EXPECT_EQ(await(q.dao.resetOrphanedInProgress()), 2) << "both were created 100 s ago";
    const qint64 fresh = q.put(u"in_progress"_qs, 0);
    EXPECT_EQ(await(q.dao.resetOrphanedInProgress()), 0);
    EXPECT_EQ(await(q.dao.resetOrphanedInProgress(0)), 1);
    EXPECT_EQ(q.row(fresh)->status, u"pending");
    EXPECT_EQ(q.row(marked)->errorMessage, mark);

    // Settling drops the mark. The row is then completed and no longer in_progress, so the release
    // below finds nothing to change and returns 0.
    await(q.dao.settle(marked, SyncQueueDao::completed));
    EXPECT_FALSE(q.row(marked)->errorMessage);
    EXPECT_EQ(await(q.dao.releaseClaimed({marked})), 0) << "a settled row is left as it is";
}

TEST(SyncQueueDao, aFailingInsertFailsTheCallAndCallsNoHook)
{
    Queue q;
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    await(q.db().rawExecute(u"DROP TABLE sync_queue"_qs));
    EXPECT_THROW(await(q.dao.enqueue(u"/x"_qs, u"1"_qs, u"product"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs)),
                 DatabaseException);
    EXPECT_EQ(hooks, 0);
}

TEST(SyncQueueDao, sendableRowsComeByPriorityThenAgeAndExhaustedOnesAreLeft)
{
    Queue q;
    // Priority 0 goes first although that row is just 10 s old; within priority 1 the age decides,
    // 300 s before 200 s. Nine failures can still be sent and ten cannot, so getPending and
    // getExhaustedFailed never share a row.
    const qint64 oldNormal = q.put(u"pending"_qs, 0, 1, 300);
    const qint64 newUrgent = q.put(u"pending"_qs, 0, 0, 10);
    const qint64 nineFailures = q.put(u"failed"_qs, 9, 1, 200);
    const qint64 tenFailures = q.put(u"failed"_qs, 10, 1, 250);
    q.put(u"in_progress"_qs, 0, 1, 5);
    q.put(u"completed"_qs, 0, 1, 5);

    EXPECT_EQ(q.ids(await(q.dao.getPending())), (std::vector<qint64>{newUrgent, oldNormal, nineFailures}));
    EXPECT_EQ(q.ids(await(q.dao.getExhaustedFailed())), (std::vector<qint64>{tenFailures}));
    std::optional<int> count;
    auto watch = q.dao.watchPendingCount([&](int n) { count = n; });
    EXPECT_TRUE(waitUntil([&] { return count == 3; }));
}

TEST(SyncQueueDao, claimingMarksTheRowsInProgressAndReturnsThemAsRead)
{
    Queue q;
    const qint64 a = q.put(u"failed"_qs, 3, 1, 100);
    // put() writes no error text, so this adds one for the claim to clear.
    await(q.dao.markStatus(a, u"failed"_qs, u"HTTP 502"_qs));
    const qint64 b = q.put(u"pending"_qs, 0, 1, 50);

    // Afterwards the returned copy and the table differ: a is failed in claimed[0] but in_progress
    // in its row, so the caller can still see which state it came from.
    const auto claimed = await(q.dao.claimPending());
    EXPECT_EQ(q.ids(claimed), (std::vector<qint64>{a, b}));
    EXPECT_EQ(claimed[0].status, u"failed") << "the rows come back as they were read";
    EXPECT_EQ(q.row(a)->status, u"in_progress");
    EXPECT_FALSE(q.row(a)->errorMessage) << "claiming clears the error";
    EXPECT_EQ(q.row(a)->retryCount, 3);
    EXPECT_TRUE(await(q.dao.claimPending()).empty()) << "a row is claimed by one pass only";
}

TEST(SyncQueueDao, changesOfAnotherTenantWaitForThatTenant)
{
    Queue q;
    const qint64 mine = q.put(u"pending"_qs, 0);
    const qint64 theirs = q.put(u"pending"_qs, 0, 1, 0, {}, u"other.example.app"_qs);
    const qint64 legacy = q.put(u"pending"_qs, 0, 1, 0, {}, QVariant());

    // Counts theirs but not legacy, since a row without a tenant is free for the signed-in one to
    // take.
    EXPECT_EQ(await(q.dao.countWaitingForOtherTenants()), 1);
    EXPECT_EQ(q.ids(await(q.dao.claimPending())), (std::vector<qint64>{mine, legacy}));
    EXPECT_EQ(q.row(theirs)->status, u"pending") << "never sent to this tenant's server";
    EXPECT_EQ(q.row(legacy)->tenantDomain, std::optional<QString>(q.tenant)) << "a row without a tenant is adopted";

    q.tenant.clear();
    EXPECT_TRUE(await(q.dao.claimPending()).empty()) << "nothing is claimed while signed out";
    // The rows claimed above are in_progress by now, which leaves theirs, stored in small letters.
    q.tenant = u"OTHER.example.app"_qs;
    EXPECT_EQ(q.ids(await(q.dao.claimPending())), (std::vector<qint64>{theirs})) << "tenant names compare without case";
}

TEST(SyncQueueDao, agesCountFromCreation)
{
    struct Case
    {
        const char *status;
        qint64 age;
        bool changed;
    };
    Queue q;
    // The default age limit lies between 20 s and 40 s. The third row is old enough but pending,
    // so the count of 1 shows that the status matters too.
    const Case resetCases[] = {{"in_progress", 20, false}, {"in_progress", 40, true}, {"pending", 40, false}};
    std::vector<qint64> ids;
    for (const Case &c : resetCases)
        ids.push_back(q.put(QString::fromLatin1(c.status), 0, 1, c.age));
    EXPECT_EQ(await(q.dao.resetOrphanedInProgress()), 1);
    EXPECT_EQ(q.row(ids[0])->status, u"in_progress");
    EXPECT_EQ(q.row(ids[1])->status, u"pending");
    EXPECT_FALSE(q.row(ids[1])->errorMessage);

    // The two completed rows bracket one hour: 59 minutes stays, 61 minutes goes. The failed and
    // pending rows are just as old but must survive, as they hold changes not yet sent.
    const qint64 recent = q.put(u"completed"_qs, 0, 1, 59 * 60);
    const qint64 old = q.put(u"completed"_qs, 0, 1, 61 * 60);
    const qint64 oldFailed = q.put(u"failed"_qs, 1, 1, 61 * 60);
    const qint64 oldPending = q.put(u"pending"_qs, 0, 1, 61 * 60);
    await(q.dao.clearCompleted());
    EXPECT_TRUE(q.row(recent));
    EXPECT_FALSE(q.row(old));
    EXPECT_TRUE(q.row(oldFailed));
    EXPECT_TRUE(q.row(oldPending));
}

TEST(SyncQueueDao, archivingCopiesTheRowsAndEmptiesThemFromTheQueue)
{
    Queue q;
    EXPECT_EQ(await(q.dao.archiveFailed()), 0);
    const qint64 a = q.put(u"failed"_qs, 2, 1, 100);
    await(q.dao.markStatus(a, u"failed"_qs, u"HTTP 502"_qs));
    q.put(u"failed"_qs, 12);
    q.put(u"failed"_qs, 10);
    const qint64 keep = q.put(u"pending"_qs, 0);

    // Takes the rows with 12 and 10 retries. The one with 2 stays until archiveFailed fetches it.
    EXPECT_EQ(await(q.dao.archiveExhausted()), 2);
    EXPECT_TRUE(q.row(a)) << "failed rows with retries left stay";
    EXPECT_EQ(await(q.dao.archiveFailed()), 1);
    EXPECT_FALSE(q.row(a));
    EXPECT_TRUE(q.row(keep));

    const auto archived =
        await(q.db().run([](SqlConnection &c) { return c.select<SyncArchiveTable>({}, {}, u"id"_qs); }));
    // Sorted by archive id, a comes third, because the two exhausted rows were archived before it.
    ASSERT_EQ(archived.size(), 3u);
    EXPECT_EQ(archived[2].errorMessage, std::optional<QString>(u"HTTP 502"_qs));
    EXPECT_EQ(archived[2].retryCount, 2);
    EXPECT_EQ(archived[2].errorCode, u"");
    // The archive keeps the time of the change itself, 100 s back, and not the time of archiving.
    EXPECT_EQ(archived[2].originalCreatedAt.toUnixSeconds(), q.scope.clock().now().toUnixSeconds() - 100);
    EXPECT_EQ(archived[2].endpoint, u"/product/store");
}

TEST(SyncQueueDao, retryActionsGiveFailedRowsAFreshStart)
{
    Queue q;
    const qint64 a = q.put(u"failed"_qs, 99);
    const qint64 b = q.put(u"failed"_qs, 4);
    const qint64 done = q.put(u"completed"_qs, 0);
    EXPECT_EQ(await(q.dao.retryOne(a)), 1);
    EXPECT_EQ(q.row(a)->status, u"pending");
    EXPECT_EQ(q.row(a)->retryCount, 0);
    EXPECT_EQ(q.row(b)->status, u"failed");
    EXPECT_EQ(await(q.dao.retryAllFailed()), 1);
    EXPECT_EQ(q.row(b)->retryCount, 0);
    EXPECT_EQ(q.row(done)->status, u"completed");

    await(q.dao.markStatus(a, u"failed"_qs, u"x"_qs));
    // Counts up from 0, since retryOne cleared the 99, so the result is 10.
    await(q.dao.incrementRetry(a, 10));
    EXPECT_EQ(q.row(a)->retryCount, 10);
    EXPECT_EQ(await(q.dao.clearAllFailed()), 1);
    EXPECT_FALSE(q.row(a));
}

TEST(SyncQueueDao, aPurchaseOrdersEditFoldsIntoItsQueuedCreationOnlyWhileUnsent)
{
    Queue q;
    const auto putOrder = [&](const QString &type, const QString &status) {
        // put() always writes product as the type, so a second statement sets the wanted one. The
        // three rows share the id po-1, which leaves type and status to tell them apart.
        const qint64 id = q.put(status, 3, 1, 0, u"po-1"_qs);
        await(q.db().rawExecute(u"UPDATE sync_queue SET entity_type = ? WHERE id = ?"_qs, {type, id}));
        return id;
    };
    const qint64 failed = putOrder(u"purchase_order"_qs, u"failed"_qs);
    const qint64 sending = putOrder(u"purchase_order"_qs, u"in_progress"_qs);
    const qint64 product = putOrder(u"product"_qs, u"pending"_qs);
    // One row fits: the second is already being sent and the third has another type. The fold also
    // gives the failed row a new start, pending with its 3 retries back at 0.
    EXPECT_EQ(await(q.dao.updatePendingPayload(u"purchase_order"_qs, u"po-1"_qs, u"{\"qty\":2}"_qs, u"create"_qs)), 1);
    EXPECT_EQ(q.row(failed)->payload, u"{\"qty\":2}");
    EXPECT_EQ(q.row(failed)->status, u"pending");
    EXPECT_EQ(q.row(failed)->retryCount, 0);
    EXPECT_EQ(q.row(sending)->payload, u"{}");
    EXPECT_EQ(q.row(product)->payload, u"{}");
}

TEST(SyncQueueDao, aChangeItsWriterPostsItselfWaitsOutOfThePassesUntilItIsSettled)
{
    Queue q;
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    QueuedChange posted{u"/vouchers"_qs, u"v1"_qs, u"voucher"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs, 1, u"key-v1"_qs};
    // Stored as in_progress, the row is left to its writer. The key is fixed beforehand, so the
    // writer's own post and a later push can carry the same one.
    posted.status = SyncQueueDao::inProgress;
    const qint64 id = await(
        q.dao.transaction([&posted](SqlConnection &, SyncQueueDao::Writer &queue) { return queue.enqueue(posted); }));
    EXPECT_EQ(q.row(id)->status, SyncQueueDao::inProgress);
    EXPECT_EQ(q.row(id)->idempotencyKey, u"key-v1");
    EXPECT_EQ(hooks, 0) << "no push is asked for a change on its way";
    EXPECT_TRUE(await(q.dao.claimPending()).empty()) << "a pass leaves it alone";

    // Gives the row to the passes without counting a failure. The hook runs now because the
    // enqueue ran none.
    await(q.dao.handBack(id));
    EXPECT_EQ(q.row(id)->status, SyncQueueDao::pending);
    EXPECT_EQ(q.row(id)->retryCount, 0);
    EXPECT_EQ(hooks, 1) << "handed back, it asks for a push";
    EXPECT_EQ(q.ids(await(q.dao.claimPending())), std::vector<qint64>{id});
}

TEST(SyncQueueDao, aSavepointUndoesItsOwnWritesAndQueueRowsAndKeepsTheCallers)
{
    Queue q;
    int hooks = 0;
    q.dao.onEnqueued = [&] { ++hooks; };
    await(q.dao.transaction([](SqlConnection &c, SyncQueueDao::Writer &queue) {
        c.execute(u"INSERT INTO brands (id, name) VALUES ('b1', 'Acme')"_qs);
        queue.enqueue({u"/brand/store"_qs, u"b1"_qs, u"brand"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs});
        // EXPECT_THROW catches inside the transaction's lambda: savepoint undoes b2 and lets the
        // exception through, but the outer lambda ends normally and commits b1. Left uncaught, the
        // exception would take b1 with it.
        EXPECT_THROW(queue.savepoint([&] {
            c.execute(u"INSERT INTO brands (id, name) VALUES ('b2', 'Zenith')"_qs);
            queue.enqueue({u"/brand/store"_qs, u"b2"_qs, u"brand"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs});
            throw std::runtime_error("refused");
        }),
                     std::runtime_error);
    }));
    const auto rows = await(q.dao.getAll());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityId, u"b1");
    EXPECT_EQ(texts(q.db(), u"SELECT id FROM brands"_qs), QStringList{u"b1"_qs});
    EXPECT_EQ(hooks, 1);
}

TEST(SyncQueueDao, aRecordsUnsentRowsAreRemovedOrRewrittenAndOnesOnTheirWayAreSeen)
{
    Queue q;
    const qint64 pending = q.put(u"pending"_qs, 0, 1, 0, u"a1"_qs);
    const qint64 failed = q.put(u"failed"_qs, 2, 1, 0, u"a1"_qs);
    const qint64 done = q.put(u"completed"_qs, 0, 1, 0, u"a1"_qs);
    const qint64 other = q.put(u"pending"_qs, 0, 1, 0, u"a2"_qs);
    // inFlightIn and the other functions ending in In are static and take the connection, so a
    // caller can use them within a transaction it already has open.
    const auto inFlight = [&](const QString &id) {
        return await(q.db().run([id](SqlConnection &c) { return SyncQueueDao::inFlightIn(c, u"product"_qs, id); }));
    };
    EXPECT_FALSE(inFlight(u"a1"_qs));

    EXPECT_EQ(await(q.db().run([](SqlConnection &c) {
                  return SyncQueueDao::replaceUnsentPayloadIn(c, u"product"_qs, u"a1"_qs, u"create"_qs,
                                                              u"{\"name\":\"new\"}"_qs);
              })),
              2);
    EXPECT_EQ(q.row(pending)->payload, u"{\"name\":\"new\"}");
    EXPECT_EQ(q.row(failed)->payload, u"{\"name\":\"new\"}");
    EXPECT_EQ(q.row(done)->payload, u"{}") << "a sent change is history";
    EXPECT_EQ(q.row(other)->payload, u"{}");

    const qint64 sending = q.put(u"in_progress"_qs, 0, 1, 0, u"a1"_qs);
    EXPECT_TRUE(inFlight(u"a1"_qs));
    EXPECT_FALSE(inFlight(u"a2"_qs));
    // Still 2, although a1 has four rows by now: the completed one is kept as history, and the one
    // being sent can no longer be withdrawn.
    EXPECT_EQ(
        await(q.db().run([](SqlConnection &c) { return SyncQueueDao::removeUnsentIn(c, u"product"_qs, u"a1"_qs); })),
        2);
    EXPECT_FALSE(q.row(pending));
    EXPECT_FALSE(q.row(failed));
    EXPECT_TRUE(q.row(done));
    EXPECT_TRUE(q.row(sending));
    EXPECT_TRUE(q.row(other));
    // Removal by row id does not ask for the status, so it takes the in_progress row that
    // removeUnsentIn left.
    await(q.db().run([sending](SqlConnection &c) { SyncQueueDao::removeIn(c, sending); }));
    EXPECT_FALSE(q.row(sending));
}
