// Which stored orders count as sales: every rule of countedSale over one table of orders, and
// the same rules read through a table alias.

#include "features/orders/data/order_counting.h"
#include "features/orders/data/order_sync_actions.h"

#include "core/db/app_database.h"
#include "test_scope.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *id;
    const char *status;
    // An order with no value here is stored with SQL NULL. Such rows must still count, although a
    // plain comparison with NULL is not true in a WHERE clause.
    std::optional<QString> rejection;
    int pendingDeletion;
    bool counted;
};

// Puts the condition into a real query, so its SQL and its bound arguments are tested together and
// not as text.
QStringList countedIds(AppDatabase &db, const QString &alias)
{
    const OrderCounting::Condition counted = OrderCounting::countedSale(alias);
    const QString from = alias.isEmpty() ? u"orders"_qs : u"orders AS "_qs + alias;
    // The selected column carries the same alias as the condition; the query renames it back to
    // id, so the rows are read alike in both forms.
    const QString id = alias.isEmpty() ? u"id"_qs : alias + u".id"_qs;
    QStringList ids;
    for (const SqlRow &row : await(db.rawSelect(u"SELECT "_qs + id + u" AS id FROM "_qs + from + u" WHERE "_qs +
                                                    counted.sql + u" ORDER BY "_qs + id,
                                                counted.args)))
        ids.append(row.text(u"id"));
    return ids;
}

} // namespace

TEST(OrderCounting, aSaleCountsUnlessSupersededCancelledOrWaitingToBeDeleted)
{
    // Built from the prefix the sync code uses, so the test follows that constant if it changes.
    const QString superseded = OrderSyncActions::supersededPrefix + u"copy-1"_qs;
    // The ids begin with a to g in table order. The query sorts by id, so the expected list can be
    // filled in that same order. The f row holds the prefix text in the middle of a sentence and
    // still counts: only a reason that starts with it marks a replaced order.
    const Case cases[] = {
        {"a-completed", "completed", std::nullopt, 0, true},
        {"b-pending", "pending", std::nullopt, 0, true},
        {"c-cancelled", "cancelled", std::nullopt, 0, false},
        {"d-superseded", "completed", superseded, 0, false},
        {"e-refused-otherwise", "completed", u"stock too low"_qs, 0, true},
        {"f-prefix-alone-later", "completed", u"see superseded_by:copy-2"_qs, 0, true},
        {"g-being-deleted", "completed", std::nullopt, 1, false},
    };
    TestScope scope;
    AppDatabase &db = scope.database();
    QStringList expected;
    for (const Case &c : cases) {
        await(db.rawExecute(u"INSERT INTO orders (id, order_amount, order_status, rejection_reason, "
                            u"pending_deletion) VALUES (?, 10, ?, ?, ?)"_qs,
                            {QString::fromLatin1(c.id), QString::fromLatin1(c.status),
                             c.rejection ? SqlValue(*c.rejection) : SqlValue(), qint64(c.pendingDeletion)},
                            {u"orders"_qs}));
        if (c.counted)
            expected.append(QString::fromLatin1(c.id));
    }

    EXPECT_EQ(countedIds(db, {}), expected);
    EXPECT_EQ(countedIds(db, u"o"_qs), expected) << "the same rules through an alias";
}
