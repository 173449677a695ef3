/*
 * Runs the asset repository against a test database and checks both sides of a write: the row in
 * the table and the change queued for the server. Creating, editing and disposing each leave an
 * unsynced row and one queue entry, a refused write leaves no entry, and deleting touches the
 * table alone. The fixture signs in and puts the repository on the scope's clock. Tests that loop
 * over writes build a fresh scope per case, so rows and queue entries do not carry over.
 */
#include "features/fixed_assets/data/fixed_asset_repository.h"

#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "core/db/record_not_found.h"
#include "fixed_assets_table.h"
#include "std_text.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <stdexcept>

// What the asset register leaves in its table and in the queue, and what its lists find.

namespace {

const QString storedId = u"6a1f3c2e-0b4d-4e8f-9a7c-5d2b1e0f3a4c"_qs;

struct FixedAssetRepositoryTest : ::testing::Test
{
    FixedAssetRepositoryTest()
    {
        signInOffline(scope);
        // Puts the repository on the test's clock, so that advancing the clock moves the
        // timestamps and the depreciation it works out.
        repo().setClock([this] { return scope.clock().now(); });
    }

    FixedAssetRepository &repo() { return *scope.appScope().service<FixedAssetRepository>(); }

    // An asset the server already knows, with every optional text set.
    void storeAsset(const QString &id, std::optional<QString> serverId = u"57"_qs, const QString &name = u"Van"_qs,
                    const QString &status = u"active"_qs, std::optional<QString> location = u"Store"_qs)
    {
        // Goes straight into the table, past the repository, so the queue stays empty and whatever
        // a test finds there comes from the call it makes. The current value, 9000, is the price
        // of 12000 less the 3000 written off below.
        FixedAssetsCompanion row = FixedAssetsCompanion::insert(id, name, scope.clock().now(), 12000, 9000);
        row.serverId = serverId;
        row.nameAr = std::optional<QString>(u"سيارة"_qs);
        row.salvageValue = 2000;
        row.usefulLifeMonths = 60;
        row.depreciationMethod = u"declining_balance"_qs;
        row.accumulatedDepreciation = 3000;
        row.status = status;
        row.location = location;
        row.notes = std::optional<QString>(u"Serviced"_qs);
        // Starts as synced, so a later false shows that the repository's write cleared it.
        row.synced = true;
        await(scope.database().insert(row));
    }
    std::vector<FixedAsset> rows() { return await(scope.database().select(FixedAssetsTable{}, {}, {}, u"name"_qs)); }
    FixedAsset row(const QString &id)
    {
        const auto found = await(scope.database().select(FixedAssetsTable{}, u"id = ?"_qs, {id}));
        // ASSERT_EQ cannot be used in a function that returns a value. A missing row is reported
        // here, and an empty one is returned so that the caller's checks fail instead of reading
        // past the end.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? FixedAsset{} : found.front();
    }

    FixedAssetDraft van()
    {
        FixedAssetDraft draft;
        draft.name = u"Van"_qs;
        // A year of 365 days before the test clock, so the depreciation to date is a known figure.
        draft.purchaseDate = scope.clock().now().addSecs(-365 * 86400);
        draft.purchasePrice = 12000;
        draft.salvageValue = 2000;
        draft.usefulLifeMonths = 60;
        return draft;
    }

    TestScope scope;
};

// The local day of an instant, as the payload names it.
QString dayOf(const DateTime &t)
{
    // Uses the time zone of the machine, where one instant can fall on different days, so the
    // expected payload is worked out and not written as a fixed date.
    return QDateTime::fromMSecsSinceEpoch(t.toMSecs()).date().toString(Qt::ISODate);
}

} // namespace

TEST_F(FixedAssetRepositoryTest, creatingStoresTheDepreciationToDateAndQueuesTheAsset)
{
    FixedAssetDraft draft = van();
    draft.nameAr = u"سيارة"_qs;
    draft.method = DepreciationMethod::decliningBalance;
    draft.location = u"Depot"_qs;
    const QString id = await(repo().create(draft));

    const FixedAsset stored = row(id);
    EXPECT_EQ(stored.name, u"Van");
    EXPECT_EQ(stored.nameAr, u"سيارة"_qs);
    EXPECT_EQ(stored.depreciationMethod, u"declining_balance");
    // 365 / 30 = 12.1667 months at 12000 / 60 = 200 a month make 2433.33, and 12000 less that is
    // the current value.
    EXPECT_NEAR(stored.accumulatedDepreciation, 2433.33, 0.005);
    EXPECT_NEAR(stored.currentValue, 9566.67, 0.005);
    EXPECT_EQ(stored.status, u"active");
    EXPECT_EQ(stored.assetCode, std::nullopt);
    EXPECT_EQ(stored.serverId, std::nullopt);
    EXPECT_FALSE(stored.synced);
    EXPECT_EQ(stored.createdAt.toUnixSeconds(), scope.clock().now().toUnixSeconds());

    const auto queued = queuedChanges(scope);
    // Stops the test here if the entry is missing, since the lines below index into the list.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/asset/store");
    EXPECT_EQ(queued[0].method, u"POST");
    EXPECT_EQ(queued[0].operation, u"create");
    EXPECT_EQ(queued[0].entityType, u"fixed_asset");
    EXPECT_EQ(queued[0].entityId, id);
    EXPECT_EQ(queued[0].priority, 1);
    // Compared as exact text, so key order, the .0 on amounts and a null for each optional left
    // unset all count. The depreciation, current value and status worked out on the device are not
    // part of it.
    EXPECT_EQ(s(queued[0].payload),
              s(uR"({"local_id":"%1","name":"Van","name_ar":"سيارة","asset_code":null,"category":null,)"
                uR"("purchase_date":"%2","purchase_price":12000.0,"salvage_value":2000.0,"useful_life_months":60,)"
                uR"("depreciation_method":"declining_balance","location":"Depot","notes":null})"_qs.arg(
                    id, dayOf(draft.purchaseDate))));
}

TEST_F(FixedAssetRepositoryTest, aRefusedAssetLeavesNeitherRowNorChange)
{
    struct Case
    {
        const char *what;
        // Turns the valid draft from van() into the one to be refused.
        std::function<void(FixedAssetDraft &)> change;
        bool refuseQueue;
    };
    // The salvage value becomes 12000.5 against a price of 12000. NaN needs a case of its own
    // because every ordering comparison with it is false, so a plain range check can let it
    // through. In the last case the draft is valid and only the queue insert fails, which must
    // take the asset's row with it.
    const Case cases[] = {
        {"salvage above the price", [](FixedAssetDraft &d) { d.salvageValue = d.purchasePrice + 0.5; }, false},
        {"a price that is no number", [](FixedAssetDraft &d) { d.purchasePrice = std::nan(""); }, false},
        {"its queue row refused", [](FixedAssetDraft &) {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal set up for one case must not reach the next, so the fixture's own scope is
        // used only for the draft's date.
        TestScope fresh;
        signInOffline(fresh);
        if (c.refuseQueue)
            refuseQueueInserts(fresh);
        FixedAssetDraft draft = van();
        c.change(draft);
        // The cases fail in different places, so any exception will do; what counts is that both
        // tables stay empty.
        EXPECT_ANY_THROW(await(fresh.appScope().service<FixedAssetRepository>()->create(draft)));
        EXPECT_TRUE(await(fresh.database().select(FixedAssetsTable{})).empty());
        EXPECT_TRUE(queuedChanges(fresh).empty());
    }
}

TEST_F(FixedAssetRepositoryTest, anEditTellsTheServerTheRowAsStored)
{
    storeAsset(storedId);
    // An hour passes between storing and editing, so the updatedAt check below can tell the edit's
    // time from the row's.
    scope.clock().advanceSecs(3600);
    FixedAssetEdit edit;
    edit.id = storedId;
    edit.name = u"Delivery van"_qs;
    edit.salvageValue = 1500;
    edit.usefulLifeMonths = 72;
    // The Arabic name, method, location and notes left out keep the stored ones.
    await(repo().update(edit));

    const FixedAsset stored = row(storedId);
    EXPECT_EQ(stored.name, u"Delivery van");
    EXPECT_EQ(stored.nameAr, u"سيارة"_qs);
    EXPECT_EQ(stored.location, u"Store"_qs);
    EXPECT_EQ(stored.depreciationMethod, u"declining_balance");
    EXPECT_DOUBLE_EQ(stored.salvageValue, 1500);
    EXPECT_EQ(stored.usefulLifeMonths, 72);
    // The figures stay those of the day it was entered.
    EXPECT_DOUBLE_EQ(stored.currentValue, 9000);
    // The new salvage value and life do not lead to a recalculation: 3000 and 9000 stay although
    // the edit changed both inputs.
    EXPECT_DOUBLE_EQ(stored.accumulatedDepreciation, 3000);
    EXPECT_FALSE(stored.synced);
    EXPECT_EQ(stored.updatedAt.toUnixSeconds(), scope.clock().now().toUnixSeconds());

    const auto queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/asset/update");
    EXPECT_EQ(queued[0].operation, u"update");
    // The id is the server's, sent as text, and local_id is the device's. Fields the edit left out
    // are sent with their stored values, while the purchase date and price are not sent at all.
    EXPECT_EQ(s(queued[0].payload),
              s(uR"({"id":"57","local_id":"%1","name":"Delivery van","name_ar":"سيارة","asset_code":null,)"
                uR"("category":null,"salvage_value":1500.0,"useful_life_months":72,)"
                uR"("depreciation_method":"declining_balance","location":"Store","notes":"Serviced"})"_qs.arg(
                    storedId)));
}

TEST_F(FixedAssetRepositoryTest, disposingSetsTheStatusAloneAndNamesTheAssetAsText)
{
    struct Case
    {
        const char *what;
        std::optional<QString> serverId;
        QString sentId;
    };
    // An asset without a server id is named by its local id in both fields, so the disposal can be
    // queued before the server has answered the creation.
    const Case cases[] = {{"known to the server", u"57"_qs, u"57"_qs}, {"not sent yet", std::nullopt, storedId}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestScope fresh;
        signInOffline(fresh);
        FixedAssetsCompanion row = FixedAssetsCompanion::insert(storedId, u"Van"_qs, fresh.clock().now(), 100, 80);
        row.serverId = c.serverId;
        row.accumulatedDepreciation = 20;
        row.synced = true;
        await(fresh.database().insert(row));

        await(fresh.appScope().service<FixedAssetRepository>()->disposeAsset(storedId));
        const auto stored = await(fresh.database().select(FixedAssetsTable{}));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].status, u"disposed");
        // The value is not written down on disposal: 80 before and 80 after.
        EXPECT_DOUBLE_EQ(stored[0].currentValue, 80);
        EXPECT_FALSE(stored[0].synced);
        const auto queued = queuedChanges(fresh);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].endpoint, u"/asset/dispose");
        EXPECT_EQ(queued[0].operation, u"dispose");
        EXPECT_EQ(s(queued[0].payload), s(uR"({"id":"%1","local_id":"%2"})"_qs.arg(c.sentId, storedId)));
    }
}

TEST_F(FixedAssetRepositoryTest, anIdWithoutARowIsRefusedAndNothingIsQueued)
{
    FixedAssetEdit edit;
    edit.id = storedId;
    edit.name = u"Van"_qs;
    // A try block and not EXPECT_THROW, because the message is checked as well as the type.
    try {
        await(repo().update(edit));
        ADD_FAILURE() << "an edit of a missing asset went through";
    } catch (const RecordNotFound &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(u"Asset not found"));
    }
    EXPECT_THROW(await(repo().disposeAsset(storedId)), RecordNotFound);
    // Covers both calls above: the missing row is noticed before anything is queued.
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(FixedAssetRepositoryTest, deletingIsLocalOnly)
{
    // The asset has a server id, so the server knows it, and still the removal is not queued.
    storeAsset(storedId, u"57"_qs, u"Van"_qs, u"disposed"_qs);
    await(repo().remove(storedId));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(FixedAssetRepositoryTest, theListIsSearchedAndFilteredTheSummaryIsNot)
{
    // All three rows carry the same Arabic name from storeAsset, which is why the search by Arabic
    // name below finds each of them.
    storeAsset(u"00000000-0000-4000-8000-000000000001"_qs, u"1"_qs, u"Shelving"_qs, u"active"_qs, u"Back room"_qs);
    storeAsset(u"00000000-0000-4000-8000-000000000002"_qs, u"2"_qs, u"Cash register"_qs, u"disposed"_qs,
               std::nullopt);
    storeAsset(u"00000000-0000-4000-8000-000000000003"_qs, u"3"_qs, u"Display fridge"_qs, u"fully_depreciated"_qs,
               u"Front_1"_qs);

    struct Case
    {
        const char *what;
        QString search;
        std::optional<AssetStatus> status;
        std::vector<QString> names;
    };
    // Text and status are combined with "and": the fridge matches the text in the last case but is
    // fully depreciated, so asking for active ones finds nothing. An empty search and a missing
    // status each leave their filter out, and disposed assets are listed too.
    const Case cases[] = {
        {"everything, by name", u""_qs, std::nullopt, {u"Cash register"_qs, u"Display fridge"_qs, u"Shelving"_qs}},
        {"by name regardless of ASCII case", u"SHELV"_qs, std::nullopt, {u"Shelving"_qs}},
        {"by location", u"back"_qs, std::nullopt, {u"Shelving"_qs}},
        {"by Arabic name", u"سيار"_qs, std::nullopt, {u"Cash register"_qs, u"Display fridge"_qs, u"Shelving"_qs}},
        {"an underscore typed is a wildcard", u"t_1"_qs, std::nullopt, {u"Display fridge"_qs}},
        {"status alone", u""_qs, AssetStatus::disposed, {u"Cash register"_qs}},
        {"both must match", u"fridge"_qs, AssetStatus::active, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // list works on a connection handed to it, so it is called inside run, which supplies one.
        const auto found = await(scope.database().run(
            [&c](SqlConnection &conn) { return FixedAssetRepository::list(conn, c.search, c.status); }));
        std::vector<QString> names;
        for (const FixedAssetModel &m : found)
            names.push_back(m.name);
        // Comparing the lists in order also checks the sorting by name.
        EXPECT_EQ(names, c.names);
    }

    std::optional<FixedAssetSummary> summary;
    // The callback writes to summary by reference. The variable is declared before the handle and
    // so outlives it.
    auto watching = repo().watchSummary([&summary](const FixedAssetSummary &s) { summary = s; });
    ASSERT_TRUE(waitUntil([&] { return summary.has_value(); }));
    EXPECT_EQ(summary->totalCount, 3);
    EXPECT_EQ(summary->activeCount, 1);
    // Each row has 3000 written off; the disposed register is left out, so two remain. It still
    // counts in the total of 3, while only the shelving is active.
    EXPECT_DOUBLE_EQ(summary->totalDepreciation, 6000);

    // A disposal reaches the totals through the watch.
    await(repo().disposeAsset(u"00000000-0000-4000-8000-000000000001"_qs));
    // The callback replaces the summary as a whole, so once the active count has dropped the
    // depreciation belongs to the same update: only the fridge's 3000 is left.
    EXPECT_TRUE(waitUntil([&] { return summary->activeCount == 0; }));
    EXPECT_DOUBLE_EQ(summary->totalDepreciation, 3000);
}
