#pragma once

#include "instant_pull_waits.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/device_info.h"
#include "loopback_server.h"
#include "test_scope.h"
#include "wait_until.h"

#include <memory>

// One device of the shop: its own data folder, database and device id, signed in to the
// loopback server, with a sync engine whose clock moves on a minute before each cycle, so that
// no cycle is refused for following the last one too soon. Changes wait for the cycles a test
// runs, not for a push of their own.
struct ShopDevice
{
    TestScope scope;
    std::unique_ptr<SyncEngine> engine;
    qint64 minutesOn = 0;

    explicit ShopDevice(LoopbackServer &server)
    {
        server.attach(scope);
        // Each device keeps its own id in its own preferences; the process has one at a time.
        DeviceInfo::init(scope.preferences());
        server.signInDemo(scope);
        scope.appScope().setPullWaits(instantPullWaits());
        SyncEngine::Timing timing;
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing,
                                              [this] { return DateTime::now().addSecs(minutesOn * 60); });
        queue().onEnqueued = nullptr;
    }

    ~ShopDevice()
    {
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    AppDatabase &db() { return scope.database(); }
    SyncQueueDao &queue() { return scope.appScope().syncQueueDao(); }
    template <class T> T &service() { return scope.appScope().service<T>(); }

    // A full cycle: push, pull, push again.
    void cycle()
    {
        DeviceInfo::init(scope.preferences());
        ++minutesOn;
        await(engine->fullSync());
    }
};
