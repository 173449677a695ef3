/*
 * Checks what the conversion repository writes to its table and to the sync queue, with no server
 * answering. The two have to agree: creating stores a row and queues a POST, while deleting
 * depends on how far that creation got. A row with a server id is marked and its DELETE queued, an
 * unsent one vanishes together with its queued creation, and one being sent is refused. Tests
 * reach such states by writing rows and queue statuses straight to the database, then call the
 * repository and read both tables back.
 */
#include "features/units/data/unit_conversion_repository.h"

#include "catalogue_writes.h"
#include "core/sync/sync_queue_dao.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

namespace {

// Two units and a signed-in tenant where nothing answers; conversions are added per test.
struct Conversions
{
    TestScope scope;

    Conversions()
    {
        signInOffline(scope);
        // Written past the repository, so the queue is still empty when a test begins and its
        // counts cover just the test's own changes.
        for (const auto &[id, name] : {std::pair{u"u-piece"_qs, u"piece"_qs}, std::pair{u"u-box"_qs, u"box"_qs}})
            await(scope.database().insert(UnitsCompanion::insert(id, name)));
    }

    UnitConversionRepository &repo() { return scope.appScope().service<UnitConversionRepository>(); }
    AppDatabase &db() { return scope.database(); }

    // A conversion the server already knows under serverId.
    qint64 addPushed(const QString &from, const QString &to, double factor, const QString &serverId)
    {
        // A direct insert, so no creation is queued for it. A conversion from create() would have
        // one.
        UnitConversionsCompanion row = UnitConversionsCompanion::insert(from, to, factor);
        row.serverId = serverId;
        row.synced = true;
        return await(db().insert(row));
    }
    // Created here and not pushed yet: its id.
    qint64 create(const QString &from, const QString &to, double factor)
    {
        await(repo().create(from, to, factor));
        // The repository call hands back no id here, so the newest row is found by its highest id.
        // This holds because nothing else adds conversions in between.
        const SqlRows last = await(db().rawSelect(u"SELECT MAX(id) AS id FROM unit_conversions"_qs));
        return last.front().integer(u"id");
    }
    // Reads the table itself, because a row waiting for its deletion is missing from watchAll()
    // and its flag has to be seen. Empty when the row is gone.
    std::optional<SqlRow> row(qint64 id)
    {
        const SqlRows rows = await(db().rawSelect(
            u"SELECT server_id, pending_deletion, deletion_enqueued_at FROM unit_conversions WHERE id = ?"_qs, {id}));
        return rows.empty() ? std::nullopt : std::optional<SqlRow>(rows.front());
    }
    // The optional tells "nothing delivered yet" from "an empty list was delivered". The watch
    // handle is held until the function returns, so the list can arrive while waiting. On a
    // timeout the test is marked failed and an empty list comes back.
    std::vector<qint64> watchedIds()
    {
        std::optional<std::vector<qint64>> got;
        auto watch = repo().watchAll([&](const std::vector<UnitConversion> &conversions) {
            std::vector<qint64> ids;
            for (const UnitConversion &c : conversions)
                ids.push_back(c.id);
            got = ids;
        });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got.value_or(std::vector<qint64>{});
    }
    std::vector<qint64> idsForUnit(const QString &unitId)
    {
        std::vector<qint64> ids;
        for (const UnitConversion &c : await(repo().getForUnit(unitId)))
            ids.push_back(c.id);
        // Sorted so that comparisons do not depend on the order in which the repository lists
        // them.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Puts a queued change into a state that normally comes from the sync engine, which does not
    // run in these tests.
    void setQueueStatus(qint64 queueId, const QString &status)
    {
        await(db().rawExecute(u"UPDATE sync_queue SET status = ? WHERE id = ?"_qs, {status, queueId},
                              {u"sync_queue"_qs}));
    }
};

} // namespace

TEST(UnitConversionRepository, createStoresTheConversionAndQueuesItsCreationByTheTwoUnits)
{
    // A whole factor keeps its decimal in the payload, 12.0 and not 12. The comparison is by text,
    // so the order of the keys counts too.
    const std::vector<std::pair<double, const char *>> cases = {
        {12.0, R"({"from_unit_id":"u-piece","to_unit_id":"u-box","conversion_factor":12.0})"},
        {0.5, R"({"from_unit_id":"u-piece","to_unit_id":"u-box","conversion_factor":0.5})"},
    };
    for (const auto &[factor, payload] : cases) {
        SCOPED_TRACE(payload);
        Conversions f;
        const qint64 id = f.create(u"u-piece"_qs, u"u-box"_qs, factor);
        // Asked by the target unit although the conversion starts at u-piece: getForUnit() finds a
        // conversion by either end.
        const auto stored = await(f.repo().getForUnit(u"u-box"_qs));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].id, id);
        EXPECT_EQ(stored[0].conversionFactor, factor);
        EXPECT_EQ(stored[0].serverId, std::nullopt);
        EXPECT_FALSE(stored[0].synced);
        EXPECT_EQ(f.row(id)->integer(u"pending_deletion"), 0);

        const auto queued = queuedChanges(f.scope);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].endpoint, u"/unit/conversions/store");
        EXPECT_EQ(queued[0].method, u"POST");
        EXPECT_EQ(queued[0].entityType, u"unit_conversion");
        EXPECT_EQ(queued[0].operation, u"create");
        // The entry is named after the pair, u-piece plus u-box, and not after the row id. Two
        // conversions of the same pair therefore share this name.
        EXPECT_EQ(queued[0].entityId, u"u-piece-u-box");
        EXPECT_EQ(queued[0].priority, 1);
        EXPECT_EQ(s(queued[0].payload), payload);
    }
}

TEST(UnitConversionRepository, aQueueThatRefusesTheChangeLeavesNoConversionBehind)
{
    Conversions f;
    const qint64 pushed = f.addPushed(u"u-box"_qs, u"u-piece"_qs, 0.25, u"77"_qs);
    // Comes after the pushed row is in place; from here on adding to the queue fails.
    refuseQueueInserts(f.scope);
    EXPECT_ANY_THROW(await(f.repo().create(u"u-piece"_qs, u"u-box"_qs, 12.0)));
    // The row and its queue entry stand or fall together. A row kept without an entry would never
    // be sent.
    EXPECT_EQ(f.idsForUnit(u"u-piece"_qs), std::vector<qint64>{pushed});

    EXPECT_ANY_THROW(await(f.repo().remove(pushed)));
    // The same holds for a deletion: neither the mark nor its time may stay, or the conversion
    // would be hidden with no request to remove it on the server.
    EXPECT_EQ(f.row(pushed)->integer(u"pending_deletion"), 0);
    EXPECT_TRUE(isNull(f.row(pushed)->value(u"deletion_enqueued_at")));
    EXPECT_TRUE(queuedChanges(f.scope).empty());
}

TEST(UnitConversionRepository, deletingAPushedConversionWaitsForTheServerWithItsDeletionQueued)
{
    Conversions f;
    const qint64 id = f.addPushed(u"u-piece"_qs, u"u-box"_qs, 12.0, u"77"_qs);
    // The clock is read on both sides of the call, so the stored time has to lie between them,
    // ends included. A value in seconds would be about a thousandth of that and fail the lower
    // bound.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    await(f.repo().remove(id));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const auto row = f.row(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer(u"pending_deletion"), 1);
    // Milliseconds, not the seconds every other stored time is in.
    const qint64 at = row->integer(u"deletion_enqueued_at");
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
    // The marked row leaves the watched list at once, yet getForUnit() still returns it from both
    // ends until the server has answered.
    EXPECT_TRUE(f.watchedIds().empty());
    EXPECT_EQ(f.idsForUnit(u"u-piece"_qs), std::vector<qint64>{id});
    EXPECT_EQ(f.idsForUnit(u"u-box"_qs), std::vector<qint64>{id});

    const auto queued = queuedChanges(f.scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/unit/conversions/delete/77");
    EXPECT_EQ(queued[0].method, u"DELETE");
    EXPECT_EQ(queued[0].entityType, u"unit_conversion");
    EXPECT_EQ(queued[0].operation, u"delete");
    // Here the entry carries the local row id, unlike a creation, while the path and the payload
    // carry the server's id 77.
    EXPECT_EQ(queued[0].entityId, QString::number(id));
    EXPECT_EQ(queued[0].priority, 1);
    EXPECT_EQ(s(queued[0].payload), R"({"id":"77"})");

    // Deleting it again while the server has not answered sends nothing twice.
    await(f.repo().remove(id));
    EXPECT_EQ(queuedChanges(f.scope).size(), 1u);
}

TEST(UnitConversionRepository, deletingAConversionTheServerNeverGotRemovesItAndItsUnsentCreation)
{
    // A change that waits and one that failed both count as not received by the server, so there
    // is nothing to delete there. Sending the creation later would bring the conversion back.
    for (const QString &status : {SyncQueueDao::pending, SyncQueueDao::failed}) {
        SCOPED_TRACE(s(status));
        Conversions f;
        const qint64 id = f.create(u"u-piece"_qs, u"u-box"_qs, 12.0);
        f.setQueueStatus(queuedChanges(f.scope).front().id, status);
        await(f.repo().remove(id));
        EXPECT_FALSE(f.row(id));
        EXPECT_TRUE(queuedChanges(f.scope).empty());
    }
}

TEST(UnitConversionRepository, onlyTheDeletedConversionsCreationGoesAmongThoseOfTheSamePair)
{
    Conversions f;
    // Both creations are queued as u-piece-u-box, so that name cannot tell them apart. Their
    // factors, 12.0 and 6.0, show which entry was dropped: removing by the name alone would also
    // lose the 6.0 creation, whose row stays.
    const qint64 dozen = f.create(u"u-piece"_qs, u"u-box"_qs, 12.0);
    const qint64 half = f.create(u"u-piece"_qs, u"u-box"_qs, 6.0);
    await(f.repo().remove(dozen));

    EXPECT_FALSE(f.row(dozen));
    EXPECT_TRUE(f.row(half));
    const auto queued = queuedChanges(f.scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(s(queued[0].payload), R"({"from_unit_id":"u-piece","to_unit_id":"u-box","conversion_factor":6.0})");
}

TEST(UnitConversionRepository, aConversionWhoseCreationIsOnItsWayIsNotDeleted)
{
    Conversions f;
    const qint64 id = f.create(u"u-piece"_qs, u"u-box"_qs, 12.0);
    const SyncQueueData creation = queuedChanges(f.scope).front();
    // The request may already have reached the server. Dropping the row now would leave a
    // conversion there that nothing local knows of, so the deletion throws and changes neither the
    // row nor the queue.
    f.setQueueStatus(creation.id, SyncQueueDao::inProgress);

    EXPECT_THROW(await(f.repo().remove(id)), UnitConversionInFlightException);
    EXPECT_TRUE(f.row(id));
    EXPECT_EQ(f.watchedIds(), std::vector<qint64>{id});
    const auto queued = queuedChanges(f.scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status, SyncQueueDao::inProgress);

    // Once the server has named it, the deletion goes the usual way.
    await(f.db().rawExecute(u"UPDATE unit_conversions SET server_id = '90', synced = 1 WHERE id = ?"_qs, {id}));
    f.setQueueStatus(creation.id, SyncQueueDao::completed);
    await(f.repo().remove(id));
    // The newest entry is taken, since the completed creation may still stand before it in the
    // queue.
    EXPECT_EQ(queuedChanges(f.scope).back().endpoint, u"/unit/conversions/delete/90");
}

TEST(UnitConversionRepository, aServerIdThatCannotStandInAPathRefusesTheDeletion)
{
    // The id becomes part of the delete path. A slash would lead to another path, a question mark
    // would start a query, and a percent sign or a blank does not belong there unescaped. The
    // refusal comes before the row is marked, so it stays an ordinary conversion.
    for (const QString &serverId : {u"7/../../product/delete"_qs, u"7?x=1"_qs, u"%LOCAL_x%"_qs, u"7 8"_qs}) {
        SCOPED_TRACE(s(serverId));
        Conversions f;
        const qint64 id = f.addPushed(u"u-piece"_qs, u"u-box"_qs, 12.0, serverId);
        EXPECT_THROW(await(f.repo().remove(id)), std::invalid_argument);
        EXPECT_EQ(f.row(id)->integer(u"pending_deletion"), 0);
        EXPECT_TRUE(queuedChanges(f.scope).empty());
    }
}

TEST(UnitConversionRepository, deletingAMissingIdDoesNothing)
{
    Conversions f;
    const qint64 id = f.addPushed(u"u-piece"_qs, u"u-box"_qs, 12.0, u"77"_qs);
    // An id no row has. The call must neither throw nor touch the one row that exists.
    await(f.repo().remove(id + 100));
    EXPECT_EQ(f.row(id)->integer(u"pending_deletion"), 0);
    EXPECT_TRUE(queuedChanges(f.scope).empty());
}

TEST(UnitConversionRepository, watchAllListsByFromUnitAndDropsADeletionAsItIsQueued)
{
    Conversions f;
    const qint64 boxToPiece = f.addPushed(u"u-box"_qs, u"u-piece"_qs, 0.25, u"1"_qs);
    const qint64 pieceToBox = f.addPushed(u"u-piece"_qs, u"u-box"_qs, 12.0, u"2"_qs);
    const qint64 boxToBox = f.addPushed(u"u-box"_qs, u"u-box"_qs, 1.0, u"3"_qs);
    std::vector<std::vector<qint64>> seen;
    auto watch = f.repo().watchAll([&](const std::vector<UnitConversion> &conversions) {
        std::vector<qint64> ids;
        for (const UnitConversion &c : conversions)
            ids.push_back(c.id);
        // Each delivery is kept, so the test can compare the list before and after the deletion.
        seen.push_back(ids);
    });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    const std::vector<qint64> first = seen.back();
    ASSERT_EQ(first.size(), 3u);
    // The order of the two rows from u-box is left open here; the sorting is proven by u-piece
    // coming last, although it was inserted second.
    EXPECT_EQ(first[2], pieceToBox); // "u-box" sorts before "u-piece"
    await(f.repo().remove(boxToPiece));
    // The raw write announces the table, so the list follows it.
    EXPECT_TRUE(waitUntil(
        [&] { return seen.back().size() == 2 && seen.back()[0] == boxToBox && seen.back()[1] == pieceToBox; }));
}
