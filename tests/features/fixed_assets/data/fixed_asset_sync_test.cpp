/*
 * Drives one asset through the repository, a push and a pull, and compares the device's row after
 * the push, the server's record and the row after the pull. All three writes are queued before the
 * push, and the edit and the disposal depend on the record the creation makes. The row read after
 * the push supplies the server id and is the baseline for the final checks.
 */
#include "features/fixed_assets/data/fixed_asset_repository.h"

#include "fixed_assets_table.h"
#include "sync_queue_table.h"
#include "sync_shop.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>

// An asset entered on the device, edited and disposed before any of it was sent, reaches the
// loopback server in order, and the pull after it leaves the device's figures as they were.

TEST(FixedAssetSync, anUnsentAssetsChangesFollowItsCreationAndAPullChangesNothing)
{
    SyncShop shop;
    FixedAssetRepository &repository = *shop.scope.appScope().service<FixedAssetRepository>();
    FixedAssetDraft draft;
    draft.name = u"Van"_qs;
    // Bought at the start of a day, as the sheet enters it.
    draft.purchaseDate =
        DateTime::fromMSecs(QDateTime(QDate::currentDate().addDays(-400), QTime(0, 0)).toMSecsSinceEpoch());
    draft.purchasePrice = 12000;
    draft.salvageValue = 2000;
    draft.usefulLifeMonths = 60;
    draft.method = DepreciationMethod::decliningBalance;
    const QString id = await(repository.create(draft));
    FixedAssetEdit edit;
    edit.id = id;
    edit.name = u"Delivery van"_qs;
    edit.salvageValue = 2000;
    edit.usefulLifeMonths = 60;
    edit.location = u"Depot"_qs;
    await(repository.update(edit));
    // There is no server id yet, so this change can name the asset only by its local id.
    await(repository.disposeAsset(id));

    shop.push();
    const auto afterPush = await(shop.db.select(FixedAssetsTable{}, u"id = ?"_qs, {id}));
    ASSERT_EQ(afterPush.size(), 1u);
    ASSERT_TRUE(afterPush[0].serverId.has_value());
    // Any entry still waiting or failed would show up here, so the edit and the disposal must have
    // been accepted as well.
    EXPECT_TRUE(await(shop.db.select(SyncQueueTable{}, u"status <> 'completed'"_qs)).empty());

    const std::optional<nlohmann::ordered_json> onServer =
        shop.store().record(u"asset"_qs, afterPush[0].serverId->toLongLong());
    ASSERT_TRUE(onServer.has_value());
    EXPECT_EQ(onServer->at("name"), "Delivery van");
    EXPECT_EQ(onServer->at("location"), "Depot");
    EXPECT_EQ(onServer->at("status"), "disposed");
    EXPECT_DOUBLE_EQ(onServer->at("current_value").get<double>(), afterPush[0].currentValue);

    shop.pull(u"fixed_assets"_qs);
    const auto pulled = await(shop.db.select(FixedAssetsTable{}));
    // Still one row under the same id: the pull found the existing asset and did not add a second
    // copy.
    ASSERT_EQ(pulled.size(), 1u);
    EXPECT_EQ(pulled[0].id, id);
    EXPECT_EQ(pulled[0].name, u"Delivery van");
    EXPECT_EQ(pulled[0].status, u"disposed");
    EXPECT_DOUBLE_EQ(pulled[0].currentValue, afterPush[0].currentValue);
    EXPECT_DOUBLE_EQ(pulled[0].accumulatedDepreciation, afterPush[0].accumulatedDepreciation);
    // The payload carries the purchase date as a day only, so the time of day may shift in the
    // round trip, but by less than 86400 seconds.
    EXPECT_LT(std::abs(pulled[0].purchaseDate.toUnixSeconds() - afterPush[0].purchaseDate.toUnixSeconds()), 86400);
}
