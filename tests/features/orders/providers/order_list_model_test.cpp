/*
 * Drives a list model that reads orders from the database in pages, newest first, and keeps a
 * limited number of them in memory. The model loads in the background: the tests wait for its
 * status or row count, and asking for a row that is not held gives null until its page has been
 * read. Filters, a status column and changes in the tables all alter the same selection, so the
 * tests compare row count, row order and figures after each step. A failed read has to empty the
 * list and leave an error text.
 */
#include "features/orders/providers/order_list_model.h"

#include "../data/order_query_rows.h"
#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// The order list's paged model: its pages and their figures, its kanban column, and how it
// follows the tables and reports a database it cannot read.

namespace {

using namespace OrderQueryRows;
using Changes = OrdersFilterState::Changes;

// Padded to five digits, so 7 becomes order-00007 and the ids sort as text in the same order as
// their numbers.
QString idOf(int n)
{
    return u"order-%1"_qs.arg(n, 5, 10, QChar(u'0'));
}

struct OrderListModelTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    // n orders, order-00000 the oldest; every third pending, each with a line of tea.
    void seed(int n)
    {
        // One transaction for all rows. The creation time grows by one with each order, so the
        // highest number is the newest, and the amount equals the number, which lets a test pick
        // orders by amount.
        await(db().run([n](SqlConnection &c) {
            c.transaction([&] {
                for (int i = 0; i < n; ++i)
                    addOrder(c,
                             {.id = idOf(i), .amount = double(i), .createdAt = 1'780'000'000 + i,
                              .status = i % 3 == 0 ? u"pending"_qs : u"completed"_qs},
                             {{.productId = u"p-tea"_qs, .productName = u"Tea"_qs, .quantity = 1, .price = 5,
                               .purchasePrice = 3}});
            });
        }));
    }
    // Also true for a selection without orders: the status tells that the read succeeded, not that
    // there are rows.
    static bool ready(const OrderListModel &model) { return model.status() == OrderListModel::Status::rows; }
    static const Order *orderAt(const OrderListModel &model, int row)
    {
        // Each poll also asks for the row, which is what gets its page read. After a timeout the
        // result is null, so callers assert on it before using it.
        waitUntil([&] { return model.orderAt(row) != nullptr; });
        return model.orderAt(row);
    }
};

TEST_F(OrderListModelTest, PagesAreReadAsTheyAreAskedForAndFewAreKept)
{
    // Two full pages more than the model keeps, so some must be dropped, and seven rows on a last
    // page that is not full.
    const int total = OrderListModel::pageSize * (OrderListModel::keptPages + 2) + 7;
    seed(total);
    OrderListModel model(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return ready(model); }));
    ASSERT_EQ(model.rowCount(), total);
    // The row count already covers the whole selection while a single page is in memory.
    EXPECT_EQ(model.heldPages(), 1);
    // Newest first.
    EXPECT_EQ(model.orderAt(0)->id, idOf(total - 1));
    EXPECT_EQ(model.data(model.index(0), OrderListModel::IdRole).toString(), idOf(total - 1));
    // Past the first page nothing is held until asked for.
    EXPECT_EQ(model.orderAt(OrderListModel::pageSize), nullptr);
    // Steps of half a page, so the walk down the list skips no page.
    for (int row = 0; row < total; row += OrderListModel::pageSize / 2)
        ASSERT_TRUE(orderAt(model, row)) << row;
    ASSERT_TRUE(orderAt(model, total - 1));
    EXPECT_EQ(model.orderAt(total - 1)->id, idOf(0));
    EXPECT_LE(model.heldPages(), OrderListModel::keptPages);
    // A page dropped long ago is read again when it is asked for.
    ASSERT_TRUE(orderAt(model, 0));
    EXPECT_EQ(model.orderAt(0)->id, idOf(total - 1));
}

TEST_F(OrderListModelTest, EachRowCarriesItsFigures)
{
    addOrder(db(), {.id = u"o-mixed"_qs, .createdAt = 2},
             {{.productId = u"p1"_qs, .productName = u"Oud"_qs, .quantity = 2, .price = 10, .purchasePrice = 6,
               .discount = 1},
              {.productId = u"p2"_qs, .productName = u"Musk"_qs, .quantity = 0.5, .price = 8, .purchasePrice = 4}});
    addOrder(db(), {.id = u"o-empty"_qs, .createdAt = 1});
    OrderListModel model(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 2; }));
    const OrderFigures *mixed = model.figuresAt(0);
    ASSERT_TRUE(mixed);
    // Fractions count as they are: 2 + 0.5.
    EXPECT_DOUBLE_EQ(mixed->itemCount, 2.5);
    EXPECT_DOUBLE_EQ(mixed->profit, 9); // (10 - 6) x 2 - 1 + (8 - 4) x 0.5
    EXPECT_EQ(mixed->firstProductName, u"Oud"_qs);
    // An order without lines still has figures, with zeros and no product name, and not a null
    // pointer.
    const OrderFigures *empty = model.figuresAt(1);
    ASSERT_TRUE(empty);
    EXPECT_DOUBLE_EQ(empty->itemCount, 0);
    EXPECT_DOUBLE_EQ(empty->profit, 0);
    EXPECT_FALSE(empty->firstProductName);
}

TEST_F(OrderListModelTest, AStatusColumnNarrowsTheFilteredOrders)
{
    seed(9);
    OrderListModel model(scope.appScope());
    // Amounts run from 0 to 8, so seven orders reach 2. Of the pending ones, 0, 3 and 6, the
    // filter leaves 6 and 3. Taking the column away brings back the seven, so it narrows the
    // filter and does not replace it.
    model.setFilter(OrdersFilterState::empty().copyWith(Changes{.amountRange = AmountRange(2, std::nullopt)}),
                    std::nullopt);
    model.setStatusColumn(u"pending"_qs);
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 2; })) << model.rowCount();
    EXPECT_EQ(orderAt(model, 0)->id, idOf(6));
    EXPECT_EQ(orderAt(model, 1)->id, idOf(3));
    model.setStatusColumn(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 7; })) << model.rowCount();
}

TEST_F(OrderListModelTest, RowsFollowTheTablesAndStayShownMeanwhile)
{
    seed(3);
    OrderListModel model(scope.appScope());
    model.setFilter(OrdersFilterState::empty().copyWith(
                        Changes{.productName = TextFilter(TextMatchMode::contains, u"saffron"_qs)}),
                    std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ready(model); }));
    // The seeded lines are plain tea, so nothing matches yet.
    EXPECT_EQ(model.rowCount(), 0);

    // A line joins an order to the selection.
    await(db().insert(ProductsCompanion::insert(u"p-saffron"_qs, u"Saffron Tea"_qs, 20)));
    await(db().insert(OrderItemsCompanion::insert(u"l-x"_qs, idOf(1), u"p-saffron"_qs, u"Saffron Tea"_qs, 2, 20)));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));
    EXPECT_EQ(orderAt(model, 0)->id, idOf(1));
    // The seeded line of 1 plus the new one of 2. The figures cover the whole order, not just the
    // line that matched the filter.
    EXPECT_DOUBLE_EQ(model.figuresAt(0)->itemCount, 3);

    // A change that keeps the count keeps the row in place until its new values arrive.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The last argument names the table that was changed. The rename in the next test passes none
    // and calls reload() itself.
    await(db().rawExecute(u"UPDATE orders SET order_status = 'cancelled' WHERE id = ?"_qs, {idOf(1)},
                          {u"orders"_qs}));
    ASSERT_TRUE(waitUntil([&] { return model.orderAt(0) && model.orderAt(0)->orderStatus == u"cancelled"_qs; }));
    // A reset would make a view drop its selection and current item, which an update of the same
    // rows must not do.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
}

TEST_F(OrderListModelTest, ADatabaseThatCannotBeReadIsReported)
{
    seed(2);
    OrderListModel model(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 2; }));
    // The orders table itself stays readable; losing the table of the lines is enough to fail the
    // read.
    await(db().rawExecute(u"ALTER TABLE order_items RENAME TO order_items_gone"_qs));
    model.reload();
    ASSERT_TRUE(waitUntil([&] { return model.status() == OrderListModel::Status::error; }));
    EXPECT_FALSE(model.error().isEmpty());
    // The two rows shown before must not stay on beside the error.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.orderAt(0), nullptr);
}

} // namespace
