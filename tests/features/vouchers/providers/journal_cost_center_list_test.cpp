/*
 * Checks that a live list of cost centres holds just the active rows, sorted by code and then by
 * name, and that it follows later changes to the table. The rows go in before the list is built,
 * and the test waits on the list's state, because neither the first load nor an update is there at
 * once.
 */
#include "features/vouchers/providers/cost_center_list.h"

#include "db_probe.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {
// The table takes no inserts from the program, so rows go in as plain SQL.
void insertCentre(AppDatabase &db, const QString &id, const QString &code, const QString &name, bool active)
{
    execute(db,
            u"INSERT INTO cost_centers (id, name, code, type, is_active, sort_order, synced) "
            u"VALUES (?, ?, ?, 'cost_center', ?, 0, 1)"_qs,
            {id, name, code, active});
}

QStringList idsOf(const ActiveCostCenterList &list)
{
    QStringList ids;
    for (const CostCenter &c : list.state().rows)
        ids << c.id;
    return ids;
}
} // namespace

TEST(ActiveCostCenterList, ListsTheActiveByCodeThenNameAndFollowsTheTable)
{
    TestScope scope;
    AppDatabase &db = scope.database();
    insertCentre(db, u"north"_qs, u"B1"_qs, u"North"_qs, true);
    // Alpha and beta share the code A1, so the name decides: Beta comes before Zeta, although
    // alpha was inserted first and its id sorts first.
    insertCentre(db, u"alpha"_qs, u"A1"_qs, u"Zeta"_qs, true);
    insertCentre(db, u"beta"_qs, u"A1"_qs, u"Beta"_qs, true);
    insertCentre(db, u"closed"_qs, u"A0"_qs, u"Closed"_qs, false);

    ActiveCostCenterList list(db);
    EXPECT_TRUE(list.state().loading);
    ASSERT_TRUE(waitUntil([&] { return !list.state().loading; }));
    EXPECT_FALSE(list.state().error);
    EXPECT_EQ(idsOf(list), (QStringList{u"beta"_qs, u"alpha"_qs, u"north"_qs}));

    // The last argument names the table being written. The list is not rebuilt afterwards, so it
    // has to drop alpha by itself.
    await(db.rawExecute(u"UPDATE cost_centers SET is_active = 0 WHERE id = 'alpha'"_qs, {}, {u"cost_centers"_qs}));
    ASSERT_TRUE(waitUntil([&] { return idsOf(list).size() == 2; }));
    EXPECT_EQ(idsOf(list), (QStringList{u"beta"_qs, u"north"_qs}));
}
