#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

struct FixedAsset;

enum class DepreciationMethod { straightLine, decliningBalance };
enum class AssetStatus { active, fullyDepreciated, disposed };

// One asset as the screen sees it, read from its row. The figures it shows beyond the stored
// ones are worked out on every read, from the row and the clock the caller gives.
struct FixedAssetModel
{
    QString id;
    QString name;
    std::optional<QString> nameAr;
    DateTime purchaseDate;
    double purchasePrice = 0;
    double salvageValue = 0;
    qint64 usefulLifeMonths = 0;
    DepreciationMethod depreciationMethod = DepreciationMethod::straightLine;
    double currentValue = 0;
    double accumulatedDepreciation = 0;
    AssetStatus status = AssetStatus::active;
    std::optional<QString> location;
    std::optional<QString> notes;

    static FixedAssetModel fromDbRow(const FixedAsset &row);

    static QString storedMethod(DepreciationMethod method);
    // Anything but "declining_balance" depreciates in a straight line.
    static DepreciationMethod readMethod(const QString &stored);
    static QString storedStatus(AssetStatus status);
    // Anything but "fully_depreciated" or "disposed" is active.
    static AssetStatus readStatus(const QString &stored);

    // The price less what has been written off, within 0 … price.
    double bookValue() const;
    // What has been written off, as a percentage of the price, within 0 … 100.
    double depreciationPercentage() const;
    double annualDepreciation() const;
    // The declining-balance year's share of the stored current value.
    double annualDepreciationDecliningBalance() const;
    // 12 ÷ months × 100; 0 for a life of no months.
    double depreciationRate() const;
    qint64 usefulLifeYears() const;
    // The whole years left, rounded up, counting a month as 30 days since the purchase.
    qint64 remainingUsefulLifeYears(const DateTime &now) const;

    bool operator==(const FixedAssetModel &other) const = default;
};
