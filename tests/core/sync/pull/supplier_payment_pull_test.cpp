/*
 * Exercises the supplier payment pull from scripted reply to stored row, log line and cursor. A
 * payment needs a known supplier and a known account; if either is missing it is skipped and the
 * cursor stays where it was, whereas an unknown invoice or voucher only leaves its column NULL.
 * The cursor moves on when the whole listing was read and nothing in it was blocked. SetUp stores
 * the contacts, account, invoice and voucher that records can refer to, and payment() builds a
 * record that links to them unless told otherwise.
 */
#include "core/auth/log_capture.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/purchase_pulls.h"
#include "core/sync/sync_timestamps.h"
#include "pull_fixture.h"
#include "table_rows.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

const QString kPayments = u"/purchase/payment/list"_qs;

// The ids are json and not int so that a test can send them as text, as in "404". The record has
// no payment_date, created_at or payment_number, so tests of those fallbacks can use it as it is.
json payment(int id, json supplier = 7, json account = 4, const char *updated = "2026-02-01T00:00:00Z")
{
    return {{"id", id},
            {"supplier_id", std::move(supplier)},
            {"account_id", std::move(account)},
            {"amount", 10},
            {"updated_at", updated}};
}

class SupplierPaymentPullTest : public ::testing::Test, public PullFixture
{
protected:
    void SetUp() override
    {
        ctx.emplace(context());
        await(db().transaction([](SqlConnection &c) {
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup7"_qs}, {u"server_id"_qs, u"7"_qs}});
            TableRows::insertRow(c, u"contacts"_qs, {{u"id"_qs, u"sup12"_qs}, {u"server_id"_qs, u"12"_qs}});
            TableRows::insertRow(c, u"accounts"_qs, {{u"id"_qs, u"cash"_qs}, {u"server_id"_qs, u"4"_qs}});
            TableRows::insertRow(c, u"purchase_invoices"_qs, {{u"id"_qs, u"inv20"_qs}, {u"server_id"_qs, u"20"_qs}});
            TableRows::insertRow(c, u"vouchers"_qs, {{u"id"_qs, u"vch30"_qs}, {u"server_id"_qs, u"30"_qs}});
        }));
    }
    EntityPull::Outcome pull() { return await(PurchasePulls::supplierPayments(*ctx, clock())); }
    std::optional<QString> cursor() { return SyncTimestamps::get(scope.preferences(), u"supplier_payments"_qs); }
    void setCursor(const QString &text) { SyncTimestamps::touch(scope.preferences(), u"supplier_payments"_qs, text); }
    // Columns that may be NULL go through IFNULL, because a single NULL would otherwise turn the
    // whole joined text into NULL and hide which column was at fault.
    QString row(const QString &serverId)
    {
        return one(
            u"SELECT IFNULL(payment_number, 'NULL') || '|' || supplier_id || '|' || payment_account_id || '|' || "
            "IFNULL(purchase_invoice_id, 'NULL') || '|' || IFNULL(voucher_id, 'NULL') || '|' || amount || '|' || "
            "payment_method || '|' || IFNULL(check_number, 'NULL') || '|' || payment_date || '|' || "
            "IFNULL(notes, 'NULL') || '|' || IFNULL(idempotency_key, 'NULL') || '|' || "
            "IFNULL(deleted_at, 'NULL') || '|' || created_at || '|' || synced FROM supplier_payments "
            "WHERE server_id = ?"_qs,
            {serverId});
    }

    std::optional<PullContext> ctx;
};

TEST_F(SupplierPaymentPullTest, aPaymentIsReadByItsKeyToColumnTable)
{
    struct Case
    {
        const char *name;
        json record;
        QString row;
    };
    // Case 2 has a null contact_id, so supplier_id 12 is used, and the text "null" and the empty
    // text both count as no link. Having no payment number or payment date, it takes its id "2"
    // and its creation time, 1769904000. Case 3 has links to records that are not stored here, and
    // is written all the same with both columns NULL.
    const std::vector<Case> cases{
        {"every key",
         {{"id", 1},
          {"payment_number", "SP-1"},
          {"contact_id", 7},
          {"account_id", "4"},
          {"purchase_invoice_id", 20},
          {"voucher_id", "30"},
          {"amount", "250.75"},
          {"payment_method", "check"},
          {"check_number", 4411},
          {"payment_date", "2026-03-01T10:00:00Z"},
          {"notes", "March"},
          {"idempotency_key", "k-1"},
          {"deleted_at", "2026-04-01T00:00:00Z"},
          {"created_at", "2026-02-01T00:00:00Z"}},
         u"SP-1|sup7|cash|inv20|vch30|250.75|check|4411|1772359200|March|k-1|1775001600|1769904000|1"_qs},
        {"supplier_id when contact_id is null, links as null",
         {{"id", 2},
          {"contact_id", nullptr},
          {"supplier_id", 12},
          {"payment_account_id", 4},
          {"purchase_invoice_id", "null"},
          {"voucher_id", ""},
          {"amount", "a lot"},
          {"created_at", "2026-02-01T00:00:00Z"}},
         u"2|sup12|cash|NULL|NULL|0.0|cash|NULL|1769904000|NULL|NULL|NULL|1769904000|1"_qs},
        {"links not known here",
         {{"id", 3},
          {"supplier_id", 7},
          {"account_id", 4},
          {"purchase_invoice_id", 404},
          {"voucher_id", 404},
          {"payment_date", "2026-03-01T10:00:00Z"},
          {"created_at", "2026-02-01T00:00:00Z"}},
         u"3|sup7|cash|NULL|NULL|0.0|cash|NULL|1772359200|NULL|NULL|NULL|1769904000|1"_qs},
    };
    json list = json::array();
    for (const Case &c : cases)
        list.push_back(c.record);
    // An entry that is not an object must not keep the payments in the same reply from being
    // stored.
    list.push_back(json::array({1, 2}));
    reply(kPayments, {{"payments", list}});
    pull();
    for (const Case &c : cases)
        EXPECT_EQ(row(PullReaders::idText(c.record).value()), c.row) << c.name;
}

TEST_F(SupplierPaymentPullTest, thePaymentDateAndCreationFallBackToTheDeviceTime)
{
    // The record does carry updated_at, but neither of the two dates below is sent, so both must
    // be no earlier than the moment before the pull.
    reply(kPayments, {{"payments", {payment(1)}}});
    const qint64 before = DateTime::now().toUnixSeconds();
    pull();
    EXPECT_GE(one(u"SELECT payment_date FROM supplier_payments"_qs).toLongLong(), before);
    EXPECT_GE(one(u"SELECT created_at FROM supplier_payments"_qs).toLongLong(), before);
}

TEST_F(SupplierPaymentPullTest, theCursorIsTheNewestChangeOfACompleteUnblockedListing)
{
    struct Case
    {
        const char *name;
        json reply;
        std::optional<QString> cursor; // from the old cursor "old"
        QString logged;
    };
    json noTimes = payment(3);
    noTimes.erase("updated_at");
    json createdOnly = noTimes;
    createdOnly["created_at"] = "2026-01-15 08:00:00";
    // The newest change comes first in case 1, so taking the last record's time would give the
    // wrong cursor. The server's text is kept in its own format, as the created_at case shows.
    // With no change time to go by, or an empty list, the noted server time is used. In the last
    // case payment 2 is written, yet the cursor stays at "old": moving it to March would leave out
    // blocked payment 1, changed in January, from the next delta.
    const std::vector<Case> cases{
        {"newest of the written",
         {{"payments", {payment(1, 7, 4, "2026-03-02T00:00:00Z"), payment(2, 7, 4, "2026-02-28T00:00:00Z")}}},
         u"2026-03-02T00:00:00Z"_qs,
         u"DataSync: synced 2/2 supplier payments (delta=true)"_qs},
        {"created_at stands in", {{"payments", {createdOnly}}}, u"2026-01-15 08:00:00"_qs, {}},
        {"no change time", {{"payments", {noTimes}}}, PullFixture::notedText(), {}},
        {"empty", {{"payments", json::array()}}, PullFixture::notedText(), {}},
        {"all blocked",
         {{"payments", {payment(1, 404), payment(2, 7, 404), payment(3, "77", 4)}}},
         u"old"_qs,
         u"DataSync: supplier payments — no rows processed, keeping cursor at old so FK-blocked items retry on next "
         "sync"_qs},
        {"one blocked, one written",
         {{"payments", {payment(1, 404, 4, "2026-01-01T00:00:00Z"), payment(2, 7, 4, "2026-03-01T00:00:00Z")}}},
         u"old"_qs,
         u"DataSync: synced 1/2 supplier payments (delta=true)"_qs},
    };
    for (const Case &c : cases) {
        // Rows stay in the table from case to case; only the cursor and the log start afresh, and
        // they are all this test compares.
        setCursor(u"old"_qs);
        reply(kPayments, c.reply);
        LogCapture log;
        pull();
        EXPECT_EQ(cursor(), c.cursor) << c.name;
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.lines().join(u'\n').toStdString();
        }
    }
    // The pull must send the stored cursor as updated_since, or a cursor that was held back would
    // not bring the blocked payments back.
    EXPECT_EQ(sent(kPayments, u"updated_since"_qs).last(), u"old"_qs);
}

TEST_F(SupplierPaymentPullTest, aBlockedPaymentIsLoggedWithTheValuesReceived)
{
    json noAccount = payment(2);
    noAccount.erase("account_id");
    // One record has an unknown supplier and the other no account at all. The log repeats the ids
    // as received, with "null" for the missing one, so the reason for a skip can be read from the
    // line.
    reply(kPayments, {{"payments", {payment(1, "404", 4), noAccount}}});
    LogCapture log;
    EXPECT_EQ(pull().written, 0);
    EXPECT_TRUE(log.contains(u"syncSupplierPayments: skip 1 — FK not yet synced (supplier=404, account=4)"_qs));
    EXPECT_TRUE(log.contains(u"syncSupplierPayments: skip 2 — FK not yet synced (supplier=7, account=null)"_qs));
    EXPECT_EQ(one(u"SELECT count(*) FROM supplier_payments"_qs), u"0"_qs);
}

TEST_F(SupplierPaymentPullTest, anUnconfirmedPaymentIsClaimedByKeyThenNumberAndARepeatUpdatesTheFirst)
{
    // 'timedOut' can be found by its key only, since its number SP-L differs from the SP-1 sent.
    // 'noKey' has no key and must be found by its number. Neither has a server id yet.
    exec(u"INSERT INTO supplier_payments (id, payment_number, supplier_id, payment_account_id, amount, "
         "idempotency_key, created_at) VALUES ('timedOut', 'SP-L', 'sup7', 'cash', 5, 'key-1', 100), "
         "('noKey', 'SP-2', 'sup7', 'cash', 5, NULL, 100)"_qs);
    json byKey = payment(1);
    byKey["payment_number"] = "SP-1";
    byKey["idempotency_key"] = "key-1";
    json byNumber = payment(2);
    byNumber["payment_number"] = "SP-2";
    json again = payment(3);
    again["amount"] = 99;
    reply(kPayments, {{"payments", {byKey, byNumber, payment(3), again}}});
    LogCapture log;
    pull();
    // The amounts change from 5 to 10, but created_at stays at 100: the records send no creation
    // time, and the fallback to device time must not overwrite the one already stored.
    EXPECT_EQ(column(u"SELECT IFNULL(server_id, 'NULL') || '=' || id || '=' || amount || '=' || created_at FROM "
                     "supplier_payments WHERE id IN ('timedOut', 'noKey') ORDER BY id"_qs),
              (QStringList{u"2=noKey=10.0=100"_qs, u"1=timedOut=10.0=100"_qs}));
    EXPECT_EQ(column(u"SELECT amount FROM supplier_payments WHERE server_id = '3'"_qs), QStringList{u"99.0"_qs})
        << "the same server id twice in one reply is one payment";
    // Two claimed rows and one new row for server id 3 make three; the repeated record updates
    // that row to 99 and adds none.
    EXPECT_EQ(one(u"SELECT count(*) FROM supplier_payments"_qs), u"3"_qs);
    EXPECT_TRUE(log.contains(u"syncSupplierPayments: reclaimed orphan by idempotency_key → server_id=1"_qs));
    EXPECT_TRUE(log.contains(u"syncSupplierPayments: reclaimed orphan payment_number=SP-2 → server_id=2"_qs));
}

TEST_F(SupplierPaymentPullTest, aFailureCompletesTheCallAndKeepsTheCursor)
{
    struct Case
    {
        const char *name;
        std::function<void()> script;
        bool logged;
        QStringList offsets; // empty: not looked at
    };
    // An HTML answer ends the run without the failure line, on the first page as well as on the
    // second, while a 403 and a lost connection are logged. In the last case a page of 200
    // payments makes the pull ask for another; as that one is unreadable, the listing is
    // incomplete and the cursor may not move, although page 1 was fine.
    const std::vector<Case> cases{
        {"HTML", [&] { replyRaw(kPayments, "<html><body>Bad gateway</body></html>"); }, false, {u"1"_qs}},
        {"forbidden",
         [&] {
             reply(kPayments, {{"message", "no"}}, 403);
         },
         true,
         {u"1"_qs}},
        {"lost connection", [&] { dropConnection(kPayments); }, true, {}},
        {"cut short after page 1",
         [&] {
             json page = json::array();
             for (int i = 1; i <= 200; ++i)
                 page.push_back(payment(i));
             reply(kPayments, {{"payments", page}});
             replyRaw(kPayments, "<html>busy</html>");
         },
         false,
         {u"1"_qs, u"2"_qs}},
    };
    for (const Case &c : cases) {
        setCursor(u"old"_qs);
        // sent() would otherwise include the requests of earlier cases, and the offsets are
        // compared as a complete list.
        server().clearRequests();
        c.script();
        LogCapture log;
        EXPECT_NO_THROW(pull()) << c.name;
        EXPECT_EQ(cursor(), u"old"_qs) << c.name;
        // This compares in both directions: the failure line must be present where logged is true
        // and absent where it is false.
        EXPECT_EQ(log.contains(u"DataSync: supplier payment sync failed: "_qs), c.logged) << c.name;
        if (!c.offsets.isEmpty()) {
            EXPECT_EQ(sent(kPayments, u"offset"_qs), c.offsets) << c.name;
        }
    }
}

TEST_F(SupplierPaymentPullTest, aPaymentPulledAloneAfterTheMapsWereEmptiedFindsItsReferencesInTheTables)
{
    // No contacts or accounts are pulled first, and the maps are empty, so ids 12 and 4 can only
    // be resolved through the rows SetUp stored. Without that lookup the payment would be skipped
    // as blocked.
    maps.clearForFullPull();
    reply(kPayments, {{"payments", {payment(1, 12, 4)}}});
    pull();
    EXPECT_EQ(one(u"SELECT supplier_id || '|' || payment_account_id FROM supplier_payments"_qs), u"sup12|cash"_qs);
}

} // namespace
