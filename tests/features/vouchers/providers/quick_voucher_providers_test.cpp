/*
 * Checks how one amount between two accounts becomes a voucher of two lines, approved straight
 * away when asked. The first tests pass in recording functions in place of the repository, to see
 * which lines and which approval are requested; later ones use the real repository, the last of
 * them against a loopback server. The draft is created first and approved second, so a refused
 * approval leaves a draft behind, and the error given to the caller carries its id. The default
 * accounts, looked up by role, have a test of their own.
 */
#include "features/vouchers/providers/quick_voucher_providers.h"

#include "accounts_table.h"
#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_engine.h"
#include "db_probe.h"
#include "features/accounts/data/account_repository.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// The accounts keep their places for both types, cash as the source and customers as the
// counterpart, so the type alone decides which of them is debited.
QuickVoucher quick(const QString &type, double amount, bool autoApprove = false)
{
    QuickVoucher v;
    v.type = type;
    v.date = DateTime::fromUnixSeconds(1'780'000'000);
    v.amount = amount;
    v.source = {u"cash"_qs, u"Main cash"_qs};
    v.counterpart = {u"customers"_qs, u"Receivables"_qs};
    v.narration = u"Settled in person"_qs;
    v.contactId = u"contact-1"_qs;
    v.autoApprove = autoApprove;
    return v;
}

// Books that record what they are asked and answer as told.
struct RecordingBooks
{
    struct Created
    {
        std::optional<QString> description;
        std::vector<VoucherItemInput> lines;
        QString type;
        DateTime date;
        std::optional<QString> contactId;
    };
    std::vector<Created> created;
    QStringList approved;
    // When set, the approval throws with this text, but only after noting the id, so a refused
    // request still shows up in approved.
    std::optional<QString> approvalRefusal;

    // Both functions are coroutine lambdas that capture this, so the recording must outlive the
    // books made from it and any task still running on them.
    QuickVoucherBooks books()
    {
        return {[this](std::optional<QString> description, std::vector<VoucherItemInput> lines, QString type,
                       DateTime date, std::optional<QString> contactId) -> QCoro::Task<QString> {
                    created.push_back({description, lines, type, date, contactId});
                    co_return u"new-voucher"_qs;
                },
                [this](QString id) -> QCoro::Task<void> {
                    approved << id;
                    if (approvalRefusal)
                        throw VoucherValidationException(*approvalRefusal);
                    co_return;
                }};
    }
};

TEST(QuickVoucher, TheCashSideIsDebitedOnAReceiptAndCreditedOnAPayment)
{
    struct Case
    {
        QString type;
        QString debited;
        QString debitedName;
        QString credited;
    };
    const Case cases[] = {
        {u"RV"_qs, u"cash"_qs, u"Main cash"_qs, u"customers"_qs},
        {u"PV"_qs, u"customers"_qs, u"Receivables"_qs, u"cash"_qs},
    };
    for (const Case &c : cases) {
        RecordingBooks recording;
        EXPECT_EQ(await(createQuickVoucher(recording.books(), quick(c.type, 250.5))), u"new-voucher"_qs);
        ASSERT_EQ(recording.created.size(), 1u);
        const RecordingBooks::Created &made = recording.created[0];
        EXPECT_EQ(made.type, c.type);
        EXPECT_EQ(made.description, u"Settled in person"_qs);
        EXPECT_EQ(made.date, DateTime::fromUnixSeconds(1'780'000'000));
        EXPECT_EQ(made.contactId, u"contact-1"_qs);
        ASSERT_EQ(made.lines.size(), 2u);
        // The debit line comes first for both types. On a payment that puts the customers' line
        // ahead of the cash line.
        const VoucherItemInput &debit = made.lines[0];
        const VoucherItemInput &credit = made.lines[1];
        EXPECT_EQ(debit.accountId, c.debited);
        EXPECT_EQ(debit.accountName, c.debitedName);
        EXPECT_EQ(debit.debit, 250.5);
        EXPECT_EQ(debit.credit, 0);
        EXPECT_EQ(credit.accountId, c.credited);
        EXPECT_EQ(credit.debit, 0);
        EXPECT_EQ(credit.credit, 250.5);
        for (const VoucherItemInput &line : made.lines) {
            EXPECT_EQ(line.description, u"Settled in person"_qs);
            EXPECT_FALSE(line.costCenterId);
        }
        // quick() leaves autoApprove off unless told otherwise, and then the approval must not
        // even be asked for.
        EXPECT_TRUE(recording.approved.isEmpty());
    }
}

TEST(QuickVoucher, AutoApprovalApprovesTheNewVoucherAndARefusalReachesTheCaller)
{
    RecordingBooks approving;
    EXPECT_EQ(await(createQuickVoucher(approving.books(), quick(u"RV"_qs, 10, true))), u"new-voucher"_qs);
    EXPECT_EQ(approving.approved, QStringList{u"new-voucher"_qs});

    RecordingBooks refused;
    refused.approvalRefusal = u"Voucher must be a draft to approve"_qs;
    try {
        await(createQuickVoucher(refused.books(), quick(u"PV"_qs, 10, true)));
        ADD_FAILURE() << "a refused approval passed as success";
    } catch (const QuickVoucherApprovalFailed &failed) {
        EXPECT_EQ(failed.draftId(), u"new-voucher"_qs) << "the caller must be told which draft was left";
        // Only the end of the text is compared, which leaves the wording in front of the original
        // reason free to change.
        EXPECT_TRUE(QString::fromUtf8(failed.what()).endsWith(u"Voucher must be a draft to approve"_qs))
            << failed.what();
        // The wrapper keeps the exception it caught and can throw it again with its own type, so a
        // caller can still handle a validation refusal as one.
        try {
            failed.rethrowOriginal();
        } catch (const VoucherValidationException &e) {
            EXPECT_EQ(e.message(), u"Voucher must be a draft to approve"_qs);
        }
    }
    // The refusal neither prevents the draft nor leads to a second attempt at creating it.
    EXPECT_EQ(refused.created.size(), 1u);

    // A draft that could not be written is no approval failure: nothing was left behind.
    QuickVoucherBooks failing = approving.books();
    failing.create = [](std::optional<QString>, std::vector<VoucherItemInput>, QString, DateTime,
                        std::optional<QString>) -> QCoro::Task<QString> {
        throw VoucherValidationException(u"Account not found"_qs);
        // Never reached, but needed: without a co_return the lambda would not be a coroutine, and
        // the exception would leave the call itself instead of travelling in the task.
        co_return QString();
    };
    // The inner catch does not throw again. If the wrong exception arrives, the test reports it by
    // name and then fails once more, because no VoucherValidationException came out.
    EXPECT_THROW(
        {
            try {
                await(createQuickVoucher(failing, quick(u"RV"_qs, 10, true)));
            } catch (const QuickVoucherApprovalFailed &) {
                ADD_FAILURE() << "a failed draft was reported as a failed approval";
            }
        },
        VoucherValidationException);
}

// Refused before the repository is asked anything, so no number is drawn and nothing written.
TEST(QuickVoucher, AnAmountThatIsNotAPositiveNumberIsRefusedFirst)
{
    TestScope scope;
    signInOffline(scope);
    VoucherRepository &repository = scope.appScope().service<VoucherRepository>();
    // Two of these get past a simple comparison: NaN is neither above nor below 0, so a test for
    // amount <= 0 lets it through, and infinity is greater than 0 and has to be ruled out
    // separately.
    for (const double amount : {0.0, -0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            await(createQuickVoucher(repository, quick(u"RV"_qs, amount, true)));
            ADD_FAILURE() << "amount " << amount << " was taken";
        } catch (const VoucherValidationException &e) {
            EXPECT_EQ(e.message(), u"Amount must be greater than 0"_qs) << amount;
        }
    }
    // Looked at after all the amounts, with approval requested each time, so one stray voucher or
    // queued change from any of them fails the test.
    EXPECT_TRUE(await(scope.database().select(VouchersTable{})).empty());
    EXPECT_TRUE(queuedChanges(scope).empty());
}

// Each quick screen reads the three anew when it opens: a role given since is seen at once.
TEST(QuickVoucher, DefaultAccountsAreReadAfreshEachTime)
{
    TestScope scope;
    AccountRepository &accounts = scope.appScope().service<AccountRepository>();
    // The id also serves as code and name, which keeps the rows distinct; the role and the active
    // flag are what the lookup depends on.
    const auto store = [&](const QString &id, std::optional<QString> role, bool active = true) {
        AccountsCompanion row = AccountsCompanion::insert(id, id, id, u"asset"_qs, u"debit"_qs);
        row.defaultFor = role;
        row.active = active;
        await(scope.database().insert(row));
    };
    store(u"till"_qs, u"main_cash"_qs);
    // This account has the bank role but is inactive, so the first read must find no bank.
    store(u"old-bank"_qs, u"bank"_qs, false);

    const QuickVoucherAccounts first = await(readQuickVoucherAccounts(accounts));
    ASSERT_TRUE(first.cash);
    EXPECT_EQ(first.cash->id, u"till"_qs);
    EXPECT_FALSE(first.bank);
    EXPECT_FALSE(first.pettyCash);

    // The same repository object is asked again after these inserts, so an answer kept from the
    // first read would still lack a bank and a petty cash account.
    store(u"bank"_qs, u"bank"_qs);
    store(u"petty"_qs, u"petty_cash"_qs);
    const QuickVoucherAccounts later = await(readQuickVoucherAccounts(accounts));
    ASSERT_TRUE(later.bank);
    EXPECT_EQ(later.bank->id, u"bank"_qs);
    ASSERT_TRUE(later.pettyCash);
    EXPECT_EQ(later.pettyCash->id, u"petty"_qs);
}

} // namespace

TEST(QuickVoucher, AReceiptWhoseApprovalTheServerRefusesStaysADraftWithTheServersMessage)
{
    TestScope scope;
    LoopbackServer server(scope);
    server.signInDemo(scope);
    // The engine stays paused to the end of the test, so the server id checked below has to come
    // from the create and approve call itself.
    scope.appScope().syncEngine().pause();
    PushStore &store = server.server().pushStore();
    // The shop's cash and receivables, known to the server.
    const auto local = [&](const char *code, const QString &nature) {
        // The account is stored on both sides. The id given by the server is kept on the local
        // row, which ties the two records together.
        const qint64 serverId = store.insert(
            u"account"_qs, {{"code", code}, {"name", "Account"}, {"type", "asset"}, {"nature", nature.toStdString()}});
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        AccountsCompanion row =
            AccountsCompanion::insert(id, QString::fromLatin1(code), u"Account"_qs, u"asset"_qs, nature);
        row.serverId = QString::number(serverId);
        // A balance to start from makes a leftover posting visible: the receipt of 40 would turn
        // 100 and 100 into 140 for cash and 60 for receivables.
        row.currentBalance = 100;
        await(scope.database().insert(row));
        return id;
    };
    QuickVoucher receipt = quick(u"RV"_qs, 40, true);
    // The ids set by quick() name no account in this database, so the stored ones replace them.
    // The contact is dropped because the test stores none.
    receipt.source.id = local("1110", u"debit"_qs);
    receipt.counterpart.id = local("1130", u"debit"_qs);
    receipt.contactId.reset();
    const std::vector<nlohmann::ordered_json> before = store.records(u"vouchers"_qs);
    // Works out the id that the server will give the new draft: one above the last record, or 1 if
    // there are none, so a last id of 7 gives 8. This relies on the records being in id order and
    // on nothing else adding a voucher before the draft.
    const qint64 next = before.empty() ? 1 : before.back().at("id").get<qint64>() + 1;
    // The reply must be set up before the call, which is why the id in the path has to be known in
    // advance. Only the approval of that one voucher is scripted to fail.
    server.server().script(
        ScriptedReply::json(u"/api/v1/vouchers/%1/approve"_qs.arg(next), 422, {{"message", "The period is closed"}}));

    // Both are filled only in the catch blocks. If the approval went through, they stay empty and
    // the checks below fail.
    QString refusal;
    QString draftId;
    try {
        await(createQuickVoucher(scope.appScope().service<VoucherRepository>(), receipt));
    } catch (const QuickVoucherApprovalFailed &failed) {
        draftId = failed.draftId();
        try {
            failed.rethrowOriginal();
        } catch (const VoucherValidationException &e) {
            refusal = e.message();
        }
    }
    EXPECT_EQ(refusal, u"The period is closed");
    // Exactly one voucher is left, and it is the one the exception named, so the refusal neither
    // deleted the draft nor made a second one.
    EXPECT_EQ(texts(scope.database(), u"SELECT id FROM vouchers"_qs), QStringList{draftId});
    EXPECT_EQ(texts(scope.database(), u"SELECT status FROM vouchers"_qs), QStringList{u"draft"_qs});
    // The server took the draft and refused only its approval, so the local row keeps its server
    // id while both sides still say draft.
    EXPECT_EQ(texts(scope.database(), u"SELECT server_id FROM vouchers"_qs), QStringList{QString::number(next)});
    EXPECT_EQ(store.record(u"vouchers"_qs, next).value().at("status"), "draft");
    // The cast writes a real 100 as "100.0". Both balances must be back at their starting value.
    EXPECT_EQ(texts(scope.database(), u"SELECT CAST(current_balance AS TEXT) FROM accounts ORDER BY code"_qs),
              (QStringList{u"100.0"_qs, u"100.0"_qs}))
        << "the approval's postings were undone";
}
