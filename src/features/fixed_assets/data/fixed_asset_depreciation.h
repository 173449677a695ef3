#pragma once

#include "core/db/date_time.h"
#include "features/fixed_assets/data/fixed_asset_model.h"

// An asset's depreciation to date, worked out once when it is entered: the days since its
// purchase, as months of 30 days, written off by its method and kept within what can be written
// off.
struct FixedAssetDepreciation
{
    double accumulatedDepreciation = 0;
    double currentValue = 0;
    AssetStatus status = AssetStatus::active;

    static FixedAssetDepreciation toDate(const DateTime &purchaseDate, double purchasePrice, double salvageValue,
                                         qint64 usefulLifeMonths, DepreciationMethod method, const DateTime &now);
    // Whole days from one instant to the other, truncated toward zero (negative before it).
    static qint64 wholeDaysBetween(const DateTime &from, const DateTime &to);
};
