/*
 * Adds up the register's counts and values in one pass over the assets.
 */
#include "features/fixed_assets/data/fixed_asset_summary.h"

#include "features/fixed_assets/data/fixed_asset_model.h"

FixedAssetSummary FixedAssetSummary::of(const std::vector<FixedAssetModel> &assets)
{
    FixedAssetSummary summary;
    summary.totalCount = qint64(assets.size());
    for (const FixedAssetModel &asset : assets) {
        if (asset.status == AssetStatus::active)
            ++summary.activeCount;
        // Skipped only after the counting, so it stays in totalCount. Fully depreciated assets do
        // add to the values.
        if (asset.status == AssetStatus::disposed)
            continue;
        summary.totalBookValue += asset.bookValue();
        summary.totalDepreciation += asset.accumulatedDepreciation;
    }
    return summary;
}
