/*
 * Exercises the reading of a product's history from the database: its sales, purchases and stock
 * takes. Each test awaits the insertion of parent documents and their lines, then asks a newly
 * built history for the records and compares quantities, totals and dates with worked figures. The
 * fixture holds one scope, through which both the writes and the reads go. Parents and lines share
 * plain text ids, which is how a test can leave a line without its document.
 */
#include "features/products/data/product_history.h"

#include "core/db/app_database.h"
#include "orders_table.h"
#include "purchase_orders_table.h"
#include "stock_takes_table.h"
#include "test_scope.h"

#include <gtest/gtest.h>

namespace {

class ProductHistoryTest : public ::testing::Test
{
protected:
    AppDatabase &db() { return scope.database(); }
    ProductHistory history() { return ProductHistory(scope.appScope()); }
    TestScope scope;
};

TEST_F(ProductHistoryTest, SalesAreTheFirstFiftyLinesInTableOrderEachDatedByItsOrder)
{
    // Sixty lines of one order, written oldest first, with their quantities counting up; the
    // order's date is what each record carries.
    OrdersCompanion order = OrdersCompanion::insert(u"o1"_qs, 10);
    order.createdAt = DateTime::fromUnixSeconds(1'700'000'000);
    await(db().insert(order));
    for (int i = 0; i < 60; ++i) {
        // Ids run down from line59 to line0 while quantities run up from 1 to 60. Sorting by id
        // would put line0, quantity 60, first, so expecting quantity 1 at the front pins the order
        // of insertion.
        OrderItemsCompanion line = OrderItemsCompanion::insert(QStringLiteral("line%1").arg(59 - i), u"o1"_qs, u"p1"_qs,
                                                               u"Tea"_qs, double(i + 1), 2.5);
        line.tax = 5.0;
        line.discount = 1.0;
        await(db().insert(line));
    }
    const std::vector<SaleRecord> records = await(history().sales(u"p1"_qs));
    ASSERT_EQ(records.size(), 50u);
    EXPECT_EQ(records.front().quantity, 1.0);
    // Quantities 51 to 60 are the ten lines cut off by the limit.
    EXPECT_EQ(records.back().quantity, 50.0);
    EXPECT_EQ(records[2].total, 7.5); // 3 × 2.5, discount and tax left out
    EXPECT_EQ(records.front().date, DateTime::fromUnixSeconds(1'700'000'000));
}

TEST_F(ProductHistoryTest, ALineWhoseDocumentIsGoneIsLeftOut)
{
    await(db().insert(OrdersCompanion::insert(u"o1"_qs, 10)));
    await(db().insert(OrderItemsCompanion::insert(u"a"_qs, u"o1"_qs, u"p1"_qs, u"Tea"_qs, 1, 1)));
    // No order called gone is ever inserted, so this line has no date to take. Each of the three
    // lines has its own quantity, so the 1 checked below also tells which line was kept.
    await(db().insert(OrderItemsCompanion::insert(u"b"_qs, u"gone"_qs, u"p1"_qs, u"Tea"_qs, 2, 1)));
    await(db().insert(OrderItemsCompanion::insert(u"c"_qs, u"o1"_qs, u"other"_qs, u"Cake"_qs, 3, 1)));
    const std::vector<SaleRecord> records = await(history().sales(u"p1"_qs));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().quantity, 1.0);
}

TEST_F(ProductHistoryTest, PurchasesCostTheirUnitPriceAndStockTakesWorkOutTheirVariance)
{
    PurchaseOrdersCompanion po =
        PurchaseOrdersCompanion::insert(u"po1"_qs, u"PO-1"_qs, u"s1"_qs, DateTime::fromUnixSeconds(1'600'000'000));
    // Set apart from the document date given to insert, so that the date check below can tell the
    // two apart.
    po.createdAt = DateTime::fromUnixSeconds(1'700'000'000);
    await(db().insert(po));
    // The stored total is not what the record reports: quantity × unit price is.
    await(db().insert(PurchaseOrderItemsCompanion::insert(u"l1"_qs, u"po1"_qs, u"p1"_qs, 4, 2.5, 999)));
    const std::vector<PurchaseRecord> bought = await(history().purchases(u"p1"_qs));
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought.front().cost, 2.5);
    EXPECT_EQ(bought.front().total, 10.0);
    // The order's creation, not its document date.
    EXPECT_EQ(bought.front().date, DateTime::fromUnixSeconds(1'700'000'000));

    await(db().insert(StockTakesCompanion::insert(u"t1"_qs, u"ST-1"_qs, DateTime::now())));
    // The last argument is the expected quantity. With 7 counted, the variance is 7 − 10 = −3.
    StockTakeItemsCompanion line = StockTakeItemsCompanion::insert(u"s1"_qs, u"t1"_qs, u"p1"_qs, u"Tea"_qs, 10);
    line.countedQuantity = 7.0;
    line.variance = 42.0; // a stale stored figure, not read
    await(db().insert(line));
    const std::vector<StockTakeRecord> counted = await(history().stockTakes(u"p1"_qs));
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted.front().variance, -3.0);
}

} // namespace
