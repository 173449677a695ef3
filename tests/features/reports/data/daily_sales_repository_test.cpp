/*
 * Checks the daily sales report by writing orders and sales returns into a test database and
 * reading them back through DailySalesRepository. Orders and approved returns are grouped by local
 * calendar day, newest day first, and a day's sales and tax are net of its returns while its
 * payment methods stay gross. Days follow the zone in force, so LocalZone is set before times are
 * parsed or the report is asked for.
 */
#include "features/reports/data/daily_sales_repository.h"

#include "db_probe.h"
#include "local_zone.h"
#include "report_ledger_rows.h"
#include "test_scope.h"

#include "core/app_scope.h"
#include "features/orders/data/order_sync_actions.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace {

struct SalesShop
{
    TestScope scope;
    ReportLedgerRows rows{scope.database()};

    QString order(const DateTime &at, double amount, const QString &method = u"cash"_qs,
                  std::vector<std::pair<QString, SqlValue>> more = {})
    {
        const QString id = ReportLedgerRows::newId();
        // The defaults are appended, so columns passed by the caller stand ahead of them. A test
        // that passes its own order_status sends that column twice, and relies on the earlier
        // value, such as cancelled, being the one that is stored.
        more.insert(more.end(), {{u"id"_qs, id},
                                 {u"order_amount"_qs, amount},
                                 {u"payment_method"_qs, method},
                                 {u"order_status"_qs, u"completed"_qs},
                                 {u"created_at"_qs, at.toUnixSeconds()}});
        rows.insert(u"orders"_qs, std::move(more));
        return id;
    }

    void salesReturn(const DateTime &at, double amount, double tax, const QString &status = u"approved"_qs)
    {
        rows.insert(u"sales_returns"_qs, {{u"id"_qs, ReportLedgerRows::newId()},
                                          {u"return_date"_qs, at.toUnixSeconds()},
                                          {u"total_amount"_qs, amount},
                                          {u"tax_amount"_qs, tax},
                                          {u"status"_qs, status}});
    }

    DailySalesData sales(const QString &from, const QString &to)
    {
        // Both ends are passed as midnights. Taking in the whole of the last day is therefore the
        // repository's work, not this helper's.
        return await(scope.appScope().service<DailySalesRepository>().getDailySales(
            DateTime::parseLocal(from + u" 00:00:00"_qs), DateTime::parseLocal(to + u" 00:00:00"_qs)));
    }
};

DateTime localAt(const char *text)
{
    return DateTime::parseLocal(QString::fromLatin1(text));
}

QString entryDay(const DailySalesEntry &entry)
{
    // The first ten characters are the date part, as in 2025-03-05.
    return entry.date.toString().left(10);
}

TEST(DailySalesRepository, TheRangeRunsFromTheFirstMidnightToTheLastSecondOfTheLastDay)
{
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    shop.order(localAt("2025-03-02 23:59:59"), 1);
    shop.order(localAt("2025-03-03 00:00:00"), 10);
    shop.order(localAt("2025-03-05 23:59:59"), 20);
    shop.order(localAt("2025-03-06 00:00:00"), 1000);
    shop.salesReturn(localAt("2025-03-06 00:00:00"), 500, 0);

    const DailySalesData data = shop.sales(u"2025-03-03"_qs, u"2025-03-05"_qs);
    // Two entries for a range of three days: 4 March had neither orders nor returns and gets no
    // entry. The amounts differ widely, so a row let in from outside the range would show in the
    // total of 30.
    ASSERT_EQ(data.entries.size(), 2u);
    EXPECT_EQ(entryDay(data.entries[0]), u"2025-03-05"_qs);
    EXPECT_EQ(data.entries[0].date, localAt("2025-03-05 00:00:00"));
    EXPECT_DOUBLE_EQ(data.entries[0].totalSales, 20.0);
    EXPECT_EQ(entryDay(data.entries[1]), u"2025-03-03"_qs);
    EXPECT_DOUBLE_EQ(data.entries[1].totalSales, 10.0);
    EXPECT_DOUBLE_EQ(data.totalSales, 30.0);
    EXPECT_EQ(data.totalOrders, 2);
}

TEST(DailySalesRepository, ADayNetsItsApprovedReturnsAndKeepsItsMethodsWhole)
{
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    shop.order(localAt("2025-03-04 10:00:00"), 100, u"card"_qs,
               {{u"total_tax"_qs, 15.0}, {u"total_discount"_qs, 5.0}, {u"coupon_discount"_qs, 2.0}});
    shop.order(localAt("2025-03-04 18:00:00"), 50, u"cash"_qs, {{u"total_tax"_qs, 7.5}});
    shop.salesReturn(localAt("2025-03-04 19:00:00"), 30, 4.5);
    shop.salesReturn(localAt("2025-03-04 19:30:00"), 999, 99, u"draft"_qs);

    const DailySalesData data = shop.sales(u"2025-03-04"_qs, u"2025-03-04"_qs);
    ASSERT_EQ(data.entries.size(), 1u);
    const DailySalesEntry &day = data.entries[0];
    EXPECT_EQ(day.orderCount, 2);
    // Sales are 100 + 50 - 30 = 120 and tax is 15 + 7.5 - 4.5 = 18. The discount adds the coupon,
    // 5 + 2 = 7, and the average divides the net sales by the orders, 120 / 2 = 60. The draft
    // return of 999 changes none of it.
    EXPECT_DOUBLE_EQ(day.totalSales, 120.0);
    EXPECT_DOUBLE_EQ(day.totalTax, 18.0);
    EXPECT_DOUBLE_EQ(day.totalDiscount, 7.0);
    EXPECT_DOUBLE_EQ(day.averageOrder, 60.0);
    ASSERT_EQ(day.paymentMethods.size(), 2u);
    double methods = 0;
    for (const PaymentMethodBreakdown &m : day.paymentMethods) {
        EXPECT_EQ(m.count, 1);
        EXPECT_DOUBLE_EQ(m.total, m.method == u"card" ? 100.0 : 50.0) << m.method.toStdString();
        methods += m.total;
    }
    // The methods add up to 150, not to the net 120, because the return is not taken off the
    // method breakdown.
    EXPECT_DOUBLE_EQ(methods, 150.0);
    EXPECT_DOUBLE_EQ(data.averageOrder, 60.0);
}

TEST(DailySalesRepository, OnlyCountedSalesCountInTheDayAndItsMethods)
{
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    const DateTime noon = localAt("2025-03-04 12:00:00");
    shop.order(noon, 10, u"cash"_qs);
    shop.order(noon, 20, u"cash"_qs);
    shop.order(noon, 400, u"card"_qs, {{u"order_status"_qs, u"cancelled"_qs}});
    shop.order(noon, 800, u"card"_qs, {{u"pending_deletion"_qs, qint64(1)}});
    // A sale the server refused, replaced by a copy: the copy carries it.
    const QString copy = shop.order(noon, 70, u"card"_qs);
    shop.order(noon, 70, u"card"_qs, {{u"rejection_reason"_qs, OrderSyncActions::supersededPrefix + copy}});

    const DailySalesData data = shop.sales(u"2025-03-04"_qs, u"2025-03-04"_qs);
    ASSERT_EQ(data.entries.size(), 1u);
    const DailySalesEntry &day = data.entries[0];
    EXPECT_EQ(day.orderCount, 3);
    // 10 + 20 + 70 = 100 from three orders. Counting the refused sale beside its copy would give
    // 170 and four.
    EXPECT_DOUBLE_EQ(day.totalSales, 100.0);
    std::vector<std::tuple<QString, int, double>> methods;
    for (const PaymentMethodBreakdown &m : day.paymentMethods)
        methods.emplace_back(m.method, m.count, m.total);
    // Sorted so that the check does not depend on the order in which the report lists its methods.
    std::sort(methods.begin(), methods.end());
    const std::vector<std::tuple<QString, int, double>> expected = {{u"card"_qs, 1, 70.0}, {u"cash"_qs, 2, 30.0}};
    EXPECT_EQ(methods, expected);
}

TEST(DailySalesRepository, ADayOfReturnsAloneHasItsEntryAndTheTotalIsNetOfIt)
{
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    shop.order(localAt("2025-03-03 09:00:00"), 100);
    shop.salesReturn(localAt("2025-03-05 09:00:00"), 30, 4.5);

    const DailySalesData data = shop.sales(u"2025-03-01"_qs, u"2025-03-31"_qs);
    ASSERT_EQ(data.entries.size(), 2u);
    const DailySalesEntry &returnsOnly = data.entries[0];
    EXPECT_EQ(entryDay(returnsOnly), u"2025-03-05"_qs);
    EXPECT_EQ(returnsOnly.orderCount, 0);
    EXPECT_DOUBLE_EQ(returnsOnly.totalSales, -30.0);
    EXPECT_DOUBLE_EQ(returnsOnly.totalTax, -4.5);
    // With no orders to divide by, the average is 0. The average over the whole range is net sales
    // over its one order, 70 / 1.
    EXPECT_DOUBLE_EQ(returnsOnly.averageOrder, 0.0);
    EXPECT_TRUE(returnsOnly.paymentMethods.empty());
    EXPECT_DOUBLE_EQ(data.totalSales, 70.0);
    EXPECT_EQ(data.totalOrders, 1);
    EXPECT_DOUBLE_EQ(data.averageOrder, 70.0);
}

TEST(DailySalesRepository, DaysAreTheZonesCalendarDays)
{
    // 22:30 UTC on the 3rd is already the 4th in Riyadh.
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    // Riyadh is three hours ahead of UTC, so this order falls at 01:30 on the 4th. Asking for the
    // 3rd as well shows that it is not counted on both days.
    shop.order(DateTime::fromUnixSeconds(QDateTime(QDate(2025, 3, 3), QTime(22, 30), Qt::UTC).toSecsSinceEpoch()), 40);

    const DailySalesData data = shop.sales(u"2025-03-04"_qs, u"2025-03-04"_qs);
    ASSERT_EQ(data.entries.size(), 1u);
    EXPECT_EQ(entryDay(data.entries[0]), u"2025-03-04"_qs);
    EXPECT_TRUE(shop.sales(u"2025-03-03"_qs, u"2025-03-03"_qs).entries.empty());
}

TEST(DailySalesRepository, AFailingReturnsReadFailsTheReport)
{
    const LocalZone riyadh("Asia/Riyadh");
    SalesShop shop;
    shop.order(localAt("2025-03-04 10:00:00"), 100);
    // Renaming the table makes the read of the returns fail while the orders stay readable. The
    // report must then throw, since the gross 100 alone would pass for a net figure.
    execute(shop.scope.database(), u"ALTER TABLE sales_returns RENAME TO sales_returns_gone"_qs);

    EXPECT_THROW(shop.sales(u"2025-03-04"_qs, u"2025-03-04"_qs), std::exception);
}

} // namespace
