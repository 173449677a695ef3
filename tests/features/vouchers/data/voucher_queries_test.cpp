/*
 * Runs the voucher repository's list and look-up queries on a database seeded with seven vouchers.
 * SetUp writes the rows one minute apart, so an expected list reads from the latest minute back.
 * Two tests go through listed(), which opens a watch, waits for its first delivery and returns the
 * voucher numbers in the order given. Another keeps its watch open to see a later insert arrive,
 * and the last writes lines straight into the database and reads them back through the repository.
 */
#include "features/vouchers/data/voucher_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/voucher_queries_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture, and with it a new scope, for each test, so the rows are written
// again each time.
class VoucherQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // created_at gives the list's order: the last written comes first.
        store(u"rv42"_qs, u"RV-0042"_qs, u"RV"_qs, u"approved"_qs, 1);
        store(u"pv1"_qs, u"PV-0001"_qs, u"PV"_qs, u"approved"_qs, 2);
        store(u"pv2"_qs, u"PV-0002"_qs, u"PV"_qs, u"draft"_qs, 3);
        store(u"jv7"_qs, u"JV-0007"_qs, u"JV"_qs, u"reversed"_qs, 4);
        // Undone on this device: cancelled, its reversal recorded.
        store(u"rv43"_qs, u"RV-0043"_qs, u"RV"_qs, u"cancelled"_qs, 5, u"rv43r"_qs);
        // An ordinary approved row here: rv43 links to it, but it carries no link back.
        store(u"rv43r"_qs, u"RV-0044"_qs, u"RV"_qs, u"approved"_qs, 6);
        // Cancelled with no reversal behind it.
        store(u"cv1"_qs, u"CV-0001"_qs, u"CV"_qs, u"cancelled"_qs, 7);
    }
    void store(const QString &id, const QString &number, const QString &type, const QString &status, int minute,
               std::optional<QString> reversedBy = {})
    {
        VoucherQueriesRows::store(scope, id, number, type, status, minute, reversedBy);
    }
    // An empty optional leaves that filter out. On a timeout the expectation fails without
    // stopping the test, and value_or then gives an empty list.
    QStringList listed(std::optional<QString> search, std::optional<QString> status, std::optional<QString> type)
    {
        std::optional<std::vector<Voucher>> rows;
        // rows is declared before the watch and so outlives it, which keeps the callback's
        // reference valid.
        auto watch = repository().watchAll(search, status, type, [&](const std::vector<Voucher> &r) { rows = r; });
        EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
        QStringList out;
        for (const Voucher &v : rows.value_or(std::vector<Voucher>{}))
            out << v.voucherNumber;
        return out;
    }
    VoucherRepository &repository() { return scope.appScope().service<VoucherRepository>(); }
    TestScope scope;
};

// A null filter and an empty one give the same full list. The search ignores case and matches part
// of a number (0042 finds RV-0042), while status and type must match exactly, so Approved and pv
// find nothing.
TEST_F(VoucherQueriesTest, WatchAllFiltersByNumberTypeAndStatus)
{
    struct Case
    {
        std::optional<QString> search;
        std::optional<QString> status;
        std::optional<QString> type;
        QStringList numbers;
    };
    const Case cases[] = {
        {std::nullopt,
         std::nullopt,
         std::nullopt,
         {u"CV-0001"_qs, u"RV-0044"_qs, u"RV-0043"_qs, u"JV-0007"_qs, u"PV-0002"_qs, u"PV-0001"_qs, u"RV-0042"_qs}},
        {u""_qs,
         u""_qs,
         u""_qs,
         {u"CV-0001"_qs, u"RV-0044"_qs, u"RV-0043"_qs, u"JV-0007"_qs, u"PV-0002"_qs, u"PV-0001"_qs, u"RV-0042"_qs}},
        {u"rv-00"_qs, std::nullopt, std::nullopt, {u"RV-0044"_qs, u"RV-0043"_qs, u"RV-0042"_qs}},
        {u"0042"_qs, std::nullopt, std::nullopt, {u"RV-0042"_qs}},
        {std::nullopt, u"approved"_qs, u"PV"_qs, {u"PV-0001"_qs}},
        {std::nullopt, u"draft"_qs, std::nullopt, {u"PV-0002"_qs}},
        {std::nullopt, u"Approved"_qs, std::nullopt, {}},
        {std::nullopt, std::nullopt, u"pv"_qs, {}},
        // The search is a bound value: a quote in it is only a character.
        {u"' OR 1=1 --"_qs, std::nullopt, std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.search, c.status, c.type), c.numbers)
            << c.search.value_or(u"-"_qs).toStdString() << " " << c.status.value_or(u"-"_qs).toStdString() << " "
            << c.type.value_or(u"-"_qs).toStdString();
}

// A reversal made on this device leaves its voucher "cancelled" where the server says
// "reversed": the "reversed" filter lists both, but not a cancellation without a reversal.
TEST_F(VoucherQueriesTest, TheReversedFilterAlsoListsLocalReversals)
{
    // RV-0043 is stored as cancelled with a link, at minute 5, and JV-0007 as reversed, at minute
    // 4, hence this order.
    EXPECT_EQ(listed(std::nullopt, u"reversed"_qs, std::nullopt), (QStringList{u"RV-0043"_qs, u"JV-0007"_qs}));
    EXPECT_EQ(listed(std::nullopt, u"reversed"_qs, u"RV"_qs), (QStringList{u"RV-0043"_qs}));
    // The stored status still counts, so RV-0043 is found under both filters.
    EXPECT_EQ(listed(std::nullopt, u"cancelled"_qs, std::nullopt), (QStringList{u"CV-0001"_qs, u"RV-0043"_qs}));
}

TEST_F(VoucherQueriesTest, WatchAllFollowsTheTable)
{
    std::vector<std::vector<Voucher>> deliveries;
    auto watch = repository().watchAll(std::nullopt, u"draft"_qs, std::nullopt,
                                       [&](const std::vector<Voucher> &rows) { deliveries.push_back(rows); });
    // The first delivery must be in before the insert; a single delivery holding both drafts would
    // leave the count at one.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    store(u"pv3"_qs, u"PV-0003"_qs, u"PV"_qs, u"draft"_qs, 8);
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    ASSERT_EQ(deliveries.back().size(), 2u);
    EXPECT_EQ(deliveries.back()[0].voucherNumber, u"PV-0003"_qs);
}

TEST_F(VoucherQueriesTest, LookUpsGiveTheVoucherWithItsLinesOrNothing)
{
    // l2 is written before l1, so sorting by id would fail the check below. The credit is 40 less
    // the debit: l2 gets 0/40 and l1 gets 40/0.
    await(scope.database().run([](SqlConnection &c) {
        for (const auto &[id, debit] : {std::pair{u"l2"_qs, 0.0}, std::pair{u"l1"_qs, 40.0}}) {
            VoucherItemsCompanion line = VoucherItemsCompanion::insert(id, u"rv42"_qs, u"cash"_qs, u"Cash"_qs);
            line.debit = debit;
            line.credit = 40.0 - debit;
            c.insert(line);
        }
    }));
    const auto voucher = await(repository().getById(u"rv42"_qs));
    ASSERT_TRUE(voucher);
    EXPECT_EQ(voucher->voucherNumber, u"RV-0042"_qs);
    const auto withItems = await(repository().getVoucherWithItems(u"rv42"_qs));
    ASSERT_TRUE(withItems);
    EXPECT_EQ(withItems->voucher.id, u"rv42"_qs);
    // Lines in the order they were written.
    ASSERT_EQ(withItems->items.size(), 2u);
    EXPECT_EQ(withItems->items[0].id, u"l2"_qs);
    EXPECT_EQ(withItems->items[1].id, u"l1"_qs);
    // An unknown id gives an empty result, not an exception.
    EXPECT_FALSE(await(repository().getById(u"none"_qs)));
    EXPECT_FALSE(await(repository().getVoucherWithItems(u"none"_qs)));
}

} // namespace
