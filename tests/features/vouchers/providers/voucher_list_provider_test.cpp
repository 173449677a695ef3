/*
 * Runs a VoucherListProvider against three stored vouchers and checks that its list is reloaded by
 * a filter change or a new table row. Results arrive asynchronously, so the tests poll with
 * waitUntil() before reading the state. The filters belong to the app scope rather than to a
 * provider, which is what lets a second provider start with the first one's choice.
 */
#include "features/vouchers/providers/voucher_list_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/voucher_queries_rows.h"
#include "features/vouchers/providers/voucher_list_filters.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

QStringList numbersOf(const VoucherListProvider &provider)
{
    QStringList out;
    for (const Voucher &v : provider.state().vouchers)
        out << v.voucherNumber;
    return out;
}

class VoucherListProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument sets the order: the list shows the highest minute first, so these come
        // out as c, b, a.
        store(u"a"_qs, u"RV-0042"_qs, u"RV"_qs, u"approved"_qs, 1);
        store(u"b"_qs, u"PV-0001"_qs, u"PV"_qs, u"approved"_qs, 2);
        store(u"c"_qs, u"PV-0002"_qs, u"PV"_qs, u"draft"_qs, 3);
    }
    void store(const QString &id, const QString &number, const QString &type, const QString &status, int minute)
    {
        VoucherQueriesRows::store(scope, id, number, type, status, minute);
    }
    VoucherListFilters &filters() { return scope.appScope().service<VoucherListFilters>(); }
    TestScope scope;
};

TEST_F(VoucherListProviderTest, TheListFollowsEachFilterAndTheTable)
{
    VoucherListProvider provider(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return !provider.state().loading; }));
    EXPECT_EQ(numbersOf(provider), (QStringList{u"PV-0002"_qs, u"PV-0001"_qs, u"RV-0042"_qs}));

    filters().setType(u"PV"_qs);
    // Two PV vouchers remain, and the status then drops the draft, PV-0002.
    ASSERT_TRUE(waitUntil([&] { return numbersOf(provider).size() == 2; }));
    filters().setStatus(u"approved"_qs);
    ASSERT_TRUE(waitUntil([&] { return numbersOf(provider) == QStringList{u"PV-0001"_qs}; }));

    filters().setType(std::nullopt);
    filters().setStatus(std::nullopt);
    // Lower case on purpose: the search has to find RV-0042 regardless of case.
    filters().setSearch(u"rv-00"_qs);
    ASSERT_TRUE(waitUntil([&] { return numbersOf(provider) == QStringList{u"RV-0042"_qs}; }));

    // No setter is called here, so just the table change can bring RV-0050 in, ahead of RV-0042
    // because 4 is later than 1.
    store(u"d"_qs, u"RV-0050"_qs, u"RV"_qs, u"draft"_qs, 4);
    EXPECT_TRUE(waitUntil([&] { return numbersOf(provider) == QStringList({u"RV-0050"_qs, u"RV-0042"_qs}); }));

    // An emptied search lists everything again.
    filters().setSearch(u""_qs);
    EXPECT_TRUE(waitUntil([&] { return numbersOf(provider).size() == 4; }));
    EXPECT_FALSE(provider.state().error);
}

// The filters outlive the list: the next list opens with them.
TEST_F(VoucherListProviderTest, TheFiltersOutliveTheList)
{
    {
        VoucherListProvider first(scope.appScope());
        filters().setStatus(u"draft"_qs);
    }
    VoucherListProvider next(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return !next.state().loading; }));
    EXPECT_EQ(numbersOf(next), QStringList{u"PV-0002"_qs});
    EXPECT_EQ(filters().status(), u"draft"_qs);
}

} // namespace
