/*
 * Turns a purchase date, price, salvage value, life and method into the amount written off so far,
 * the value left and a status, all measured at the instant the caller passes in.
 */
#include "features/fixed_assets/data/fixed_asset_depreciation.h"

#include <algorithm>

namespace {
constexpr qint64 kMicrosPerDay = 86400000000LL;
}

qint64 FixedAssetDepreciation::wholeDaysBetween(const DateTime &from, const DateTime &to)
{
    return (to.micros() - from.micros()) / kMicrosPerDay;
}

FixedAssetDepreciation FixedAssetDepreciation::toDate(const DateTime &purchaseDate, double purchasePrice,
                                                      double salvageValue, qint64 usefulLifeMonths,
                                                      DepreciationMethod method, const DateTime &now)
{
    // The months may be fractional: 45 days count as 1.5. A purchase date still ahead gives a
    // negative figure, which the clamp below turns into 0.
    const double elapsedMonths = double(wholeDaysBetween(purchaseDate, now)) / 30.0;
    const double depreciable = purchasePrice - salvageValue;
    double accumulated = 0;
    // A life of no months writes nothing off rather than dividing by zero.
    if (usefulLifeMonths > 0) {
        const double months = double(usefulLifeMonths);
        accumulated = method == DepreciationMethod::decliningBalance
                          ? (1.0 / months) * purchasePrice * elapsedMonths
                          : depreciable / months * elapsedMonths;
    }
    // The inner max keeps the upper bound at or above 0, as std::clamp needs. With price 1200,
    // salvage 200, 10 months and 60 days elapsed, straight line gives 200 and declining balance
    // 240.
    accumulated = std::clamp(accumulated, 0.0, std::max(depreciable, 0.0));
    FixedAssetDepreciation result;
    result.accumulatedDepreciation = accumulated;
    result.currentValue = std::clamp(purchasePrice - accumulated, 0.0, std::max(purchasePrice, 0.0));
    result.status = result.currentValue > salvageValue ? AssetStatus::active : AssetStatus::fullyDepreciated;
    return result;
}
