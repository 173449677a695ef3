/*
 * Joins a scope, a loopback server and a separate sync engine so that a test decides when changes
 * travel. The constructor signs in, pauses the scope's own engine and builds the one that push()
 * drives; pull() goes through the scope's data sync service instead. Members are declared in order
 * of dependence, so the engine is destroyed before the server and the scope it uses.
 */
#pragma once

#include "instant_pull_waits.h"
#include "core/app_scope.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/sync_engine.h"
#include "core/sync/unified_pull_service.h"
#include "loopback_server.h"
#include "push_store.h"
#include "tenant_state.h"
#include "test_scope.h"
#include "wait_until.h"

#include <memory>

// A shop signed in to the loopback server whose engine pushes only when asked and whose pulls
// spend no pauses, for tests that push and pull in turns.
struct SyncShop
{
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    AppDatabase &db = scope.database();

    SyncShop()
    {
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::hours(1);
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        scope.appScope().setPullWaits(instantPullWaits());
    }
    // Waits for running work and reports to end while the engine, server and scope still exist.
    ~SyncShop() { idle(); }

    PushStore &store() { return server.demoTenant().push; }
    bool idle()
    {
        return waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }
    void push()
    {
        // Reports can still be in flight once the push itself has returned, so idle() follows
        // before the test looks at the outcome.
        await(engine->pushPending());
        idle();
    }
    void pull(const QString &entity)
    {
        std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();
        await(service->syncEntityByName(entity));
    }
};
