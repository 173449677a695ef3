/*
 * Reads a stored row into the asset the screens use and derives further figures from it. The
 * method and status travel as text, and each stored/read pair has to agree on the same words,
 * since an unknown word falls back silently to the default. The derived figures rest on the copied
 * fields alone, except for the remaining life, which also needs the caller's clock.
 */
#include "features/fixed_assets/data/fixed_asset_model.h"

#include "features/fixed_assets/data/fixed_asset_depreciation.h"
#include "fixed_assets_table.h"

#include <algorithm>
#include <cmath>

FixedAssetModel FixedAssetModel::fromDbRow(const FixedAsset &row)
{
    FixedAssetModel model;
    model.id = row.id;
    model.name = row.name;
    model.nameAr = row.nameAr;
    model.purchaseDate = row.purchaseDate.toLocal();
    model.purchasePrice = row.purchasePrice;
    model.salvageValue = row.salvageValue;
    model.usefulLifeMonths = row.usefulLifeMonths;
    model.depreciationMethod = readMethod(row.depreciationMethod);
    model.currentValue = row.currentValue;
    model.accumulatedDepreciation = row.accumulatedDepreciation;
    model.status = readStatus(row.status);
    model.location = row.location;
    model.notes = row.notes;
    return model;
}

QString FixedAssetModel::storedMethod(DepreciationMethod method)
{
    return method == DepreciationMethod::decliningBalance ? u"declining_balance"_qs : u"straight_line"_qs;
}

DepreciationMethod FixedAssetModel::readMethod(const QString &stored)
{
    return stored == u"declining_balance" ? DepreciationMethod::decliningBalance : DepreciationMethod::straightLine;
}

QString FixedAssetModel::storedStatus(AssetStatus status)
{
    // Active leaves the switch and shares the final return, so a value outside the enum is stored
    // as active too.
    switch (status) {
    case AssetStatus::fullyDepreciated:
        return u"fully_depreciated"_qs;
    case AssetStatus::disposed:
        return u"disposed"_qs;
    case AssetStatus::active:
        break;
    }
    return u"active"_qs;
}

AssetStatus FixedAssetModel::readStatus(const QString &stored)
{
    if (stored == u"fully_depreciated")
        return AssetStatus::fullyDepreciated;
    if (stored == u"disposed")
        return AssetStatus::disposed;
    return AssetStatus::active;
}

double FixedAssetModel::bookValue() const
{
    // Computed from the price and the amount written off, not from currentValue, which is a
    // separate stored figure.
    return std::clamp(purchasePrice - accumulatedDepreciation, 0.0, std::max(purchasePrice, 0.0));
}

double FixedAssetModel::depreciationPercentage() const
{
    // Leaving early for a price of zero or less avoids the division below.
    if (purchasePrice <= 0)
        return 0;
    return std::clamp(accumulatedDepreciation / purchasePrice * 100, 0.0, 100.0);
}

double FixedAssetModel::annualDepreciation() const
{
    if (depreciationMethod == DepreciationMethod::decliningBalance)
        return annualDepreciationDecliningBalance();
    if (usefulLifeMonths <= 0)
        return 0;
    // Price 1200, salvage 200 and 60 months give 1000 / 5 = 200 a year.
    return (purchasePrice - salvageValue) / (double(usefulLifeMonths) / 12.0);
}

double FixedAssetModel::depreciationRate() const
{
    return usefulLifeMonths > 0 ? 12.0 / double(usefulLifeMonths) * 100.0 : 0.0;
}

double FixedAssetModel::annualDepreciationDecliningBalance() const
{
    const double rate = depreciationRate();
    // A life of 60 months has a rate of 20, so a current value of 800 gives 160 for the year.
    return rate > 0 ? currentValue * (rate / 100.0) : 0.0;
}

qint64 FixedAssetModel::usefulLifeYears() const
{
    // A started year counts whole: 13 months make 2 years.
    return qint64(std::ceil(double(usefulLifeMonths) / 12.0));
}

qint64 FixedAssetModel::remainingUsefulLifeYears(const DateTime &now) const
{
    const qint64 monthsUsed = FixedAssetDepreciation::wholeDaysBetween(purchaseDate, now) / 30;
    // A purchase date in the future gives negative months used, and the upper bound then holds the
    // result at the full life. After 400 days of a 60-month life, 13 months are used and 47
    // remain, which the next line rounds up to 4 years.
    const qint64 remaining = std::clamp(usefulLifeMonths - monthsUsed, qint64(0), std::max(usefulLifeMonths, qint64(0)));
    return qint64(std::ceil(double(remaining) / 12.0));
}
