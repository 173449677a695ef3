#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_state.h"
#include "demo_shop.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "products_table.h"
#include "sync_shop.h"
#include "test_scope.h"

#include <gtest/gtest.h>

// A newcomer's first dashboard after the first pull: sales made earlier today, so the cards and
// the trend have a today, and returns on a few days of the week, each at its day's midnight.
TEST(DashboardDemo, theDemoShopSoldTodayAndTookReturnsOnAFewDaysOfTheWeek)
{
    SyncShop shop;
    TestScope &scope = shop.scope;
    DemoShop::seed(shop.server.demoTenant());
    std::shared_ptr<DataSyncService> service = scope.appScope().dataSyncService();
    ASSERT_TRUE(await(service->syncAll(std::nullopt, scope.appScope().syncState(), shop.server.demoDomain())));

    DashboardRepository repository(scope.database());
    const DashboardStatsWithTrend trend = await(repository.getStatsWithTrend());
    EXPECT_GE(trend.stats.todayOrders, 5);
    EXPECT_GT(trend.stats.todaySales, 0);
    ASSERT_EQ(trend.salesSeries.size(), 7u);
    EXPECT_GT(trend.salesSeries.back(), 0);
    for (size_t day = 0; day + 1 < trend.salesSeries.size(); ++day)
        EXPECT_NE(trend.salesSeries[day], 0) << day;

    const SqlRows days = await(scope.database().rawSelect(
        u"SELECT COUNT(DISTINCT date(return_date, 'unixepoch', 'localtime')) AS n FROM sales_returns "
        "WHERE status = 'approved' AND return_date >= ? AND "
        "time(return_date, 'unixepoch', 'localtime') = '00:00:00'"_qs,
        {DateTime::now().addSecs(-7 * 86400).toUnixSeconds()}));
    EXPECT_GE(days.front().integer(u"n"), 3);

    for (const Product &low : await(repository.getLowStockProducts()))
        EXPECT_NE(low.productType, u"service"_qs) << low.name.toStdString();
    EXPECT_FALSE(await(repository.getTopSellingProducts()).empty());
}
