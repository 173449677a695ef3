/*
 * Drives the approval, reversal and deletion of vouchers and checks the local rows, the account
 * balances, the sync queue and what a loopback server received. Apart from the table for the
 * posting rule, a test builds a Books, brings a voucher into the state it needs, calls the
 * repository and reads the outcome back. A change is refused by local rules first; one the server
 * refuses is undone, and one that gets no usable reply stands on the device with a pending queue
 * row. An engine from pusher(), run by drain(), then sends such rows under the key of the direct
 * post, so that the server acts once.
 */
#include "features/vouchers/data/voucher_repository.h"

#include "catalogue_writes.h"
#include "db_probe.h"
#include "loopback_server.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "accounts_table.h"
#include "core/db/app_database.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_engine.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_posting.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Without braces the id can stand as it is inside an endpoint's %LOCAL_ placeholder, which tests
// compare as text.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One line to be written on a voucher. The account is the local id, not the server's, and it need
// not exist: the first approval test uses an unknown one on purpose.
struct Line
{
    QString account;
    double debit = 0;
    double credit = 0;
};

// The defaults give a draft without lines or server id. It is marked synced although the server
// may not know it, so that a test can see the workflow clear the flag.
struct VoucherShape
{
    QString status = u"draft"_qs;
    QString type = u"RV"_qs;
    QString number = u"RV-0042"_qs;
    std::optional<QString> serverId;
    std::vector<Line> lines;
    bool synced = true;
};

// A shop's books written as rows: a cash account, a customer account and a revenue account,
// and vouchers on them. Every scope here is signed in; the scope's own engine never pushes on
// its own, so what reaches the server is what the workflow posts and what a test pushes.
struct Books
{
    // Declared before the server, which is built on it, so that the server is destroyed first.
    TestScope scope;
    std::unique_ptr<LoopbackServer> server;
    // Local ids of the accounts; on the server they are 11, 12 and 13.
    QString cash, customer, revenue;

    // offline: signed in to a shop where nothing answers; else to the loopback server.
    explicit Books(bool withServer)
    {
        if (withServer) {
            server = std::make_unique<LoopbackServer>(scope);
            server->signInDemo(scope);
            // With the engine paused, a row left pending stays so until the test drains it with an
            // engine of its own.
            scope.appScope().syncEngine().pause();
        } else {
            signInOffline(scope);
        }
        // The expected balances start from 500, 200 and 0, in the order cash, customer, revenue.
        // The server ids must agree with the account_id values in receiptOnServer.
        cash = addAccount(u"1110"_qs, u"debit"_qs, 500, u"11"_qs);
        customer = addAccount(u"1130"_qs, u"debit"_qs, 200, u"12"_qs);
        revenue = addAccount(u"4100"_qs, u"credit"_qs, 0, u"13"_qs);
    }

    VoucherRepository &vouchers() { return scope.appScope().service<VoucherRepository>(); }
    // Needs Books(true): without a server the pointer is null.
    PushStore &store() { return server->server().pushStore(); }

    // The same asset text is given for the revenue account too; the posting rule tested below
    // takes only the nature, the debit and the credit.
    QString addAccount(const QString &code, const QString &nature, double balance, std::optional<QString> serverId)
    {
        const QString id = newId();
        AccountsCompanion row = AccountsCompanion::insert(id, code, u"Account "_qs + code, u"asset"_qs, nature);
        row.currentBalance = balance;
        row.serverId = std::move(serverId);
        // Synced to begin with, so that counting the unsynced accounts later finds just those an
        // approval touched.
        row.synced = true;
        await(scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }

    // Writes the voucher and its lines in one run and moves no balance, whatever the status. A
    // receipt written as approved therefore leaves cash at 500, and reversing it gives 400, not
    // 500.
    QString addVoucher(const VoucherShape &shape)
    {
        const QString id = newId();
        VouchersCompanion row =
            VouchersCompanion::insert(id, shape.number, shape.type, DateTime::fromUnixSeconds(1000));
        row.status = shape.status;
        row.serverId = shape.serverId;
        row.synced = shape.synced;
        double total = 0;
        // The total is the debit side alone: a receipt of 100 against 100 has a total of 100, not
        // 200.
        for (const Line &l : shape.lines)
            total += l.debit;
        row.totalAmount = total;
        row.description = u"Receipt"_qs;
        await(scope.database().run([row, id, shape](SqlConnection &c) {
            c.insert(row);
            for (const Line &l : shape.lines) {
                VoucherItemsCompanion line = VoucherItemsCompanion::insert(newId(), id, l.account, u"line"_qs);
                line.debit = l.debit;
                line.credit = l.credit;
                // The memo and the cost centre are here for the reversal test, which expects the
                // mirror to take over the first and not the second.
                line.description = u"memo"_qs;
                line.costCenterId = u"cc-1"_qs;
                c.insert(line);
            }
        }));
        return id;
    }

    // A receipt: cash debit 100, customer credit 100.
    QString receipt(const QString &status, std::optional<QString> serverId = {})
    {
        VoucherShape shape;
        shape.status = status;
        shape.serverId = std::move(serverId);
        // Both accounts have debit nature, so approving this takes cash from 500 to 600 and the
        // customer from 200 down to 100.
        shape.lines = {{cash, 100, 0}, {customer, 0, 100}};
        return addVoucher(shape);
    }

    // A receipt the server holds too, in the given status; the local row carries its id.
    QString receiptOnServer(const QString &status)
    {
        // The server's lines name the accounts by their server ids, 11 for cash and 12 for the
        // customer. The id that the insert returns is stored as text on the local row, which makes
        // the two copies one voucher.
        const qint64 serverId = store().insert(
            u"vouchers"_qs,
            json{{"type", "RV"},
                 {"status", status.toStdString()},
                 {"voucher_no", "RV-0042"},
                 {"amount", 100.0},
                 {"voucher_items", json::array({json{{"account_id", 11}, {"debit", 100.0}, {"credit", 0.0}},
                                                json{{"account_id", 12}, {"debit", 0.0}, {"credit", 100.0}}})}});
        return receipt(status, QString::number(serverId));
    }

    // The account must exist, as the row found is dereferenced without a check.
    double balance(const QString &account)
    {
        return await(scope.database().run([account](SqlConnection &c) {
            return c.selectSingle<AccountsTable>(u"id = ?"_qs, {account})->currentBalance;
        }));
    }
    std::vector<double> balances() { return {balance(cash), balance(customer), balance(revenue)}; }
    // value() throws on an empty result, so asking for a deleted or unknown voucher fails the test
    // at this point.
    Voucher voucher(const QString &id) { return await(vouchers().getById(id)).value(); }
    std::vector<SyncQueueData> queue() { return queuedChanges(scope); }
    // Turns a refusal into its message. QCoro holds an exception thrown inside a task until the
    // task is awaited, so the caller may start the task outside this try block. The fallback text
    // differs from the messages the tests expect, so a call that wrongly goes through fails the
    // comparison; other exceptions pass on to the test.
    QString validationError(QCoro::Task<void> &&task)
    {
        try {
            await(std::move(task));
        } catch (const VoucherValidationException &e) {
            return e.message();
        }
        return u"(no refusal)"_qs;
    }
    // Kept apart from validationError because reverseVoucher gives back the mirror's id, so its
    // task is not a Task of void.
    QString reversalError(const QString &id)
    {
        try {
            await(vouchers().reverseVoucher(id));
        } catch (const VoucherValidationException &e) {
            return e.message();
        }
        return u"(no refusal)"_qs;
    }
    // A 429 is tried again once by the client, so it is answered twice.
    void script(const QString &path, int status, const json &body)
    {
        ScriptedReply reply = ScriptedReply::json(u"/api/v1"_qs + path, status, body);
        // The script is used up by the direct post, so that a later push gets the server's own
        // answer.
        reply.times = status == 429 ? 2 : 1;
        server->server().script(reply);
    }
    // Requests answered by a script count too: a failed direct post and its later push give 2.
    qsizetype requestsTo(const QString &path) { return server->server().requestsTo(u"/api/v1"_qs + path).size(); }
};

// An engine of the test's own that pushes only when asked.
std::unique_ptr<SyncEngine> pusher(TestScope &scope)
{
    // An hour after an enqueue is longer than a test should run, so nothing goes out until drain()
    // asks for it. The replaced wait returns at once, so a pause the engine makes through it costs
    // no time.
    SyncEngine::Timing timing;
    timing.afterEnqueue = std::chrono::hours(1);
    timing.wait = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    return std::make_unique<SyncEngine>(scope.appScope(), timing, &DateTime::now);
}

// Waiting for the push is not enough: reports may still be in flight, and the queue is read only
// once the engine is idle. The assertion returns from this helper alone, so after a timeout the
// calling test is marked failed but runs on.
void drain(SyncEngine &engine)
{
    await(engine.pushPending());
    ASSERT_TRUE(waitUntil([&] { return engine.reportsInFlight() == 0 && !engine.isBusy(); }));
}

} // namespace

// A debit account changes by debit less credit, a credit account by credit less debit. The unknown
// nature is treated like credit: 30 against 10 gives 10 - 30 = -20.
TEST(VoucherPostingRule, aLineMovesItsAccountByItsNature)
{
    struct Case
    {
        const char *nature;
        double debit, credit, change;
    } cases[] = {
        {"debit", 100, 0, 100},   {"debit", 0, 100, -100}, {"credit", 0, 100, 100},
        {"credit", 100, 0, -100}, {"other", 30, 10, -20},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VoucherPosting::change(QString::fromLatin1(c.nature), c.debit, c.credit), c.change)
            << c.nature << " " << c.debit << "/" << c.credit;
}

TEST(VoucherApproval, postsEachLineByItsAccountsNatureAndMarksTheAccountsUnsynced)
{
    Books books(false);
    books.scope.setOnline(false);
    VoucherShape sale;
    // Cash goes from 500 to 600, revenue, a credit account, from 0 to 100, and the customer from
    // 200 to 195. The line of 5 on an unknown account neither moves a balance nor stops the
    // approval.
    sale.lines = {{books.cash, 100, 0}, {books.revenue, 0, 100}, {newId(), 5, 0}, {books.customer, 0, 5}};
    const QString id = books.addVoucher(sale);

    await(books.vouchers().approveVoucher(id));

    EXPECT_EQ(books.balances(), (std::vector<double>{600, 195, 100})) << "a line on a missing account moves nothing";
    EXPECT_EQ(books.voucher(id).status, u"approved");
    EXPECT_FALSE(books.voucher(id).synced);
    // Three, as the unknown account has no row to mark.
    EXPECT_EQ(count(books.scope.database(), u"accounts"_qs, u"synced = 0"_qs), 3);
}

TEST(VoucherApproval, refusesInOrderAndWritesNothing)
{
    Books books(false);
    const QString approved = books.receipt(u"approved"_qs);
    VoucherShape empty;
    const QString noLines = books.addVoucher(empty);
    // This voucher breaks two rules at once, so the refusal it gets shows that the status is
    // checked before the lines.
    VoucherShape emptyApproved;
    emptyApproved.status = u"approved"_qs;
    const QString approvedNoLines = books.addVoucher(emptyApproved);

    const struct
    {
        QString id;
        const char *refusal;
    } cases[] = {
        {newId(), "Voucher not found"},
        {approved, "Only draft vouchers can be approved"},
        {approvedNoLines, "Only draft vouchers can be approved"},
        {noLines, "Voucher has no items"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(books.validationError(books.vouchers().approveVoucher(c.id)), QString::fromLatin1(c.refusal));
    EXPECT_EQ(books.balances(), (std::vector<double>{500, 200, 0}));
    EXPECT_TRUE(books.queue().empty());
}

TEST(VoucherApproval, withoutAServerIdQueuesTheApprovalBehindTheCreation)
{
    Books books(false);
    const QString id = books.receipt(u"draft"_qs);

    await(books.vouchers().approveVoucher(id));

    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 1u);
    // No server id is known yet, so the endpoint carries the local id in a placeholder. The round
    // trip tests below show the push sending such a row to the path with the real id.
    EXPECT_EQ(queue[0].endpoint, u"/vouchers/%LOCAL_"_qs + id + u"%/approve"_qs);
    EXPECT_EQ(queue[0].method, u"POST");
    EXPECT_EQ(queue[0].operation, u"update");
    EXPECT_EQ(queue[0].entityType, u"voucher");
    EXPECT_EQ(queue[0].entityId, id);
    EXPECT_EQ(queue[0].payload, uR"({"status":"approved"})");
    // The key is made from the voucher's local id alone, so it comes out the same before and after
    // the server id is known.
    EXPECT_EQ(queue[0].idempotencyKey, u"approve-voucher-"_qs + id);
    EXPECT_EQ(queue[0].status, u"pending");
}

TEST(VoucherApproval, offlineIsQueuedUnderTheDirectPostsKey)
{
    Books books(true);
    books.scope.setOnline(false);
    const QString id = books.receiptOnServer(u"draft"_qs);
    const Voucher before = books.voucher(id);

    await(books.vouchers().approveVoucher(id));

    // Offline, no direct post is tried even though the server id is known. The queue row already
    // has the final path, and the approval counts locally at once.
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + *before.serverId + u"/approve"_qs), 0);
    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].endpoint, u"/vouchers/"_qs + *before.serverId + u"/approve"_qs);
    EXPECT_EQ(queue[0].idempotencyKey, u"approve-voucher-"_qs + id);
    EXPECT_EQ(queue[0].status, u"pending");
    EXPECT_EQ(books.voucher(id).status, u"approved");
    EXPECT_EQ(books.balance(books.cash), 600);
}

// There are three outcomes. Success completes the queue row and marks the voucher synced. A 400 or
// 422 undoes the approval, balances included, and removes the row. A 500 or 429 says nothing
// final, so the approval stands unsynced and its row stays pending.
TEST(VoucherApproval, theServersAnswerSettlesTheApproval)
{
    struct Case
    {
        const char *what;
        // 0 scripts nothing and leaves the answer to the server itself.
        int status;
        json body;
        // Expected afterwards.
        const char *refusal;
        const char *voucherStatus;
        bool synced;
        // Expected status of the one queue row; empty when no row may be left.
        const char *row;
    } cases[] = {
        {"accepted", 0, nullptr, "", "approved", true, "completed"},
        {"refused with a message", 422, json{{"message", "Period is closed"}}, "Period is closed", "draft", true, ""},
        {"refused without one", 422, json{{"error", 7}}, "Server rejected approval", "draft", true, ""},
        {"refused with a message that is no text", 400, json{{"message", 12}}, "Server rejected approval", "draft",
         true, ""},
        {"failed", 500, json{{"message", "boom"}}, "", "approved", false, "pending"},
        {"rate limited", 429, json{{"message", "slow down"}}, "", "approved", false, "pending"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Books books(true);
        const QString id = books.receiptOnServer(u"draft"_qs);
        const QString path = u"/vouchers/"_qs + *books.voucher(id).serverId + u"/approve"_qs;
        if (c.status)
            books.script(path, c.status, c.body);

        const QString refusal = books.validationError(books.vouchers().approveVoucher(id));

        EXPECT_EQ(refusal, *c.refusal ? QString::fromUtf8(c.refusal) : u"(no refusal)"_qs);
        const Voucher after = books.voucher(id);
        EXPECT_EQ(after.status, QString::fromLatin1(c.voucherStatus));
        // After a refusal the flag is true again, as it was before the approval.
        EXPECT_EQ(after.synced, c.synced);
        const bool posted = QString::fromLatin1(c.voucherStatus) == u"approved";
        // An approval moves 100: cash 500 + 100 and customer 200 - 100. An undone one must give
        // back both.
        EXPECT_EQ(books.balances(), posted ? (std::vector<double>{600, 100, 0}) : (std::vector<double>{500, 200, 0}));
        const auto queue = books.queue();
        if (*c.row) {
            ASSERT_EQ(queue.size(), 1u);
            EXPECT_EQ(queue[0].status, QString::fromLatin1(c.row));
            EXPECT_EQ(queue[0].idempotencyKey, u"approve-voucher-"_qs + id);
        } else {
            EXPECT_TRUE(queue.empty()) << "an undone refusal leaves nothing to send";
        }
        const auto sent = books.server->server().requestsTo(u"/api/v1"_qs + path);
        // The client's second try after a 429 makes two requests out of one approval, still with a
        // single queue row.
        ASSERT_EQ(sent.size(), c.status == 429 ? 2 : 1);
        EXPECT_EQ(sent[0].header("Idempotency-Key"), (u"approve-voucher-"_qs + id).toUtf8());
    }
}

TEST(VoucherApproval, aReplyThatNeverComesIsHandedBackToTheQueue)
{
    Books books(false);
    // The scope is not switched offline here and the voucher has a server id, so nothing local
    // holds back a direct post; the shop simply never answers. Silence is not a refusal, so the
    // approval must stand.
    const QString id = books.receipt(u"draft"_qs, u"77"_qs);

    await(books.vouchers().approveVoucher(id));

    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].status, u"pending");
    EXPECT_EQ(books.voucher(id).status, u"approved");
}

TEST(VoucherApproval, aFailedApprovalReachesTheServerOnceThroughThePush)
{
    Books books(true);
    const QString id = books.receiptOnServer(u"draft"_qs);
    const qint64 serverId = books.voucher(id).serverId->toLongLong();
    // Scripted once only, so the push that follows is handled by the server itself.
    books.script(u"/vouchers/"_qs + QString::number(serverId) + u"/approve"_qs, 500, json{{"message", "down"}});
    await(books.vouchers().approveVoucher(id));

    auto engine = pusher(books.scope);
    drain(*engine);

    EXPECT_EQ(books.store().record(u"vouchers"_qs, serverId).value()["status"], "approved");
    EXPECT_EQ(books.queue()[0].status, u"completed");
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + QString::number(serverId) + u"/approve"_qs), 2)
        << "the scripted failure, then the push";
    EXPECT_EQ(books.balance(books.cash), 600) << "posted once";
}

TEST(VoucherReversal, refusesInOrderAndWritesNothing)
{
    Books books(false);
    const QString draft = books.receipt(u"draft"_qs);
    const QString rv = books.receipt(u"approved"_qs);
    // A real reversal supplies two of the cases: the original, now cancelled, and the mirror,
    // which is approved and must be refused all the same. It also leaves the one queue row that
    // the last check allows for.
    const QString reversal = await(books.vouchers().reverseVoucher(rv));
    VoucherShape reversedByServer;
    reversedByServer.status = u"approved"_qs;
    reversedByServer.lines = {{books.cash, 1, 0}, {books.customer, 0, 1}};
    const QString linked = books.addVoucher(reversedByServer);
    // Only the date is set and the status stays approved, so the status check lets this voucher
    // through and the date alone must stop a second reversal.
    execute(books.scope.database(), u"UPDATE vouchers SET reversed_at = 5 WHERE id = ?"_qs, {linked});
    VoucherShape emptyApproved;
    emptyApproved.status = u"approved"_qs;
    const QString noLines = books.addVoucher(emptyApproved);
    // Counted after the reversal made above, so that only a voucher written by one of the refused
    // calls would show.
    const qint64 vouchersBefore = count(books.scope.database(), u"vouchers"_qs);

    const struct
    {
        QString id;
        const char *refusal;
    } cases[] = {
        {newId(), "Voucher not found"},
        {draft, "Only approved vouchers can be reversed"},
        {rv, "Only approved vouchers can be reversed"},
        {reversal, "Cannot reverse a reversal voucher"},
        {linked, "Voucher already reversed"},
        {noLines, "Voucher has no items"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(books.reversalError(c.id), QString::fromLatin1(c.refusal));
    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs), vouchersBefore);
    EXPECT_EQ(count(books.scope.database(), u"sync_queue"_qs), 1) << "the one reversal that went through";
}

TEST(VoucherReversal, theMirrorVoucherUndoesTheApprovalOfRV0042)
{
    Books books(false);
    books.scope.setOnline(false);
    const std::vector<double> beforeApproval = books.balances();
    const QString rv = books.receipt(u"draft"_qs, u"5"_qs);
    await(books.vouchers().approveVoucher(rv));
    // Taken in whole seconds before the call, so the mirror's date can be equal or later but not
    // earlier.
    const qint64 started = DateTime::now().toUnixSeconds();

    const QString reversalId = await(books.vouchers().reverseVoucher(rv));

    // The approval took cash to 600 and the customer to 100; the mirror's swapped lines bring back
    // 500 and 200.
    EXPECT_EQ(books.balances(), beforeApproval);
    const Voucher original = books.voucher(rv);
    // The device writes cancelled by itself. The word reversed comes from the server, and offline
    // there is no answer to take it from.
    EXPECT_EQ(original.status, u"cancelled");
    EXPECT_EQ(original.reversedByVoucherId, reversalId);
    ASSERT_TRUE(original.reversedAt.has_value());
    EXPECT_FALSE(original.synced);
    const Voucher reversal = books.voucher(reversalId);
    EXPECT_EQ(reversal.type, u"RV");
    EXPECT_EQ(reversal.status, u"approved");
    EXPECT_EQ(reversal.description, u"Reversal of RV-0042"_qs);
    EXPECT_EQ(reversal.reverseOfId, rv);
    EXPECT_EQ(reversal.totalAmount, 100);
    // The mirror is a local voucher until the server names its own, so it starts without a server
    // id.
    EXPECT_FALSE(reversal.serverId.has_value());
    EXPECT_GE(reversal.voucherDate.toUnixSeconds(), started);
    EXPECT_EQ(reversal.voucherDate.toUnixSeconds(), original.reversedAt->toUnixSeconds());
    EXPECT_NE(reversal.voucherNumber, u"RV-0042");

    const auto mirror = await(books.vouchers().getVoucherItems(reversalId));
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(mirror[0].accountId, books.cash);
    EXPECT_EQ(mirror[0].debit, 0);
    EXPECT_EQ(mirror[0].credit, 100);
    EXPECT_EQ(mirror[0].description, u"memo"_qs);
    EXPECT_FALSE(mirror[0].costCenterId.has_value()) << "the cost centre is not copied";
    EXPECT_EQ(mirror[1].accountId, books.customer);
    EXPECT_EQ(mirror[1].debit, 100);

    // Neither half of the pair can be reversed again. The mirror is approved, so it takes the rule
    // on reversals to stop it; the original is stopped by its status.
    EXPECT_EQ(books.reversalError(reversalId), u"Cannot reverse a reversal voucher");
    EXPECT_EQ(books.reversalError(rv), u"Only approved vouchers can be reversed");

    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 2u);
    // The approval's row comes first and must stay ahead, as the reversal only makes sense to the
    // server once the voucher is approved.
    const SyncQueueData &queued = queue[1];
    EXPECT_EQ(queued.endpoint, u"/vouchers/5/reverse");
    EXPECT_EQ(queued.entityId, rv);
    EXPECT_EQ(queued.status, u"pending");
    // A reversal's key is the mirror's local id, while an approval's is built from the voucher's
    // own id.
    EXPECT_EQ(queued.idempotencyKey, reversalId) << "the same key as the direct post";
    const json payload = json::parse(queued.payload.toStdString());
    // The time is not known beforehand, so the expected object borrows it from the payload and its
    // form is checked below. ordered_json keeps the order of insertion, so comparing the dumps
    // also fixes the order of the members.
    EXPECT_EQ(payload.dump(), json({{"status", "cancelled"},
                                    {"reversed_at", payload["reversed_at"]},
                                    {"local_reversal_id", reversalId.toStdString()}})
                                  .dump());
    const QString reversedAt = QString::fromStdString(payload["reversed_at"].get<std::string>());
    // Date and time are joined by a T and carry no trailing Z, the ISO 8601 mark for UTC.
    EXPECT_TRUE(reversedAt.contains(u'T') && !reversedAt.endsWith(u'Z')) << s(reversedAt);
}

TEST(VoucherReversal, withoutAServerIdQueuesItOnThePlaceholder)
{
    Books books(false);
    const QString rv = books.receipt(u"approved"_qs);

    const QString reversalId = await(books.vouchers().reverseVoucher(rv));

    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 1u);
    // Without a server id there is no path to post to, so the reversal waits on the placeholder
    // just as an approval does.
    EXPECT_EQ(queue[0].endpoint, u"/vouchers/%LOCAL_"_qs + rv + u"%/reverse"_qs);
    EXPECT_EQ(queue[0].idempotencyKey, reversalId);
    EXPECT_EQ(queue[0].status, u"pending");
}

// A success status completes the queue row even when the body is of no use, and the members of the
// answer are taken over only where they are usable. Otherwise the original stays cancelled and
// linked to the mirror's local id. A 400 or 422 removes the whole reversal, and a 500 leaves it
// standing with a pending row.
TEST(VoucherReversal, theServersAnswerSettlesTheReversal)
{
    struct Case
    {
        const char *what;
        int status;
        json body;
        const char *refusal;
        // The original afterwards; "" for the reversal's local id as its link.
        const char *originalStatus;
        // The text mirror stands for the id the server gave its own mirror, known only while the
        // test runs. A dash means the reversal was undone and no link may remain.
        const char *reversedBy;
        // The reversal's server id, "" for none.
        const char *reversalServerId;
        const char *row;
    } cases[] = {
        {"accepted", 0, nullptr, "", "reversed", "mirror", "mirror", "completed"},
        {"accepted with ids as text", 200,
         json{{"original", {{"status", "reversed"}, {"reversed_by_voucher_id", "900"}}}, {"data", {{"id", "900"}}}}, "",
         "reversed", "900", "900", "completed"},
        {"accepted with members of the wrong type", 200,
         json{{"original", {{"status", 3}, {"reversed_by_voucher_id", json::object()}}}, {"data", {{"id", 1.5}}}}, "",
         "cancelled", "", "", "completed"},
        {"accepted with an id that would steer a path", 200,
         json{{"original", {{"reversed_by_voucher_id", "../1"}}}, {"data", {{"id", "%LOCAL_x%"}}}}, "", "cancelled", "",
         "", "completed"},
        {"accepted with a body that is no object", 200, json::array({1}), "", "cancelled", "", "", "completed"},
        {"refused with a message", 422, json{{"message", "Period is closed"}}, "Period is closed", "approved", "-", "",
         ""},
        {"refused without one", 400, json::object(), "Server rejected reversal", "approved", "-", "", ""},
        {"failed", 500, json{{"message", "boom"}}, "", "cancelled", "", "", "pending"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Books books(true);
        const QString rv = books.receiptOnServer(u"approved"_qs);
        const QString serverId = *books.voucher(rv).serverId;
        const QString path = u"/vouchers/"_qs + serverId + u"/reverse"_qs;
        if (c.status)
            books.script(path, c.status, c.body);
        const qint64 vouchersBefore = count(books.scope.database(), u"vouchers"_qs);

        QString reversalId;
        QString refusal = u"(no refusal)"_qs;
        try {
            reversalId = await(books.vouchers().reverseVoucher(rv));
        } catch (const VoucherValidationException &e) {
            refusal = e.message();
        }

        EXPECT_EQ(refusal, *c.refusal ? QString::fromUtf8(c.refusal) : u"(no refusal)"_qs);
        const Voucher original = books.voucher(rv);
        EXPECT_EQ(original.status, QString::fromLatin1(c.originalStatus));
        const auto sent = books.server->server().requestsTo(u"/api/v1"_qs + path);
        ASSERT_EQ(sent.size(), 1);
        // When the server itself handled the reversal, its mirror is the last voucher it stored.
        // The scripted cases compute this value too but do not use it.
        const QString mirrorServerId =
            QString::number(books.store().records(u"vouchers"_qs).back()["id"].get<qint64>());
        if (QString::fromLatin1(c.reversedBy) == u"-") {
            // Undone: the mirror, its lines, the balances and the queue row all gone.
            EXPECT_FALSE(original.reversedByVoucherId.has_value());
            EXPECT_FALSE(original.reversedAt.has_value());
            EXPECT_TRUE(original.synced);
            EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs), vouchersBefore);
            // The two lines left are the receipt's own.
            EXPECT_EQ(count(books.scope.database(), u"voucher_items"_qs), 2);
            EXPECT_EQ(books.balances(), (std::vector<double>{500, 200, 0}));
            EXPECT_TRUE(books.queue().empty());
            // A refused call returned no reversal id, so there is no mirror to look up below.
            continue;
        }
        EXPECT_EQ(sent[0].header("Idempotency-Key"), reversalId.toUtf8());
        // The receipt was written as approved without posting, so the mirror takes cash from 500
        // to 400 and the customer from 200 to 300.
        EXPECT_EQ(books.balances(), (std::vector<double>{400, 300, 0})) << "the mirror posted once";
        const QString reversedBy = QString::fromLatin1(c.reversedBy);
        EXPECT_EQ(original.reversedByVoucherId, reversedBy == u"mirror" ? mirrorServerId
                                                : reversedBy.isEmpty()  ? reversalId
                                                                        : reversedBy);
        const QString expectedServerId = QString::fromLatin1(c.reversalServerId);
        const Voucher reversal = books.voucher(reversalId);
        if (expectedServerId.isEmpty()) {
            EXPECT_FALSE(reversal.serverId.has_value());
            EXPECT_FALSE(reversal.synced);
        } else {
            EXPECT_EQ(reversal.serverId, expectedServerId == u"mirror" ? mirrorServerId : expectedServerId);
            EXPECT_TRUE(reversal.synced);
        }
        // The original's flag follows the queue row, the mirror's follows its server id. With an
        // accepted answer that holds no usable id, the original is therefore synced while the
        // mirror is not.
        EXPECT_EQ(original.synced, QString::fromLatin1(c.row) == u"completed");
        const auto queue = books.queue();
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].status, QString::fromLatin1(c.row));
        EXPECT_EQ(queue[0].idempotencyKey, reversalId);
    }
}

TEST(VoucherReversal, waitsBehindAnApprovalStillInTheQueue)
{
    // A direct post would reach a server that still holds the draft and refuse the reversal.
    Books books(true);
    const QString rv = books.receiptOnServer(u"draft"_qs);
    const qint64 serverId = books.voucher(rv).serverId->toLongLong();
    // The failure leaves the approval pending in the queue while the voucher already counts as
    // approved on the device.
    books.script(u"/vouchers/"_qs + QString::number(serverId) + u"/approve"_qs, 500, json::object());
    await(books.vouchers().approveVoucher(rv));

    const QString reversalId = await(books.vouchers().reverseVoucher(rv));

    // The device is online and knows the server id, yet the reversal is not posted directly,
    // because the voucher's approval is still queued.
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + QString::number(serverId) + u"/reverse"_qs), 0);
    EXPECT_EQ(books.voucher(rv).status, u"cancelled");
    auto engine = pusher(books.scope);
    // One push sends both rows in order: the approval first, then the reversal, which now meets an
    // approved voucher.
    drain(*engine);
    const json onServer = books.store().record(u"vouchers"_qs, serverId).value();
    EXPECT_EQ(onServer["status"], "reversed");
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + QString::number(serverId) + u"/reverse"_qs), 1);
    // This receipt was really approved, so its 100 went in and came out again, unlike one written
    // as approved.
    EXPECT_EQ(books.balances(), (std::vector<double>{500, 200, 0}));
    EXPECT_EQ(books.voucher(reversalId).status, u"approved");
}

TEST(VoucherReversal, aReversalThatFailedReachesTheServerOnceThroughThePush)
{
    Books books(true);
    const QString rv = books.receiptOnServer(u"approved"_qs);
    const qint64 serverId = books.voucher(rv).serverId->toLongLong();
    // The server reversed it but the reply was lost: the push's replay under the same key must
    // not make a second mirror.
    ScriptedReply lost =
        ScriptedReply::json(u"/api/v1/vouchers/"_qs + QString::number(serverId) + u"/reverse"_qs, 0, {});
    // The request is carried out before the connection is closed, so the server's mirror already
    // exists when the device sees a failure.
    lost.afterHandling = true;
    lost.kind = ScriptedReply::Kind::closeConnection;
    // Every time: the network layer may send the request again by itself once.
    lost.times = -1;
    books.server->server().script(lost);
    // Counted before the reversal: one voucher more is the whole allowance for the lost reply and
    // the push together.
    const qsizetype serverVouchers = books.store().records(u"vouchers"_qs).size();

    await(books.vouchers().reverseVoucher(rv));
    ASSERT_EQ(books.queue()[0].status, u"pending");
    // The script has no end of its own, so without this the push would lose its connection as
    // well.
    books.server->server().clearScripts();
    auto engine = pusher(books.scope);
    drain(*engine);

    EXPECT_EQ(books.queue()[0].status, u"completed");
    EXPECT_EQ(books.store().records(u"vouchers"_qs).size(), serverVouchers + 1) << "one mirror on the server";
    EXPECT_EQ(books.store().record(u"vouchers"_qs, serverId).value()["status"], "reversed");
}

// The rule admits drafts alone, so a cancelled voucher is refused like an approved one, with or
// without a server id.
TEST(VoucherDeletion, refusesAnythingButADraftAndWritesNothing)
{
    Books books(false);
    const QString approved = books.receipt(u"approved"_qs, u"9"_qs);
    const QString cancelled = books.receipt(u"cancelled"_qs);
    const struct
    {
        QString id;
        const char *refusal;
    } cases[] = {
        {newId(), "Voucher not found"},
        {approved, "Only draft vouchers can be deleted"},
        {cancelled, "Only draft vouchers can be deleted"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(books.validationError(books.vouchers().deleteVoucher(c.id)), QString::fromLatin1(c.refusal));
    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs), 2);
    EXPECT_TRUE(books.queue().empty());
}

TEST(VoucherDeletion, aDraftGoesWithItsLinesAndOnlyAServerCopyIsToldOfIt)
{
    Books books(false);
    const QString local = books.receipt(u"draft"_qs);
    const QString known = books.receipt(u"draft"_qs, u"31"_qs);

    await(books.vouchers().deleteVoucher(local));
    await(books.vouchers().deleteVoucher(known));

    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs), 0);
    EXPECT_EQ(count(books.scope.database(), u"voucher_items"_qs), 0);
    const auto queue = books.queue();
    // The draft without a server id leaves no row, as there is no server copy to delete.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].endpoint, u"/vouchers/31");
    EXPECT_EQ(queue[0].method, u"DELETE");
    EXPECT_EQ(queue[0].operation, u"delete");
    EXPECT_EQ(queue[0].entityId, known);
    // The voucher's row no longer exists when the push runs, so the server id has to travel in the
    // queue row itself.
    EXPECT_EQ(queue[0].payload, uR"({"server_id":"31"})");
    // A draft has posted nothing, so deleting it has nothing to give back.
    EXPECT_EQ(books.balances(), (std::vector<double>{500, 200, 0}));
}

TEST(VoucherDeletion, takesAQueuedCreationWithItButNotOneOnItsWay)
{
    Books books(false);
    const QString draft = books.receipt(u"draft"_qs);
    const QString other = books.receipt(u"draft"_qs);
    auto queueCreation = [&](const QString &id, const QString &status) {
        // The receipts are inserted directly and queue no creation of their own, so the test
        // writes the rows, each with a status of its choice.
        execute(books.scope.database(),
                u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
                u"idempotency_key) VALUES ('voucher', ?, 'create', '{}', '/vouchers', 'POST', ?, ?)"_qs,
                {id, status, newId()});
    };
    // Pending and failed rows are not being sent, so they can go together with their draft. A row
    // in progress may already have reached the server, and deleting its voucher then could leave a
    // copy there that the device no longer knows.
    queueCreation(draft, u"pending"_qs);
    queueCreation(draft, u"failed"_qs);
    queueCreation(other, u"in_progress"_qs);

    await(books.vouchers().deleteVoucher(draft));
    EXPECT_EQ(books.validationError(books.vouchers().deleteVoucher(other)),
              u"Voucher is being sent to the server; try again shortly");

    // The refused deletion must leave the voucher with both its lines as well as its queue row.
    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs, u"id = ?"_qs, {other}), 1);
    EXPECT_EQ(count(books.scope.database(), u"voucher_items"_qs, u"voucher_id = ?"_qs, {other}), 2);
    const auto queue = books.queue();
    ASSERT_EQ(queue.size(), 1u) << "the deleted draft's creation went with it";
    EXPECT_EQ(queue[0].entityId, other);
}

TEST(VoucherWorkflowRoundTrip, aDraftApprovedAndReversedOfflineLandsOnTheServerOnce)
{
    Books books(true);
    books.scope.setOnline(false);
    const QString rv = books.receipt(u"draft"_qs);
    const QString key = newId();
    // The payload names the accounts by their local ids and carries the same key as the queue row
    // below.
    const json creation = {{"type", "JV"},
                           {"voucher_date", "2026-12-16"},
                           {"description", "Receipt"},
                           {"idempotency_key", key.toStdString()},
                           {"items", json::array({json{{"account_id", books.cash.toStdString()},
                                                       {"debit", 100.0},
                                                       {"credit", 0.0},
                                                       {"description", "memo"}},
                                                  json{{"account_id", books.customer.toStdString()},
                                                       {"debit", 0.0},
                                                       {"credit", 100.0},
                                                       {"description", "memo"}}})}};
    // The creation has to be queued before the approval and the reversal, which both refer to the
    // voucher by a placeholder until it has a server id.
    execute(
        books.scope.database(),
        u"INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, status, "
        u"idempotency_key, tenant_domain) VALUES ('voucher', ?, 'create', ?, '/vouchers', 'POST', 'pending', ?, ?)"_qs,
        {rv, QString::fromStdString(creation.dump()), key, books.scope.appScope().syncQueueDao().currentTenant()});
    const qsizetype serverVouchers = books.store().records(u"vouchers"_qs).size();

    await(books.vouchers().approveVoucher(rv));
    const QString reversalId = await(books.vouchers().reverseVoucher(rv));
    EXPECT_EQ(books.balances(), (std::vector<double>{500, 200, 0}));

    books.scope.setOnline(true);
    auto engine = pusher(books.scope);
    // The second drain gives a row still waiting after the first another pass. The request counts
    // of 1 below show that it repeats nothing already sent.
    drain(*engine);
    drain(*engine);

    const Voucher local = books.voucher(rv);
    ASSERT_TRUE(local.serverId.has_value()) << "the creation landed";
    const json onServer = books.store().record(u"vouchers"_qs, local.serverId->toLongLong()).value();
    EXPECT_EQ(onServer["status"], "reversed");
    const auto records = books.store().records(u"vouchers"_qs);
    ASSERT_EQ(records.size(), serverVouchers + 2) << "the voucher and one mirror";
    EXPECT_EQ(records.back()["reverse_of_id"], local.serverId->toLongLong());
    // The voucher's first line was a debit of 100 on cash, so the mirror's first line must be a
    // credit of 100.
    EXPECT_EQ(records.back()["voucher_items"][0]["credit"], 100.0) << "the server's mirror, as the local one";
    // The push leaves the device's own word in place; the last round trip test shows a pull
    // changing it to reversed.
    EXPECT_EQ(local.status, u"cancelled");
    EXPECT_EQ(books.voucher(reversalId).reverseOfId, rv);
    QStringList statuses;
    for (const SyncQueueData &row : books.queue())
        statuses << row.status;
    // One row each for the creation, the approval and the reversal.
    EXPECT_EQ(statuses, (QStringList{u"completed"_qs, u"completed"_qs, u"completed"_qs}));
    EXPECT_EQ(books.requestsTo(u"/vouchers"_qs), 1);
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + *local.serverId + u"/approve"_qs), 1);
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + *local.serverId + u"/reverse"_qs), 1);
}

TEST(VoucherReversal, aReplyThatTimesOutIsQueuedAndTheServerReversesOnce)
{
    Books books(true);
    TenantHttpClient::Timing quick = books.scope.appScope().httpTiming();
    // Limits of 400 and 800 ms keep the test short. The scripted delay of 5000 ms is beyond both,
    // so the client gives up before a reply arrives.
    quick.receiveTimeout = std::chrono::milliseconds(400);
    quick.requestDeadline = std::chrono::milliseconds(800);
    books.scope.appScope().setHttpTiming(quick);
    const QString rv = books.receiptOnServer(u"approved"_qs);
    const qint64 serverId = books.voucher(rv).serverId->toLongLong();
    ScriptedReply slow = ScriptedReply::json(u"/api/v1/vouchers/"_qs + QString::number(serverId) + u"/reverse"_qs, 200,
                                             json{{"success", true}});
    slow.delayMs = 5000;
    slow.times = -1;
    books.server->server().script(slow);

    const QString reversalId = await(books.vouchers().reverseVoucher(rv));
    ASSERT_EQ(books.queue()[0].status, u"pending");
    EXPECT_EQ(books.voucher(rv).status, u"cancelled") << "the local reversal stands";
    books.server->server().clearScripts();
    auto engine = pusher(books.scope);
    drain(*engine);

    EXPECT_EQ(books.queue()[0].status, u"completed");
    EXPECT_EQ(books.store().record(u"vouchers"_qs, serverId).value()["status"], "reversed");
    // The receipt was written as approved without posting, so one reversal gives 500 - 100 and 200
    // + 100. A second posting during the push would show here.
    EXPECT_EQ(books.balances(), (std::vector<double>{400, 300, 0}));
    EXPECT_EQ(books.voucher(reversalId).reverseOfId, rv);
}

TEST(VoucherWorkflowRoundTrip, aVoucherMadeApprovedAndReversedOfflineAgreesWithTheServerAfterPushAndPull)
{
    Books books(true);
    books.scope.setOnline(false);
    const std::vector<double> before = books.balances();
    // Made through the repository, not written as rows, so the queued creation is the one the
    // repository itself produces.
    const QString rv = await(books.vouchers().create(
        u"Counter receipt"_qs,
        {{books.cash, u"Cash"_qs, 100, 0, {}, {}}, {books.customer, u"Customer"_qs, 0, 100, {}, {}}}, u"RV"_qs,
        DateTime::now()));
    await(books.vouchers().approveVoucher(rv));
    const QString reversalId = await(books.vouchers().reverseVoucher(rv));
    EXPECT_EQ(books.balances(), before);
    const qsizetype serverVouchers = books.store().records(u"vouchers"_qs).size();

    books.scope.setOnline(true);
    auto engine = pusher(books.scope);
    drain(*engine);
    drain(*engine);
    const Voucher pushed = books.voucher(rv);
    ASSERT_TRUE(pushed.serverId) << "the creation landed";
    EXPECT_EQ(books.store().records(u"vouchers"_qs).size(), serverVouchers + 2) << "the voucher and one mirror";
    EXPECT_EQ(books.requestsTo(u"/vouchers"_qs), 1);
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + *pushed.serverId + u"/approve"_qs), 1);
    EXPECT_EQ(books.requestsTo(u"/vouchers/"_qs + *pushed.serverId + u"/reverse"_qs), 1);

    // The pull brings the server's side back: the reversed voucher and the server's mirror, which
    // is this device's own reversal and must not come back as a second one.
    const std::shared_ptr<DataSyncService> pull = books.scope.appScope().dataSyncService();
    await(pull->syncEntityByName(u"vouchers"_qs));
    const json original = books.store().record(u"vouchers"_qs, pushed.serverId->toLongLong()).value();
    const json mirror = books.store().records(u"vouchers"_qs).back();
    EXPECT_EQ(original["status"], "reversed");
    // The pull replaces the device's cancelled with the server's reversed.
    EXPECT_EQ(books.voucher(rv).status, u"reversed");
    EXPECT_EQ(books.voucher(reversalId).serverId, QString::number(mirror["id"].get<qint64>()))
        << "the server's mirror is the local reversal";
    // A second copy of the mirror could come in under either link, so both are counted: vouchers
    // that reverse this one, and vouchers that carry the mirror's server id.
    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs, u"reverse_of_id = ?"_qs, {rv}), 1);
    EXPECT_EQ(count(books.scope.database(), u"vouchers"_qs, u"server_id = ?"_qs,
                    {QString::number(mirror["id"].get<qint64>())}),
              1);
    EXPECT_EQ(books.balances(), before) << "nothing is posted twice";
}

namespace {

// The device cannot store what the server answered (a full disk, say): every write marking a
// voucher synced fails until the returned guard goes.
struct RefusedSyncedWrites
{
    explicit RefusedSyncedWrites(TestScope &scope) : scope(scope)
    {
        await(scope.database().run([](SqlConnection &c) {
            // In SQLite this trigger fires only for an UPDATE that names the synced column, and
            // here only when the new value is 1. Writes that clear the flag, such as the local
            // change itself, still go through. ABORT undoes the failing statement and reports the
            // error to the caller.
            c.execute(u"CREATE TRIGGER refuse_synced BEFORE UPDATE OF synced ON vouchers WHEN NEW.synced = 1 "
                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_qs);
        }));
    }
    // The trigger belongs to the database and would outlast this object. It must be gone before
    // the push, which has to mark the voucher synced.
    ~RefusedSyncedWrites()
    {
        await(scope.database().run([](SqlConnection &c) { c.execute(u"DROP TRIGGER refuse_synced"_qs); }));
    }
    // Held by reference and used again in the destructor, so the scope must outlive the guard.
    TestScope &scope;
};

} // namespace

TEST(VoucherWorkflowAnswers, anAcceptedChangeWhoseAnswerCannotBeStoredStandsAndGoesAgainUnderItsKey)
{
    struct Case
    {
        const char *what;
        const char *startsAs;
        const char *path;
        const char *serverStatus;
    } cases[] = {
        {"an approval", "draft", "/approve", "approved"},
        {"a reversal", "approved", "/reverse", "reversed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Books books(true);
        const QString id = books.receiptOnServer(QString::fromLatin1(c.startsAs));
        const qint64 serverId = books.voucher(id).serverId->toLongLong();
        const QString path = u"/vouchers/"_qs + QString::number(serverId) + QString::fromLatin1(c.path);
        const qsizetype serverVouchers = books.store().records(u"vouchers"_qs).size();
        const double cashBefore = books.balance(books.cash);
        {
            // The guard covers just the direct post: the server accepts the change, but the device
            // cannot record that. It is dropped at the end of this block, before the push.
            const RefusedSyncedWrites full(books.scope);
            // The path is a plain C string, so it is wrapped to compare the text and not the
            // pointers.
            if (std::string_view(c.path) == "/approve")
                await(books.vouchers().approveVoucher(id));
            else
                await(books.vouchers().reverseVoucher(id));
        }
        EXPECT_EQ(books.store().record(u"vouchers"_qs, serverId).value()["status"], c.serverStatus);
        // Failing to store the answer must not be taken for a refusal, which would undo a change
        // the server has already made.
        EXPECT_NE(books.voucher(id).status, QString::fromLatin1(c.startsAs)) << "the change stands on the device";
        ASSERT_EQ(books.queue().size(), 1u);
        EXPECT_EQ(books.queue()[0].status, u"pending") << "left to the push, not stuck in progress";

        auto engine = pusher(books.scope);
        drain(*engine);

        EXPECT_EQ(books.queue()[0].status, u"completed");
        EXPECT_EQ(books.requestsTo(path), 2) << "the post, then the push under the same key";
        // The comparison adds 1 for a reversal, whose mirror is a new voucher on the server, and 0
        // for an approval, which creates none.
        EXPECT_EQ(books.store().records(u"vouchers"_qs).size(),
                  serverVouchers + (c.path == std::string_view("/reverse")))
            << "at most one mirror on the server";
        // Cash goes from 500 to 600 for the approval and to 400 for the reversal; posting again
        // during the push would make it 700 or 300.
        EXPECT_EQ(books.balance(books.cash), cashBefore + (c.path == std::string_view("/approve") ? 100 : -100))
            << "the receipt's 100 moved once";
    }
}
