/*
 * Runs the dashboard's queries against rows written for one test and compares the figures with
 * sums worked out by hand. A Shop sets the time zone, a database and a test clock; the test
 * inserts its orders, lines, returns and products, then awaits the repository. Small helpers
 * reduce the returned rows to plain lists of numbers or ids, so a whole day, week or month is
 * compared at once. Many rows sit a second inside or outside a window, or carry an amount that
 * would stand out in the sum if it were wrongly counted.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "../dashboard_shop.h"
#include "local_zone.h"
#include "orders_table.h"
#include "products_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

using namespace DashboardShop;

namespace {


// The same moment as at(), in the type the repository takes; it too depends on the zone in force
// when it is called.
DateTime localTime(const QDate &day, int hour = 12, int minute = 0, int second = 0)
{
    return DateTime::fromUnixSeconds(at(day, hour, minute, second));
}

struct Shop
{
    // The clock reads the day's hour in the zone, which is set first.
    explicit Shop(const char *zone = "Asia/Riyadh", QDate today = kToday, int hour = 14) : zone(zone)
    {
        clock.set(localTime(today, hour));
    }
    // Declared first, so it is built before the scope and destroyed after it. The constructor's
    // body, which turns a local hour into seconds, runs once all the members exist.
    LocalZone zone;
    TestScope scope;
    TestClock clock;
    AppDatabase &db() { return scope.database(); }
    DashboardRepository repository()
    {
        // The lambda holds a pointer to this shop, so the shop must outlive the repository and
        // stay where it is.
        return DashboardRepository(db(), [this] { return clock.now(); });
    }
};

// Keeps the order the repository gave and drops the dates, so a comparison also checks that the
// first entry is the first day of the window.
std::vector<double> revenuesOf(const std::vector<DailyRevenue> &days)
{
    std::vector<double> out;
    for (const DailyRevenue &d : days)
        out.push_back(d.revenue);
    return out;
}

// Places each revenue by its own hour, whatever order the rows come in. An hour the repository
// left out stays at -1, which tells it apart from an hour with no sales, reported as 0.
std::vector<double> hoursOf(const std::vector<HourlyRevenue> &hours)
{
    std::vector<double> out(24, -1);
    for (const HourlyRevenue &h : hours)
        if (h.hour >= 0 && h.hour < 24)
            out[size_t(h.hour)] = h.revenue;
    return out;
}

// Builds a mostly zero expectation from its few exceptions. Indexes count from zero, so {13, -3}
// in a month is the 14th, and each must be below size.
std::vector<double> withAt(size_t size, std::vector<std::pair<size_t, double>> values)
{
    std::vector<double> out(size, 0.0);
    for (const auto &[index, value] : values)
        out[index] = value;
    return out;
}

// Keeps the order of the rows, so comparing the ids checks the sorting as well as the selection.
template <class Row> QStringList idsOf(const std::vector<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.id;
    return out;
}

} // namespace

// Periods without sales still come back at full length, as zeros: 7 days, 24 hours, the 31 days of
// March. Lists of rows are empty instead, and a trend over nothing is 0.
TEST(DashboardRepository, anEmptyShopGivesZerosAndEmptyLists)
{
    Shop shop;
    DashboardRepository repository = shop.repository();
    const DashboardStatsWithTrend trend = await(repository.getStatsWithTrend());
    EXPECT_EQ(trend.stats, DashboardStats{});
    EXPECT_EQ(trend.salesSeries, std::vector<double>(7, 0.0));
    EXPECT_EQ(trend.ordersSeries, std::vector<double>(7, 0.0));
    EXPECT_EQ(trend.salesTrend, 0);
    EXPECT_EQ(trend.ordersTrend, 0);
    EXPECT_TRUE(await(repository.getTopSellingProducts()).empty());
    EXPECT_TRUE(await(repository.getOrderStatusDistribution()).empty());
    EXPECT_TRUE(await(repository.getLowStockProducts()).empty());
    EXPECT_TRUE(await(repository.getExpiringProducts()).empty());
    EXPECT_TRUE(await(repository.getRecentOrders()).empty());
    EXPECT_EQ(hoursOf(await(repository.getHourlyRevenue(localTime(kToday)))), std::vector<double>(24, 0.0));
    EXPECT_EQ(revenuesOf(await(repository.getDailyRevenue(2026, 3))), std::vector<double>(31, 0.0));
}

// Today and the seven days: a return dated at midnight belongs to the day that starts there
// alone; cancelled orders, orders waiting to be deleted and a replaced original count for
// nothing, its copy once; today's figure reaches past today's end, the series does not.
TEST(DashboardRepository, todayAndTheSevenDaysCountEachSaleAndReturnOnce)
{
    Shop shop;
    AppDatabase &db = shop.db();
    // The seven days are the 12th to the 18th, today included, so the 11th lies just outside.
    order(db, u"old"_qs, at(kToday.addDays(-7)), 1000);
    order(db, u"d6"_qs, at(kToday.addDays(-6), 10), 10);
    order(db, u"y1"_qs, at(kToday.addDays(-1), 9), 150);
    order(db, u"y2"_qs, at(kToday.addDays(-1), 23, 59, 59), 50);
    salesReturn(db, u"r-noon"_qs, at(kToday.addDays(-1), 12), 30);
    // Exactly on the boundary: it must take 20 off today and nothing off yesterday.
    salesReturn(db, u"r-midnight"_qs, at(kToday, 0), 20);
    salesReturn(db, u"r-draft"_qs, at(kToday, 10), 500, u"draft"_qs);
    salesReturn(db, u"r-tomorrow"_qs, at(kToday.addDays(1), 0), 9);
    order(db, u"t1"_qs, at(kToday, 0), 100);
    order(db, u"t2"_qs, at(kToday, 13), 50);
    order(db, u"cancelled"_qs, at(kToday, 11), 999, {.status = u"cancelled"_qs});
    order(db, u"deleting"_qs, at(kToday, 11, 30), 444, {.pendingDeletion = 1});
    // This and its copy are one sale of 80. Counting both would make today's card 360 from five
    // orders.
    order(db, u"original"_qs, at(kToday, 12), 80, {.replacedBy = u"copy"_qs});
    order(db, u"copy"_qs, at(kToday, 12, 5), 80);
    order(db, u"future"_qs, at(kToday.addDays(1), 10), 70);
    product(db, u"a"_qs);
    product(db, u"b"_qs);
    product(db, u"gone"_qs, {.active = false});
    customer(db, u"c1"_qs);
    customer(db, u"c2"_qs);
    customer(db, u"supplier"_qs, false);

    const DashboardStatsWithTrend trend = await(shop.repository().getStatsWithTrend());
    // 280 from four orders: t1, t2, the copy and tomorrow's order of 70. The return dated tomorrow
    // is not taken off, or the figure would be 271.
    EXPECT_EQ(trend.stats,
              (DashboardStats{
                  .todaySales = 100 + 50 + 80 + 70 - 20, .todayOrders = 4, .totalProducts = 2, .totalCustomers = 2}));
    // Oldest day first: 10 on the 12th, 200 − 30 = 170 yesterday and 230 − 20 = 210 today.
    // Tomorrow's 70 is absent here.
    EXPECT_EQ(trend.salesSeries, (std::vector<double>{10, 0, 0, 0, 0, 200 - 30, 100 + 50 + 80 - 20}));
    EXPECT_EQ(trend.ordersSeries, (std::vector<double>{1, 0, 0, 0, 0, 2, 3}));
    // The trend follows the series, not the cards: 170 to 210 is about 23.5 percent and 2 orders
    // to 3 is 50. The card's 280 would give about 64.7.
    EXPECT_DOUBLE_EQ(trend.salesTrend, (210.0 - 170.0) / 170.0 * 100.0);
    EXPECT_DOUBLE_EQ(trend.ordersTrend, 50);
}

// With a positive day before, the trend is the percent change, so 200 to 150 is -25 and 100 to -20
// is -120. With a zero, negative or absent day before there is nothing to divide by: a positive
// last day then counts as 100, and anything else as 0. An empty series is 0 too.
TEST(DashboardRepository, aTrendComparesTheLastDayWithAPositiveDayBefore)
{
    const struct
    {
        std::vector<double> series;
        double trend;
    } cases[] = {
        {{0, 250}, 100}, {{200, 150}, -25},  {{0, 0}, 0},  {{-40, 10}, 100},
        {{-40, -5}, 0},  {{100, -20}, -120}, {{250}, 100}, {{}, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DashboardRepository::trendOf(c.series), c.trend) << c.series.size();
}

TEST(DashboardRepository, aMonthRunsFromItsFirstLocalMidnightToTheNextMonths)
{
    Shop shop;
    AppDatabase &db = shop.db();
    // One second before February: the 80 must land on the last day of January, index 30, and not
    // in February.
    order(db, u"jan-end"_qs, at(QDate(2026, 1, 31), 23, 59, 59), 80);
    order(db, u"feb-first"_qs, at(QDate(2026, 2, 1), 0), 10);
    salesReturn(db, u"feb-noon"_qs, at(QDate(2026, 2, 14), 12), 3);
    order(db, u"feb-last"_qs, at(QDate(2026, 2, 28), 23, 59, 59), 20);
    order(db, u"mar-first"_qs, at(QDate(2026, 3, 1), 0), 40);
    salesReturn(db, u"mar-midnight"_qs, at(QDate(2026, 3, 1), 0), 5);
    order(db, u"dec-last"_qs, at(QDate(2025, 12, 31), 23, 59), 9);
    order(db, u"new-year"_qs, at(QDate(2026, 1, 1), 0), 1);

    DashboardRepository repository = shop.repository();
    EXPECT_EQ(revenuesOf(await(repository.getDailyRevenue(2026, 2))), withAt(28, {{0, 10}, {13, -3}, {27, 20}}));
    // 40 − 5 = 35: the sale and the return both stand on the first second of March and belong to
    // it.
    EXPECT_EQ(revenuesOf(await(repository.getDailyRevenue(2026, 3))), withAt(31, {{0, 35}}));
    EXPECT_EQ(revenuesOf(await(repository.getDailyRevenue(2025, 12))), withAt(31, {{30, 9}}));
    EXPECT_EQ(revenuesOf(await(repository.getDailyRevenue(2026, 1))), withAt(31, {{0, 1}, {30, 80}}));
    // February 2028 has a leap day, so the length comes from the calendar and not from a fixed
    // table of 28.
    EXPECT_EQ(await(repository.getDailyRevenue(2028, 2)).size(), 29u);
}

// A return for a picked day is stored at its midnight: it counts on that day only. The hour of
// a return is the hour it was entered.
TEST(DashboardRepository, aWeekAndADayCountReturnsInTheirOwnHalfOpenWindow)
{
    Shop shop;
    AppDatabase &db = shop.db();
    const QDate monday(2026, 3, 16);
    order(db, u"mon"_qs, at(monday, 0), 10);
    salesReturn(db, u"tue-noon"_qs, at(monday.addDays(1), 12), 2);
    // Booked on Wednesday at 00:00 but entered at 15:10. The week takes its 4 off Wednesday, and
    // the day's chart takes it off hour 15 rather than hour 0.
    salesReturn(db, u"wed-midnight"_qs, at(monday.addDays(2), 0), 4, u"approved"_qs, at(monday.addDays(2), 15, 10));
    order(db, u"wed"_qs, at(monday.addDays(2), 12, 30), 20);
    order(db, u"wed-late"_qs, at(monday.addDays(2), 23, 59, 59), 7);
    order(db, u"thu-midnight"_qs, at(monday.addDays(3), 0), 500);
    order(db, u"sun-late"_qs, at(monday.addDays(6), 23, 59, 59), 30);
    order(db, u"next-monday"_qs, at(monday.addDays(7), 0), 999);

    DashboardRepository repository = shop.repository();
    // Monday to Sunday, with Wednesday at 20 + 7 − 4 = 23. Tuesday falls to -2, since a day with
    // only a return is not held at zero. The 999 of the next Monday's midnight stays out.
    EXPECT_EQ(revenuesOf(await(repository.getWeeklyRevenue(localTime(monday, 0)))),
              (std::vector<double>{10, -2, 20 + 7 - 4, 500, 0, 0, 30}));
    // Asked with 18:00, the day is still read whole: the sale at 23:59:59 shows under hour 23, and
    // Thursday's midnight sale does not show.
    EXPECT_EQ(hoursOf(await(repository.getHourlyRevenue(localTime(monday.addDays(2), 18)))),
              withAt(24, {{12, 20}, {15, -4}, {23, 7}}));
}

// Units are the product's whole quantity: four lines of 0.5 are 2 units, one of 2.5 is 2;
// revenue is price × quantity + tax − discount of every line.
TEST(DashboardRepository, theBestSellersOfThirtyDaysAreRankedByRevenue)
{
    Shop shop;
    AppDatabase &db = shop.db();
    for (const char *id : {"a", "b", "c", "d", "e", "f", "g"})
        product(db, QString::fromLatin1(id));
    const QDate since = kToday.addDays(-30);
    order(db, u"o1"_qs, at(kToday, 10), 1);
    // 2.5 × 4 + 1 − 0.5 = 10.5 in revenue, and 2 units once the half is cut off.
    line(db, u"o1"_qs, u"a"_qs, 2.5, 4, 1, 0.5);
    // No product row has this id. The sale still ranks, with the id standing in for the name and
    // no Arabic name.
    line(db, u"o1"_qs, u"ghost"_qs, 1, 7);
    // With g, one of two sellers too small for the list: seven products qualify and five are
    // returned, which leaves out g at 2 and f at 1.
    line(db, u"o1"_qs, u"f"_qs, 1, 1);
    line(db, u"o1"_qs, u"g"_qs, 1, 2);
    order(db, u"o2"_qs, at(kToday.addDays(-8)), 1);
    for (int i = 0; i < 4; ++i)
        line(db, u"o2"_qs, u"b"_qs, 0.5, 3);
    // The first second of the thirtieth day back still counts, and the second before it, in the
    // next order, does not. The 1000 on that older order would otherwise lead the list.
    order(db, u"edge"_qs, at(since, 0), 1);
    line(db, u"edge"_qs, u"c"_qs, 1, 50);
    order(db, u"too-old"_qs, at(since.addDays(-1), 23, 59, 59), 1);
    line(db, u"too-old"_qs, u"d"_qs, 1, 1000);
    order(db, u"cancelled"_qs, at(kToday, 9), 1, {.status = u"cancelled"_qs});
    line(db, u"cancelled"_qs, u"a"_qs, 10, 100);
    order(db, u"deleting"_qs, at(kToday, 9), 1, {.pendingDeletion = 1});
    line(db, u"deleting"_qs, u"a"_qs, 5, 5);
    // Both orders hold the same line of 300, so counting the replaced one as well would show e
    // with 2 units and 600.
    order(db, u"original"_qs, at(kToday, 8), 1, {.replacedBy = u"copy"_qs});
    line(db, u"original"_qs, u"e"_qs, 1, 300);
    order(db, u"copy"_qs, at(kToday, 8, 1), 1);
    line(db, u"copy"_qs, u"e"_qs, 1, 300);

    const std::vector<TopProductData> top = await(shop.repository().getTopSellingProducts());
    ASSERT_EQ(top.size(), 5u);
    // Ranked by revenue and not by units: a and b have sold 2 units each but stand below c with 1.
    const std::vector<TopProductData> expected{
        {u"e"_qs, u"ع e"_qs, 1, 300},      {u"c"_qs, u"ع c"_qs, 1, 50}, {u"a"_qs, u"ع a"_qs, 2, 10.5},
        {u"ghost"_qs, std::nullopt, 1, 7}, {u"b"_qs, u"ع b"_qs, 2, 6},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(top[i].name, expected[i].name) << i;
        EXPECT_EQ(top[i].nameAr, expected[i].nameAr) << i;
        EXPECT_EQ(top[i].quantity, expected[i].quantity) << i;
        EXPECT_DOUBLE_EQ(top[i].revenue, expected[i].revenue) << i;
    }
}

// The cut is made on the sum and not line by line: three lines of 0.5 make 1.5, so 1 unit, where
// cutting each line would give 0. Toward zero means -1.5 becomes -1, while rounding down would
// give -2. Adding 0.7, 0.2 and 0.1 in that order as plain doubles ends just short of 1, yet the
// result must be 1.
TEST(DashboardRepository, unitsAreTheSummedQuantityCutTowardZero)
{
    const struct
    {
        std::vector<double> lines;
        qint64 units;
    } cases[] = {{{2.9}, 2}, {{0.5, 0.5, 0.5}, 1}, {{0.7, 0.2, 0.1}, 1}, {{-1.5}, -1}, {{0.4}, 0}};
    for (const auto &c : cases) {
        // A new shop for each case, because the cases reuse the same product and order ids.
        Shop shop;
        product(shop.db(), u"p"_qs);
        order(shop.db(), u"o"_qs, at(kToday, 9), 1);
        for (double quantity : c.lines)
            line(shop.db(), u"o"_qs, u"p"_qs, quantity, 1);
        const std::vector<TopProductData> top = await(shop.repository().getTopSellingProducts());
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0].quantity, c.units) << c.lines.size();
    }
}

// Every status of the thirty days counts, an empty one as pending; only a replaced original
// is left out, its copy standing for the sale.
TEST(DashboardRepository, theStatusMixCountsEveryOrderOnce)
{
    Shop shop;
    AppDatabase &db = shop.db();
    const QDate since = kToday.addDays(-30);
    order(db, u"o1"_qs, at(kToday, 9), 1);
    order(db, u"o2"_qs, at(since, 0), 1);
    order(db, u"o3"_qs, at(kToday, 9), 1, {.status = QStringLiteral("")});
    order(db, u"o4"_qs, at(kToday, 9), 1, {.status = u"cancelled"_qs});
    // Unlike in the sales figures, an order waiting to be deleted counts here, which makes it the
    // third completed one beside o1 and o2.
    order(db, u"o5"_qs, at(kToday, 9), 1, {.pendingDeletion = 1});
    order(db, u"o6"_qs, at(kToday, 9), 1, {.replacedBy = u"o7"_qs});
    order(db, u"o7"_qs, at(kToday, 9), 1, {.status = u"processing"_qs});
    order(db, u"old"_qs, at(since.addDays(-1), 23, 59, 59), 1, {.status = u"delivered"_qs});

    const std::vector<OrderStatusData> mix = await(shop.repository().getOrderStatusDistribution());
    ASSERT_EQ(mix.size(), 4u);
    EXPECT_EQ(mix[0].status, u"completed"_qs);
    EXPECT_EQ(mix[0].count, 3);
    // Six orders count: eight were inserted, less the replaced o6 and the one older than thirty
    // days. Three of six is 50 percent.
    EXPECT_DOUBLE_EQ(mix[0].percentage, 50);
    // The other three statuses tie at one order each, so their order is not relied on: they are
    // collected and sorted before comparing.
    QStringList others;
    for (size_t i = 1; i < mix.size(); ++i) {
        others << mix[i].status;
        EXPECT_EQ(mix[i].count, 1);
        EXPECT_DOUBLE_EQ(mix[i].percentage, 100.0 / 6.0);
    }
    others.sort();
    EXPECT_EQ(others, (QStringList{u"cancelled"_qs, u"pending"_qs, u"processing"_qs}));
}

// A service holds no stock; the bound is under 10, whatever the stock screen's threshold.
TEST(DashboardRepository, lowStockIsActiveStockedProductsUnderTenLowestFirst)
{
    Shop shop;
    AppDatabase &db = shop.db();
    product(db, u"p999"_qs, {.quantity = 9.99});
    product(db, u"p10"_qs, {.quantity = 10.0});
    product(db, u"inactive"_qs, {.quantity = 5, .active = false});
    product(db, u"service"_qs, {.quantity = 0, .type = u"service"_qs});
    product(db, u"p0"_qs, {.quantity = 0});
    product(db, u"minus"_qs, {.quantity = -2});
    // Lowest first, with negative stock ahead of zero. 9.99 is still under the bound, and exactly
    // 10 is not.
    EXPECT_EQ(idsOf(await(shop.repository().getLowStockProducts())), (QStringList{u"minus"_qs, u"p0"_qs, u"p999"_qs}));

    // Ten more raise the matching products from 3 to 13, while the list stops at 10.
    for (int i = 0; i < 10; ++i)
        product(db, u"more-%1"_qs.arg(i), {.quantity = 1});
    EXPECT_EQ(await(shop.repository().getLowStockProducts()).size(), 10u);
}

TEST(DashboardRepository, expiringIsLaterThanNowAndWithinThirtyDaysToTheSecond)
{
    Shop shop;
    AppDatabase &db = shop.db();
    // Expiry is measured from the shop's clock, 14:00 on the test's day, and not from midnight, so
    // one second either way decides.
    const qint64 now = shop.clock.now().toUnixSeconds();
    const qint64 thirtyDays = 30 * 86400;
    product(db, u"day30"_qs, {.expiry = now + thirtyDays});
    product(db, u"day30-and-a-second"_qs, {.expiry = now + thirtyDays + 1});
    product(db, u"now"_qs, {.expiry = now});
    product(db, u"expired"_qs, {.expiry = now - 1});
    product(db, u"tomorrow"_qs, {.expiry = now + 86400});
    product(db, u"inactive"_qs, {.active = false, .expiry = now + 60});
    product(db, u"never"_qs);
    // Soonest first, though day30 was inserted before tomorrow. Exactly thirty days ahead is in
    // and one second more is out; an expiry equal to now already counts as past.
    EXPECT_EQ(idsOf(await(shop.repository().getExpiringProducts())), (QStringList{u"tomorrow"_qs, u"day30"_qs}));
}

// Nothing is filtered: cancelled, replaced and soon to be deleted orders are all listed. Of the
// six, only the one ninety days old falls off the end.
TEST(DashboardRepository, recentOrdersListTheFiveNewestWhateverTheyAre)
{
    Shop shop;
    AppDatabase &db = shop.db();
    order(db, u"first"_qs, at(kToday, 8), 1);
    order(db, u"cancelled"_qs, at(kToday, 9), 1, {.status = u"cancelled"_qs});
    order(db, u"copy"_qs, at(kToday, 10), 1);
    order(db, u"deleting"_qs, at(kToday, 11), 1, {.pendingDeletion = 1});
    order(db, u"old"_qs, at(kToday.addDays(-90)), 1);
    order(db, u"original"_qs, at(kToday, 12), 1, {.replacedBy = u"copy"_qs});
    EXPECT_EQ(idsOf(await(shop.repository().getRecentOrders())),
              (QStringList{u"original"_qs, u"deleting"_qs, u"copy"_qs, u"cancelled"_qs, u"first"_qs}));
}

// Where clocks change, a day still runs from one local midnight to the next: a 23-hour day in
// spring and a 25-hour one in autumn take exactly their own sales.
TEST(DashboardRepository, daysFollowTheCalendarAcrossAChangeOfClocks)
{
    Shop shop("Europe/Berlin", QDate(2026, 4, 1), 10);
    AppDatabase &db = shop.db();
    // Clocks go forward on Sunday the 29th. Going back 24 hours from Monday's midnight would reach
    // Saturday 23:00 and count this sale on Sunday.
    order(db, u"sat-late"_qs, at(QDate(2026, 3, 28), 23, 30), 5);
    order(db, u"sun-early"_qs, at(QDate(2026, 3, 29), 0, 30), 7);
    // 03:15 on the clock is only 2 hours 15 minutes after midnight, as the hour from 02:00 is
    // skipped. It must show under hour 3, the wall-clock hour.
    order(db, u"sun-summer"_qs, at(QDate(2026, 3, 29), 3, 15), 11);
    order(db, u"mon-early"_qs, at(QDate(2026, 3, 30), 0, 30), 9);
    // The 25th of October lasts 25 hours, so 23:30 comes 24.5 hours after its midnight. A day of
    // fixed length would push this sale into Monday and the next week.
    order(db, u"oct-sun-late"_qs, at(QDate(2026, 10, 25), 23, 30), 13);
    order(db, u"oct-mon-early"_qs, at(QDate(2026, 10, 26), 0, 30), 17);

    DashboardRepository repository = shop.repository();
    const DashboardStatsWithTrend trend = await(repository.getStatsWithTrend());
    EXPECT_EQ(trend.salesSeries, (std::vector<double>{0, 0, 5, 7 + 11, 9, 0, 0}));
    EXPECT_EQ(hoursOf(await(repository.getHourlyRevenue(localTime(QDate(2026, 3, 29))))),
              withAt(24, {{0, 7}, {3, 11}}));
    // Both weeks lie after the clock's 1 April: a week is read as asked for, not cut off at now.
    EXPECT_EQ(revenuesOf(await(repository.getWeeklyRevenue(localTime(QDate(2026, 10, 19), 0)))), withAt(7, {{6, 13}}));
    EXPECT_EQ(revenuesOf(await(repository.getWeeklyRevenue(localTime(QDate(2026, 10, 26), 0)))), withAt(7, {{0, 17}}));
}
