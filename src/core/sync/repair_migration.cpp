#include "core/sync/repair_migration.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/current_error.h"

#include <QTimer>
#include <QDebug>
#include <QPointer>

void RepairMigration::runIfNeeded(AppScope &scope, std::chrono::milliseconds delay, Wait wait)
{
    runIfNeeded(
        scope.preferences(), [&scope] { return &scope.syncEngine(); }, delay, std::move(wait));
}

void RepairMigration::runIfNeeded(Preferences &preferences, EngineReader engine, std::chrono::milliseconds delay,
                                  Wait wait)
{
    try {
        repair(preferences);
    } catch (...) {
        qWarning().noquote() << u"RepairMigration: FAILED: "_qs + currentError();
        return;
    }
    if (wait) {
        // Not awaited: the caller goes on while the delay runs.
        triggerBackgroundSync(std::move(engine), delay, std::move(wait));
        return;
    }
    // The program's own wait is a timer the engine owns: should the program end first, the
    // timer goes with the engine, where a coroutine asleep on it would be left half-run.
    SyncEngine *target = nullptr;
    try {
        target = engine ? engine() : nullptr;
    } catch (...) {
        qWarning().noquote() << u"RepairMigration._triggerBackgroundSync: "_qs + currentError();
        return;
    }
    if (target)
        QTimer::singleShot(delay, target, [target] { target->requestFullSync(); });
}

void RepairMigration::repair(Preferences &preferences)
{
    // The flag is set only once every cursor of its repair is gone, so a repair cut short runs
    // again from its first cursor at the next start.
    if (preferences.boolean(QString::fromLatin1(unitsAndContactsDoneKey)) != true) {
        qInfo().noquote() << "RepairMigration: starting Phase 8 repair...";
        for (const char *entity : {"units", "unit_conversions", "unit_conversion", "contacts", "categories", "brands"})
            SyncTimestamps::clear(preferences, QString::fromLatin1(entity));
        preferences.setBoolean(QString::fromLatin1(unitsAndContactsDoneKey), true);
        qInfo().noquote() << "RepairMigration: Phase 8 repair marked done.";
    }
    if (preferences.boolean(QString::fromLatin1(variantStockDoneKey)) != true) {
        qInfo().noquote() << "RepairMigration: clearing product_variants + products timestamps to fix stale local "
                             "quantities (variantStockBug).";
        SyncTimestamps::clear(preferences, u"product_variants"_qs);
        SyncTimestamps::clear(preferences, u"products"_qs);
        preferences.setBoolean(QString::fromLatin1(variantStockDoneKey), true);
    }
}

QCoro::Task<void> RepairMigration::triggerBackgroundSync(EngineReader engine, std::chrono::milliseconds delay,
                                                         Wait wait)
{
    try {
        // Read before the delay; guarded, since the engine may be gone by the end of it.
        const QPointer<SyncEngine> target = engine ? engine() : nullptr;
        auto waited = wait(delay);
        co_await waited;
        if (!target)
            co_return;
        auto cycle = target->fullSync();
        co_await cycle;
    } catch (...) {
        qWarning().noquote() << u"RepairMigration._triggerBackgroundSync: "_qs + currentError();
    }
}
