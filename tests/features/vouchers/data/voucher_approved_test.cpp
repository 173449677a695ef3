/*
 * Exercises createApproved, which stores a voucher as approved in one go: the voucher and its
 * lines, the account balances and a sync queue row are written together or not at all. The member
 * function runs in its own transaction; the static one writes a draft from prepareApproved inside
 * a transaction the caller already holds. VoucherBooks supplies the accounts and contacts and
 * reads back balances, queue and server. The tests follow a voucher from the call through the push
 * and the pull, then through refusals and failures part-way.
 */
#include "voucher_create_fixture.h"

#include "core/auth/log_capture.h"
#include "core/sync/data_sync_service.h"
#include "features/vouchers/data/voucher_exceptions.h"

#include "std_text.h"

#include <gtest/gtest.h>

#include <limits>

using json = nlohmann::ordered_json;

namespace {

// Parsed as local time. The stored voucher keeps the full time, while the payload carries just the
// day, 2025-03-07.
const DateTime saleDay = DateTime::parseLocal(u"2025-03-07 10:15:00"_qs);

// The lines the counter sale books: paid part, unpaid part, revenue, and the cost of the goods
// when there is one.
std::vector<VoucherItemInput> saleLines(const VoucherBooks &books, double total, double paid, double cost)
{
    const QString sale = u"POS Sale #ab12cd34"_qs;
    std::vector<VoucherItemInput> lines;
    // A part that is zero gets no line. Total 100, paid 100, cost 60 gives cash 100 and revenue
    // 100, then cost of goods 60 and inventory 60; total 80 with nothing paid and no cost gives
    // the receivable and revenue alone.
    if (paid > 0)
        lines.push_back(VoucherBooks::line(books.cash, paid, 0, sale));
    if (total - paid > 0)
        lines.push_back(VoucherBooks::line(books.customer, total - paid, 0, sale + u" - Receivable"_qs));
    lines.push_back(VoucherBooks::line(books.revenue, 0, total, sale));
    if (cost > 0) {
        // The cost pair balances by itself and comes last, so the sale's own debit and revenue
        // lines stay first; the payload takes its two accounts from those.
        lines.push_back(VoucherBooks::line(books.cogs, cost, 0, u"COGS - "_qs + sale));
        lines.push_back(VoucherBooks::line(books.inventory, 0, cost, u"Inventory - "_qs + sale));
    }
    return lines;
}

} // namespace

TEST(VoucherApproved, theSalesVoucherIsApprovedPostedToTheBalancesAndQueuedUnderAKeyItKeeps)
{
    VoucherBooks books;
    const QString buyer = books.contact(u"7"_qs);
    const std::vector<VoucherItemInput> lines = saleLines(books, 100, 100, 60);
    const QString id = await(books.vouchers.createApproved(buyer, u"POS Sale #ab12cd34"_qs, lines, saleDay));

    const Voucher stored = books.voucher(id);
    EXPECT_EQ(stored.type, u"RV");
    EXPECT_EQ(stored.status, u"approved");
    // The sum of one side, not the sale price: debits of 100 and 60 against credits of 100 and 60.
    EXPECT_EQ(stored.totalAmount, 160.0);
    EXPECT_EQ(stored.contactId, buyer);
    EXPECT_FALSE(stored.synced);
    EXPECT_EQ(stored.voucherDate.toUnixSeconds(), saleDay.toUnixSeconds());
    const std::vector<VoucherItem> items = await(books.vouchers.getVoucherItems(id));
    // Stops here on a wrong count, since the lines are then read by position, in the order they
    // were passed in.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].accountId, books.cash);
    EXPECT_EQ(items[3].accountId, books.inventory);
    EXPECT_EQ(items[3].description, u"Inventory - POS Sale #ab12cd34"_qs);

    EXPECT_EQ(books.balance(books.cash), 100.0);
    EXPECT_EQ(books.balance(books.revenue), 100.0);
    EXPECT_EQ(books.balance(books.cogs), 60.0);
    EXPECT_EQ(books.balance(books.inventory), 440.0) << "a debit-nature account credited falls";
    // The four accounts with a line are now waiting to be synced; the customer account had no
    // line, as the sale was paid in full.
    EXPECT_EQ(count(books.scope.database(), u"accounts"_qs, u"synced = 0"_qs), 4);

    // The key the pull knows the server's copy by: stored, sent and queued under.
    const QString key = books.storedKey(id);
    ASSERT_FALSE(key.isEmpty());
    const SyncQueueData row = books.queue().back();
    EXPECT_EQ(row.idempotencyKey, key);
    EXPECT_EQ(row.entityId, id);
    EXPECT_EQ(row.entityType, u"voucher");
    EXPECT_EQ(row.endpoint, u"/vouchers");
    EXPECT_EQ(row.method, u"POST");
    EXPECT_EQ(row.operation, u"create");
    EXPECT_EQ(row.status, u"pending") << "queued, though online";
    // Compared as text, so the field order and the form "160.0" matter. The contact goes out as
    // the number 7 it was created with, not as the local id in `buyer`.
    EXPECT_EQ(row.payload, u"{\"type\":\"RV\",\"status\":\"approved\",\"voucher_date\":\"2025-03-07\",\"description\":"
                           u"\"POS Sale #ab12cd34\","
                           u"\"idempotency_key\":\""_qs +
                               key +
                               u"\",\"amount\":160.0,\"contact_id\":7,\"account_id\":101,"
                               u"\"contra_account_id\":105}"_qs);
    EXPECT_EQ(books.posts(), 0) << "never posted at once";

    // Nothing reaches the server before this push, which sends the queued row and marks the
    // voucher synced.
    books.push();
    ASSERT_EQ(books.onServer().size(), 1u);
    EXPECT_EQ(books.onServer().front()["idempotency_key"], key.toStdString());
    EXPECT_EQ(books.onServer().front()["status"], "approved") << "the server holds what the balances hold";
    EXPECT_TRUE(books.voucher(id).synced);

    // The server's copy comes back as the voucher it is, still approved over its postings.
    await(books.scope.appScope().dataSyncService()->syncEntityByName(u"vouchers"_qs));
    EXPECT_EQ(books.voucher(id).status, u"approved");
    // Still 100, not 200: taking in the server's copy does not post the lines a second time.
    EXPECT_EQ(books.balance(books.cash), 100.0);
}

TEST(VoucherApproved, theFirstDebitLineIsTheAccountAndLocalReferencesWaitForThePush)
{
    VoucherBooks books;
    const QString walkIn = books.contact(std::nullopt);
    // Nothing paid: the receivable line comes first.
    const QString id =
        await(books.vouchers.createApproved(walkIn, u"POS Sale #ab12cd34"_qs, saleLines(books, 80, 0, 0), saleDay));
    const json payload = json::parse(books.queue().back().payload.toStdString());
    // With nothing paid there is no cash line, so the receivable account, 102, is the first debit
    // and revenue, 105, the contra account.
    EXPECT_EQ(payload["account_id"], 102);
    EXPECT_EQ(payload["contra_account_id"], 105);
    EXPECT_EQ(payload["amount"], 80.0);
    // This contact was created without a number, so the queued payload holds its local id as text.
    EXPECT_EQ(payload["contact_id"], walkIn.toStdString());
    EXPECT_EQ(books.balance(books.customer), 80.0);
    EXPECT_FALSE(books.voucher(id).synced);
}

TEST(VoucherApproved, aRefusedSaleVoucherWritesNothingAndMovesNoBalance)
{
    VoucherBooks books;
    // Ordered comparisons with NaN are false, so a test such as "greater than zero" cannot be
    // relied on to sort it out; the amounts need a finiteness check of their own.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    using L = std::vector<VoucherItemInput>;
    // Each case trips a different rule, and the whole message is compared, including amounts
    // printed with one decimal. The zero cash line is balanced, 0 against 0, so it has to be
    // refused for its total.
    const struct
    {
        const char *name;
        L lines;
        QString refusal;
    } cases[] = {
        {"no lines", L{}, u"VoucherValidationException: Voucher must have at least one item"_qs},
        // A sale whose unpaid part has no receivable account.
        {"debits short of the credit",
         L{VoucherBooks::line(books.cash, 40, 0), VoucherBooks::line(books.revenue, 0, 100)},
         u"VoucherUnbalancedException: debit=40.0, credit=100.0"_qs},
        {"nothing to book", L{VoucherBooks::line(books.cash, 0, 0)},
         u"VoucherValidationException: Voucher total amount must be > 0"_qs},
        {"an amount that is not a number",
         L{VoucherBooks::line(books.cash, nan, 0), VoucherBooks::line(books.revenue, 0, 1)},
         u"VoucherValidationException: Voucher amounts must be finite numbers"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty in each round, so a call that does not throw fails the comparison below.
        QString refusal;
        try {
            await(books.vouchers.createApproved({}, u"POS Sale #ab12cd34"_qs, c.lines, saleDay));
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(refusal, c.refusal);
        // The cases share one set of books, so anything a refused voucher left behind would also
        // show in the rounds after it.
        EXPECT_EQ(books.voucherRows(), 0);
        EXPECT_TRUE(books.queue().empty());
        EXPECT_EQ(books.balance(books.cash), 0.0);
        EXPECT_EQ(count(books.scope.database(), u"number_pool_audit"_qs), 0) << "no number drawn";
    }
}

TEST(VoucherApproved, aFailureInsideTheCallersTransactionUndoesTheVoucherAloneAndKeepsTheCallersWrites)
{
    VoucherBooks books;
    const std::vector<VoucherItemInput> lines = saleLines(books, 100, 100, 60);
    // Prepared once, outside the transaction, and passed to the static createApproved later.
    const ApprovedVoucherDraft draft =
        await(books.vouchers.prepareApproved({}, u"POS Sale #ab12cd34"_qs, lines, saleDay));
    ApprovedVoucherDraft handMade = draft;
    // Drops the inventory credit of 60, leaving debits of 160 against credits of 100. The draft
    // was valid when prepared, so the write has to check the balance again.
    handMade.lines.pop_back(); // unbalanced

    // The voucher's queue row is refused after its lines and balances are written.
    execute(books.scope.database(),
            u"CREATE TRIGGER refuse_voucher_queue BEFORE INSERT ON sync_queue "
            u"WHEN NEW.entity_type = 'voucher' BEGIN SELECT RAISE(ABORT, 'queue refused'); END"_qs);
    const struct
    {
        const char *name;
        // A reference, so `draft` and `handMade` must outlive the table.
        const ApprovedVoucherDraft &draft;
        const char *refusal;
    } cases[] = {
        {"its queue row refused", draft, "queue refused"},
        {"a draft put together unbalanced", handMade, "VoucherUnbalancedException"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id each round, so the counts below find this round's contact and queue row alone.
        const QString order = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto sale = books.scope.appScope().syncQueueDao().transaction(
            [&](SqlConnection &conn, SyncQueueDao::Writer &queue) -> QString {
                conn.execute(u"INSERT INTO contacts (id, name) VALUES (?, 'Sale')"_qs, {order});
                // The trigger refuses just rows of type "voucher", so the caller's own queue row
                // goes in.
                queue.enqueue({u"/contacts"_qs, order, u"contact"_qs, u"POST"_qs, u"create"_qs, u"{}"_qs});
                try {
                    // SQLite's ABORT undoes the failing statement and leaves the transaction open
                    // with its earlier writes. The voucher's rows and balances therefore have to
                    // be taken back separately, without touching what the caller wrote before.
                    VoucherRepository::createApproved(conn, queue, c.draft);
                } catch (const std::exception &e) {
                    // Caught inside the callback, which then returns normally and lets the
                    // caller's writes be committed.
                    return QString::fromUtf8(e.what());
                }
                return {};
            });
        EXPECT_TRUE(await(std::move(sale)).contains(QLatin1String(c.refusal)));
        EXPECT_EQ(count(books.scope.database(), u"contacts"_qs, u"id = ?"_qs, {order}), 1) << "the caller's row";
        EXPECT_EQ(count(books.scope.database(), u"sync_queue"_qs, u"entity_id = ?"_qs, {order}), 1);
        EXPECT_EQ(books.voucherRows(), 0);
        EXPECT_EQ(count(books.scope.database(), u"sync_queue"_qs, u"entity_type = 'voucher'"_qs), 0);
        EXPECT_EQ(books.balance(books.cash), 0.0);
        // Back at the opening 500; the sale's cost would have left 440.
        EXPECT_EQ(books.balance(books.inventory), 500.0);
    }

    // Its own transaction: nothing of it stays either.
    EXPECT_THROW(await(books.vouchers.createApproved({}, u"POS Sale #ab12cd34"_qs, lines, saleDay)), std::exception);
    // The trigger is still in place, so the member function meets the same refusal.
    EXPECT_EQ(books.voucherRows(), 0);
    EXPECT_EQ(books.balance(books.cash), 0.0);
}

TEST(VoucherApproved, aCashAccountMayGoBelowZeroWithAWarning)
{
    VoucherBooks books;
    execute(books.scope.database(), u"UPDATE accounts SET current_balance = 10 WHERE id = ?"_qs, {books.cash});
    // Has to exist before the call, to collect the lines logged during it.
    LogCapture log;
    // A refund paid out of the till: the cash account is credited by more than it holds.
    await(books.vouchers.createApproved(
        {}, u"POS Refund"_qs, {VoucherBooks::line(books.revenue, 20, 0), VoucherBooks::line(books.cash, 0, 20)},
        saleDay));
    // 10 held less 20 refunded: the shortfall is logged and the voucher is booked all the same.
    EXPECT_EQ(books.balance(books.cash), -10.0);
    EXPECT_TRUE(log.contains(
        u"VoucherRepo: WARNING cash account 1110 would go negative: -10 (skipping balance check for POS)"_qs))
        << s(log.lines().join(u'\n'));
    EXPECT_TRUE(log.contains(u"VoucherRepo: createApproved — queued for sync (offline POS)"_qs));
}
