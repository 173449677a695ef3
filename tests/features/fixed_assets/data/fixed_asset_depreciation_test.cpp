/*
 * Checks asset depreciation against worked numbers. FixedAssetDepreciation::toDate turns a
 * purchase date, price, salvage value, life and method into accumulated depreciation, current
 * value and status, with the present time passed in. FixedAssetModel derives book value,
 * percentage and yearly amount from the figures stored in a row, and the remaining life from its
 * purchase date. FixedAssetSummary adds up a list of such models. For elapsed time a month is 30
 * days.
 */
#include "features/fixed_assets/data/fixed_asset_depreciation.h"
#include "features/fixed_assets/data/fixed_asset_model.h"
#include "features/fixed_assets/data/fixed_asset_summary.h"

#include <gtest/gtest.h>

// An asset's figures on a clock the test sets: what it is entered with, and what is worked out
// from its row on every read.

namespace {

const DateTime now = DateTime::fromUnixSeconds(1767225600);

DateTime daysAgo(qint64 days)
{
    // Days of exactly 86400 seconds; a negative count gives a date in the future.
    return now.addSecs(-days * 86400);
}

FixedAssetModel asset(double price, double accumulated, qint64 months,
                      DepreciationMethod method = DepreciationMethod::straightLine, double salvage = 0,
                      double current = 0)
{
    // The purchase date and status keep their defaults; a test that needs others sets them
    // afterwards.
    FixedAssetModel model;
    model.purchasePrice = price;
    model.accumulatedDepreciation = accumulated;
    model.usefulLifeMonths = months;
    model.depreciationMethod = method;
    model.salvageValue = salvage;
    model.currentValue = current;
    return model;
}

} // namespace

TEST(FixedAssetDepreciation, writesOffByMethodWithinWhatCanBeWrittenOff)
{
    using M = DepreciationMethod;
    struct Case
    {
        const char *what;
        qint64 daysOld;
        double price, salvage;
        qint64 months;
        M method;
        double accumulated, current;
        AssetStatus status;
    };
    // 365 days are 365 / 30 = 12.1667 months. Straight line writes off (12000 - 2000) / 60 =
    // 166.67 a month, giving 2027.78; declining balance takes 12000 / 60 = 200 a month on the full
    // price, giving 2433.33. After 3700 days both would pass 10000, so they stop there and leave
    // the salvage value. With a life set and nothing to write off, the asset is fully depreciated
    // from the start; a life of 0 months leaves it active.
    const Case cases[] = {
        {"straight line after a year", 365, 12000, 2000, 60, M::straightLine, 2027.78, 9972.22, AssetStatus::active},
        {"declining balance after a year", 365, 12000, 2000, 60, M::decliningBalance, 2433.33, 9566.67,
         AssetStatus::active},
        {"past its life, held at the salvage value", 3700, 12000, 2000, 60, M::straightLine, 10000, 2000,
         AssetStatus::fullyDepreciated},
        {"declining balance past its life", 3700, 12000, 2000, 60, M::decliningBalance, 10000, 2000,
         AssetStatus::fullyDepreciated},
        {"bought today", 0, 12000, 2000, 60, M::straightLine, 0, 12000, AssetStatus::active},
        {"bought in the future", -40, 12000, 2000, 60, M::straightLine, 0, 12000, AssetStatus::active},
        {"salvage equal to the price", 365, 5000, 5000, 60, M::straightLine, 0, 5000, AssetStatus::fullyDepreciated},
        {"a life of no months writes nothing off", 365, 5000, 0, 0, M::straightLine, 0, 5000, AssetStatus::active},
        {"a price of 0", 365, 0, 0, 60, M::straightLine, 0, 0, AssetStatus::fullyDepreciated},
        // 29 days are no whole month yet: 0.9667 of one.
        {"days, not calendar months", 29, 3000, 0, 30, M::straightLine, 96.67, 2903.33, AssetStatus::active},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FixedAssetDepreciation d =
            FixedAssetDepreciation::toDate(daysAgo(c.daysOld), c.price, c.salvage, c.months, c.method, now);
        // Half a cent of tolerance, since the expected figures are rounded to two decimals.
        EXPECT_NEAR(d.accumulatedDepreciation, c.accumulated, 0.005);
        EXPECT_NEAR(d.currentValue, c.current, 0.005);
        EXPECT_EQ(d.status, c.status);
    }
}

TEST(FixedAssetDepreciation, partOfADayIsNoDay)
{
    EXPECT_EQ(FixedAssetDepreciation::wholeDaysBetween(now.addSecs(-86399), now), 0);
    EXPECT_EQ(FixedAssetDepreciation::wholeDaysBetween(now.addSecs(-86400), now), 1);
    // The count is cut towards zero: 2 days and 5 seconds ahead is -2, where rounding down would
    // give -3.
    EXPECT_EQ(FixedAssetDepreciation::wholeDaysBetween(now.addSecs(86400 * 2 + 5), now), -2);
}

TEST(FixedAssetModel, derivedFiguresFollowTheStoredOnes)
{
    using M = DepreciationMethod;
    struct Case
    {
        const char *what;
        FixedAssetModel model;
        double book, percentage, annual;
    };
    // Book value is the price less the accumulated amount, held between 0 and the price, and the
    // percentage is of the price: 2027.78 / 12000 = 16.898 %. Straight line takes (12000 - 2000) /
    // 60 * 12 = 2000 a year. In the first declining case the stored current value, 9000, differs
    // from the book value, 9566.67, which shows the one the yearly amount uses: 20 % of 9000 is
    // 1800.
    const Case cases[] = {
        {"straight line", asset(12000, 2027.78, 60, M::straightLine, 2000, 9972.22), 9972.22, 16.898, 2000},
        {"declining balance takes 20 % of the stored current value",
         asset(12000, 2433.33, 60, M::decliningBalance, 2000, 9000), 9566.67, 20.278, 1800},
        {"written off beyond the price", asset(1000, 1500, 12), 0, 100, 1000},
        {"negative depreciation from the server", asset(1000, -50, 12), 1000, 0, 1000},
        {"a price of 0", asset(0, 0, 12), 0, 0, 0},
        {"a life of no months", asset(1000, 0, 0, M::straightLine), 1000, 0, 0},
        {"declining balance over no months", asset(1000, 0, 0, M::decliningBalance, 0, 1000), 1000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.model.bookValue(), c.book, 0.005);
        EXPECT_NEAR(c.model.depreciationPercentage(), c.percentage, 0.001);
        EXPECT_NEAR(c.model.annualDepreciation(), c.annual, 0.005);
    }
    // The rate is in percent a year: 60 months are 5 years, and 100 / 5 = 20. A life of 0 months
    // gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(asset(1, 0, 60).depreciationRate(), 20);
    EXPECT_DOUBLE_EQ(asset(1, 0, 0).depreciationRate(), 0);
}

TEST(FixedAssetModel, lifeInYearsRoundsUp)
{
    struct Case
    {
        qint64 months;
        qint64 daysOld;
        qint64 years, remaining;
    };
    // Used months are cut down and remaining years rounded up: 400 / 30 = 13.33 counts as 13, and
    // the 47 left make 3.92 years, shown as 4. Neither a future purchase nor one past its life
    // takes the result outside 0 to the full life.
    const Case cases[] = {
        {60, 365, 5, 4},  // 12 months used, 48 left
        {60, 400, 5, 4},  // 13 used, 47 left, rounded up
        {30, 0, 3, 3},    // 2.5 years
        {60, 3700, 5, 0}, // past its life
        {60, -90, 5, 5},  // bought in the future: nothing used yet
        {0, 365, 0, 0},
    };
    for (const Case &c : cases) {
        // One number names the case: 60 months and 365 days trace as 60365.
        SCOPED_TRACE(c.months * 1000 + c.daysOld);
        FixedAssetModel model = asset(1000, 0, c.months);
        model.purchaseDate = daysAgo(c.daysOld);
        EXPECT_EQ(model.usefulLifeYears(), c.years);
        EXPECT_EQ(model.remainingUsefulLifeYears(now), c.remaining);
    }
}

TEST(FixedAssetModel, storedTextsReadBackAndUnknownOnesFallBack)
{
    EXPECT_EQ(FixedAssetModel::readMethod(u"declining_balance"_qs), DepreciationMethod::decliningBalance);
    // Matching is case-sensitive, so this spelling falls back to straight line.
    EXPECT_EQ(FixedAssetModel::readMethod(u"Declining_Balance"_qs), DepreciationMethod::straightLine);
    EXPECT_EQ(FixedAssetModel::readStatus(u"fully_depreciated"_qs), AssetStatus::fullyDepreciated);
    EXPECT_EQ(FixedAssetModel::readStatus(u"disposed"_qs), AssetStatus::disposed);
    EXPECT_EQ(FixedAssetModel::readStatus(u"sold"_qs), AssetStatus::active);
    // The stored text and its reading must change together: a text readStatus does not know would
    // come back as active without any error.
    for (AssetStatus s : {AssetStatus::active, AssetStatus::fullyDepreciated, AssetStatus::disposed})
        EXPECT_EQ(FixedAssetModel::readStatus(FixedAssetModel::storedStatus(s)), s);
}

TEST(FixedAssetSummary, countsEveryAssetAndValuesThoseNotDisposed)
{
    FixedAssetModel inUse = asset(1000, 200, 60);
    FixedAssetModel writtenOff = asset(500, 450, 60);
    writtenOff.status = AssetStatus::fullyDepreciated;
    FixedAssetModel disposed = asset(9000, 1000, 60);
    disposed.status = AssetStatus::disposed;

    // The disposed asset is counted, but its 8000 of book value and 1000 of depreciation stay out
    // of the totals. The written-off one is not active and still adds its 50 and 450.
    const FixedAssetSummary summary = FixedAssetSummary::of({inUse, writtenOff, disposed});
    EXPECT_EQ(summary.totalCount, 3);
    EXPECT_EQ(summary.activeCount, 1);
    EXPECT_DOUBLE_EQ(summary.totalBookValue, 800 + 50);
    EXPECT_DOUBLE_EQ(summary.totalDepreciation, 200 + 450);
    EXPECT_EQ(FixedAssetSummary::of({}), FixedAssetSummary{});
}
