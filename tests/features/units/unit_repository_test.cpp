/*
 * Each write to the unit repository has two effects, a changed row in the units table and one
 * change in the sync queue, and these tests check both. StoredUnit gives each test a fresh scope
 * with one row in place, and writeCases() pairs every kind of write with the queue row it must
 * leave. Two tests walk that table, first with a working queue and then with one that refuses
 * inserts, so a case added there is covered both ways. The others follow single writes into the
 * stored row, or into a watched list, whose results come through a callback and are waited for.
 */
#include "features/units/data/unit_repository.h"

#include "catalogue_writes.h"
#include "core/db/record_not_found.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

namespace {

// One unit the server knows ("u-piece", server id 5, version 3) and a signed-in tenant where
// nothing answers.
struct StoredUnit
{
    TestScope scope;

    // The row goes in through the database, not the repository, so the sync queue is still empty
    // when a test starts and a later count of one belongs to the write under test.
    StoredUnit()
    {
        signInOffline(scope);
        UnitsCompanion row = UnitsCompanion::insert(u"u-piece"_qs, u"piece"_qs);
        row.nameAr = u"قطعة"_qs;
        row.shortName = u"pc"_qs;
        row.serverId = u"5"_qs;
        row.synced = true;
        // A new unit starts unsynced at version 1, so a synced row at version 3 lets a test tell a
        // kept value from a reset one.
        row.version = 3;
        await(scope.database().insert(row));
    }

    UnitRepository &repo() { return scope.appScope().service<UnitRepository>(); }
    std::optional<Unit> stored(const QString &id) { return await(repo().getById(id)); }
    // Inserts directly, so nothing is queued, and active = false gives an inactive row without
    // going through remove().
    void addUnit(const QString &id, const QString &name, std::optional<QString> nameAr = {}, bool active = true)
    {
        UnitsCompanion row = UnitsCompanion::insert(id, name);
        row.nameAr = nameAr;
        row.active = active;
        await(scope.database().insert(row));
    }
    QStringList watchedNames(std::optional<QString> search)
    {
        // The optional tells "no list came" from "an empty list came". It is declared before the
        // watch, so it outlives the callback that writes to it.
        std::optional<QStringList> got;
        auto watch = repo().watchAll(search, [&](const std::vector<Unit> &units) {
            QStringList names;
            for (const Unit &unit : units)
                names << unit.name;
            got = names;
        });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got.value_or(QStringList{});
    }
};

struct WriteCase
{
    const char *name;
    // Runs the write; returns the id the queued change is about.
    std::function<QString(UnitRepository &)> write;
    const char *endpoint;
    const char *method;
    const char *operation;
    // With "<id>" where that id goes.
    const char *payload;
};

const std::vector<WriteCase> &writeCases()
{
    // Create makes its own id and returns it, while update and delete work on the fixture's row,
    // so their lambdas return that fixed id.
    static const std::vector<WriteCase> cases = {
        {"create with only a name", [](UnitRepository &r) { return await(r.create(u"Box"_qs)); }, "/unit/store", "POST",
         "create", R"({"local_id":"<id>","name":"Box","name_ar":null,"short_name":null})"},
        {"create with every value", [](UnitRepository &r) { return await(r.create(u"Box"_qs, u"صندوق"_qs, u"bx"_qs)); },
         "/unit/store", "POST", "create", R"({"local_id":"<id>","name":"Box","name_ar":"صندوق","short_name":"bx"})"},
        {"update without the optional names",
         [](UnitRepository &r) {
             await(r.update(u"u-piece"_qs, u"Piece"_qs, std::nullopt, std::nullopt));
             return u"u-piece"_qs;
         },
         "/unit/update", "PUT", "update", R"({"id":"<id>","name":"Piece","name_ar":null,"short_name":null})"},
        {"update with every value",
         [](UnitRepository &r) {
             await(r.update(u"u-piece"_qs, u"Piece"_qs, u"حبة"_qs, u"pcs"_qs));
             return u"u-piece"_qs;
         },
         "/unit/update", "PUT", "update", R"({"id":"<id>","name":"Piece","name_ar":"حبة","short_name":"pcs"})"},
        {"delete",
         [](UnitRepository &r) {
             await(r.remove(u"u-piece"_qs));
             return u"u-piece"_qs;
         },
         "/unit/delete", "DELETE", "delete", R"({"id":"<id>"})"},
    };
    return cases;
}

} // namespace

TEST(UnitRepository, eachWriteQueuesOneChangeWithTheExactPayload)
{
    for (const WriteCase &c : writeCases()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one case's queued change or edited row out of the
        // next.
        StoredUnit f;
        const QString id = c.write(f.repo());
        const auto queued = queuedChanges(f.scope);
        // Must stop the test on a mismatch, because front() on an empty result is undefined.
        ASSERT_EQ(queued.size(), 1u);
        const SyncQueueData &row = queued.front();
        EXPECT_EQ(s(row.endpoint), c.endpoint);
        EXPECT_EQ(s(row.method), c.method);
        EXPECT_EQ(s(row.operation), c.operation);
        EXPECT_EQ(row.entityType, u"unit");
        EXPECT_EQ(row.entityId, id);
        EXPECT_EQ(row.priority, 1);
        EXPECT_EQ(row.status, u"pending");
        EXPECT_FALSE(row.idempotencyKey.isEmpty());
        // The whole text is compared, so key order counts and a null value differs from an absent
        // key. For the delete case the expected text becomes {"id":"u-piece"}.
        EXPECT_EQ(s(row.payload), s(QString::fromUtf8(c.payload).replace(u"<id>"_qs, id)));
    }
}

TEST(UnitRepository, aQueueThatRefusesTheChangeLeavesTheUnitAsItWas)
{
    for (const WriteCase &c : writeCases()) {
        SCOPED_TRACE(c.name);
        StoredUnit f;
        // The whole table is captured, so a leftover row from create shows up as well as a changed
        // one from update or delete. The row and its queued change must succeed or fail together.
        const auto before = await(f.scope.database().select(UnitsTable{}));
        refuseQueueInserts(f.scope);
        EXPECT_ANY_THROW(c.write(f.repo()));
        EXPECT_EQ(await(f.scope.database().select(UnitsTable{})), before);
        EXPECT_TRUE(queuedChanges(f.scope).empty());
    }
}

TEST(UnitRepository, createStoresANewUnsyncedUnitUnderTheIdItReturns)
{
    StoredUnit f;
    const QString id = await(f.repo().create(u"Box"_qs, std::nullopt, u"bx"_qs));
    // QUuid::fromString gives a null id for text it cannot parse, so this checks the form of the
    // returned id.
    EXPECT_FALSE(QUuid::fromString(id).isNull()) << s(id);
    const auto unit = f.stored(id);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->name, u"Box");
    EXPECT_EQ(unit->nameAr, std::nullopt);
    EXPECT_EQ(unit->shortName, u"bx"_qs);
    EXPECT_TRUE(unit->active);
    EXPECT_FALSE(unit->synced);
    EXPECT_EQ(unit->serverId, std::nullopt);
    EXPECT_EQ(unit->version, 1);
}

TEST(UnitRepository, updateKeepsTheStoredNamesItIsNotGivenAndTheVersion)
{
    StoredUnit f;
    // The names passed as nullopt stay in the row, while the payload queued for the same call
    // carries null for them.
    await(f.repo().update(u"u-piece"_qs, u"Piece"_qs, std::nullopt, std::nullopt));
    auto unit = f.stored(u"u-piece"_qs);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->name, u"Piece");
    EXPECT_EQ(unit->nameAr, u"قطعة"_qs);
    EXPECT_EQ(unit->shortName, u"pc"_qs);
    EXPECT_FALSE(unit->synced);
    // A local edit clears synced but leaves the version at the stored 3.
    EXPECT_EQ(unit->version, 3);

    await(f.repo().update(u"u-piece"_qs, u"Piece"_qs, u"حبة"_qs, u"pcs"_qs));
    unit = f.stored(u"u-piece"_qs);
    EXPECT_EQ(unit->nameAr, u"حبة"_qs);
    EXPECT_EQ(unit->shortName, u"pcs"_qs);
}

TEST(UnitRepository, aDeletedUnitLeavesTheListButCanStillBeReadById)
{
    StoredUnit f;
    await(f.repo().remove(u"u-piece"_qs));
    EXPECT_FALSE(f.watchedNames(std::nullopt).contains(u"piece"_qs));
    // Deleting only clears active and synced. The row remains, and getById, unlike the list, does
    // not filter on active.
    const auto unit = f.stored(u"u-piece"_qs);
    ASSERT_TRUE(unit);
    EXPECT_FALSE(unit->active);
    EXPECT_FALSE(unit->synced);
}

TEST(UnitRepository, aWriteToAnIdWithoutARowThrowsNotFoundAndQueuesNothing)
{
    const std::vector<std::pair<const char *, std::function<void(UnitRepository &)>>> writes = {
        {"update", [](UnitRepository &r) { await(r.update(u"missing"_qs, u"Box"_qs, u"صندوق"_qs, u"bx"_qs)); }},
        {"delete", [](UnitRepository &r) { await(r.remove(u"missing"_qs)); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        StoredUnit f;
        EXPECT_THROW(write(f.repo()), RecordNotFound);
        EXPECT_TRUE(queuedChanges(f.scope).empty());
        // An update of an unknown id must not create the row.
        EXPECT_FALSE(f.stored(u"missing"_qs));
    }
}

TEST(UnitRepository, watchAllListsActiveUnitsByNameInByteOrderAndSearchesBothNames)
{
    StoredUnit f;
    f.addUnit(u"u-box"_qs, u"box"_qs, u"صندوق"_qs);
    f.addUnit(u"u-kg"_qs, u"Kilogram"_qs);
    f.addUnit(u"u-pack"_qs, u"pack_6"_qs);
    // Inactive, so the search for "bottle" below finds nothing although the name matches.
    f.addUnit(u"u-gone"_qs, u"bottle"_qs, std::nullopt, false);

    // Byte order puts capitals before small letters: "K" (0x4B) comes before "b" (0x62), so
    // Kilogram precedes box.
    const QStringList every = {u"Kilogram"_qs, u"box"_qs, u"pack_6"_qs, u"piece"_qs};
    // An empty search lists the same units as no search. Other text may match anywhere in either
    // name: "ec" is found inside "piece", and the Arabic searches find units through nameAr.
    const std::vector<std::pair<std::optional<QString>, QStringList>> cases = {
        {std::nullopt, every},
        {u""_qs, every},
        {u"ec"_qs, {u"piece"_qs}},
        {u"صند"_qs, {u"box"_qs}},
        {u"قط"_qs, {u"piece"_qs}},
        // LIKE's own case folding of ASCII letters
        {u"KILO"_qs, {u"Kilogram"_qs}},
        // "_" stands for any one character and "%" for any run, as in LIKE
        {u"k_6"_qs, {u"pack_6"_qs}},
        {u"b%x"_qs, {u"box"_qs}},
        {u"bottle"_qs, {}},
        {u"'; DROP TABLE units; --"_qs, {}},
    };
    for (const auto &[search, expected] : cases) {
        SCOPED_TRACE(s(search.value_or(u"<none>"_qs)));
        EXPECT_EQ(f.watchedNames(search), expected);
    }
}

TEST(UnitRepository, aWatchedListFollowsWrites)
{
    StoredUnit f;
    std::vector<QStringList> seen;
    auto watch = f.repo().watchAll(std::nullopt, [&](const std::vector<Unit> &units) {
        QStringList names;
        for (const Unit &unit : units)
            names << unit.name;
        seen.push_back(names);
    });
    // Waiting for the first list also makes the later calls to seen.back() valid.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    await(f.repo().create(u"box"_qs));
    // Compares the latest list and not the number of lists, so extra deliveries for one write do
    // no harm.
    ASSERT_TRUE(waitUntil([&] { return seen.back() == QStringList{u"box"_qs, u"piece"_qs}; }));
    await(f.repo().remove(u"u-piece"_qs));
    EXPECT_TRUE(waitUntil([&] { return seen.back() == QStringList{u"box"_qs}; }));
}
