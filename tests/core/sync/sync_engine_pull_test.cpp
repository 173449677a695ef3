/*
 * Runs pulls over HTTP against a loopback server and checks which paths were asked, what was
 * logged and how a pull ends when its scope closes. RealPull signs in, removes the pauses and
 * builds an engine on the test clock; a test then scripts replies, starts a sync and counts the
 * requests for a path. The last test builds its scope and server by hand, because it has to
 * destroy the scope while a pull is still running. UnifiedPullService holds state at class level,
 * so the fixture resets it before and after its tests.
 */
#include "core/sync/sync_engine.h"

#include "core/auth/current_user_profile_notifier.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/sync_state.h"
#include "core/sync/unified_pull_service.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The engine with the scope's own pull service (no double) on the loopback server; the pull's
// pauses are not spent.
struct RealPull
{
    // Members are destroyed in reverse order: the engine goes first, then the server, and last the
    // scope that both were built on. Keep this order when adding members.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;

    RealPull()
    {
        UnifiedPullService::resetSupported();
        server.signInDemo(scope);
        PullWaits waits;
        waits.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        scope.appScope().setPullWaits(std::move(waits));
        SyncEngine::Timing timing;
        timing.afterEnqueue = 20ms;
        timing.afterOnline = 20ms;
        timing.pollSecond = 1ms;
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        // The engine reads the scope's test clock, so a cooldown passes by advancing that clock
        // and not by waiting.
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, [this] { return scope.clock().now(); });
    }
    ~RealPull()
    {
        // The periodic sync is stopped before the wait; otherwise a new poll could make the engine
        // busy again while the destructor waits for it to fall idle.
        engine->stopPeriodicSync();
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
        UnifiedPullService::resetSupported();
    }

    static QString api(const QString &path) { return u"/api/v1"_qs + path; }
    qsizetype asked(const QString &path) { return server.server().requestsTo(api(path)).size(); }
    void script(const QString &path, int status, const json &body)
    {
        server.server().script(ScriptedReply::json(api(path), status, body));
    }
};

} // namespace

TEST(SyncEnginePull, theCycleTheTargetedPullAndTheRealTimePullReachTheRealPull)
{
    RealPull p;
    // Although the unified reply already holds an empty list of roles, the cycle asks /role/list
    // once. The later steps count on from that 1: the targeted pull makes it 2, the change poll 3.
    p.script(u"/sync/unified-pull"_qs, 200, json{{"data", {{"roles", {{"items", json::array()}}}}}});
    await(p.engine->fullSync());
    EXPECT_EQ(p.asked(u"/sync/unified-pull"_qs), 1);
    EXPECT_EQ(p.asked(u"/role/list"_qs), 1);

    // What a real-time "entity.changed" asks for.
    await(p.engine->syncEntityByName(u"roles"_qs));
    EXPECT_EQ(p.asked(u"/role/list"_qs), 2);

    // The change poll, past the cycle's cooldown: a changed marker naming the roles pulls them
    // and then the deletions.
    p.scope.clock().advanceSecs(31);
    p.script(u"/sync/last-change"_qs, 200,
             json{{"last_change", "2099-01-01T00:00:00.000Z"}, {"changes", {{"roles", "2099-01-01T00:00:00.000Z"}}}});
    p.engine->startPeriodicSync();
    // The deletions are asked for after the roles, so once they are seen the count of /role/list
    // is settled and can be compared exactly.
    EXPECT_TRUE(waitUntil([&] { return p.asked(u"/sync/deletions"_qs) >= 1; }));
    p.engine->stopPeriodicSync();
    EXPECT_EQ(p.asked(u"/role/list"_qs), 3);
}

TEST(SyncEnginePull, theScopesServiceLogsEachStepAndTakesUpTheProfile)
{
    RealPull p;
    // A 404 on the unified path does not fail the sync: syncAll still returns true and the roles
    // are still logged as pulled.
    p.script(u"/sync/unified-pull"_qs, 404, json{{"message", "Not found"}});
    p.script(u"/profile"_qs, 200,
             json{{"id", 1}, {"f_name", "Huda"}, {"email", "huda@example.com"}, {"role_id", 3}, {"role", nullptr}});
    const bool done = await(
        p.scope.appScope().dataSyncService()->syncAll(u"c"_qs, p.scope.appScope().syncState(), p.server.demoDomain()));
    EXPECT_TRUE(done);
    bool roleLogged = false;
    // The loop runs to its end without a break, so the last entry for "role" decides the result.
    for (const SyncLogEntry &entry : p.scope.appScope().syncActivity().entries())
        if (entry.entityType == u"role"_qs)
            roleLogged = entry.direction == u"pull"_qs && entry.status == u"completed"_qs;
    EXPECT_TRUE(roleLogged);
    EXPECT_TRUE(waitUntil([&] { return p.scope.appScope().currentUserProfile().state().roleId == 3; }));
}

TEST(SyncEnginePull, closingTheScopeMidPullEndsThePullWhileWhatItReportsToStillExists)
{
    auto scope = std::make_unique<TestScope>();
    auto server = std::make_unique<LoopbackServer>(*scope);
    server->signInDemo(*scope);
    // The real pauses this time: the pull sits in one when the scope closes.
    scope->appScope().setPullWaits(PullWaits{});
    server->server().script(ScriptedReply::json(u"/api/v1/sync/unified-pull"_qs, 404, json{{"message", "Not found"}}));
    // Sharing ownership keeps the service alive after the scope is gone, so it can still be asked
    // whether it stopped.
    std::shared_ptr<DataSyncService> service = scope->appScope().dataSyncService();
    QCoro::Task<bool> all = service->syncAll(u"c"_qs, scope->appScope().syncState(), server->demoDomain());
    ASSERT_TRUE(waitUntil([&] { return scope->appScope().syncState().state().currentPhase == u"master_data"_qs; }));

    // The scope goes first and the server stays up until the task has ended, so the pull is cut
    // off by the closing scope and not by a lost connection.
    scope.reset();
    EXPECT_TRUE(service->isStopped());
    EXPECT_FALSE(await(std::move(all))) << "cut off, not run to its end";
    server.reset();
}
