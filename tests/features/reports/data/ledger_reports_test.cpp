/*
 * Checks the trial balance, profit and loss and balance sheet in two ways: worked out from local
 * books, and read from a server's JSON reply. The first group seeds one set of books through
 * LedgerFixture and queries the repositories over it, so the figures have to agree between
 * reports: the March profit of 200 is also what closes the March balance sheet. The second group
 * calls the static parseServerResponse functions with no database and settles which values are
 * converted, skipped or refused. The expected amounts depend on the seeded rows, so changing the
 * seed moves several tests at once.
 */
#include "features/reports/data/balance_sheet_repository.h"
#include "features/reports/data/ledger_sums.h"
#include "features/reports/data/profit_loss_repository.h"
#include "features/reports/data/trial_balance_repository.h"

#include "ledger_fixture.h"
#include "local_zone.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// One trial balance line reduced to what the tests compare. The defaulted operator== compares
// doubles exactly, which works because the expected amounts are whole numbers.
struct Row
{
    QString code;
    double debit;
    double credit;
    bool operator==(const Row &) const = default;
};

// Keeps the order of data.entries, so comparing the result also checks the order of the accounts.
// Names are left out and checked separately.
std::vector<Row> rowsOf(const TrialBalanceData &data)
{
    std::vector<Row> rows;
    for (const TrialBalanceEntry &entry : data.entries)
        rows.push_back({entry.accountCode, entry.debit, entry.credit});
    return rows;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Row. Without it a failed comparison would show raw bytes instead of, say, 1101 1300/0.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.code.toStdString() << " " << row.debit << "/" << row.credit;
}

class LedgerReportsTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so the seeding happens once per
    // test.
    void SetUp() override { LedgerFixture::seed(scope); }

    // Declared before scope so that it is constructed first and destroyed last: the zone is in
    // place while the scope is opened, seeded and read.
    LocalZone zone{"Asia/Riyadh"};
    TestScope scope;
    AppScope &app() { return scope.appScope(); }
};

// Each account is netted to a single side, so one of the two amounts is 0 in every expected row.
TEST_F(LedgerReportsTest, TrialBalanceCountsOnlyApprovedStandingVouchersThroughTheWholeLastDay)
{
    const TrialBalanceData march = await(
        app().service<TrialBalanceRepository>().getTrialBalance(LedgerFixture::marchFirst(), LedgerFixture::marchLast()));
    EXPECT_EQ(rowsOf(march), (std::vector<Row>{{u"1101"_qs, 1300, 0},
                                               {u"201"_qs, 0, 100},
                                               {u"31"_qs, 0, 1000},
                                               {u"4101"_qs, 0, 500},
                                               {u"5101"_qs, 300, 0}}));
    // Debits are 1300 + 300 and credits 100 + 1000 + 500, so both sides come to 1600.
    EXPECT_DOUBLE_EQ(march.totalDebit, 1600);
    EXPECT_DOUBLE_EQ(march.totalCredit, 1600);
    EXPECT_TRUE(march.isBalanced);
    EXPECT_EQ(march.entries[0].accountNameAr, u"الصندوق"_qs);
    // An account without an Arabic name gives nullopt, not an empty string.
    EXPECT_EQ(march.entries[4].accountNameAr, std::nullopt);

    // Two empty bounds lift the date limits. Accounts 1101 and 4101 each grow by 40, to 1340 and
    // 540, while the others stay at their March figures.
    const TrialBalanceData all = await(app().service<TrialBalanceRepository>().getTrialBalance({}, {}));
    EXPECT_EQ(rowsOf(all), (std::vector<Row>{{u"1101"_qs, 1340, 0},
                                             {u"201"_qs, 0, 100},
                                             {u"31"_qs, 0, 1000},
                                             {u"4101"_qs, 0, 540},
                                             {u"5101"_qs, 300, 0}}));
}

TEST_F(LedgerReportsTest, AnAccountRunningAgainstItsNatureShowsOnTheOtherSide)
{
    // Payables paid beyond what was owed: a credit account with more debit.
    AppDatabase &db = app().appDatabase();
    // Approved and dated inside the range asked for below, so its lines enter the March figures.
    await(db.rawExecute(u"INSERT INTO vouchers (id, voucher_number, type, status, voucher_date) "
                        "VALUES ('v10', 'v10', 'PV', 'approved', ?)"_qs,
                        {LedgerFixture::localSeconds(3, 25, 9)}));
    // Account 201 stands at 100 credit from the seed; a debit of 160 turns that into 60 debit. The
    // cash line of 160 credit keeps the new voucher balanced.
    await(db.rawExecute(u"INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, credit) VALUES "
                        "('l90', 'v10', 'a-ap', '', 160, 0), ('l91', 'v10', 'a-cash', '', 0, 160)"_qs));
    const TrialBalanceData march = await(
        app().service<TrialBalanceRepository>().getTrialBalance(LedgerFixture::marchFirst(), LedgerFixture::marchLast()));
    // Index 1 is the place 201 holds in the seeded March list, right after 1101.
    EXPECT_EQ(march.entries[1].accountCode, u"201"_qs);
    EXPECT_DOUBLE_EQ(march.entries[1].debit, 60);
    // The balance crosses over as a positive 60 and leaves 0 here; it is not reported as a credit
    // of -60.
    EXPECT_DOUBLE_EQ(march.entries[1].credit, 0);
}

TEST_F(LedgerReportsTest, ProfitAndLossOfMarch)
{
    const ProfitLossData march = await(
        app().service<ProfitLossRepository>().getProfitLoss(LedgerFixture::marchFirst(), LedgerFixture::marchLast()));
    // ASSERT stops the test on a wrong size, because the next lines index the first element.
    ASSERT_EQ(march.revenues.size(), 1u);
    EXPECT_EQ(march.revenues[0].accountCode, u"4101"_qs);
    EXPECT_DOUBLE_EQ(march.revenues[0].amount, 500);
    ASSERT_EQ(march.expenses.size(), 1u);
    EXPECT_DOUBLE_EQ(march.expenses[0].amount, 300);
    EXPECT_DOUBLE_EQ(march.totalRevenue, 500);
    EXPECT_DOUBLE_EQ(march.totalExpenses, 300);
    // 500 of revenue less 300 of expenses.
    EXPECT_DOUBLE_EQ(march.netProfit, 200);
}

TEST_F(LedgerReportsTest, BalanceSheetAsOfTheEndOfTheLastDayCarriesTheProfitIntoEquity)
{
    // This report takes one closing day where the other two take a range.
    const BalanceSheetData march = await(app().service<BalanceSheetRepository>().getBalanceSheet(QDate(2026, 3, 31)));
    ASSERT_EQ(march.assets.size(), 1u);
    EXPECT_DOUBLE_EQ(march.assets[0].balance, 1300);
    ASSERT_EQ(march.liabilities.size(), 1u);
    EXPECT_DOUBLE_EQ(march.liabilities[0].balance, 100);
    // The profit gets no row of its own in this list; it shows up in netProfit and totalEquity.
    ASSERT_EQ(march.equity.size(), 1u);
    EXPECT_DOUBLE_EQ(march.equity[0].balance, 1000);
    EXPECT_DOUBLE_EQ(march.netProfit, 200);
    // 1000 of equity plus 200 of profit. Without the profit, assets of 1300 would face 100 + 1000;
    // with it both sides are 1300.
    EXPECT_DOUBLE_EQ(march.totalEquity, 1200);
    EXPECT_TRUE(march.isBalanced);

    // Without a date the extra 40 of revenue counts too: profit is 540 - 300 = 240, equity 1000 +
    // 240, and assets of 1340 equal 100 + 1240.
    const BalanceSheetData now = await(app().service<BalanceSheetRepository>().getBalanceSheet(std::nullopt));
    EXPECT_DOUBLE_EQ(now.totalAssets, 1340);
    EXPECT_DOUBLE_EQ(now.totalEquity, 1240);
    EXPECT_TRUE(now.isBalanced);
}

TEST(LedgerReportsEmpty, NoBooksGiveEmptyBalancedReports)
{
    // No seeding here, so the reports find no vouchers. Zero against zero has to count as
    // balanced.
    TestScope scope;
    const TrialBalanceData trial = await(scope.appScope().service<TrialBalanceRepository>().getTrialBalance({}, {}));
    EXPECT_TRUE(trial.entries.empty());
    EXPECT_TRUE(trial.isBalanced);
    const BalanceSheetData sheet = await(scope.appScope().service<BalanceSheetRepository>().getBalanceSheet({}));
    EXPECT_TRUE(sheet.assets.empty());
    EXPECT_TRUE(sheet.isBalanced);
    const ProfitLossData pl = await(scope.appScope().service<ProfitLossRepository>().getProfitLoss({}, {}));
    EXPECT_DOUBLE_EQ(pl.netProfit, 0);
}

TEST(LedgerReportReplies, TrialBalanceReplyTakenAsItComes)
{
    const TrialBalanceData data = TrialBalanceRepository::parseServerResponse(json::parse(R"({
        "entries": [
            {"account_code": 1101, "account_name": {"en": "Cash", "ar": "الصندوق"}, "debit_balance": 10.5,
             "credit_balance": null, "account_id": 4, "account_type": "asset"},
            "not an object",
            {"account_name": {"ar": "بنك"}, "credit_balance": 3}
        ],
        "total_debit": 10.5, "total_credit": 3, "is_balanced": 1})"));
    // The text element is skipped, not refused, which leaves two of the three.
    ASSERT_EQ(data.entries.size(), 2u);
    // The code came as the number 1101 and is turned into text.
    EXPECT_EQ(data.entries[0].accountCode, u"1101"_qs);
    EXPECT_EQ(data.entries[0].accountName, u"Cash"_qs);
    EXPECT_EQ(data.entries[0].accountNameAr, u"الصندوق"_qs);
    EXPECT_DOUBLE_EQ(data.entries[0].debit, 10.5);
    // A null amount reads as 0.
    EXPECT_DOUBLE_EQ(data.entries[0].credit, 0);
    EXPECT_EQ(data.entries[1].accountCode, QString());
    // With no English name the Arabic one stands in, so accountName is not left empty.
    EXPECT_EQ(data.entries[1].accountName, u"بنك"_qs);
    // Only the JSON true is a verdict of balanced.
    EXPECT_FALSE(data.isBalanced);
    // The quoted word, null and 0 each read as false and raise no exception, although a wrong type
    // elsewhere in a reply does.
    for (const char *verdict : {"\"true\"", "null", "0"})
        EXPECT_FALSE(TrialBalanceRepository::parseServerResponse(
                         json::parse(std::string(R"({"is_balanced": )") + verdict + "}"))
                         .isBalanced)
            << verdict;
    EXPECT_TRUE(TrialBalanceRepository::parseServerResponse(json{{"is_balanced", true}}).isBalanced);
    // A null list counts as an empty one.
    EXPECT_TRUE(TrialBalanceRepository::parseServerResponse(json{{"entries", nullptr}}).entries.empty());
}

TEST(LedgerReportReplies, RepliesOfTheWrongKindAreRefused)
{
    // Each lambda holds its call back until EXPECT_THROW runs it; a direct call would throw while
    // the vector is being built. A quoted number such as "10" is refused, not converted, both in a
    // total and inside a row.
    const std::vector<std::function<void()>> readers{
        [] { TrialBalanceRepository::parseServerResponse(json{{"entries", "many"}}); },
        [] { TrialBalanceRepository::parseServerResponse(json{{"total_debit", "10"}}); },
        [] { TrialBalanceRepository::parseServerResponse(json{{"entries", {{{"debit_balance", "1"}}}}}); },
        [] { ProfitLossRepository::parseServerResponse(json{{"revenue_accounts", json::object()}}); },
        [] { ProfitLossRepository::parseServerResponse(json{{"net_profit", true}}); },
        [] { BalanceSheetRepository::parseServerResponse(json{{"asset_accounts", 3}}); },
        [] { BalanceSheetRepository::parseServerResponse(json{{"equity_accounts", {{{"balance", "x"}}}}}); },
    };
    // The index is printed on failure, since the lambdas have no names.
    for (size_t i = 0; i < readers.size(); ++i)
        EXPECT_THROW(readers[i](), LedgerReportReplyException) << i;
}

TEST(LedgerReportReplies, ProfitLossAndBalanceSheetRepliesAreNotRecomputed)
{
    const ProfitLossData pl = ProfitLossRepository::parseServerResponse(json::parse(R"({
        "revenue_accounts": [{"account_code": "4101", "account_name": "Sales", "amount": 500}],
        "expense_accounts": null, "total_revenue": 500, "total_expenses": 800, "net_profit": 12})"));
    ASSERT_EQ(pl.revenues.size(), 1u);
    EXPECT_TRUE(pl.expenses.empty());
    // 500 - 800 would be -300, yet the 12 of the reply has to come through unchanged.
    EXPECT_DOUBLE_EQ(pl.netProfit, 12);

    const BalanceSheetData sheet = BalanceSheetRepository::parseServerResponse(json::parse(R"({
        "liability_accounts": [{"account_code": "201", "account_name": "", "account_name_ar": "الموردون",
                                "balance": 100}],
        "total_assets": 100, "total_liabilities": 100})"));
    EXPECT_TRUE(sheet.assets.empty());
    ASSERT_EQ(sheet.liabilities.size(), 1u);
    // An empty account_name gives way to account_name_ar.
    EXPECT_EQ(sheet.liabilities[0].accountName, u"الموردون"_qs);
    // The totals of 100 and 100 agree, but the reply carries no is_balanced, and the verdict is
    // not worked out from the totals.
    EXPECT_FALSE(sheet.isBalanced);
}

} // namespace
