#include "core/sync/data_integrity_sweep.h"

#include "core/db/app_database.h"
#include "db_probe.h"
#include "std_text.h"
#include "test_scope.h"

#include <gtest/gtest.h>

// A sale stored twice under one server id is folded into one by the sweep, and what the
// orders side hangs on the removed copy (its return, its refund, its queued status change and
// the queued refund that names it) follows it to the copy that stays.

TEST(OrderCopiesSweep, whatNamedTheRemovedCopyOfASaleMovesToTheOneKept)
{
    // Device ids, which the merge also finds inside the queued paths and payloads.
    TestScope scope;
    AppDatabase &db = scope.database();
    // A file from before server ids were unique.
    execute(db, u"DROP INDEX IF EXISTS uq_orders_server_id"_qs);
    execute(
        db,
        u"INSERT INTO orders (id, server_id, order_amount) VALUES ('c0ffee00-0000-4000-8000-00000000beef', '41', 10)"_qs);
    execute(
        db,
        u"INSERT INTO orders (id, server_id, order_amount) VALUES ('c0ffee00-0000-4000-8000-00000000c0de', '41', 10)"_qs);
    execute(db, u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                "VALUES ('line-1', 'c0ffee00-0000-4000-8000-00000000c0de', 'p-tea', 'Tea', 2, 5)"_qs);
    execute(db, u"INSERT INTO sales_returns (id, return_number, order_id, return_date, total_amount) "
                "VALUES ('sr-1', 'SR-1', 'c0ffee00-0000-4000-8000-00000000c0de', 0, 5)"_qs);
    execute(db, u"INSERT INTO orders (id, order_amount, customer_id, order_status) "
                "VALUES ('o-refund', -5, 'refund:c0ffee00-0000-4000-8000-00000000c0de', 'refunded')"_qs);
    execute(db, u"INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
                "VALUES ('line-r', 'o-refund', 'p-tea', 'Tea', -1, 5)"_qs);
    execute(db,
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method) "
            "VALUES ('order', 'c0ffee00-0000-4000-8000-00000000c0de', 'update', '{\"order_status\":\"confirmed\"}', "
            "'/order/details/%LOCAL_c0ffee00-0000-4000-8000-00000000c0de%', 'PUT')"_qs);
    execute(db,
            u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method) "
            "VALUES ('refund', 'o-refund', 'create', '{\"original_order_id\":\"c0ffee00-0000-4000-8000-00000000c0de\","
            "\"refund_order_id\":\"o-refund\"}', '/order/refund', 'POST')"_qs);

    await(DataIntegritySweep::run(db));

    EXPECT_EQ(texts(db, u"SELECT id FROM orders ORDER BY rowid"_qs),
              (QStringList{u"c0ffee00-0000-4000-8000-00000000beef"_qs, u"o-refund"_qs}));
    // The kept copy had no lines of its own: the other's come over.
    EXPECT_EQ(texts(db, u"SELECT id FROM order_items WHERE order_id = 'c0ffee00-0000-4000-8000-00000000beef'"_qs),
              QStringList{u"line-1"_qs});
    EXPECT_EQ(texts(db, u"SELECT order_id FROM sales_returns"_qs),
              QStringList{u"c0ffee00-0000-4000-8000-00000000beef"_qs});
    EXPECT_EQ(texts(db, u"SELECT customer_id FROM orders WHERE id = 'o-refund'"_qs),
              QStringList{u"refund:c0ffee00-0000-4000-8000-00000000beef"_qs});
    // The refund's own line stays with the refund.
    EXPECT_EQ(texts(db, u"SELECT order_id FROM order_items WHERE id = 'line-r'"_qs), QStringList{u"o-refund"_qs});
    EXPECT_EQ(
        s(texts(db, u"SELECT entity_id || ' ' || endpoint FROM sync_queue WHERE entity_type = 'order'"_qs).join(u'|')),
        "c0ffee00-0000-4000-8000-00000000beef /order/details/%LOCAL_c0ffee00-0000-4000-8000-00000000beef%");
    EXPECT_EQ(
        s(texts(db, u"SELECT entity_id || ' ' || payload FROM sync_queue WHERE entity_type = 'refund'"_qs).join(u'|')),
        R"(o-refund {"original_order_id":"c0ffee00-0000-4000-8000-00000000beef","refund_order_id":"o-refund"})");
}
