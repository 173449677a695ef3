/*
 * Checks the order repository against a real test database: the figures of one order, the
 * statistics of a day, the live lists and the change of status. Tests write rows through the
 * OrderQueryRows helpers, then call the repository and wait for the result. Watches deliver
 * through callbacks, so those tests collect what arrives and use waitUntil before they compare.
 * The status tests also look at the sync queue, because the change and its queue entry must either
 * both exist or both be missing.
 */
#include "features/orders/data/order_repository.h"

#include "catalogue_writes.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "order_query_rows.h"
#include "sync_queue_table.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <nlohmann/json.hpp>

// The order screens' reads and the one write on a placed order, its change of status.

namespace {

using namespace OrderQueryRows;

// Reads the day and time in the machine's own time zone, so the day edges used here hold wherever
// the tests run.
qint64 localAt(const QDate &day, const QTime &time)
{
    return QDateTime(day, time).toSecsSinceEpoch();
}

struct OrderRepositoryTest : ::testing::Test
{
    TestScope scope;
    // Declared after the scope it is built from, so it is destroyed first.
    OrderRepository repo{scope.appScope()};

    AppDatabase &db() { return scope.database(); }

    // The ids watchAll delivers first for the arguments.
    QStringList watched(OrderRepository::WatchArgs args)
    {
        // Empty means nothing was delivered yet, while a delivered list without orders is a value;
        // the wait below needs that difference. It is declared before the watch, whose callback
        // writes to it.
        std::optional<QStringList> ids;
        auto watch = repo.watchAll(std::move(args), [&](const std::vector<Order> &rows) {
            QStringList out;
            for (const Order &o : rows)
                out << o.id;
            ids = out;
        });
        EXPECT_TRUE(waitUntil([&] { return ids.has_value(); }));
        // After a timeout the expectation above has already failed, and the empty list just lets
        // the test go on.
        return ids.value_or(QStringList{});
    }
};

TEST_F(OrderRepositoryTest, AnOrderWithoutLinesHasNoFigures)
{
    addOrder(db(), {.id = u"o-empty"_qs});
    // No lines gives a sum of zero, not a missing value or an error.
    EXPECT_DOUBLE_EQ(await(repo.getItemCount(u"o-empty"_qs)), 0.0);
    EXPECT_DOUBLE_EQ(await(repo.getOrderProfit(u"o-empty"_qs)), 0.0);
    EXPECT_FALSE(await(repo.getFirstProductName(u"o-empty"_qs)));
    const std::optional<OrderWithItems> read = await(repo.getOrderWithItems(u"o-empty"_qs));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->items.empty());
    // An unknown id gives no order at all, which callers can tell from an order with an empty list
    // of lines.
    EXPECT_FALSE(await(repo.getOrderWithItems(u"o-missing"_qs)));
    EXPECT_FALSE(await(repo.getById(u"o-missing"_qs)));
}

TEST_F(OrderRepositoryTest, FiguresSumTheLinesAndTakeEachLineDiscountOnce)
{
    addOrder(db(), {.id = u"o1"_qs},
             {{.productId = u"p1"_qs, .productName = u"Tea"_qs, .quantity = 2, .price = 10, .purchasePrice = 6,
               .discount = 1},
              {.productId = u"p2"_qs, .productName = u"Dates"_qs, .quantity = 1.5, .price = 4, .purchasePrice = 2}});
    // (10 - 6) x 2 - 1 = 7, and (4 - 2) x 1.5 = 3.
    EXPECT_DOUBLE_EQ(await(repo.getOrderProfit(u"o1"_qs)), 10.0);
    // The quantities, not the number of lines.
    EXPECT_DOUBLE_EQ(await(repo.getItemCount(u"o1"_qs)), 3.5);
    // First means the first line written, the same line that leads getOrderItems below.
    EXPECT_EQ(await(repo.getFirstProductName(u"o1"_qs)), u"Tea"_qs);
    const std::vector<OrderItem> items = await(repo.getOrderItems(u"o1"_qs));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].productName, u"Tea"_qs);
    EXPECT_EQ(items[1].productName, u"Dates"_qs);
}

TEST_F(OrderRepositoryTest, TodaysFiguresFallBackToTheMonthAndLeaveReplacedOrdersOut)
{
    const QDate today(2026, 3, 15);
    // Half past six in the evening, well inside the day, so later orders of the same day can be
    // told from tomorrow's.
    const DateTime now = DateTime::fromUnixSeconds(localAt(today, QTime(18, 30)));
    // Before this month, and after now: neither window takes them.
    addOrder(db(), {.id = u"feb"_qs, .amount = 999, .createdAt = localAt(QDate(2026, 2, 28), QTime(23, 59, 59))});
    // The only order is one second before March begins, so even the month window is empty.
    EXPECT_EQ(await(repo.getTodayStats(now)), TodayOrderStats{});

    addOrder(db(), {.id = u"m1"_qs, .amount = 100, .createdAt = localAt(QDate(2026, 3, 1), QTime(0, 0))});
    addOrder(db(), {.id = u"m2"_qs, .amount = 50, .createdAt = localAt(QDate(2026, 3, 9), QTime(10, 0))});
    // A refund counts with its negative amount.
    addOrder(db(), {.id = u"m3"_qs, .amount = -30, .createdAt = localAt(QDate(2026, 3, 14), QTime(23, 59, 59))});
    // A replaced order is the same sale as its copy: only the copy counts.
    addOrder(db(), {.id = u"old"_qs, .amount = 70, .createdAt = localAt(QDate(2026, 3, 10), QTime(9, 0))});
    // The reason is set with plain SQL because Sale has no field for it.
    await(db().rawExecute(u"UPDATE orders SET rejection_reason = ? WHERE id = ?"_qs,
                          {u"superseded_by:m2"_qs, u"old"_qs}, {u"orders"_qs}));
    // A refusal that is not a replacement still counts.
    addOrder(db(), {.id = u"refused"_qs, .amount = 0, .createdAt = localAt(QDate(2026, 3, 10), QTime(9, 0))});
    // The same words stand inside the text here, not at its start, so this is an ordinary refusal.
    await(db().rawExecute(u"UPDATE orders SET rejection_reason = ? WHERE id = ?"_qs,
                          {u"HTTP 422: superseded_by: nothing"_qs, u"refused"_qs}, {u"orders"_qs}));
    // Nothing today, so the month answers: m1, m2, m3 and refused are 4 orders, 100 + 50 - 30 + 0
    // = 120, and 120 / 4 = 30 on average. The 70 of the replaced order is in neither the count nor
    // the sum.
    EXPECT_EQ(await(repo.getTodayStats(now)), (TodayOrderStats{4, 120, 30}));

    addOrder(db(), {.id = u"t1"_qs, .amount = 20, .createdAt = localAt(today, QTime(0, 0))});
    // Later than now, yet still counted: the window takes the whole day and does not stop at the
    // current time.
    addOrder(db(), {.id = u"t2"_qs, .amount = 40, .createdAt = localAt(today, QTime(23, 59, 59))});
    // Its 500 would stand out in the sum if replaced orders were dropped from the month but not
    // from the day.
    addOrder(db(), {.id = u"t-old"_qs, .amount = 500, .createdAt = localAt(today, QTime(8, 0))});
    await(db().rawExecute(u"UPDATE orders SET rejection_reason = ? WHERE id = ?"_qs,
                          {u"superseded_by:t1"_qs, u"t-old"_qs}, {u"orders"_qs}));
    // Midnight belongs to the next day, so the end of the window is exclusive.
    addOrder(db(), {.id = u"tomorrow"_qs, .amount = 1000, .createdAt = localAt(today.addDays(1), QTime(0, 0))});
    // Today has orders now, so the month no longer mixes in: 20 + 40 = 60 over 2 orders, an
    // average of 30.
    EXPECT_EQ(await(repo.getTodayStats(now)), (TodayOrderStats{2, 60, 30}));
}

TEST_F(OrderRepositoryTest, WatchAllTakesTheEndDayWholeAndSearchesIdsAndProductNames)
{
    const QDate day(2026, 3, 15);
    addOrder(db(), {.id = u"before"_qs, .createdAt = localAt(day.addDays(-1), QTime(23, 59, 59))});
    addOrder(db(), {.id = u"morning"_qs, .createdAt = localAt(day, QTime(0, 0))});
    addOrder(db(), {.id = u"night"_qs, .createdAt = localAt(day, QTime(23, 59, 59)), .status = u"pending"_qs});
    addOrder(db(), {.id = u"after"_qs, .createdAt = localAt(day.addDays(1), QTime(0, 0))});
    // Both edges of the day are in, one second outside on either side is out, and the newest order
    // comes first.
    EXPECT_EQ(watched({.startDay = day, .endDay = day}), (QStringList{u"night"_qs, u"morning"_qs}));
    EXPECT_EQ(watched({.startDay = day, .endDay = day, .status = u"pending"_qs}), QStringList{u"night"_qs});
    EXPECT_EQ(watched({.status = u""_qs}).size(), 4);

    addOrder(db(), {.id = u"ab12-9f"_qs, .createdAt = 1, .serverId = u"77"_qs},
             {{.productId = u"p1"_qs, .productName = u"Oud Perfume"_qs}, {.productId = u"p2"_qs, .productName = u"Soap"_qs}});
    // A part of a product name is enough and case is ignored.
    EXPECT_EQ(watched({.search = u"PERF"_qs}), QStringList{u"ab12-9f"_qs});
    // The match is on the order id, and although the order has two lines it is listed once, not
    // once per line.
    EXPECT_EQ(watched({.search = u"AB12"_qs}), QStringList{u"ab12-9f"_qs});
    // The server id is not searched.
    EXPECT_TRUE(watched({.search = u"77"_qs}).isEmpty());
}

TEST_F(OrderRepositoryTest, WatchAllFollowsTheLinesWhileSearching)
{
    // Has no lines yet, so the search can't find it and the first delivery is an empty list.
    addOrder(db(), {.id = u"o1"_qs});
    std::vector<QStringList> seen;
    auto watch = repo.watchAll({.search = u"musk"_qs}, [&](const std::vector<Order> &rows) {
        QStringList ids;
        for (const Order &o : rows)
            ids << o.id;
        seen.push_back(ids);
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.back().isEmpty());
    // Only the lines table changes here. The watch has to depend on it as well as on the orders,
    // or the new match would never arrive.
    await(db().insert(OrderItemsCompanion::insert(u"l1"_qs, u"o1"_qs, u"p1"_qs, u"White Musk"_qs, 1, 95)));
    // Waits for the content and not for a second delivery, so an extra delivery in between does no
    // harm.
    ASSERT_TRUE(waitUntil([&] { return !seen.back().isEmpty(); }));
    EXPECT_EQ(seen.back(), QStringList{u"o1"_qs});
}

TEST_F(OrderRepositoryTest, AStatusChangeIsWrittenAndQueuedTogether)
{
    // Queueing needs a tenant, which signing in provides; the next test shows what happens without
    // one.
    signInOffline(scope);
    // Pulled from the server under a local id of its own: the path names it by a placeholder
    // the push fills with the server id.
    const QString id = u"0f8c2b1e-6a3d-4c5b-9e7f-123456789abc"_qs;
    // Starts as synced, so the test can see the change clear that flag.
    addOrder(db(), {.id = id, .status = u"pending"_qs, .serverId = u"1042"_qs, .synced = true});
    await(repo.updateStatus(id, u"confirmed"_qs));

    const std::optional<Order> order = await(repo.getById(id));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderStatus, u"confirmed"_qs);
    // Marks the row as having a local change the server doesn't know yet.
    EXPECT_FALSE(order->synced);
    EXPECT_EQ(order->serverId, u"1042"_qs);
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // The path carries the local id between the markers although the server id 1042 is already
    // known.
    EXPECT_EQ(queued[0].endpoint, u"/order/details/%LOCAL_"_qs + id + u'%');
    EXPECT_EQ(queued[0].method, u"PUT"_qs);
    EXPECT_EQ(queued[0].operation, u"update"_qs);
    EXPECT_EQ(queued[0].entityType, u"order"_qs);
    EXPECT_EQ(queued[0].entityId, id);
    EXPECT_EQ(queued[0].priority, 1);
    // Compared as parsed JSON, so spacing doesn't matter. The payload carries the status and
    // nothing else, so the push can't overwrite other fields of the order.
    EXPECT_EQ(nlohmann::ordered_json::parse(queued[0].payload.toStdString()),
              nlohmann::ordered_json({{"order_status", "confirmed"}}));
    EXPECT_FALSE(queued[0].idempotencyKey.isEmpty());
}

TEST_F(OrderRepositoryTest, AStatusChangeThatCannotBeQueuedIsNotWritten)
{
    // Signed out: no tenant to queue the change for, so the write is undone with it.
    addOrder(db(), {.id = u"0f8c2b1e-6a3d-4c5b-9e7f-123456789abc"_qs, .status = u"pending"_qs, .synced = true});
    // The failure must reach the caller through await with its own type, not be swallowed.
    EXPECT_THROW(await(repo.updateStatus(u"0f8c2b1e-6a3d-4c5b-9e7f-123456789abc"_qs, u"cancelled"_qs)),
                 SyncQueueDao::NoTenant);
    const std::optional<Order> order = await(repo.getById(u"0f8c2b1e-6a3d-4c5b-9e7f-123456789abc"_qs));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderStatus, u"pending"_qs);
    // The flag is checked beside the status: both are part of the write that was undone.
    EXPECT_TRUE(order->synced);
    EXPECT_TRUE(queuedChanges(scope).empty());
}

TEST_F(OrderRepositoryTest, ThePendingCountFollowsTheTable)
{
    std::vector<int> counts;
    auto watch = repo.watchPendingCount([&](int n) { counts.push_back(n); });
    // The watch reports the current count at once, before any order is added.
    ASSERT_TRUE(waitUntil([&] { return !counts.empty(); }));
    EXPECT_EQ(counts.back(), 0);
    addOrder(db(), {.id = u"a"_qs, .status = u"pending"_qs});
    addOrder(db(), {.id = u"b"_qs, .status = u"completed"_qs});
    // Only the pending one of the two orders counts. The last value is what matters, as the number
    // of deliveries on the way is left open.
    ASSERT_TRUE(waitUntil([&] { return counts.back() == 1; })) << counts.back();
}

} // namespace
