/*
 * Checks that the shared order list state follows the number of pending orders in the database and
 * announces only real changes of count and search text.
 */
#include "features/orders/providers/order_list_state.h"

#include "../data/order_query_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

TEST(OrderListState, CountsPendingOrdersForTheProcessAndKeepsTheSearch)
{
    TestScope scope;
    OrderListState &state = scope.appScope().service<OrderListState>();
    ASSERT_TRUE(waitUntil([&] { return state.pendingOrdersCount() == 0; }));
    QSignalSpy counted(&state, &OrderListState::pendingOrdersCountChanged);
    OrderQueryRows::addOrder(scope.database(), {.id = u"a"_qs, .status = u"pending"_qs});
    OrderQueryRows::addOrder(scope.database(), {.id = u"b"_qs, .status = u"confirmed"_qs});
    // Two orders go in, but the confirmed one does not count.
    ASSERT_TRUE(waitUntil([&] { return state.pendingOrdersCount() == 1; }));
    EXPECT_EQ(counted.count(), 1) << "a recount that gives the same number is not announced";

    QSignalSpy searched(&state, &OrderListState::searchChanged);
    state.setSearch(u"musk"_qs);
    state.setSearch(u"musk"_qs);
    // Looked up again from the scope, so the text must live in the shared object.
    EXPECT_EQ(scope.appScope().service<OrderListState>().search(), u"musk"_qs);
    EXPECT_EQ(searched.count(), 1);
}

} // namespace
