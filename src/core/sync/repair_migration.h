#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

class AppScope;
class Preferences;
class SyncEngine;

// Two one-time repairs of the local copy: each forgets the pull cursors of chosen entities, so
// their next pull fetches every record again, and then marks itself done. On every start a
// full sync follows a short while later, whatever the repairs found to do.
class RepairMigration
{
public:
    static constexpr const char *unitsAndContactsDoneKey = "repair_migration_v1_phase8_done";
    static constexpr const char *variantStockDoneKey = "repair_variant_stock_bug_v1_done";
    static constexpr std::chrono::milliseconds backgroundSyncDelay{2000};

    // Spends the delay; a test passes one that returns at once. Without one the full sync is set
    // off by a timer of the engine.
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // Reads the engine at the moment the full sync is set off; may give none.
    using EngineReader = std::function<SyncEngine *()>;

    // Runs the repairs still to do and starts the full sync `delay` later without waiting for
    // it. Never throws: a failing store is logged, leaves the unfinished repair to the next
    // start, and then no full sync is asked for.
    static void runIfNeeded(AppScope &scope, std::chrono::milliseconds delay = backgroundSyncDelay, Wait wait = {});
    static void runIfNeeded(Preferences &preferences, EngineReader engine,
                            std::chrono::milliseconds delay = backgroundSyncDelay, Wait wait = {});

private:
    // Throws what the store throws.
    static void repair(Preferences &preferences);
    static QCoro::Task<void> triggerBackgroundSync(EngineReader engine, std::chrono::milliseconds delay, Wait wait);
};
