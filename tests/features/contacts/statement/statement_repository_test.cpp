/*
 * Checks how the repository turns local vouchers and their lines into statement rows with a
 * running balance and into totals, then how it classifies voucher types and dates a contact's
 * balance. The fixture puts contact c1 into a new TestScope, the tests add vouchers through
 * StatementFixture, and await() brings back the answers of the repository service taken from that
 * same scope. The last two tests do without the fixture: one calls a static function, and the
 * other needs a scope of its own for each case because the contact and the stored cursor differ.
 */
#include "features/contacts/data/contact_statement_repository.h"

#include "core/api/http_error.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_timestamps.h"
#include "features/accounts/data/account_statement_repository.h"
#include "statement_fixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using namespace StatementFixture;

// The localised descriptions are joined by no-break spaces. An ordinary space here would look the
// same on screen but compare as different text.
const QChar statementRepositoryNbsp(0x00A0);

class StatementRepositoryTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test here starts with c1 and
    // no vouchers of its own.
    void SetUp() override { contact(scope, u"c1"_qs); }

    std::vector<StatementEntry> statement(std::optional<DateTime> from = {}, std::optional<DateTime> to = {})
    {
        return await(repository().getStatement(u"c1"_qs, from, to));
    }
    ContactStatementRepository &repository() { return scope.appScope().service<ContactStatementRepository>(); }

    TestScope scope;
};

TEST_F(StatementRepositoryTest, OneRowPerVoucherFromItsReceivablesLineOrItsTotal)
{
    // A receipt with its receivables line: that line's sides, the voucher's description.
    voucher(scope, {.id = u"v1"_qs,
                    .contactId = u"c1"_qs,
                    .type = u"RV"_qs,
                    .date = at(2026, 3, 1),
                    .description = u"Customer payment"_qs,
                    .lines = {{120, 0, u"Cash"_qs}, {0, 120, u"Accounts Receivable"_qs}}});
    // Two receivables lines: the first written one counts; no voucher text, the line's.
    voucher(scope, {.id = u"v2"_qs,
                    .contactId = u"c1"_qs,
                    .type = u"JV"_qs,
                    .date = at(2026, 3, 2),
                    .description = u""_qs,
                    .lines = {{70, 0, u"Receivable"_qs}, {0, 30, u"Receivable"_qs}, {0, 40, u"Revenue"_qs}}});
    // No receivables line, a payment type, only credits: the credit total.
    voucher(scope, {.id = u"v3"_qs,
                    .contactId = u"c1"_qs,
                    .type = u"RV"_qs,
                    .date = at(2026, 3, 3),
                    .lines = {{0, 100, u"Cash"_qs}, {0, 50, u"Bank"_qs}}});
    // No receivables line, a sale: the debit total; an empty description stays empty.
    voucher(scope, {.id = u"v4"_qs,
                    .contactId = u"c1"_qs,
                    .type = u"POS_RV"_qs,
                    .date = at(2026, 3, 4),
                    .description = u""_qs,
                    .lines = {{200, 0, u"Cash"_qs}, {0, 200, u"Sale revenue"_qs}}});
    // A refund books its debit total on the credit side.
    voucher(scope, {.id = u"v5"_qs,
                    .contactId = u"c1"_qs,
                    .type = u"SALES_RETURN"_qs,
                    .date = at(2026, 3, 5),
                    .description = u"Sales return"_qs,
                    .lines = {{25, 0, u"Sales returns"_qs}, {0, 25, u"Cash"_qs}}});

    const std::vector<StatementEntry> rows = statement();
    ASSERT_EQ(rows.size(), 5u);
    struct Expected
    {
        const char *id;
        double debit;
        double credit;
        double balance;
        QString description;
    };
    // The balance adds debit minus credit row by row: -120, then +70 gives -50, -150 gives -200,
    // +200 gives 0 and -25 gives -25. For the text, v2 falls back from its empty description to
    // that of its receivables line. Neither v3 nor v4 has such a line: v3, whose description is
    // missing, gets a text, while v4, whose description is empty, stays empty.
    const Expected expected[] = {
        {"v1", 0, 120, -120, u"دفعة"_qs + statementRepositoryNbsp + u"من"_qs + statementRepositoryNbsp + u"عميل"_qs},
        {"v2", 70, 0, -50, u"ذمة"_qs + statementRepositoryNbsp + u"مدينة"_qs},
        {"v3", 0, 150, -200, u"سند"_qs + statementRepositoryNbsp + u"قبض"_qs},
        {"v4", 200, 0, 0, QString()},
        {"v5", 0, 25, -25, u"مرتجع"_qs + statementRepositoryNbsp + u"مبيعات"_qs},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(rows[i].voucherId, QString::fromLatin1(e.id));
        EXPECT_EQ(rows[i].voucherNumber, QString::fromLatin1(e.id).toUpper());
        EXPECT_DOUBLE_EQ(rows[i].debit, e.debit);
        EXPECT_DOUBLE_EQ(rows[i].credit, e.credit);
        EXPECT_DOUBLE_EQ(rows[i].balance, e.balance);
        EXPECT_EQ(rows[i].description, e.description);
        // Rows from local vouchers carry no effect or effect amount, so code that shows them has
        // to work from debit and credit.
        EXPECT_FALSE(rows[i].effect.has_value());
        EXPECT_FALSE(rows[i].effectAmount.has_value());
    }
    EXPECT_EQ(rows[3].voucherType, u"POS_RV"_qs);
    EXPECT_EQ(rows[0].date, DateTime::fromUnixSeconds(at(2026, 3, 1)));

    // The totals agree with the rows above: 70 + 200 = 270 on the debit side, 120 + 150 + 25 = 295
    // on the credit side, and 270 - 295 = -25, the last row's balance.
    const ContactBalanceSummary balance = await(repository().getBalance(u"c1"_qs));
    EXPECT_DOUBLE_EQ(balance.totalDebit, 270);
    EXPECT_DOUBLE_EQ(balance.totalCredit, 295);
    EXPECT_DOUBLE_EQ(balance.balance, -25);
}

TEST_F(StatementRepositoryTest, OnlyTheContactsBookedVouchersWithLines)
{
    const std::vector<Line> lines = {{10, 0, u"Receivable"_qs}};
    // The vouchers share a date and, apart from the bare one, the same line, so status, contact
    // and the presence of lines are what set them apart. Approved vouchers are covered by the
    // other tests, which use the fixture's default status.
    voucher(scope, {.id = u"draft"_qs, .contactId = u"c1"_qs, .lines = lines, .status = u"draft"_qs});
    voucher(scope, {.id = u"reversed"_qs, .contactId = u"c1"_qs, .lines = lines, .status = u"reversed"_qs});
    voucher(scope, {.id = u"posted"_qs, .contactId = u"c1"_qs, .lines = lines, .status = u"posted"_qs});
    voucher(scope, {.id = u"other"_qs, .contactId = u"c2"_qs, .lines = lines});
    voucher(scope, {.id = u"bare"_qs, .contactId = u"c1"_qs, .lines = {}});
    const std::vector<StatementEntry> rows = statement();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].voucherId, u"posted"_qs);
    // No contact has the id: nothing, and a zero balance.
    EXPECT_TRUE(await(repository().getStatement(u"nobody"_qs)).empty());
    EXPECT_DOUBLE_EQ(await(repository().getBalance(u"nobody"_qs)).balance, 0);
}

TEST_F(StatementRepositoryTest, APeriodTakesWholeLocalDaysAndItsBalanceStartsAtZero)
{
    const std::vector<Line> lines = {{10, 0, u"Receivable"_qs}};
    // The four vouchers sit right at the edges of March: the last second of February, the first
    // second of March, the last minute of March and the first second of April.
    voucher(scope, {.id = u"feb28"_qs, .contactId = u"c1"_qs, .date = at(2026, 2, 28, 23, 59, 59), .lines = lines});
    voucher(scope, {.id = u"mar1"_qs,
                    .contactId = u"c1"_qs,
                    .date = at(2026, 3, 1, 0, 0, 0),
                    .lines = {{0, 4, u"Receivable"_qs}}});
    voucher(scope, {.id = u"mar31"_qs, .contactId = u"c1"_qs, .date = at(2026, 3, 31, 23, 59), .lines = lines});
    voucher(scope, {.id = u"apr1"_qs, .contactId = u"c1"_qs, .date = at(2026, 4, 1, 0, 0, 0), .lines = lines});
    // Any time of the first and the last day names the whole day.
    const std::vector<StatementEntry> rows =
        statement(DateTime::fromUnixSeconds(at(2026, 3, 1, 15)), DateTime::fromUnixSeconds(at(2026, 3, 31, 8)));
    // The start was given as 15:00 and the end as 08:00, yet the voucher at midnight of 1 March
    // and the one at 23:59 on 31 March both belong to the period.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].voucherId, u"mar1"_qs);
    // Nothing is carried over from February: the balance goes 0 - 4 = -4 and then -4 + 10 = 6.
    // With the 10 of feb28 brought forward, the rows would show 6 and 16.
    EXPECT_DOUBLE_EQ(rows[0].balance, -4);
    EXPECT_EQ(rows[1].voucherId, u"mar31"_qs);
    EXPECT_DOUBLE_EQ(rows[1].balance, 6);
    // One bound alone.
    EXPECT_EQ(statement(DateTime::fromUnixSeconds(at(2026, 4, 1))).size(), 1u);
    // The end is noon of 28 February, and the voucher at 23:59:59 that day still counts.
    EXPECT_EQ(statement({}, DateTime::fromUnixSeconds(at(2026, 2, 28))).size(), 1u);
}

TEST_F(StatementRepositoryTest, AFailingReadReachesTheCaller)
{
    // With the table renamed the query itself fails. Both reads must throw, since an empty
    // statement or a zero balance would look like a contact with no vouchers.
    await(scope.database().rawExecute(u"ALTER TABLE voucher_items RENAME TO voucher_items_gone"_qs));
    EXPECT_ANY_THROW(statement());
    EXPECT_ANY_THROW(await(repository().getBalance(u"c1"_qs)));
}

TEST(StatementVoucherTypes, ClassifyVoucherType)
{
    // Where a type fits several kinds, refund comes before payment ("refund_pv"), and the POS and
    // PURCHASE prefixes come before the payment and journal codes (POS_RV, PURCHASE_PV).
    // PURCHASE_JOURNAL is an invoice here, while the statement filter's classifyType calls it a
    // journal, so the two functions can't replace each other. Case is ignored, and an empty or
    // unlisted type such as CN ends as an invoice.
    const std::pair<const char *, const char *> cases[] = {
        {"SALES_RETURN", "refund"},
        {"refund_pv", "refund"},
        {"RV", "payment"},
        {"pv", "payment"},
        {"CV", "payment"},
        {"SUPPLIER_PAY", "payment"},
        {"PURCHASE_INVOICE", "invoice"},
        {"SALE", "invoice"},
        {"SALES", "invoice"},
        {"POS_RV", "invoice"},
        {"PURCHASE_PV", "invoice"},
        {"PURCHASE_JOURNAL", "invoice"},
        {"JV", "journal"},
        {"journal", "journal"},
        {"CN", "invoice"},
        {"", "invoice"},
    };
    for (const auto &[type, kind] : cases)
        EXPECT_EQ(ContactStatementRepository::classifyVoucherType(QString::fromLatin1(type)), QString::fromLatin1(kind))
            << type;
}

TEST(StatementFreshness, TheLaterOfThePullAndTheContactsOwnChange)
{
    struct Case
    {
        const char *name;
        std::optional<QString> cursor;
        bool contactExists;
        std::optional<QDateTime> expected;
    };
    // The same instant that the loop below stores as the contact's updated_at: noon, local time,
    // on 28 February.
    const QDateTime edited = QDateTime::fromSecsSinceEpoch(at(2026, 2, 28), Qt::LocalTime);
    const QDateTime pulled(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
    // An empty or unreadable cursor counts as none, leaving the contact's own change to decide;
    // with neither there is no answer. The order of the two instants doesn't depend on the time
    // zone: 1 March 10:00 UTC comes after noon of 28 February everywhere.
    const Case cases[] = {
        {"no cursor", std::nullopt, true, edited},
        {"no cursor, no contact", std::nullopt, false, std::nullopt},
        {"an empty cursor", u""_qs, true, edited},
        {"an unreadable cursor", u"yesterday"_qs, true, edited},
        {"a cursor, no contact", u"2026-03-01T10:00:00Z"_qs, false, pulled.toLocalTime()},
        {"a later cursor", u"2026-03-01T10:00:00Z"_qs, true, pulled.toLocalTime()},
        {"an earlier cursor", u"2026-01-01T00:00:00Z"_qs, true, edited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scope for each case, so that a cursor or contact from the case before can't decide
        // this one.
        TestScope scope;
        if (c.contactExists)
            contact(scope, u"c1"_qs, std::nullopt, at(2026, 2, 28));
        // The cursor is the stored preference under the sync key for contacts, not the one for
        // vouchers.
        if (c.cursor)
            scope.preferences().setString(QString::fromLatin1(SyncTimestamps::keyPrefix) + u"contacts"_qs, *c.cursor);
        const std::optional<QDateTime> got =
            await(scope.appScope().service<ContactStatementRepository>().getBalanceLastUpdated(u"c1"_qs));
        // Has to be an ASSERT: past this line the expected value is dereferenced, which is valid
        // only when both sides hold one.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
            // Comparing milliseconds can't tell UTC from local time, because the instant is the
            // same. The time spec is checked as well, since it decides the clock time shown.
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
        }
    }
}

} // namespace
