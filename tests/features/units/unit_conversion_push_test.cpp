/*
 * Runs the sync engine against a loopback server and compares the conversions held locally with
 * those that arrived there. PushedUnits signs in, creates two units and pushes them; a test then
 * changes conversions locally, calls pass() to send what is queued, and looks at both stores.
 * Nothing has to arrive before pass(), so a test decides what is still unsent.
 */
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/data/unit_repository.h"

#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "core/utils/json_text.h"
#include "loopback_server.h"
#include "push_store.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// A scope signed in to the loopback server, two units pushed there, and an engine whose waits
// are recorded, not spent.
struct PushedUnits
{
    // The server and the engine are built on the scope, so it comes first and is destroyed last.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<SyncEngine> engine;
    QString piece;
    QString box;
    size_t conversionsBefore = 0;

    PushedUnits()
    {
        server.signInDemo(scope);
        SyncEngine::Timing timing;
        timing.afterEnqueue = std::chrono::milliseconds(20);
        // Finishes at once, so a wait the engine asks for through this hook takes no time.
        timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        engine = std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
        piece = await(units().create(u"piece"_qs));
        box = await(units().create(u"box"_qs));
        // The units need their server ids before a conversion can name them. The count is taken
        // after this push, so records the server already holds are not mistaken for new ones.
        pass();
        conversionsBefore = store().records(u"unit/conversions"_qs).size();
    }
    ~PushedUnits()
    {
        // Work still running would otherwise outlive the engine and the scope it uses.
        waitUntil([this] { return engine->reportsInFlight() == 0 && !engine->isBusy(); });
    }

    UnitRepository &units() { return scope.appScope().service<UnitRepository>(); }
    UnitConversionRepository &conversions() { return scope.appScope().service<UnitConversionRepository>(); }
    PushStore &store() { return server.server().pushStore(); }
    void pass() { await(engine->pushPending()); }
    // Empty while the unit has not been pushed. The unit itself must exist, as the result is
    // dereferenced unchecked.
    QString serverIdOf(const QString &unitId) { return await(units().getById(unitId))->serverId.value_or(QString()); }
    std::vector<json> newConversions()
    {
        // Takes the records beyond the starting count, which relies on new ones being appended.
        // The min keeps the start within the list if it has shrunk: with 3 before and 2 now, the
        // result is empty.
        auto all = store().records(u"unit/conversions"_qs);
        return {all.begin() + std::ptrdiff_t(std::min(conversionsBefore, all.size())), all.end()};
    }
    std::vector<UnitConversion> local() { return await(conversions().getForUnit(piece)); }
};

} // namespace

TEST(UnitConversionPush, aPushedConversionNamesTheUnitsByTheirServerIdsAndItsDeletionArrives)
{
    PushedUnits p;
    ASSERT_FALSE(p.serverIdOf(p.piece).isEmpty());
    await(p.conversions().create(p.piece, p.box, 12.0));
    p.pass();

    auto made = p.newConversions();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(jsonText(made[0]["from_unit_id"]), p.serverIdOf(p.piece));
    EXPECT_EQ(jsonText(made[0]["to_unit_id"]), p.serverIdOf(p.box));
    EXPECT_EQ(made[0]["conversion_factor"], 12.0);
    const auto stored = p.local();
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_TRUE(stored[0].serverId);
    EXPECT_EQ(*stored[0].serverId, jsonText(made[0]["id"]));

    await(p.conversions().remove(stored[0].id));
    p.pass();
    EXPECT_TRUE(p.newConversions().empty());
}

TEST(UnitConversionPush, aConversionDeletedBeforeItsPushNeverReachesTheServer)
{
    PushedUnits p;
    await(p.conversions().create(p.piece, p.box, 12.0));
    const qint64 id = p.local().front().id;
    await(p.conversions().remove(id));
    p.pass();

    EXPECT_TRUE(p.newConversions().empty());
    // An empty record list alone would also fit a creation followed by a deletion, so the requests
    // are checked as well.
    EXPECT_TRUE(p.server.server().requestsTo(u"/api/v1/unit/conversions/store"_qs).isEmpty());
    EXPECT_TRUE(p.local().empty());
}
