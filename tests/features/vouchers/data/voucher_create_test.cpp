/*
 * Exercises voucher creation from the first check of the lines to the copy on the server. An
 * accepted voucher is written with its lines, a number and a queue row, then either posted at once
 * or left pending for the engine's push, and the tests follow it down these roads. One idempotency
 * key is shared by the stored voucher, the queue row and the requests, which is how a repeat is
 * told from a second voucher. Failures fall in two kinds: an unclear outcome keeps the voucher
 * queued, while a plain refusal removes it.
 */
#include "voucher_create_fixture.h"

#include "features/vouchers/data/voucher_exceptions.h"

#include "catalogue_writes.h"
#include "std_text.h"

#include "core/sync/direct_post.h"
#include "core/utils/within_limit.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

// The time of day is there to be dropped: the payloads expect only 2025-03-07 as the voucher date.
const DateTime march7 = DateTime::parseLocal(u"2025-03-07 15:30:00"_qs);

// What create answered: the voucher's id, or the text of what it threw.
struct Outcome
{
    std::optional<QString> id;
    QString refusal;
};

// Catches std::exception, so unbalanced and validation refusals both come back as text; what()
// begins with the exception's name, which lets one string check both the type and the message.
Outcome attempt(VoucherBooks &books, const QString &type, std::vector<VoucherItemInput> lines)
{
    try {
        return {await(books.vouchers.create(u"Test"_qs, std::move(lines), type, march7)), {}};
    } catch (const std::exception &e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

// The payload's text with the voucher's own key put where the expectation writes KEY.
QString withKey(QString expected, const QString &key)
{
    // Replaces each upper-case KEY; the match is case-sensitive, so the field name idempotency_key
    // stays as it is.
    return expected.replace(u"KEY"_qs, key);
}

} // namespace

// Accepted and refused cases share one set of books, so the checks compare counts before and after
// each case rather than absolute totals.
TEST(VoucherCreate, linesAreCheckedInOrderAndARefusedVoucherLeavesNoTraceAndDrawsNoNumber)
{
    VoucherBooks books;
    books.scope.setOnline(false);
    const QString a = books.cash;
    const QString b = books.revenue;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    using L = std::vector<VoucherItemInput>;
    // A function pointer carries no default arguments, so the calls in the table pass both
    // trailing values as {}.
    const auto line = &VoucherBooks::line;
    // The cases also fix the order of the checks: -1 against 5 is reported as unbalanced though
    // its debit total is negative as well, and a receipt with debits of 10 and 20 against 5 is
    // unbalanced before it is a non-journal voucher with two debits. The tolerance is compared on
    // raw doubles: 10.00 against 10.005 passes, while 100.01 - 100.00 comes to about
    // 0.010000000000005 and fails. Two lines of 1e308 are finite, yet their sum overflows to
    // infinity, so the totals need the finite check as well as the lines.
    const struct
    {
        const char *name;
        QString type;
        L lines;
        QString refusal; // empty: accepted
    } cases[] = {
        {"no lines", u"JV"_qs, L{}, u"VoucherValidationException: Voucher must have at least one item"_qs},
        {"half a cent over is within the tolerance",
         u"JV"_qs,
         L{line(a, 10.00, 0, {}, {}), line(b, 0, 10.005, {}, {})},
         {}},
        {"exactly balanced", u"RV"_qs, L{line(a, 50, 0, {}, {}), line(b, 0, 50, {}, {})}, {}},
        {"two cents apart", u"JV"_qs, L{line(a, 100.00, 0, {}, {}), line(b, 0, 100.02, {}, {})},
         u"VoucherUnbalancedException: debit=100.0, credit=100.02"_qs},
        {"a cent apart is a hair over, unrounded", u"JV"_qs, L{line(a, 100.01, 0, {}, {}), line(b, 0, 100.00, {}, {})},
         u"VoucherUnbalancedException: debit=100.01, credit=100.0"_qs},
        {"nothing on either side", u"JV"_qs, L{line(a, 0, 0, {}, {}), line(b, 0, 0, {}, {})},
         u"VoucherValidationException: Voucher total amount must be > 0"_qs},
        {"negative on both sides", u"JV"_qs, L{line(a, -5, 0, {}, {}), line(b, 0, -5, {}, {})},
         u"VoucherValidationException: Voucher total amount must be > 0"_qs},
        {"the balance is checked before the total", u"JV"_qs, L{line(a, -1, 0, {}, {}), line(b, 0, 5, {}, {})},
         u"VoucherUnbalancedException: debit=-1.0, credit=5.0"_qs},
        {"a debit that is not a number", u"JV"_qs, L{line(a, nan, 0, {}, {}), line(b, 0, 10, {}, {})},
         u"VoucherValidationException: Voucher amounts must be finite numbers"_qs},
        {"infinity against infinity", u"JV"_qs, L{line(a, inf, 0, {}, {}), line(b, 0, inf, {}, {})},
         u"VoucherValidationException: Voucher amounts must be finite numbers"_qs},
        {"finite lines adding up to infinity", u"JV"_qs,
         L{line(a, 1e308, 0, {}, {}), line(a, 1e308, 0, {}, {}), line(b, 0, 1e308, {}, {}), line(b, 0, 1e308, {}, {})},
         u"VoucherValidationException: Voucher amounts must be finite numbers"_qs},
        {"a receipt of two debit lines", u"RV"_qs,
         L{line(a, 10, 0, {}, {}), line(books.bank, 20, 0, {}, {}), line(b, 0, 30, {}, {})},
         u"VoucherValidationException: Only journal vouchers can have more than one debit or credit line"_qs},
        {"a payment of two credit lines", u"PV"_qs,
         L{line(a, 30, 0, {}, {}), line(b, 0, 10, {}, {}), line(books.bank, 0, 20, {}, {})},
         u"VoucherValidationException: Only journal vouchers can have more than one debit or credit line"_qs},
        {"unbalanced is said before the journal-only rule", u"RV"_qs,
         L{line(a, 10, 0, {}, {}), line(books.bank, 20, 0, {}, {}), line(b, 0, 5, {}, {})},
         u"VoucherUnbalancedException: debit=30.0, credit=5.0"_qs},
        {"a journal voucher may split both sides",
         u"JV"_qs,
         L{line(a, 10, 0, {}, {}), line(books.bank, 20, 0, {}, {}), line(b, 0, 15, {}, {}), line(b, 0, 15, {}, {})},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 rowsBefore = books.voucherRows();
        const qsizetype queuedBefore = books.queue().size();
        // Each number drawn from the pool leaves an audit row, so an unchanged count shows that a
        // refused voucher used none up.
        const qint64 numbersBefore = count(books.scope.database(), u"number_pool_audit"_qs);
        const Outcome outcome = attempt(books, c.type, c.lines);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(outcome.id.has_value()) << s(outcome.refusal);
            EXPECT_EQ(books.queue().size(), size_t(queuedBefore + 1));
            EXPECT_EQ(count(books.scope.database(), u"number_pool_audit"_qs), numbersBefore + 1);
            continue;
        }
        EXPECT_FALSE(outcome.id.has_value());
        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_EQ(books.voucherRows(), rowsBefore) << "nothing written";
        EXPECT_EQ(books.queue().size(), size_t(queuedBefore)) << "nothing queued";
        EXPECT_EQ(count(books.scope.database(), u"number_pool_audit"_qs), numbersBefore) << "no number drawn";
    }
}

// The caller gets the totals as numbers and need not parse them out of the text; they are the
// plain sums, 100.0 and 100.02, with no rounding.
TEST(VoucherCreate, theUnbalancedRefusalCarriesBothTotals)
{
    VoucherBooks books;
    books.scope.setOnline(false);
    try {
        await(books.vouchers.create(
            {}, {VoucherBooks::line(books.cash, 100, 0), VoucherBooks::line(books.revenue, 0, 100.02)}, u"JV"_qs,
            march7));
        FAIL() << "accepted";
    } catch (const VoucherUnbalancedException &e) {
        EXPECT_EQ(e.debit(), 100.0);
        EXPECT_EQ(e.credit(), 100.02);
    }
}

// Offline, create() stops at the queue, so the payload can be compared as text, key order
// included. For types other than JV the lines fold into one amount and up to two accounts. With
// cash (101) debited and the customer (102) credited, RV, DN and EV send account_id 101 and contra
// 102, while PV and CV send them the other way round. JV sends the lines themselves under items. A
// missing contact leaves its key out, but a missing description is sent as null.
TEST(VoucherCreate, eachTypeIsQueuedWithItsPayloadInTheServersKeyOrder)
{
    VoucherBooks books;
    books.scope.setOnline(false);
    const QString knownContact = books.contact(u"7"_qs);
    const QString newContact = books.contact(std::nullopt);
    // These two cover the other shapes of an account reference: with no server id the local id is
    // sent in its place, and A-9 cannot be a number, so it is sent as a quoted string.
    const QString newAccount = books.account(u"1199"_qs, u"debit"_qs, std::nullopt);
    const QString textAccount = books.account(u"1198"_qs, u"debit"_qs, u"A-9"_qs);
    const auto line = &VoucherBooks::line;
    using L = std::vector<VoucherItemInput>;
    const L receipt{line(books.cash, 50, 0, u"cash in"_qs, {}), line(books.customer, 0, 50, u"from customer"_qs, {})};
    // The one-line case gets past the balance check because 0.005 against 0 is within the
    // tolerance, and its credit account is then simply absent from the payload.
    const struct
    {
        const char *name;
        QString type;
        L lines;
        std::optional<QString> contactId;
        std::optional<QString> description;
        QString payload;
    } cases[] = {
        {"a receipt debits its first account", u"RV"_qs, receipt, knownContact, u"Receipt"_qs,
         u"{\"type\":\"RV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Receipt\",\"idempotency_key\":\"KEY\","
         u"\"contact_id\":7,\"amount\":50.0,\"account_id\":101,\"contra_account_id\":102}"_qs},
        {"a payment credits it",
         u"PV"_qs,
         receipt,
         {},
         u"Payment"_qs,
         u"{\"type\":\"PV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Payment\",\"idempotency_key\":\"KEY\","
         u"\"amount\":50.0,\"account_id\":102,\"contra_account_id\":101}"_qs},
        {"a contra voucher as a payment",
         u"CV"_qs,
         receipt,
         {},
         {},
         u"{\"type\":\"CV\",\"voucher_date\":\"2025-03-07\",\"description\":null,\"idempotency_key\":\"KEY\","
         u"\"amount\":50.0,\"account_id\":102,\"contra_account_id\":101}"_qs},
        {"a debit note as a receipt",
         u"DN"_qs,
         receipt,
         {},
         u"Note"_qs,
         u"{\"type\":\"DN\",\"voucher_date\":\"2025-03-07\",\"description\":\"Note\",\"idempotency_key\":\"KEY\","
         u"\"amount\":50.0,\"account_id\":101,\"contra_account_id\":102}"_qs},
        {"an expense voucher as a receipt",
         u"EV"_qs,
         receipt,
         {},
         u"Expense"_qs,
         u"{\"type\":\"EV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Expense\",\"idempotency_key\":\"KEY\","
         u"\"amount\":50.0,\"account_id\":101,\"contra_account_id\":102}"_qs},
        {"a side without a line is left out",
         u"RV"_qs,
         L{line(books.cash, 0.005, 0, {}, {})},
         {},
         u"Odd"_qs,
         u"{\"type\":\"RV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Odd\",\"idempotency_key\":\"KEY\","
         u"\"amount\":0.005,\"account_id\":101}"_qs},
        {"a journal voucher sends its lines, a cost centre only where given", u"JV"_qs,
         L{line(books.cash, 10, 0, u"cash"_qs, u"cc-1"_qs), line(books.bank, 20, 0, {}, {}),
           line(books.revenue, 0, 30, u"sales"_qs, {})},
         knownContact, u"Journal"_qs,
         u"{\"type\":\"JV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Journal\",\"idempotency_key\":\"KEY\","
         u"\"contact_id\":7,\"items\":["
         u"{\"account_id\":101,\"debit\":10.0,\"credit\":0.0,\"description\":\"cash\",\"cost_center_id\":\"cc-1\"},"
         u"{\"account_id\":103,\"debit\":20.0,\"credit\":0.0,\"description\":null},"
         u"{\"account_id\":105,\"debit\":0.0,\"credit\":30.0,\"description\":\"sales\"}]}"_qs},
        {"references the server does not know yet go as local ids, a text server id as text", u"RV"_qs,
         L{line(newAccount, 50, 0, {}, {}), line(textAccount, 0, 50, {}, {})}, newContact, u"Receipt"_qs,
         u"{\"type\":\"RV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Receipt\",\"idempotency_key\":\"KEY\","
         u"\"contact_id\":\""_qs +
             newContact + u"\",\"amount\":50.0,\"account_id\":\""_qs + newAccount +
             u"\",\"contra_account_id\":\"A-9\"}"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<VoucherItemInput> &lines = c.lines;
        const QString id = await(books.vouchers.create(c.description, lines, c.type, march7, c.contactId));
        const SyncQueueData row = books.queue().back();
        EXPECT_EQ(row.entityId, id);
        EXPECT_EQ(row.entityType, u"voucher");
        EXPECT_EQ(row.endpoint, u"/vouchers");
        EXPECT_EQ(row.method, u"POST");
        EXPECT_EQ(row.operation, u"create");
        EXPECT_EQ(row.priority, 1);
        EXPECT_EQ(row.status, u"pending");
        EXPECT_EQ(row.idempotencyKey, books.storedKey(id)) << "the key is stored with the voucher";
        EXPECT_EQ(row.payload, withKey(c.payload, row.idempotencyKey));

        const Voucher stored = books.voucher(id);
        EXPECT_EQ(stored.status, u"draft");
        EXPECT_EQ(stored.type, c.type);
        EXPECT_EQ(stored.contactId, c.contactId);
        EXPECT_EQ(stored.description, c.description);
        EXPECT_FALSE(stored.synced);
        EXPECT_FALSE(stored.serverId.has_value());
        const std::vector<VoucherItem> items = await(books.vouchers.getVoucherItems(id));
        ASSERT_EQ(items.size(), lines.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].accountId, lines[i].accountId);
            EXPECT_EQ(items[i].debit, lines[i].debit);
            EXPECT_EQ(items[i].credit, lines[i].credit);
            EXPECT_EQ(items[i].description, lines[i].description);
            EXPECT_EQ(items[i].costCenterId, lines[i].costCenterId);
        }
    }
}

// The contact and both accounts have numeric server ids, so nothing stands in the way of a direct
// post. The queue row is written all the same and ends as completed, which keeps the later push
// from sending the voucher a second time.
TEST(VoucherCreate, onlineWithEveryReferenceKnownItIsPostedOnceUnderItsKeyAndLeavesNothingToSend)
{
    VoucherBooks books;
    const QString customer = books.contact(u"7"_qs);
    const QString id = await(books.vouchers.create(
        u"Receipt"_qs, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.customer, 0, 50)}, u"RV"_qs,
        march7, customer));

    const auto posts = books.server.server().requestsTo(VoucherBooks::vouchersPath);
    ASSERT_EQ(posts.size(), 1);
    const SyncQueueData row = books.queue().back();
    EXPECT_EQ(QString::fromUtf8(posts.front().header("Idempotency-Key")), books.storedKey(id));
    EXPECT_EQ(row.idempotencyKey, books.storedKey(id));
    EXPECT_EQ(QString::fromUtf8(posts.front().body), row.payload) << "the queue keeps what was sent";
    EXPECT_EQ(row.status, u"completed");

    const std::vector<json> held = books.onServer();
    ASSERT_EQ(held.size(), 1u);
    const Voucher posted = books.voucher(id);
    EXPECT_TRUE(posted.synced);
    EXPECT_EQ(posted.serverId, QString::number(held.front()["id"].get<qint64>()));
    EXPECT_EQ(posted.status, u"draft") << "approval is a step of its own";
    EXPECT_EQ(held.front()["account_id"], 101);
    EXPECT_EQ(held.front()["contra_account_id"], 102);

    books.push();
    EXPECT_EQ(books.posts(), 1) << "nothing left for the queue to send";
}

// The lookup tries the id inside data first and the body's own id second: with 5 outside and 813
// inside data, 813 is stored. Numbers and strings both end up as text.
TEST(VoucherCreate, theServerIdIsReadFromTheReplysDataFirst)
{
    VoucherBooks books;
    const struct
    {
        const char *name;
        json reply;
        QString serverId;
    } cases[] = {
        {"data's id", json{{"data", {{"id", 812}}}}, u"812"_qs},
        {"data's id before the body's", json{{"id", 5}, {"data", {{"id", 813}}}}, u"813"_qs},
        {"the body's id without data", json{{"success", true}, {"id", 814}}, u"814"_qs},
        {"an id given as text", json{{"data", {{"id", "815"}}}}, u"815"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        books.server.server().script(ScriptedReply::json(VoucherBooks::vouchersPath, 201, c.reply));
        const QString id = await(books.vouchers.create(
            {}, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.revenue, 0, 50)}, u"RV"_qs, march7));
        const Voucher posted = books.voucher(id);
        EXPECT_EQ(posted.serverId, c.serverId);
        EXPECT_TRUE(posted.synced);
        EXPECT_EQ(books.queue().back().status, u"completed");
    }
}

// Only references with numeric server ids let create() post directly; otherwise the voucher waits
// in the queue although the shop is online. Local ids in a queued payload are exchanged for server
// ids when the push sends it, so the voucher need not be created again once the account or contact
// is known.
TEST(VoucherCreate, aReferenceWithoutAWholeServerIdIsQueuedEvenOnlineAndReachesTheServerOnceResolved)
{
    VoucherBooks books;
    const QString newAccount = books.account(u"1199"_qs, u"debit"_qs, std::nullopt);
    const QString textAccount = books.account(u"1198"_qs, u"debit"_qs, u"A-9"_qs);
    const QString newContact = books.contact(std::nullopt);
    const struct
    {
        const char *name;
        QString debitAccount;
        std::optional<QString> contact;
    } cases[] = {
        {"an account the server does not know", newAccount, {}},
        {"an account whose server id is text", textAccount, {}},
        {"a contact the server does not know", books.cash, newContact},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = await(books.vouchers.create(
            {}, {VoucherBooks::line(c.debitAccount, 50, 0), VoucherBooks::line(books.revenue, 0, 50)}, u"RV"_qs, march7,
            c.contact));
        EXPECT_EQ(books.posts(), 0) << "not posted";
        EXPECT_EQ(books.queue().back().status, u"pending");
        EXPECT_FALSE(books.voucher(id).synced);
    }

    // Once the server knows the account and the contact, the queue sends each voucher once.
    execute(books.scope.database(), u"UPDATE accounts SET server_id = '120' WHERE id = ?"_qs, {newAccount});
    // The A-9 account is left alone, and its voucher must go out with the text id unchanged.
    execute(books.scope.database(), u"UPDATE contacts SET server_id = '8' WHERE id = ?"_qs, {newContact});
    books.push();
    EXPECT_EQ(books.onServer().size(), 3u);
    const auto posts = books.server.server().requestsTo(VoucherBooks::vouchersPath);
    // Sent in the order queued: posts[0] has the new account, now 120, posts[1] still A-9,
    // posts[2] the contact, now 8.
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts[0].json()["account_id"], 120) << "the local id went as the server's";
    EXPECT_EQ(posts[1].json()["account_id"], "A-9");
    EXPECT_EQ(posts[2].json()["contact_id"], 8);
}

// The payload names the same fields and server ids the direct post would send, so the road taken
// makes no difference to what the server receives.
TEST(VoucherCreate, offlineItIsQueuedWithThePayloadAndKeyThePostWouldHaveUsed)
{
    VoucherBooks books;
    books.scope.setOnline(false);
    const QString id = await(books.vouchers.create(
        u"Receipt"_qs, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.customer, 0, 50)}, u"RV"_qs,
        march7));
    EXPECT_EQ(books.posts(), 0);
    const SyncQueueData row = books.queue().back();
    EXPECT_EQ(row.status, u"pending");
    EXPECT_EQ(row.payload,
              withKey(u"{\"type\":\"RV\",\"voucher_date\":\"2025-03-07\",\"description\":\"Receipt\","
                      u"\"idempotency_key\":\"KEY\",\"amount\":50.0,\"account_id\":101,\"contra_account_id\":102}"_qs,
                      books.storedKey(id)));

    books.scope.setOnline(true);
    books.push();
    const auto posts = books.server.server().requestsTo(VoucherBooks::vouchersPath);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(QString::fromUtf8(posts.front().header("Idempotency-Key")), books.storedKey(id));
    EXPECT_EQ(posts.front().json().dump(), row.payload.toStdString());
    EXPECT_TRUE(books.voucher(id).synced);
    EXPECT_EQ(books.voucher(id).serverId, QString::number(books.onServer().front()["id"].get<qint64>()));
}

// In each case the client is left without a usable server id, so the draft must stay and its row
// go back to pending. The push then repeats it under the same key; where the server had already
// made the voucher, that key is what keeps it from making another.
TEST(VoucherCreate, aPostThatFailsOrNamesNoIdLeavesTheVoucherUnsyncedAndQueuedAndTheServerHoldsItOnce)
{
    const auto scripted = [](int status, const json &body) {
        return ScriptedReply::json(VoucherBooks::vouchersPath, status, body);
    };
    const auto handledThen = [](ScriptedReply::Kind kind, int delayMs = 0) {
        ScriptedReply reply = ScriptedReply::raw(VoucherBooks::vouchersPath, 200, {});
        // The server first does the work and only then gives the scripted answer or drops the
        // connection, which leaves a voucher on the server that the client knows nothing of.
        reply.afterHandling = true;
        reply.kind = kind;
        reply.delayMs = delayMs;
        // The client may try a dropped connection again itself: every try fails alike.
        reply.times = -1;
        return reply;
    };
    ScriptedReply tooMany = scripted(429, json{{"message", "Too many requests"}});
    tooMany.headers = {{"Retry-After", "1"}};
    tooMany.times = 2; // the client's own replay is refused too
    const struct
    {
        const char *name;
        ScriptedReply reply;
        bool timesOut;
    } cases[] = {
        {"a server error", scripted(500, json{{"message", "Server Error"}}), false},
        {"too many requests, twice", tooMany, false},
        {"no reply in time after the server made it", handledThen(ScriptedReply::Kind::normal, 1500), true},
        {"a reply that is not JSON", ScriptedReply::raw(VoucherBooks::vouchersPath, 200, "OK"), false},
        {"a reply without an id", scripted(201, json{{"success", true}}), false},
        {"an id that names nothing", scripted(201, json{{"data", {{"id", 0}}}}), false},
        {"the connection dropped after the server made it", handledThen(ScriptedReply::Kind::closeConnection), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherBooks books;
        // A limit of 300 ms ends the wait long before the reply due at 1500 ms. It is set before
        // create(), on a copy of the current timing, so the other values stay.
        if (c.timesOut) {
            TenantHttpClient::Timing timing = books.scope.appScope().httpTiming();
            timing.receiveTimeout = std::chrono::milliseconds(300);
            books.scope.appScope().setHttpTiming(timing);
        }
        books.server.server().script(c.reply);
        const QString id = await(books.vouchers.create(
            {}, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.revenue, 0, 50)}, u"RV"_qs, march7));
        // At least one, not exactly one: the client may repeat a request itself before create()
        // gives up.
        ASSERT_GE(books.posts(), 1) << "it was posted at once";
        Voucher stored = books.voucher(id);
        EXPECT_FALSE(stored.synced);
        EXPECT_FALSE(stored.serverId.has_value());
        EXPECT_EQ(books.queue().back().status, u"pending");

        // Needed before the push, as the replies with times = -1 would otherwise spoil it again.
        books.server.server().clearScripts();
        books.push();
        stored = books.voucher(id);
        EXPECT_TRUE(stored.synced);
        ASSERT_TRUE(stored.serverId.has_value());
        const std::vector<json> held = books.onServer();
        ASSERT_EQ(held.size(), 1u) << "held once";
        EXPECT_EQ(*stored.serverId, QString::number(held.front()["id"].get<qint64>()));
        // A set folds the repeats together, so it equals the single stored key only if no request
        // went out with another key or with none.
        QSet<QByteArray> keys;
        for (const RecordedRequest &r : books.server.server().requestsTo(VoucherBooks::vouchersPath))
            keys.insert(r.header("Idempotency-Key"));
        EXPECT_EQ(keys, QSet<QByteArray>{books.storedKey(id).toUtf8()}) << "every attempt under the one key";
        EXPECT_EQ(books.queue().back().status, u"completed");
    }
}

// A 400 or 422 is taken as final, unlike the 500 and 429 above, and the voucher is not kept for
// another try. create() undoes what it wrote, the voucher, its lines and the queue row, and throws
// a validation exception with the server's message, or with a fixed text when the body has none.
TEST(VoucherCreate, aRefusedPostTakesTheDraftAwayAndSaysWhySoNoApprovalCanWaitBehindIt)
{
    const struct
    {
        const char *name;
        int status;
        json body;
        QString told;
    } cases[] = {
        {"a refusal with a message", 422, json{{"message", "The account is closed"}}, u"The account is closed"_qs},
        {"a refusal without one", 422, json::object(), u"Server rejected voucher"_qs},
        {"a bad request", 400, json{{"message", "Bad request"}}, u"Bad request"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherBooks books;
        books.server.server().script(ScriptedReply::json(VoucherBooks::vouchersPath, c.status, c.body));
        std::optional<QString> told;
        try {
            await(books.vouchers.create(
                {}, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.revenue, 0, 50)}, u"RV"_qs,
                march7));
        } catch (const VoucherValidationException &e) {
            told = e.message();
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(books.posts(), 1);
        EXPECT_EQ(books.voucherRows(), 0) << "nothing left to approve";
        EXPECT_TRUE(books.queue().empty()) << "nothing left to send";
        // Cash starts at 0 in the fixture, so this shows that the refused 50 left no trace in the
        // balance.
        EXPECT_EQ(books.balance(books.cash), 0.0);
        books.push();
        EXPECT_EQ(books.posts(), 1) << "the push sends nothing";
    }
}

namespace {

// The seconds of the client, the server and the post's limit, run as hundredths.
constexpr int kMsPerSecond = 10;

// One real second becomes 10 ms, so 30 s becomes 300 ms. Multiplying before the integer division
// matters: for 500 ms, dividing first would give 0 instead of 5.
std::chrono::milliseconds scaled(std::chrono::milliseconds real)
{
    return std::chrono::milliseconds(real.count() * kMsPerSecond / 1000);
}

// Takes the place of the client's own waiting. It suspends the coroutine and leaves the event loop
// running, so other timers can fire meanwhile; the timer lives in the coroutine's frame until the
// wait ends.
QCoro::Task<void> scaledWait(std::chrono::seconds seconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(scaled(seconds));
    co_await timer;
}

} // namespace

// The client would wait a 429 out and take its time over a held reply, past the 30 s after
// which the orphan reset gives an "in_progress" row to the push: the post ends at its own limit
// first, so only one road has the row at a time, and the server holds the voucher once.
TEST(VoucherCreate, aPostOutlastingItsLimitIsHandedBackBeforeThePushMayTakeItAndIsHeldOnce)
{
    // Fails the build if the limit is ever raised to 30 s or more, since the post and the push
    // could then hold the same row at once.
    static_assert(DirectPost::timeLimit < std::chrono::seconds(30));
    ScriptedReply held = ScriptedReply::raw(VoucherBooks::vouchersPath, 200, {});
    held.afterHandling = true;
    held.delayMs = 40 * kMsPerSecond;
    ScriptedReply tooMany = ScriptedReply::json(VoucherBooks::vouchersPath, 429, json{{"message", "Slow down"}});
    // Passed through scaledWait, this asks the client for a 300 ms pause, which is again longer
    // than the limit allows.
    tooMany.headers = {{"Retry-After", "30"}};
    const struct
    {
        const char *name;
        ScriptedReply reply;
    } cases[] = {
        {"a reply held 40 s", held},
        {"a 429 asking for 30 s", tooMany},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherBooks books;
        TenantHttpClient::Timing timing = books.scope.appScope().httpTiming();
        timing.wait = scaledWait;
        books.scope.appScope().setHttpTiming(timing);
        // The client's waits, the held reply and this limit must share one scale. The held reply
        // takes 40 * 10 = 400 ms, so an unscaled limit of several seconds would never cut the post
        // short.
        books.scope.appScope().setDirectPostLimit(scaled(DirectPost::timeLimit));
        books.server.server().script(c.reply);

        const QString id = await(books.vouchers.create(
            {}, {VoucherBooks::line(books.cash, 50, 0), VoucherBooks::line(books.revenue, 0, 50)}, u"RV"_qs, march7));
        EXPECT_EQ(books.queue().back().status, u"pending") << "handed back within 30 s";
        EXPECT_FALSE(books.voucher(id).synced);

        books.push();
        // Giving up at the limit does not stop the request. Waiting until none is running lets a
        // late answer take its effect before the voucher is read, so the checks below also cover
        // an answer that arrives after the push has been through.
        ASSERT_TRUE(waitUntil([] { return WithinLimit::running() == 0; })) << "the late answer came";
        const std::vector<json> onServer = books.onServer();
        ASSERT_EQ(onServer.size(), 1u) << "held once";
        const Voucher stored = books.voucher(id);
        EXPECT_TRUE(stored.synced);
        EXPECT_EQ(stored.serverId, QString::number(onServer.front()["id"].get<qint64>()));
        EXPECT_EQ(books.queue().back().status, u"completed");
        EXPECT_EQ(books.queue().size(), 1u);
        QSet<QByteArray> keys;
        for (const RecordedRequest &r : books.server.server().requestsTo(VoucherBooks::vouchersPath))
            keys.insert(r.header("Idempotency-Key"));
        EXPECT_EQ(keys, QSet<QByteArray>{books.storedKey(id).toUtf8()}) << "every send under the one key";
    }
}

// A voucher must be creatable with no number pool at hand, so create() falls back to the type, the
// word DRAFT and eight upper-case hex digits, such as PV-DRAFT-0A1B2C3D. A bare offline scope is
// used instead of VoucherBooks, whose vouchers draw pool numbers.
TEST(VoucherCreate, withoutAPoolNumberTheVoucherIsNumberedAsADraftOfItsType)
{
    TestScope scope;
    signInOffline(scope);
    VoucherRepository &vouchers = scope.appScope().service<VoucherRepository>();
    // This id has no row in accounts: create() accepts an account it cannot find locally, and the
    // same one may stand on both sides.
    const QString cash = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString id =
        await(vouchers.create({}, {VoucherBooks::line(cash, 5, 0), VoucherBooks::line(cash, 0, 5)}, u"PV"_qs, march7));
    const Voucher stored = await(vouchers.getById(id)).value();
    EXPECT_TRUE(QRegularExpression(u"^PV-DRAFT-[0-9A-F]{8}$"_qs).match(stored.voucherNumber).hasMatch())
        << s(stored.voucherNumber);
    EXPECT_EQ(queuedChanges(scope).size(), 1u);
    EXPECT_EQ(queuedChanges(scope).front().status, u"pending");
}
