/*
 * Exercises the manual journal form from the editing of its lines to the stored voucher. The first
 * tests work in memory on single lines, totals and the editing state; the later ones sign in, save
 * drafts through the repository and read them back from the database. A save meets two checks in
 * turn: the totals of all the lines typed, then the repository's own check of the lines that were
 * kept. A refused save must leave both voucher tables empty.
 */
#include "features/vouchers/providers/journal_entry_state.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "db_probe.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"
#include "test_scope.h"
#include "vouchers_table.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The account name is derived from the id, so "rent" gives "Name of rent" and a saved item can be
// matched to the line it came from. Without an account the name is left at its default.
JournalEntryLine line(std::optional<QString> account, double debit, double credit,
                      std::optional<QString> description = {}, std::optional<QString> costCenter = {})
{
    JournalEntryLine l;
    l.accountId = account;
    if (account)
        l.accountName = u"Name of "_qs + *account;
    l.debit = debit;
    l.credit = credit;
    l.description = std::move(description);
    l.costCenterId = std::move(costCenter);
    return l;
}

struct TotalsCase
{
    const char *name;
    std::vector<std::pair<double, double>> amounts;
    double debit;
    double credit;
    bool balanced;
};

// The totals count every line, valid or not, and compare unrounded against 0.01.
TEST(JournalEntryTotals, SumEveryLineAndBalanceOnlyBelowTheToleranceWithADebit)
{
    // The limit itself does not balance: 100 against 99.995 differs by 0.005 and passes, while 100
    // against 99.99 differs by a hair over 0.01 in doubles and fails. Two blank lines differ by 0
    // and still fail, because a debit above zero is needed as well.
    const TotalsCase cases[] = {
        {"two blank lines", {{0, 0}, {0, 0}}, 0, 0, false},
        {"half a cent apart", {{100, 0}, {0, 99.995}}, 100, 99.995, true},
        {"a cent apart", {{100, 0}, {0, 99.99}}, 100, 99.99, false},
        {"exactly equal", {{60, 0}, {40, 0}, {0, 100}}, 100, 100, true},
        {"credits only", {{0, 50}, {0, 0}}, 0, 50, false},
        {"debits only", {{50, 0}, {0, 0}}, 50, 0, false},
    };
    for (const TotalsCase &c : cases) {
        std::vector<JournalEntryLine> lines;
        // None of these lines has an account, so a total that skipped invalid lines would come out
        // as 0 here.
        for (const auto &[debit, credit] : c.amounts)
            lines.push_back(line(std::nullopt, debit, credit));
        const JournalEntryTotals totals = JournalEntryTotals::of(lines);
        EXPECT_DOUBLE_EQ(totals.totalDebit, c.debit) << c.name;
        EXPECT_DOUBLE_EQ(totals.totalCredit, c.credit) << c.name;
        EXPECT_DOUBLE_EQ(totals.difference, std::abs(c.debit - c.credit)) << c.name;
        EXPECT_EQ(totals.isBalanced, c.balanced) << c.name;
    }
}

TEST(JournalEntryLine, IsValidOnlyWithAnAccountAndAnAmount)
{
    EXPECT_FALSE(JournalEntryLine{}.isValid());
    // An empty account id counts the same as no account at all.
    EXPECT_FALSE(line(u""_qs, 10, 0).isValid());
    EXPECT_FALSE(line(u"cash"_qs, 0, 0).isValid());
    EXPECT_FALSE(line(std::nullopt, 10, 0).isValid());
    EXPECT_TRUE(line(u"cash"_qs, 10, 0).isValid());
    EXPECT_TRUE(line(u"cash"_qs, 0, 10).isValid());
}

// One operation on a prepared state, with the lines it must leave and whether listeners must hear
// of it.
struct LinesCase
{
    const char *name;
    std::function<void(JournalEntryState &)> act;
    // The debits of the lines afterwards, which tell the lines apart.
    std::vector<double> debits;
    // False for a call that is ignored: it must stay silent as well as change nothing.
    bool announced;
};

TEST(JournalEntryState, LineOperationsKeepAtLeastTwoLinesAndIgnoreWhatIsOutOfRange)
{
    // A new state has two lines, so the third must be added before index 2 can be filled; in the
    // other order the update would be out of range and ignored.
    const auto three = [](JournalEntryState &s) {
        s.updateLine(0, line(u"a"_qs, 1, 0));
        s.updateLine(1, line(u"b"_qs, 2, 0));
        s.addLine();
        s.updateLine(2, line(u"c"_qs, 3, 0));
    };
    const LinesCase cases[] = {
        {"add appends a blank line", [](JournalEntryState &s) { s.addLine(); }, {1, 2, 0}, true},
        {"remove with two lines does nothing", [](JournalEntryState &s) { s.removeLine(0); }, {1, 2}, false},
        {"remove of the middle of three", [](JournalEntryState &s) { s.removeLine(1); }, {1, 3}, true},
        {"remove past the end does nothing", [](JournalEntryState &s) { s.removeLine(5); }, {1, 2}, false},
        {"update past the end does nothing",
         [](JournalEntryState &s) { s.updateLine(2, line(u"x"_qs, 9, 0)); },
         {1, 2},
         false},
        {"update before the start does nothing",
         [](JournalEntryState &s) { s.updateLine(-1, line(u"x"_qs, 9, 0)); },
         {1, 2},
         false},
        {"update replaces the line", [](JournalEntryState &s) { s.updateLine(1, line(u"x"_qs, 9, 0)); }, {1, 9}, true},
        {"clear gives two blank lines", [](JournalEntryState &s) { s.clear(); }, {0, 0}, true},
    };
    for (const LinesCase &c : cases) {
        JournalEntryState state;
        // The name of a case picks its starting lines: "of three" in it gives debits 1, 2, 3, and
        // otherwise the case starts from 1, 2. Rewording a name can therefore change what the case
        // tests.
        const bool startsWithThree = std::string_view(c.name).find("of three") != std::string_view::npos;
        if (startsWithThree) {
            three(state);
        } else {
            state.updateLine(0, line(u"a"_qs, 1, 0));
            state.updateLine(1, line(u"b"_qs, 2, 0));
        }
        // The spy is attached after the setup, so the signals sent by the preparing updates are
        // not counted.
        QSignalSpy announced(&state, &JournalEntryState::linesChanged);
        c.act(state);
        std::vector<double> debits;
        for (const JournalEntryLine &l : state.lines())
            debits.push_back(l.debit);
        EXPECT_EQ(debits, c.debits) << c.name;
        // The number of signals is left open; what counts is whether there was one.
        EXPECT_EQ(announced.count() > 0, c.announced) << c.name;
        // The totals must match the lines after each operation, ignored or not. Removing the
        // middle of 1, 2, 3 has to give 1 + 3 = 4.
        double sum = 0;
        for (double d : debits)
            sum += d;
        EXPECT_DOUBLE_EQ(state.totals().totalDebit, sum) << c.name;
    }
}

TEST(JournalEntryState, ANewEntryIsAJournalOfTwoBlankLinesDatedNow)
{
    // The clock is read before and after the state is built, and its date must lie between the two
    // readings, both ends included. A comparison with a single reading could fail by chance.
    const DateTime before = DateTime::now();
    JournalEntryState state;
    EXPECT_EQ(state.type(), u"JV"_qs);
    EXPECT_TRUE(state.description().isEmpty());
    ASSERT_EQ(state.lines().size(), 2u);
    EXPECT_EQ(state.lines()[0], JournalEntryLine{});
    EXPECT_EQ(state.lines()[1], JournalEntryLine{});
    EXPECT_FALSE(state.totals().isBalanced);
    EXPECT_FALSE(state.date() < before);
    EXPECT_FALSE(DateTime::now() < state.date());
}

// GoogleTest builds a new fixture for each test, so each one signs in and saves within a TestScope
// of its own.
class JournalEntrySave : public ::testing::Test
{
protected:
    void SetUp() override { signInOffline(scope); }

    // Waits for the save to finish, so a refusal thrown inside the coroutine comes out here as an
    // ordinary exception that a test can catch.
    QString save(JournalEntryDraft draft) { return await(saveJournalEntry(repository(), std::move(draft))); }
    VoucherRepository &repository() { return scope.appScope().service<VoucherRepository>(); }
    qint64 vouchers() { return count(scope.database(), u"vouchers"_qs); }
    static JournalEntryDraft draft(std::vector<JournalEntryLine> lines, QString description = {})
    {
        return {u"PV"_qs, DateTime::fromUnixSeconds(1'780'000'000), std::move(description), std::move(lines)};
    }

    TestScope scope;
};

TEST_F(JournalEntrySave, WritesTheValidLinesInOrderAsTheyStand)
{
    // The blank line in the middle must be dropped while the other two keep their order. The
    // amount has three decimals, so any rounding to cents on the way to the table would show.
    const QString id = save(draft(
        {line(u"rent"_qs, 1200.125, 0, u"March"_qs, u"cc-shop"_qs), JournalEntryLine{}, line(u"bank"_qs, 0, 1200.125)},
        u"  "_qs));
    const std::optional<Voucher> voucher = await(repository().getById(id));
    ASSERT_TRUE(voucher);
    EXPECT_EQ(voucher->type, u"PV"_qs);
    EXPECT_EQ(voucher->status, u"draft"_qs);
    // A description of spaces is kept as typed.
    EXPECT_EQ(voucher->description, std::optional<QString>(u"  "_qs));
    EXPECT_EQ(voucher->voucherDate, DateTime::fromUnixSeconds(1'780'000'000));
    const std::vector<VoucherItem> items = await(repository().getVoucherItems(id));
    ASSERT_EQ(items.size(), 2u);
    QStringList accounts;
    for (const VoucherItem &item : items)
        accounts << item.accountId;
    EXPECT_EQ(accounts, (QStringList{u"rent"_qs, u"bank"_qs}));
    for (const VoucherItem &item : items) {
        if (item.accountId == u"rent") {
            EXPECT_DOUBLE_EQ(item.debit, 1200.125);
            EXPECT_EQ(item.description, std::optional<QString>(u"March"_qs));
            EXPECT_EQ(item.costCenterId, std::optional<QString>(u"cc-shop"_qs));
            EXPECT_EQ(item.accountName, u"Name of rent"_qs);
        } else {
            EXPECT_DOUBLE_EQ(item.credit, 1200.125);
            EXPECT_FALSE(item.description);
            EXPECT_FALSE(item.costCenterId);
        }
    }
}

TEST_F(JournalEntrySave, AnEmptyDescriptionIsSavedAsNoneAndANamelessAccountAsEmptyText)
{
    // Only the name is removed. The line keeps its account and amount, so it is still valid and
    // gets written.
    JournalEntryLine nameless = line(u"cash"_qs, 10, 0);
    nameless.accountName.reset();
    const QString id = save(draft({nameless, line(u"sales"_qs, 0, 10)}));
    EXPECT_FALSE(await(repository().getById(id))->description);
    // In Qt a null QString equals an empty one, so the expected QString() matches the empty text
    // in the column.
    EXPECT_EQ(texts(scope.database(), u"SELECT account_name FROM voucher_items WHERE account_id = 'cash'"_qs),
              QStringList{QString()});
}

TEST_F(JournalEntrySave, RefusalsWriteNothing)
{
    struct Case
    {
        const char *name;
        std::vector<JournalEntryLine> lines;
        // The debit and credit that the exception must report. Left empty, it means that a
        // VoucherValidationException with the message below is expected instead.
        std::optional<std::pair<double, double>> unbalanced;
        QString message;
    };
    // The balance is checked before the lines are counted: two blank lines are refused as 0
    // against 0, not as too few. The third case totals 50 against 50 and passes that check, but
    // only its first line has both an account and an amount, and one is less than two. In the last
    // case 100 against 100 on the form becomes 100 against 60 once the line without an account is
    // gone.
    const Case cases[] = {
        {"unbalanced totals", {line(u"a"_qs, 100, 0), line(u"b"_qs, 0, 99.99)}, std::pair{100.0, 99.99}, {}},
        {"nothing at all", {JournalEntryLine{}, JournalEntryLine{}}, std::pair{0.0, 0.0}, {}},
        {"an account without an amount leaves one valid line",
         {line(u"a"_qs, 50, 0), line(u"b"_qs, 0, 0), line(std::nullopt, 0, 50)},
         {},
         u"Voucher must have at least 2 valid line items"_qs},
        // The form's totals balance, but the amount without an account is dropped: the
        // repository's own check on the kept lines refuses.
        {"an amount without an account",
         {line(u"a"_qs, 100, 0), line(u"b"_qs, 0, 60), line(std::nullopt, 0, 40)},
         std::pair{100.0, 60.0},
         {}},
    };
    for (const Case &c : cases) {
        try {
            save(draft(c.lines));
            ADD_FAILURE() << c.name << " was saved";
        } catch (const VoucherUnbalancedException &e) {
            ASSERT_TRUE(c.unbalanced) << c.name;
            EXPECT_DOUBLE_EQ(e.debit(), c.unbalanced->first) << c.name;
            EXPECT_DOUBLE_EQ(e.credit(), c.unbalanced->second) << c.name;
        } catch (const VoucherValidationException &e) {
            EXPECT_FALSE(c.unbalanced) << c.name;
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    // Counted once after all the refusals, so a row left behind by any of them is found.
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(count(scope.database(), u"voucher_items"_qs), 0);
}

} // namespace
