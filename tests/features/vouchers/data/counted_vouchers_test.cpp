/*
 * Checks which vouchers count, first on the SQL condition itself and then through the repositories
 * that read a supplier's books. The early tests insert bare voucher rows, select with the
 * condition and compare the ids found. The later ones build a ReversedBooks, whose constructor
 * fills the test scope's database, and then ask a repository for a statement, a balance or a list.
 * Approving and reversing move the stored account balances, while rows written straight into the
 * tables do not, so counting one of those would make a statement part from the balance.
 */
#include "features/vouchers/data/counted_vouchers.h"

#include "catalogue_writes.h"
#include "test_scope.h"
#include "wait_until.h"

#include "accounts_table.h"
#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/accounts/data/account_statement_repository.h"
#include "features/contacts/data/contact_documents_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/vouchers/data/voucher_repository.h"
#include "vouchers_table.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CountedVouchers, countsTheGivenStatusesUnlessTheVoucherReversesOrWasReversed)
{
    TestScope scope;
    // Each id doubles as the voucher number, and the links name ids: "mirror" reverses the row
    // "approved". "9123" matches no row here, so a condition that looked up the reversing voucher
    // would miss it. The status alone would let "mirror", "pulled-reversed" and "reversed-at-only"
    // through to the statements; their reversal marks keep them out.
    struct Case
    {
        const char *id;
        const char *status;
        const char *reverseOf;
        const char *reversedBy;
        bool reversedAt;
        bool inStatements;
        bool inReports;
    } cases[] = {
        {"approved", "approved", nullptr, nullptr, false, true, true},
        {"posted", "posted", nullptr, nullptr, false, true, false},
        {"draft", "draft", nullptr, nullptr, false, false, false},
        {"cancelled", "cancelled", nullptr, nullptr, false, false, false},
        {"mirror", "approved", "approved", nullptr, false, false, false},
        {"pulled-reversed", "approved", nullptr, "9123", false, false, false},
        {"reversed-at-only", "posted", nullptr, nullptr, true, false, false},
        {"reversed-locally", "cancelled", nullptr, "mirror", true, false, false},
    };
    await(scope.database().run([&cases](SqlConnection &c) {
        for (const Case &k : cases) {
            VouchersCompanion row = VouchersCompanion::insert(QString::fromLatin1(k.id), QString::fromLatin1(k.id),
                                                              u"JV"_qs, DateTime::fromUnixSeconds(1000));
            row.status = QString::fromLatin1(k.status);
            // The three reversal columns are assigned only where the case gives a value, so an
            // ordinary voucher has no mark at all rather than an empty text.
            if (k.reverseOf)
                row.reverseOfId = QString::fromLatin1(k.reverseOf);
            if (k.reversedBy)
                row.reversedByVoucherId = QString::fromLatin1(k.reversedBy);
            if (k.reversedAt)
                row.reversedAt = DateTime::fromUnixSeconds(2000);
            c.insert(row);
        }
    }));
    const auto counted = [&scope](const CountedVouchers &which) {
        // The condition text is built before the query is handed over, so the inner lambda owns
        // its string and needs no reference to `which`. The alias passed in must be the one the
        // FROM clause gives the table, here "v".
        return await(scope.database().run([where = which.where(u"v")](SqlConnection &c) {
            QStringList ids;
            for (const SqlRow &row : c.select(u"SELECT v.id FROM vouchers v WHERE "_qs + where, {}))
                ids << row.text(u"id");
            return ids;
        }));
    };
    const QStringList statements = counted(CountedVouchers::statements());
    const QStringList reports = counted(CountedVouchers::reports());
    // Membership is compared both ways, so a voucher wrongly counted fails as well as one wrongly
    // left out: "posted" must be in the statements and absent from the reports.
    for (const Case &k : cases) {
        EXPECT_EQ(statements.contains(QString::fromLatin1(k.id)), k.inStatements) << k.id;
        EXPECT_EQ(reports.contains(QString::fromLatin1(k.id)), k.inReports) << k.id;
    }
}

TEST(CountedVouchers, refusesAStatusThatIsNoPlainWord)
{
    // The condition runs with no bound arguments, so the statuses are part of the SQL text and the
    // constructor has to refuse what is not a plain lower-case word. The valid "approved" stands
    // first to show that later entries are looked at too.
    for (const QString &status : {u""_qs, u"approved'); DROP TABLE vouchers; --"_qs, u"Approved"_qs})
        EXPECT_THROW(CountedVouchers({u"approved"_qs, status}), std::invalid_argument) << status.toStdString();
    // An empty list throws as well, so there is no instance without a status to match.
    EXPECT_THROW(CountedVouchers(QStringList{}), std::invalid_argument);
}

// A supplier's books as this device leaves them: a purchase of 1000 approved here, a payment of
// 400 approved and then reversed here, two payments pulled from the server that it reversed
// while still reading "approved" (one known by its link, one by its time) and a draft. Only the
// purchase counts.
struct ReversedBooks
{
    // Declared first, so it is built before the other members and destroyed after them.
    TestScope scope;
    QString inventory, cash, payable;
    // Set before the constructor body runs, as `booked` is, because voucher() reads both while the
    // books are being built.
    const QString supplier = u"sup-noor"_qs;
    QString purchase, payment, reversal;
    // 10 March 2026 at noon, local time: before the reversal, which is dated when it is made.
    const DateTime booked =
        DateTime::fromMSecs(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch());

    struct Line
    {
        QString account;
        QString description;
    };

    ReversedBooks()
    {
        signInOffline(scope);
        scope.setOnline(false);
        inventory = account(u"1140"_qs, u"debit"_qs);
        cash = account(u"1110"_qs, u"debit"_qs);
        payable = account(u"2100"_qs, u"credit"_qs);
        ContactsCompanion contact = ContactsCompanion::insert(supplier, u"Al-Noor Trading"_qs);
        contact.isSupplier = true;
        await(scope.database().insert(contact));

        purchase = voucher(u"PURCHASE-PV-0001"_qs, u"PURCHASE_PV"_qs, u"draft"_qs, 1000, {inventory, u"Inventory"_qs},
                           {payable, u"Accounts payable"_qs});
        // Inserting the draft moved no balance. Approval posts its lines, which brings inventory
        // to the 1000 the account test expects.
        await(vouchers().approveVoucher(purchase));
        payment = voucher(u"PURCHASE-PAY-0002"_qs, u"PURCHASE_PAYMENT"_qs, u"draft"_qs, 400,
                          {payable, u"Accounts payable"_qs}, {cash, u"Cash"_qs});
        await(vouchers().approveVoucher(payment));
        // Must follow the approval: the payment takes 400 from cash and the reversal puts it back,
        // leaving 0. The reversal is a further voucher, which must not count either.
        reversal = await(vouchers().reverseVoucher(payment));

        // Inserted as already approved, without approveVoucher, so its lines exist but no stored
        // balance moves.
        const QString linked = voucher(u"PURCHASE-PAY-0003"_qs, u"PURCHASE_PAYMENT"_qs, u"approved"_qs, 250,
                                       {payable, u"Accounts payable"_qs}, {cash, u"Cash"_qs});
        const QString timed = voucher(u"PURCHASE-PAY-0004"_qs, u"PURCHASE_PAYMENT"_qs, u"approved"_qs, 30,
                                      {payable, u"Accounts payable"_qs}, {cash, u"Cash"_qs});
        // As the pull lands them: the server's mirror not pulled yet, so the link holds its
        // server id; nothing posted, the accounts' balances come from the server.
        await(scope.database().run([linked, timed, at = booked](SqlConnection &c) {
            c.execute(u"UPDATE vouchers SET server_id = '9122', synced = 1, reversed_by_voucher_id = '9123' "
                      "WHERE id = ?"_qs,
                      {linked});
            // The time is the mark here, one minute after booking and in whole seconds; the link
            // to a reversing voucher stays unset.
            c.execute(u"UPDATE vouchers SET server_id = '9124', synced = 1, reversed_at = ? WHERE id = ?"_qs,
                      {at.toUnixSeconds() + 60, timed});
            c.markTablesChanged({u"vouchers"_qs});
        }));
        // Stays a draft: counting it would bring inventory to 1075 instead of 1000.
        voucher(u"PURCHASE-PV-0005"_qs, u"PURCHASE_PV"_qs, u"draft"_qs, 75, {inventory, u"Inventory"_qs},
                {payable, u"Accounts payable"_qs});
    }

    VoucherRepository &vouchers() { return scope.appScope().service<VoucherRepository>(); }

    QString account(const QString &code, const QString &nature)
    {
        // Code "1140" gives the id "acc-1140", which the voucher lines then refer to.
        const QString id = u"acc-"_qs + code;
        AccountsCompanion row = AccountsCompanion::insert(id, code, u"Account "_qs + code, u"asset"_qs, nature);
        row.synced = true;
        await(scope.database().insert(row));
        return id;
    }

    // A voucher of the supplier: `amount` debited on the first line's account, credited on the
    // second's.
    QString voucher(const QString &number, const QString &type, const QString &status, double amount,
                    const Line &debited, const Line &credited)
    {
        // The id comes from the number: "PURCHASE-PV-0001" becomes "v-purchase-pv-0001", and its
        // lines add "-1" and "-2". Numbers must therefore differ within one set of books.
        const QString id = u"v-"_qs + number.toLower();
        VouchersCompanion row = VouchersCompanion::insert(id, number, type, booked);
        row.status = status;
        row.contactId = supplier;
        row.totalAmount = amount;
        row.createdAt = booked;
        await(scope.database().run([row, id, amount, debited, credited](SqlConnection &c) {
            c.insert(row);
            int n = 0;
            // Writes the same amount once as a debit and once as a credit, so the voucher
            // balances: the purchase gets 1000 / 0 on inventory and 0 / 1000 on payable.
            for (const auto &[line, debit, credit] :
                 {std::tuple{debited, amount, 0.0}, std::tuple{credited, 0.0, amount}}) {
                VoucherItemsCompanion item =
                    VoucherItemsCompanion::insert(id + u"-"_qs + QString::number(++n), id, line.account, line.account);
                item.debit = debit;
                item.credit = credit;
                item.description = line.description;
                c.insert(item);
            }
            c.markTablesChanged({u"vouchers"_qs, u"voucher_items"_qs});
        }));
        return id;
    }

    double stored(const QString &account)
    {
        // Reads the balance kept on the account's row instead of summing lines, which makes it an
        // independent figure to hold a statement against. The account must exist, since the result
        // is dereferenced at once.
        return await(scope.database().run([account](SqlConnection &c) {
            return c.selectSingle<AccountsTable>(u"id = ?"_qs, {account})->currentBalance;
        }));
    }
};

// The entries' voucher numbers, as a failure prints them.
std::string numbersOf(const std::vector<StatementEntry> &entries)
{
    // Keeps the order of the entries and gives an empty string for none, which is what the cash
    // account expects.
    QStringList numbers;
    for (const StatementEntry &entry : entries)
        numbers << entry.voucherNumber;
    return numbers.join(u", "_qs).toStdString();
}

TEST(CountedVouchersBooks, theContactsStatementCountsThePurchaseAlone)
{
    ReversedBooks books;
    ContactStatementRepository &statements = books.scope.appScope().service<ContactStatementRepository>();

    const std::vector<StatementEntry> entries = await(statements.getStatement(books.supplier));
    // Stops the test on a mismatch, because back() below needs at least one entry.
    ASSERT_EQ(numbersOf(entries), "PURCHASE-PV-0001");
    EXPECT_DOUBLE_EQ(entries.back().credit, 1000);
    // The balance is debit less credit: 0 - 1000. With the 400 payment counted and its reversal
    // left out it would be -600.
    EXPECT_DOUBLE_EQ(entries.back().balance, -1000) << "owed for the purchase, the reversed payment undone";

    const ContactBalanceSummary summary = await(statements.getBalance(books.supplier));
    // The totals show what the balance cannot: counting both the payment and its reversal would
    // still give -1000, but with 400 debited and 1400 credited.
    EXPECT_DOUBLE_EQ(summary.totalDebit, 0);
    EXPECT_DOUBLE_EQ(summary.totalCredit, 1000);
    EXPECT_DOUBLE_EQ(summary.balance, -1000);
}

TEST(CountedVouchersBooks, anAccountsStatementClosesAndOpensOnItsStoredBalance)
{
    ReversedBooks books;
    AccountStatementRepository &statements = books.scope.appScope().service<AccountStatementRepository>();
    // After the reversal, which is dated today: everything before it is the opening.
    const DateTime tomorrow = LocalDays::startOfDay(DateTime::now()).addSecs(36 * 3600);
    const struct
    {
        QString account;
        double stored;
        const char *numbers;
    } cases[] = {
        {books.inventory, 1000, "PURCHASE-PV-0001"},
        {books.cash, 0, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.account.toStdString());
        ASSERT_DOUBLE_EQ(books.stored(k.account), k.stored) << "approved and reversed here, posted here";
        const AccountStatementResult all = await(statements.getStatementLocal(k.account, std::nullopt, std::nullopt));
        EXPECT_EQ(numbersOf(all.entries), k.numbers);
        // With no date limits the closing balance has to match the stored one. Cash would close at
        // -280 if the two pulled payments, 250 and 30, were counted.
        EXPECT_DOUBLE_EQ(all.closingBalance, k.stored);

        // Thirty-six hours from the start of today is about noon tomorrow, so the purchase falls
        // before the period: inventory opens at 1000, has no entries and closes at 1000.
        const AccountStatementResult later = await(statements.getStatementLocal(k.account, tomorrow, std::nullopt));
        EXPECT_TRUE(later.entries.empty());
        EXPECT_DOUBLE_EQ(later.openingBalance, k.stored);
        EXPECT_DOUBLE_EQ(later.closingBalance, k.stored);
    }
}

TEST(CountedVouchersBooks, theSuppliersPurchasesListThePurchaseAlone)
{
    ReversedBooks books;
    // Empty until the first delivery, which tells "nothing read yet" from "read, and no rows".
    // Declared before the watch, so it outlives the callback that writes to it.
    std::optional<std::vector<ContactPurchaseEntry>> rows;
    auto watch = books.scope.appScope().service<ContactDocumentsRepository>().watchPurchases(
        books.supplier, [&rows](const std::vector<ContactPurchaseEntry> &read) { rows = read; });
    ASSERT_TRUE(waitUntil([&rows] { return rows.has_value(); }));
    // The draft of 75 has the same type as the purchase, so the type cannot keep it out of the
    // list; its status must.
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().id, books.purchase);
    EXPECT_DOUBLE_EQ(rows->front().amount, 1000);
}

} // namespace
