/*
 * Looks up a customer's contact, money totals and number of open orders in the local database.
 * Each method answers an empty key with its empty value before any read. The two that count orders
 * append the same OrderCounting condition to their SQL, so both leave out the same superseded
 * orders.
 */
#include "features/orders/providers/order_customer_standing.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_counting.h"

QCoro::Task<std::optional<Contact>> OrderCustomerStanding::contact(QString customerId)
{
    if (customerId.isEmpty())
        co_return std::nullopt;
    auto reading = m_scope.appDatabase().run([customerId](SqlConnection &c) -> std::optional<Contact> {
        if (auto byId = c.selectSingle<ContactsTable>(u"id = ?"_qs, {customerId}))
            return byId;
        // Tried only when no contact has the key as its own id. Several rows may match, and the
        // order by created_at makes the earliest one win.
        const std::vector<Contact> byServerId =
            c.select<ContactsTable>(u"server_id = ?"_qs, {customerId}, u"created_at"_qs);
        if (byServerId.empty())
            return std::nullopt;
        return byServerId.front();
    });
    co_return co_await reading;
}

QCoro::Task<OrderCustomerStanding::Balance> OrderCustomerStanding::balance(QString customerId)
{
    if (customerId.isEmpty())
        co_return Balance{};
    const OrderCounting::Condition counted = OrderCounting::notSuperseded();
    auto reading = m_scope.appDatabase().run([customerId, counted](SqlConnection &c) {
        SqlArgs args{customerId};
        // Placeholders are filled by position: the customer id comes first in the SQL, so the
        // condition's arguments must follow it.
        args.insert(args.end(), counted.args.begin(), counted.args.end());
        // With no matching order TOTAL gives 0.0 rather than NULL, so the balance stays at zero.
        const std::optional<SqlRow> row = c.selectFirst(
            u"SELECT COUNT(*) AS n, TOTAL(order_amount) AS invoiced, TOTAL(paid_amount) AS paid FROM orders "
            u"WHERE customer_id = ? AND order_status <> 'cancelled' AND "_qs +
                counted.sql,
            args);
        Balance out;
        if (row) {
            out.orderCount = int(row->integer(u"n"));
            out.totalInvoiced = row->real(u"invoiced");
            out.totalPaid = row->real(u"paid");
        }
        return out;
    });
    co_return co_await reading;
}

QCoro::Task<int> OrderCustomerStanding::openOrders(QString customerId)
{
    if (customerId.isEmpty())
        co_return 0;
    const OrderCounting::Condition counted = OrderCounting::notSuperseded();
    auto reading = m_scope.appDatabase().run([customerId, counted](SqlConnection &c) {
        SqlArgs args{customerId};
        args.insert(args.end(), counted.args.begin(), counted.args.end());
        // Naming the two open statuses already shuts out cancelled orders, so no separate test is
        // needed as in balance.
        const std::optional<SqlRow> row = c.selectFirst(u"SELECT COUNT(id) AS n FROM orders WHERE customer_id = ? AND "
                                                        u"order_status IN ('pending', 'confirmed') AND "_qs +
                                                            counted.sql,
                                                        args);
        return row ? int(row->integer(u"n")) : 0;
    });
    co_return co_await reading;
}
