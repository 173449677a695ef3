#include "core/sync/repair_migration.h"

#include "core/auth/log_capture.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_timestamps.h"
#include "test_scope.h"
#include "trace_lines.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QHash>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString unitsDone = QString::fromLatin1(RepairMigration::unitsAndContactsDoneKey);
const QString variantsDone = QString::fromLatin1(RepairMigration::variantStockDoneKey);

// Preferences in memory that note every removal, and can be made to fail from the nth one on,
// or at every read.
class NotedPreferences : public Preferences
{
public:
    QStringList removed;
    int failRemovalsFrom = -1;
    bool failReads = false;

    std::optional<QString> string(const QString &key) const override
    {
        if (failReads)
            throw std::runtime_error("store locked");
        const auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString &key, const QString &value) override { m_values[key] = value; }
    void remove(const QString &key) override
    {
        if (failRemovalsFrom >= 0 && removed.size() >= failRemovalsFrom)
            throw std::runtime_error("store locked");
        removed.append(key);
        m_values.remove(key);
    }
    bool contains(const QString &key) const override { return m_values.contains(key); }

private:
    QHash<QString, QString> m_values;
};

const QStringList firstRepair{u"sync_ts_units"_qs,      u"sync_ts_unit_conversions"_qs, u"sync_ts_unit_conversion"_qs,
                              u"sync_ts_contacts"_qs,   u"sync_ts_categories"_qs,       u"sync_ts_brands"_qs};
const QStringList secondRepair{u"sync_ts_product_variants"_qs, u"sync_ts_products"_qs};

// A signed-out scope's engine, and the delays the repair asked to spend, which it spends at once.
struct Start
{
    TestScope scope;
    std::vector<std::chrono::milliseconds> waits;
    int cycles = 0;

    Start()
    {
        scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
        scope.appScope().syncTrace().refreshEnabled();
        QObject::connect(&scope.appScope().syncEngine(), &SyncEngine::fullSyncFinished, [this] { ++cycles; });
    }
    RepairMigration::Wait wait()
    {
        return [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            waits.push_back(ms);
            co_return;
        };
    }
    void run(Preferences &preferences)
    {
        RepairMigration::runIfNeeded(
            preferences, [this] { return &scope.appScope().syncEngine(); }, RepairMigration::backgroundSyncDelay,
            wait());
    }
    // Whether the full sync was asked for: it runs, and finds nobody signed in.
    bool fullSyncAsked() { return waitUntil([this] { return cycles == 1; }); }
};

} // namespace

TEST(RepairMigration, eachRepairStillToDoClearsItsCursorsInOrderAndMarksItselfDone)
{
    struct Case
    {
        const char *name;
        std::optional<QString> unitsFlag;
        std::optional<QString> variantsFlag;
        QStringList cleared;
    };
    const Case cases[] = {
        {"first start", std::nullopt, std::nullopt, firstRepair + secondRepair},
        {"both done", u"true"_qs, u"true"_qs, {}},
        {"only the first done", u"true"_qs, std::nullopt, secondRepair},
        {"only the second done", std::nullopt, u"true"_qs, firstRepair},
        {"flags stored as false", u"false"_qs, u"false"_qs, firstRepair + secondRepair},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        NotedPreferences preferences;
        if (c.unitsFlag)
            preferences.setString(unitsDone, *c.unitsFlag);
        if (c.variantsFlag)
            preferences.setString(variantsDone, *c.variantsFlag);
        for (const char *entity : {"units", "contacts", "products", "orders"})
            SyncTimestamps::touch(preferences, QString::fromLatin1(entity), u"2026-12-01T10:00:00Z"_qs);

        start.run(preferences);

        EXPECT_EQ(preferences.removed, c.cleared);
        EXPECT_EQ(preferences.boolean(unitsDone), true);
        EXPECT_EQ(preferences.boolean(variantsDone), true);
        EXPECT_EQ(SyncTimestamps::get(preferences, u"orders"_qs).has_value(), true) << "no repair touches orders";
        EXPECT_EQ(SyncTimestamps::get(preferences, u"units"_qs).has_value(), !c.cleared.contains(u"sync_ts_units"));
        // On every start, whatever the flags held.
        EXPECT_TRUE(start.fullSyncAsked());
        EXPECT_EQ(start.waits, (std::vector<std::chrono::milliseconds>{2000ms}));
    }
}

TEST(RepairMigration, theFullSyncComesAfterTheDelayAndTheCallerDoesNotWaitForIt)
{
    Start start;
    NotedPreferences preferences;
    // A delay that lasts until the test lets it end.
    bool released = false;
    RepairMigration::runIfNeeded(
        preferences, [&] { return &start.scope.appScope().syncEngine(); }, 2000ms,
        [&](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            start.waits.push_back(ms);
            while (!released)
                co_await QCoro::sleepFor(1ms);
        });
    // Back already: the repairs are done and the delay runs.
    EXPECT_EQ(preferences.boolean(variantsDone), true);
    EXPECT_EQ(start.waits, (std::vector<std::chrono::milliseconds>{2000ms}));
    QCoreApplication::processEvents();
    EXPECT_EQ(start.cycles, 0) << "not before the delay is over";
    released = true;
    EXPECT_TRUE(start.fullSyncAsked());
    const std::vector<nlohmann::ordered_json> lines = traceLines(start.scope.appScope().syncTrace());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["event"], "cycle.start");
}

TEST(RepairMigration, aFailingStoreLeavesTheUnfinishedRepairToTheNextStartAndAsksNoSync)
{
    struct Case
    {
        const char *name;
        int failRemovalsFrom;
        bool failReads;
        bool unitsFlagSet;
    };
    const Case cases[] = {
        {"unreadable", -1, true, false},
        {"fails in the first repair", 3, false, false},
        {"fails in the second repair", 7, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        LogCapture log;
        NotedPreferences preferences;
        preferences.failRemovalsFrom = c.failRemovalsFrom;
        preferences.failReads = c.failReads;

        start.run(preferences);

        preferences.failReads = false;
        EXPECT_EQ(preferences.boolean(unitsDone).value_or(false), c.unitsFlagSet);
        EXPECT_FALSE(preferences.boolean(variantsDone).has_value());
        EXPECT_TRUE(log.contains(u"RepairMigration: FAILED: store locked"_qs));
        QCoreApplication::processEvents();
        EXPECT_TRUE(start.waits.empty());
        EXPECT_EQ(start.cycles, 0);

        // The next start runs the unfinished repair from its first cursor.
        preferences.failRemovalsFrom = -1;
        preferences.removed.clear();
        start.run(preferences);
        EXPECT_EQ(preferences.removed, c.unitsFlagSet ? secondRepair : firstRepair + secondRepair);
        EXPECT_TRUE(start.fullSyncAsked());
    }
}

TEST(RepairMigration, aFullSyncThatFailsIsLoggedAndGoesNoFurther)
{
    Start start;
    LogCapture log;
    NotedPreferences preferences;
    RepairMigration::runIfNeeded(
        preferences, []() -> SyncEngine * { throw std::runtime_error("no engine"); }, 2000ms, start.wait());
    EXPECT_TRUE(waitUntil([&] { return log.contains(u"RepairMigration._triggerBackgroundSync: no engine"_qs); }));
    EXPECT_EQ(preferences.boolean(variantsDone), true) << "the repairs were done before";
}

TEST(RepairMigration, theScopesRepairUsesItsOwnPreferencesAndEngine)
{
    Start start;
    start.scope.preferences().setBoolean(unitsDone, true);
    SyncTimestamps::touch(start.scope.preferences(), u"units"_qs, u"2026-12-01T10:00:00Z"_qs);
    SyncTimestamps::touch(start.scope.preferences(), u"products"_qs, u"2026-12-01T10:00:00Z"_qs);

    RepairMigration::runIfNeeded(start.scope.appScope(), 2000ms, start.wait());

    EXPECT_TRUE(SyncTimestamps::get(start.scope.preferences(), u"units"_qs).has_value());
    EXPECT_FALSE(SyncTimestamps::get(start.scope.preferences(), u"products"_qs).has_value());
    EXPECT_EQ(start.scope.preferences().boolean(variantsDone), true);
    EXPECT_TRUE(start.fullSyncAsked());
}
