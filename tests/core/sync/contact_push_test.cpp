/*
 * Runs each contact scenario twice against a loopback server, once through SyncEngine's own pass
 * and once through BatchPusher, and compares what the server holds with what was last saved on the
 * device. A test writes through the contact repository, which leaves rows in sync_queue, then
 * calls pushAll to drain them and looks at both ends again. The queue table is the state that
 * repository, engine and pusher share, so an empty rows() at the end shows that no change is left
 * waiting or failed.
 */
#include "core/sync/batch_pusher.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/push_context.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "features/contacts/data/contact_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "loopback_server.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

// The register's changes on their way to the server: whatever the user did before or between
// pushes, the server ends up holding the contact as last saved on the device, or none at all.

namespace {

using json = nlohmann::ordered_json;

// The two roads a change sent alone takes: the engine's pass, and the one-by-one pusher beside
// a batch.
enum class Road { enginePass, individual };

class ContactPushTest : public ::testing::TestWithParam<Road>
{
protected:
    ContactPushTest()
    {
        loopback.signInDemo(scope);
        SyncEngine::Timing timing;
        // An hour is far longer than a test runs, so a push set off by the enqueue itself cannot
        // get in before pushAll, or before a status that a test sets by hand.
        timing.afterEnqueue = std::chrono::hours(1);
        // Waits finish at once, so a pause the engine takes costs the tests no time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
    }
    ~ContactPushTest() override
    {
        // The engine has to be idle before the members go, or a pass or report still running would
        // use objects that are being torn down.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    ContactRepository &contacts() { return scope.appScope().service<ContactRepository>(); }
    SyncQueueDao &queue() { return scope.appScope().syncQueueDao(); }
    std::vector<json> onServer() { return loopback.server().pushStore().records(u"contact"_qs); }
    // Any status but completed counts as left over, so a failed or in-progress change keeps
    // pushAll going and fails a later check for an empty queue. The lowest id comes first.
    std::vector<SyncQueueData> rows()
    {
        return await(scope.database().run([](SqlConnection &c) {
            return c.select<SyncQueueTable>(u"status <> 'completed'"_qs, {}, u"id"_qs);
        }));
    }
    // Writes past the DAO, to stage a state that would otherwise need a push caught halfway.
    void setStatus(qint64 row, const QString &status)
    {
        await(scope.database().rawExecute(u"UPDATE sync_queue SET status = ? WHERE id = ?"_qs, {status, row},
                                          {u"sync_queue"_qs}));
    }

    // Pushes until nothing is left to send, or a few passes have not managed it.
    void pushAll()
    {
        // The limit of four ends the loop when a row keeps failing. No error is raised then, so
        // each test has to check rows() itself. With an empty queue no pass runs at all.
        for (int pass = 0; pass < 4 && !rows().empty(); ++pass) {
            if (GetParam() == Road::enginePass) {
                await(engine->pushPending());
                continue;
            }
            // pushIndividual is handed rows that are already claimed, so the claim before it and
            // the release after it are made here.
            const std::vector<SyncQueueData> claimed = await(queue().claimPending());
            bool batchEnabled = true;
            PushContext ctx{scope.database(), queue(), scope.appScope().tenantHttpClient(), dataSync, trace,
                            std::nullopt,     batchEnabled};
            await(BatchPusher::pushIndividual(ctx, claimed));
            std::vector<qint64> ids;
            for (const SyncQueueData &row : claimed)
                ids.push_back(row.id);
            await(queue().releaseClaimed(ids));
        }
    }

    static ContactFields fields(const QString &name, std::optional<QString> phone)
    {
        ContactFields f;
        f.name = name;
        f.phone = std::move(phone);
        f.isCustomer = true;
        return f;
    }

    // Destruction runs from the bottom up: the engine goes first, and scope, which the members
    // below it are built from, goes last. Keep that order when adding a member.
    TestScope scope;
    LoopbackServer loopback{scope};
    DataSyncService dataSync{scope.database()};
    SyncTrace trace{scope.preferences(), scope.dataDir()};
    std::unique_ptr<SyncEngine> engine;
};

} // namespace

TEST_P(ContactPushTest, anEditBeforeTheFirstPushReachesTheServerInTheCreation)
{
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    pushAll();

    ASSERT_EQ(onServer().size(), 1u);
    EXPECT_EQ(onServer()[0]["name_en"], "Amal Trading");
    EXPECT_EQ(onServer()[0]["phone"], "0552");
    EXPECT_TRUE(rows().empty());
    const std::optional<Contact> local = await(contacts().getById(id));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->serverId, QString::number(onServer()[0]["id"].get<qint64>()));
    EXPECT_TRUE(local->synced);
}

TEST_P(ContactPushTest, anEditMadeWhileTheCreationWasOnItsWayFollowsItToTheServersId)
{
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    const qint64 creation = rows().front().id;
    // Marked as in progress, the creation counts as already being sent, so the update has to be
    // queued as a change of its own.
    setStatus(creation, u"in_progress"_qs);
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    setStatus(creation, u"pending"_qs); // as the orphan reset hands it back
    pushAll();

    ASSERT_EQ(onServer().size(), 1u);
    const qint64 serverId = onServer()[0]["id"].get<qint64>();
    EXPECT_EQ(onServer()[0]["name_en"], "Amal Trading");
    // One request to the contact's own address shows that the edit was sent apart from the
    // creation, and to an id that did not exist yet when the edit was made.
    EXPECT_EQ(loopback.server().requestsTo(u"/api/v1/contacts/"_qs + QString::number(serverId)).size(), 1);
    EXPECT_TRUE(rows().empty());
}

TEST_P(ContactPushTest, twoEditsOfASyncedContactBothLand)
{
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    pushAll();
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    pushAll();
    await(contacts().update(id, fields(u"Amal Trading Co."_qs, u"0553"_qs)));
    pushAll();

    ASSERT_EQ(onServer().size(), 1u);
    EXPECT_EQ(onServer()[0]["name_en"], "Amal Trading Co.");
    EXPECT_EQ(onServer()[0]["phone"], "0553");
    EXPECT_TRUE(rows().empty()) << "no change is left failing";
}

// Both edits wait in the queue together here. Were the older one applied last, the server would
// end with "Amal Trading".
TEST_P(ContactPushTest, twoEditsQueuedBeforeOnePushLandInTheirOrder)
{
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    pushAll();
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    await(contacts().update(id, fields(u"Amal Trading Co."_qs, u"0553"_qs)));
    pushAll();

    ASSERT_EQ(onServer().size(), 1u);
    EXPECT_EQ(onServer()[0]["name_en"], "Amal Trading Co.");
    EXPECT_TRUE(rows().empty());
}

// An empty store would also fit a contact that was created and then deleted on the server, so the
// requests are checked as well.
TEST_P(ContactPushTest, aContactDeletedBeforeAnyPushNeverReachesTheServer)
{
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    await(contacts().remove(id));
    pushAll();

    EXPECT_TRUE(onServer().empty());
    EXPECT_TRUE(loopback.server().requestsTo(u"/api/v1/contacts"_qs).isEmpty());
    EXPECT_TRUE(rows().empty());
}

// The second contact shows that the deletion takes one record only, and the edit queued just
// before the removal must not bring the deleted one back.
TEST_P(ContactPushTest, aSyncedContactDeletedIsGoneFromTheServer)
{
    const QString keep = await(contacts().create(fields(u"Zaid"_qs, std::nullopt)));
    const QString id = await(contacts().create(fields(u"Amal"_qs, u"0551"_qs)));
    pushAll();
    ASSERT_EQ(onServer().size(), 2u);
    await(contacts().update(id, fields(u"Amal Trading"_qs, u"0552"_qs)));
    await(contacts().remove(id));
    pushAll();

    ASSERT_EQ(onServer().size(), 1u);
    EXPECT_EQ(onServer()[0]["name_en"], "Zaid");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(await(contacts().getById(keep)));
}

INSTANTIATE_TEST_SUITE_P(Roads, ContactPushTest, ::testing::Values(Road::enginePass, Road::individual),
                         [](const auto &info) {
                             // Google Test makes this part of the test's name, so it must be plain
                             // letters and digits and differ for each value.
                             return std::string(info.param == Road::enginePass ? "enginePass" : "oneByOne");
                         });
