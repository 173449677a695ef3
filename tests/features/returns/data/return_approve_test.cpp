/*
 * Approves and reverses sales and purchase returns through the shop's repository, then reads back
 * what that did to product stock, to the order or invoice the return came from, to the sync queue
 * and to the requests the test server received. A return moves from draft to approved to reversed,
 * and that order is required: a step taken from another status is refused. The early tests work
 * offline so that just the local database is involved, while the later ones set a server id and a
 * scripted reply to see when a change is posted at once and when it waits in the queue. Each test
 * builds its own shop, so stock and queue rows do not carry over between tests.
 */
#include "return_shop.h"

#include "std_text.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// The return mark as stored on an order or purchase invoice. The time stays empty when the column
// is NULL, so a source with nothing returned differs from one marked at second 0.
struct SourceMark
{
    QString status;
    std::optional<qint64> returnedAt;
};

// Reads the mark straight from the table, past the repository. The table name is joined into the
// SQL because a placeholder can bind a value but not a name; the id is bound. The row must exist,
// since the first result is taken without a check.
SourceMark markOf(ReturnShop &shop, const QString &table, const QString &id)
{
    const SqlRow row =
        await(shop.db.rawSelect(u"SELECT return_status, returned_at FROM "_qs + table + u" WHERE id = ?"_qs, {id}))[0];
    // The column is tested for NULL before it is read as an integer, which keeps "no time" from
    // turning into a number.
    const SqlValue &at = row.value(u"returned_at");
    return {row.text(u"return_status"), isNull(at) ? std::nullopt : std::optional(row.integer(u"returned_at"))};
}

} // namespace

TEST(ReturnApprove, approvingMovesEachLinesStockAndReversingMovesItBackTouchingNothingElseOfTheProduct)
{
    ReturnShop shop;
    // Offline, approving and reversing have to do their work in the local database alone.
    shop.scope.setOnline(false);
    const struct
    {
        const char *name;
        ReturnKind kind;
        // Stock before approval, which is also what the reversal must restore. The sales case goes
        // 10 + 2 + 3 = 15 and the purchase case 1 - 4 = -3.
        double stock;
        std::vector<double> lines;
        double approved;
    } cases[] = {
        {"a sales return brings its goods back", ReturnKind::sales, 10, {2, 3}, 15},
        {"a purchase return sends them out, below zero if it must", ReturnKind::purchase, 1, {4}, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All lines of a case name this one product, so the two sales lines must add up rather
        // than the last one winning.
        const QString tea = shop.product(std::nullopt, c.stock);
        std::vector<ReturnItemInput> items;
        for (double q : c.lines)
            items.push_back(ReturnShop::item(tea, q));
        const QString id = shop.draft(c.kind, items);
        // Listening starts after the product and the draft are written, so their own inserts
        // cannot satisfy the check on the products table below.
        Announcements heard(shop.db);
        await(shop.returns.approveReturn(c.kind, id));
        EXPECT_DOUBLE_EQ(shop.stock(tea), c.approved);
        EXPECT_TRUE(heard.tables.contains(u"products"_qs)) << "the stock lists hear of it";
        EXPECT_EQ(shop.record(c.kind, id).status, u"approved");
        await(shop.returns.reverseReturn(c.kind, id));
        EXPECT_DOUBLE_EQ(shop.stock(tea), c.stock);
        EXPECT_EQ(shop.record(c.kind, id).status, u"reversed");
        const SqlRow product =
            await(shop.db.rawSelect(u"SELECT synced, version, updated_at FROM products WHERE id = ?"_qs, {tea}))[0];
        // Two stock moves have happened by now. A move that also marked the product as unsynced,
        // raised its version or stamped a new time would show in these three columns.
        EXPECT_EQ(product.integer(u"synced"), 1);
        EXPECT_EQ(product.integer(u"version"), 3);
        EXPECT_EQ(product.integer(u"updated_at"), 1700000000);
    }
}

TEST(ReturnApprove, aLineWithoutAProductHereIsSkippedAndTheRestStillMove)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs, 10);
    const QString gone = shop.product(u"10"_qs, 4);
    // Three lines with different quantities, so a line applied to the wrong product would show:
    // just the 2 may reach the remaining one, 10 + 2 = 12.
    const QString id = shop.draft(ReturnKind::sales,
                                  {ReturnShop::item(gone, 1), ReturnShop::item(u""_qs, 7), ReturnShop::item(tea, 2)});
    // The product goes after the draft is made, which leaves the stored line pointing at a row
    // that no longer exists when approval looks for it.
    execute(shop.db, u"DELETE FROM products WHERE id = ?"_qs, {gone});
    await(shop.returns.approveSalesReturn(id));
    EXPECT_DOUBLE_EQ(shop.stock(tea), 12);
    EXPECT_EQ(count(shop.db, u"products"_qs, u"id = ?"_qs, {gone}), 0) << "no product made up";
    EXPECT_EQ(shop.record(ReturnKind::sales, id).status, u"approved");
}

// Both sources hold 3 of one product and 2 of another, 5 in all. Approving the 3 gives partial,
// adding the 2 gives full, and taking the 3 back leaves 2 of 5, partial again. Judging by one
// product alone would call the source full after the first approval.
TEST(ReturnApprove, theSourceIsMarkedFromItsApprovedReturnsOverAllProductsAndAReversalMarksItAgain)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString a = shop.product(u"1"_qs, 0);
    const QString b = shop.product(u"2"_qs, 0);
    const QString order = shop.order(u"70"_qs, {{a, 3}, {b, 2}});
    const QString invoice = shop.invoice(u"PI-3"_qs, {{a, 3}, {b, 2}});
    for (const auto &[kind, source, table] : {std::tuple{ReturnKind::sales, order, u"orders"_qs},
                                              std::tuple{ReturnKind::purchase, invoice, u"purchase_invoices"_qs}}) {
        SCOPED_TRACE(s(table));
        // Both drafts are made before either is approved, while the source is still open to
        // returns.
        const QString ofA = shop.draft(kind, {ReturnShop::item(a, 3)}, source);
        const QString ofB = shop.draft(kind, {ReturnShop::item(b, 2)}, source);
        EXPECT_EQ(markOf(shop, table, source).status, u"none") << "drafts do not count";

        // The clock is moved before each approval, so the time on the source shows which approval
        // wrote it last.
        shop.scope.clock().set(DateTime::fromUnixSeconds(1741400000));
        await(shop.returns.approveReturn(kind, ofA));
        SourceMark mark = markOf(shop, table, source);
        EXPECT_EQ(mark.status, u"partial");
        EXPECT_EQ(mark.returnedAt, 1741400000);

        shop.scope.clock().set(DateTime::fromUnixSeconds(1741500000));
        await(shop.returns.approveReturn(kind, ofB));
        mark = markOf(shop, table, source);
        EXPECT_EQ(mark.status, u"full");
        EXPECT_EQ(mark.returnedAt, 1741500000);

        await(shop.returns.reverseReturn(kind, ofA));
        EXPECT_EQ(markOf(shop, table, source).status, u"partial") << "a reversed return no longer counts";
        await(shop.returns.reverseReturn(kind, ofB));
        // With no approved return left, the time must be cleared along with the status.
        mark = markOf(shop, table, source);
        EXPECT_EQ(mark.status, u"none");
        EXPECT_FALSE(mark.returnedAt.has_value());

        // Creating a return checks the source's mark and refuses a full one, so this draft depends
        // on the reversals having reset it.
        const QString again = shop.draft(kind, {ReturnShop::item(a, 1)}, source);
        EXPECT_FALSE(again.isEmpty()) << "once nothing is returned, the source takes returns again";
    }
}

// The order has no lines, so its ordered quantity is 0. A plain "returned at least as much as
// ordered" test would find 2 >= 0 and call it full; the expected mark is partial.
TEST(ReturnApprove, aSourceWhoseLinesAddUpToNothingIsNeverFull)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString a = shop.product(u"1"_qs, 0);
    const QString order = shop.order(u"70"_qs, {});
    const QString id = shop.draft(ReturnKind::sales, {ReturnShop::item(a, 2)}, order);
    await(shop.returns.approveSalesReturn(id));
    EXPECT_EQ(markOf(shop, u"orders"_qs, order).status, u"partial");
}

TEST(ReturnApprove, eachActionNeedsItsStatusAndARefusedOneMovesNoStock)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs, 10);
    const QString draft = shop.draft(ReturnKind::sales, {ReturnShop::item(tea, 2)});
    const QString approved = shop.draft(ReturnKind::sales, {ReturnShop::item(tea, 2)});
    await(shop.returns.approveSalesReturn(approved));
    const QString reversed = shop.draft(ReturnKind::purchase, {ReturnShop::item(tea, 1)});
    await(shop.returns.approvePurchaseReturn(reversed));
    await(shop.returns.reversePurchaseReturn(reversed));
    // The baseline is taken after the setup has moved stock itself: 10 + 2 for the approved sales
    // return, then - 1 and + 1 for the purchase return, which makes 12.
    const double stock = shop.stock(tea);
    const size_t queued = shop.queue().size();

    const struct
    {
        const char *name;
        // A pointer to the member function lets one loop run the four named actions, which share
        // this signature.
        QCoro::Task<void> (ReturnRepository::*action)(QString);
        QString id;
        QString refusal;
    } cases[] = {
        {"approving twice", &ReturnRepository::approveSalesReturn, approved,
         u"ReturnValidationException: Only draft sales returns can be approved"_qs},
        {"reversing a draft", &ReturnRepository::reverseSalesReturn, draft,
         u"ReturnValidationException: Only approved sales returns can be reversed"_qs},
        {"approving a reversed return", &ReturnRepository::approvePurchaseReturn, reversed,
         u"ReturnValidationException: Only draft purchase returns can be approved"_qs},
        {"reversing it again", &ReturnRepository::reversePurchaseReturn, reversed,
         u"ReturnValidationException: Only approved purchase returns can be reversed"_qs},
        {"a sales return that does not exist", &ReturnRepository::approveSalesReturn, ReturnShop::newId(),
         u"ReturnValidationException: Sales return not found"_qs},
        {"a purchase return that does not exist", &ReturnRepository::reversePurchaseReturn, ReturnShop::newId(),
         u"ReturnValidationException: Purchase return not found"_qs},
        {"a sales id asked of the purchase returns", &ReturnRepository::approvePurchaseReturn, draft,
         u"ReturnValidationException: Purchase return not found"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal text holds the exception's type as well as its message, so a different
        // exception with the same words would fail too.
        EXPECT_EQ(refusalOf((shop.returns.*c.action)(c.id)), c.refusal);
        EXPECT_DOUBLE_EQ(shop.stock(tea), stock);
        EXPECT_EQ(shop.queue().size(), queued);
    }
    // This draft was the target of two refused calls, a reversal and an approval asked of the
    // other kind, and must still be open.
    EXPECT_EQ(shop.record(ReturnKind::sales, draft).status, u"draft");
}

TEST(ReturnApprove, twoApprovalsStartedTogetherMoveTheStockOnce)
{
    ReturnShop shop;
    shop.scope.setOnline(false);
    const QString tea = shop.product(u"9"_qs, 10);
    const QString id = shop.draft(ReturnKind::sales, {ReturnShop::item(tea, 2)});
    // The lambda is kept in a named variable because a coroutine lambda reads its captures from
    // the closure object, which has to live until the task is finished.
    const auto both = [&]() -> QCoro::Task<QStringList> {
        // A QCoro task starts running when it is called, so both approvals are under way before
        // the first is awaited.
        auto first = shop.returns.approveSalesReturn(id);
        auto second = shop.returns.approveSalesReturn(id);
        QStringList outcomes;
        // Tasks cannot be copied into an initializer list, hence the pointers. Each gets its own
        // try block, so a refusal of the first does not keep the second from being awaited.
        for (QCoro::Task<void> *task : {&first, &second}) {
            try {
                co_await *task;
                outcomes << u"approved"_qs;
            } catch (const ReturnValidationException &e) {
                outcomes << e.message();
            }
        }
        co_return outcomes;
    };
    const QStringList outcomes = await(both());
    // Either call may win; what matters is one success and one refusal.
    EXPECT_EQ(outcomes.count(u"approved"_qs), 1) << s(outcomes.join(u" / "));
    EXPECT_EQ(outcomes.count(u"Only draft sales returns can be approved"_qs), 1);
    // One approval gives 10 + 2 = 12, while two would give 14.
    EXPECT_DOUBLE_EQ(shop.stock(tea), 12);
    qsizetype approvals = 0;
    // The row that queued the draft's creation is in this list as well, so approvals are counted
    // by operation.
    for (const SyncQueueData &row : shop.queueOf(id))
        approvals += row.operation == u"approve";
    EXPECT_EQ(approvals, 1);
}

TEST(ReturnApprove, aReturnTheServerDoesNotKnowYetIsQueuedWithThePlaceholderForThePushToFillIn)
{
    ReturnShop shop;
    const QString tea = shop.product(u"9"_qs, 10);
    const struct
    {
        const char *name;
        ReturnKind kind;
        bool online;
        QString approvePath;
        QString reversePath;
        QString keyPrefix;
    } cases[] = {
        {"a sales return, online", ReturnKind::sales, true, u"/sales-returns/%LOCAL_ID%/approve"_qs,
         u"/sales-returns/%LOCAL_ID%/reverse"_qs, u"approve-sr-"_qs},
        {"a purchase return, offline", ReturnKind::purchase, false, u"/purchase-returns/%LOCAL_ID%/approve"_qs,
         u"/purchase-returns/%LOCAL_ID%/reverse"_qs, u"approve-pr-"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case is online on purpose: without a server id there is no address to post to,
        // so a connection alone must not trigger a request.
        shop.scope.setOnline(c.online);
        const QString id = shop.stored(c.kind, u"draft"_qs, std::nullopt, {ReturnShop::item(tea, 1)});
        await(shop.returns.approveReturn(c.kind, id));
        await(shop.returns.reverseReturn(c.kind, id));
        const std::vector<SyncQueueData> rows = shop.queueOf(id);
        // Storing the return directly queues nothing, so the two rows are the approval and the
        // reversal, in that order. The assertion also guards the indexing below.
        ASSERT_EQ(rows.size(), 2u);
        const QString entityType = c.kind == ReturnKind::sales ? u"sales_return"_qs : u"purchase_return"_qs;
        const QString payload = u"{\"local_id\":\""_qs + id + u"\"}"_qs;
        for (const SyncQueueData &row : rows) {
            EXPECT_EQ(row.entityId, id);
            EXPECT_EQ(row.entityType, entityType);
            EXPECT_EQ(row.method, u"POST");
            EXPECT_EQ(row.payload, payload);
            EXPECT_EQ(row.priority, 1);
            EXPECT_EQ(row.status, u"pending");
        }
        // The replacement puts the local id inside the placeholder: for an id abc the path becomes
        // /sales-returns/%LOCAL_abc%/approve. A copy is edited because the case is const.
        EXPECT_EQ(rows[0].endpoint, QString(c.approvePath).replace(u"ID"_qs, id));
        EXPECT_EQ(rows[0].operation, u"approve");
        EXPECT_EQ(rows[0].idempotencyKey, c.keyPrefix + id);
        EXPECT_EQ(rows[1].endpoint, QString(c.reversePath).replace(u"ID"_qs, id));
        EXPECT_EQ(rows[1].operation, u"reverse");
        // 36 is the length of a UUID with hyphens. The approval key is built from the return's id,
        // whereas the reversal's is generated.
        EXPECT_EQ(rows[1].idempotencyKey.size(), 36) << "a fresh key of its own";
        EXPECT_FALSE(shop.record(c.kind, id).synced);
    }
    EXPECT_EQ(shop.requestsTo(u"/api/v1/sales-returns"_qs).size(), 0);
}

TEST(ReturnApprove, aReturnOnTheServerIsToldAtOnceAndAFailedPostLeavesTheSamePathQueued)
{
    const struct
    {
        const char *name;
        ReturnKind kind;
        int status;
        QString approvePath;
        QString key;
    } cases[] = {
        {"a sales return accepted", ReturnKind::sales, 200, u"/api/v1/sales-returns/15/approve"_qs, u"approve-sr-"_qs},
        {"a purchase return accepted", ReturnKind::purchase, 200, u"/api/v1/purchase-returns/15/approve"_qs,
         u"approve-pr-"_qs},
        {"a sales return refused", ReturnKind::sales, 500, u"/api/v1/sales-returns/15/approve"_qs, u"approve-sr-"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shop for each case lets server id 15 be used again and keeps the earlier
        // requests out of the count.
        ReturnShop shop;
        const QString tea = shop.product(u"9"_qs, 10);
        const QString id = shop.stored(c.kind, u"draft"_qs, u"15"_qs, {ReturnShop::item(tea, 1)});
        // The reply has to be in place before the approval, which posts during the call.
        shop.server.server().script(ScriptedReply::json(c.approvePath, c.status, json{{"success", c.status < 300}}));
        await(shop.returns.approveReturn(c.kind, id));

        const QList<RecordedRequest> posts = shop.requestsTo(c.approvePath);
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(QString::fromUtf8(posts.front().header("Idempotency-Key")), c.key + id);
        const bool accepted = c.status < 300;
        const ReturnRecord stored = shop.record(c.kind, id);
        EXPECT_EQ(stored.status, u"approved") << "kept locally either way";
        EXPECT_EQ(stored.synced, accepted);
        // A queue row exists even when the post succeeds. It ends as completed then, and stays
        // pending after the 500 so that a push can send it later.
        const std::vector<SyncQueueData> rows = shop.queueOf(id);
        ASSERT_EQ(rows.size(), 1u);
        // Queue rows hold the path without the API prefix, which is added here for the comparison.
        EXPECT_EQ(u"/api/v1"_qs + rows.front().endpoint, c.approvePath);
        EXPECT_EQ(rows.front().status, accepted ? u"completed" : u"pending");
        EXPECT_EQ(rows.front().idempotencyKey, c.key + id);
    }
}

TEST(ReturnApprove, aDirectReversalCarriesItsQueueRowsKeyAndWaitsBehindAnApprovalStillQueued)
{
    ReturnShop shop;
    const QString tea = shop.product(u"9"_qs, 10);
    const QString reversePath = u"/api/v1/sales-returns/16/reverse"_qs;

    // Stored as already approved, so no approval row stands in front of the reversal and it may be
    // posted directly.
    const QString told = shop.stored(ReturnKind::sales, u"approved"_qs, u"16"_qs, {ReturnShop::item(tea, 1)});
    shop.server.server().script(ScriptedReply::json(reversePath, 200, json{{"success", true}}));
    await(shop.returns.reverseSalesReturn(told));
    const QList<RecordedRequest> posts = shop.requestsTo(reversePath);
    ASSERT_EQ(posts.size(), 1);
    // The key its queue row holds: sent again after a lost answer, it is the same reversal.
    EXPECT_EQ(posts.front().header("Idempotency-Key"), shop.queueOf(told).front().idempotencyKey.toUtf8());
    EXPECT_TRUE(shop.record(ReturnKind::sales, told).synced);
    EXPECT_EQ(shop.queueOf(told).front().status, u"completed");

    // The approval did not get through: the reversal must not overtake it.
    const QString approvePath = u"/api/v1/sales-returns/17/approve"_qs;
    const QString waiting = shop.stored(ReturnKind::sales, u"draft"_qs, u"17"_qs, {ReturnShop::item(tea, 1)});
    // The 503 leaves the approval pending, which is the condition that must hold the reversal back
    // although the shop is online and the server id is known.
    shop.server.server().script(ScriptedReply::json(approvePath, 503, json{{"message", "down"}}));
    await(shop.returns.approveSalesReturn(waiting));
    await(shop.returns.reverseSalesReturn(waiting));
    EXPECT_EQ(shop.requestsTo(u"/api/v1/sales-returns/17/reverse"_qs).size(), 0);
    const std::vector<SyncQueueData> rows = shop.queueOf(waiting);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].operation, u"approve");
    EXPECT_EQ(rows[0].status, u"pending");
    EXPECT_EQ(rows[1].operation, u"reverse");
    EXPECT_EQ(rows[1].status, u"pending");
}
