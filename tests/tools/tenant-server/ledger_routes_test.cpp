/*
 * Sends vouchers and statement queries through the signed-in tenant HTTP client to a loopback
 * server, then compares the answers with what the server's push store holds. Vouchers are posted
 * and approved over HTTP, while accounts, contacts and one odd voucher are inserted straight into
 * the store. The order of calls matters: a posted voucher is a draft, approval makes it count in
 * statements, and reversal follows approval. Each test adds its own records and reads them back by
 * the ids it was given.
 */
#include "loopback_server.h"
#include "push_store.h"
#include "test_scope.h"

#include "core/api/http_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

// The server's side of the ledger: a posted voucher waits as a draft, is approved once and
// reversed once by a mirror it makes itself, and an account's statement adds up its booked lines.

namespace {

using json = nlohmann::ordered_json;

class LedgerRoutesTest : public ::testing::Test
{
protected:
    // The body runs after both members are built, so the server exists before the sign-in, and
    // each test starts with a signed-in client.
    LedgerRoutesTest() { loopback.signInDemo(scope); }

    // The key travels as a header when one is given; a body left out is handed on as JSON null.
    // Tests that check replays pass a key, the others leave it empty.
    Answer call(const QByteArray &method, const QString &path, const json &body = nullptr, const QByteArray &key = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!key.isEmpty())
            headers.append({"Idempotency-Key", key});
        return answerOf(scope.appScope().tenantHttpClient(), jsonRequest(method, path, body, headers));
    }
    // Reaches the server's own records without HTTP, to seed data or to check what a call really
    // stored.
    PushStore &store() { return loopback.server().pushStore(); }
    // The debit account goes in as account_id and the credit account as contra_account_id;
    // swapping them turns the voucher round. The status check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    qint64 postReceipt(double amount, const char *date, qint64 debit, qint64 credit)
    {
        const Answer posted = call("POST", u"/vouchers"_qs,
                                   {{"type", "RV"},
                                    {"voucher_date", date},
                                    {"description", "Receipt"},
                                    {"amount", amount},
                                    {"account_id", debit},
                                    {"contra_account_id", credit}});
        EXPECT_EQ(posted.status, 201);
        return posted.body["data"]["id"].get<qint64>();
    }

    // Must stay declared before the loopback server, which is constructed from it and destroyed
    // ahead of it.
    TestScope scope;
    LoopbackServer loopback{scope};
};

} // namespace

TEST_F(LedgerRoutesTest, aVoucherIsApprovedOnceAndReversedOnceByAMirror)
{
    const qint64 id = postReceipt(75.5, "2026-12-01", 1, 2);
    EXPECT_EQ(store().record(u"vouchers"_qs, id)->at("status"), "draft");

    const QString approve = u"/vouchers/%1/approve"_qs.arg(id);
    EXPECT_EQ(call("POST", approve).status, 200);
    EXPECT_EQ(store().record(u"vouchers"_qs, id)->at("status"), "approved");
    // The second approval is refused because the first one already moved the voucher out of draft.
    const Answer again = call("POST", approve);
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body["message"], "Only draft vouchers can be approved");

    const QString reverse = u"/vouchers/%1/reverse"_qs.arg(id);
    const Answer reversed = call("POST", reverse, nullptr, "rev-1");
    ASSERT_EQ(reversed.status, 200);
    const json mirrorId = reversed.body["data"]["id"];
    // ordered_json keeps its keys in a sequence and compares them in order, so this also fixes the
    // order of the two keys. The same holds for the voucher items below.
    EXPECT_EQ(reversed.body["original"], (json{{"status", "reversed"}, {"reversed_by_voucher_id", mirrorId}}));
    const json mirror = store().record(u"vouchers"_qs, mirrorId.get<qint64>()).value();
    EXPECT_EQ(mirror["status"], "approved");
    EXPECT_EQ(mirror["reverse_of_id"], id);
    EXPECT_EQ(mirror["idempotency_key"], "rev-1") << "the device finds its own mirror in it by the key";
    // The id is padded with zeros to six digits: id 7 reads RV-000007. The padding sum needs an id
    // of at most six digits.
    EXPECT_EQ(mirror["description"],
              "Reversal of RV-" + std::string(6 - std::to_string(id).size(), '0') + std::to_string(id));
    // The receipt debited account 1 and credited account 2 with 75.5; the mirror keeps the order
    // of the lines and swaps the sides, so the two vouchers cancel out.
    EXPECT_EQ(mirror["voucher_items"], (json{{{"account_id", 1}, {"debit", 0.0}, {"credit", 75.5}},
                                             {{"account_id", 2}, {"debit", 75.5}, {"credit", 0.0}}}));
    EXPECT_EQ(store().record(u"vouchers"_qs, id)->at("status"), "reversed");

    // Taken after the first reversal, so it already includes the mirror and the replay must leave
    // it unchanged.
    const std::size_t vouchers = store().records(u"vouchers"_qs).size();
    EXPECT_EQ(call("POST", reverse, nullptr, "rev-1").body, reversed.body) << "a replay answers as the first time";
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), vouchers) << "and makes no second mirror";
    EXPECT_EQ(call("POST", reverse, nullptr, "rev-2").status, 422) << "a reversed voucher is not reversed again";
    // The mirror is itself approved, so its status would allow a reversal; the message shows that
    // it is refused for being a mirror.
    EXPECT_EQ(call("POST", u"/vouchers/%1/reverse"_qs.arg(mirrorId.get<qint64>())).body["message"],
              "Cannot reverse a reversal voucher");
    EXPECT_EQ(call("POST", u"/vouchers/999999/approve"_qs).status, 404);
}

TEST_F(LedgerRoutesTest, aVoucherIsChangedAndDeletedByItsPath)
{
    // The voucher is still a draft here; changing or deleting an approved one is not covered by
    // this test.
    const qint64 id = postReceipt(10, "2026-12-01", 1, 2);
    const QString path = u"/vouchers/%1"_qs.arg(id);
    EXPECT_EQ(call("PUT", path, {{"description", "Corrected"}}).status, 200);
    EXPECT_EQ(store().record(u"vouchers"_qs, id)->at("description"), "Corrected");
    EXPECT_EQ(call("DELETE", path).status, 200);
    EXPECT_FALSE(store().record(u"vouchers"_qs, id));
}

TEST_F(LedgerRoutesTest, anAccountsStatementAddsUpItsBookedLinesWithinThePeriod)
{
    // New accounts keep the sums free of other bookings. Cash has a debit nature, so debits raise
    // its balance and credits lower it.
    const qint64 cash =
        store().insert(u"account"_qs, {{"code", "9110"}, {"name", "Till"}, {"type", "asset"}, {"nature", "debit"}});
    const qint64 other =
        store().insert(u"account"_qs, {{"code", "9410"}, {"name", "Sales"}, {"type", "revenue"}, {"nature", "credit"}});
    // Passing false swaps the two accounts, so the cash account is credited and its balance falls
    // by the amount.
    const auto approved = [&](double amount, const char *date, bool cashDebited) {
        const qint64 id = cashDebited ? postReceipt(amount, date, cash, other) : postReceipt(amount, date, other, cash);
        EXPECT_EQ(call("POST", u"/vouchers/%1/approve"_qs.arg(id)).status, 200);
    };
    approved(40, "2026-11-30", true);
    approved(100, "2026-12-01", true);
    approved(30, "2026-12-03", false);
    approved(5, "2026-12-04", true);
    postReceipt(999, "2026-12-02", cash, other); // a draft counts nowhere

    const Answer all = call("GET", u"/accounts/%1/statement"_qs.arg(cash));
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.body["data"]["entries"].size(), 4u);
    EXPECT_EQ(all.body["data"]["opening_balance"], 0.0);
    // The four approved vouchers give 40 + 100 - 30 + 5 = 115; the draft of 999 would show up at
    // once.
    EXPECT_EQ(all.body["data"]["closing_balance"], 115.0);
    EXPECT_EQ(all.body["data"]["account"]["code"], "9110");

    // Both ends of the period are included: the lines dated on the first and on the last day
    // appear, and the 5 booked a day later does not.
    const json period = call("GET", u"/accounts/%1/statement?from=2026-12-01&to=2026-12-03"_qs.arg(cash)).body["data"];
    EXPECT_EQ(period["opening_balance"], 40.0) << "what was booked before the period";
    ASSERT_EQ(period["entries"].size(), 2u);
    EXPECT_EQ(period["entries"][0]["date"], "2026-12-01");
    EXPECT_EQ(period["entries"][0]["debit"], 100.0);
    // The running balance starts from the opening 40, not from zero: 40 + 100 = 140, then 140 - 30
    // = 110.
    EXPECT_EQ(period["entries"][0]["balance"], 140.0);
    EXPECT_EQ(period["entries"][1]["credit"], 30.0);
    EXPECT_EQ(period["entries"][1]["balance"], 110.0);
    EXPECT_EQ(period["entries"][1]["voucher_type"], "RV");
    EXPECT_EQ(period["closing_balance"], 110.0);
    // The totals cover the lines inside the period and leave out the opening 40, so 40 + 100 - 30
    // gives the closing balance.
    EXPECT_EQ(period["total_debit"], 100.0);
    EXPECT_EQ(period["total_credit"], 30.0);

    EXPECT_EQ(call("GET", u"/accounts/999999/statement"_qs).status, 404);
    EXPECT_EQ(call("POST", u"/accounts/%1/statement"_qs.arg(cash)).status, 405);
}

TEST_F(LedgerRoutesTest, aReversedVoucherAndItsMirrorCountInNoStatement)
{
    const qint64 cash =
        store().insert(u"account"_qs, {{"code", "9111"}, {"name", "Till"}, {"type", "asset"}, {"nature", "debit"}});
    const qint64 payable = store().insert(
        u"account"_qs, {{"code", "9211"}, {"name", "Payable"}, {"type", "liability"}, {"nature", "credit"}});
    const qint64 supplier = store().insert(u"contact"_qs, {{"name", "Atlas Trading"}});
    // Books a voucher for the supplier and approves it at once, returning the id so that the
    // caller can reverse it.
    const auto approved = [&](const char *type, double amount, const char *date, qint64 debit, qint64 credit) {
        const Answer posted = call("POST", u"/vouchers"_qs,
                                   {{"type", type},
                                    {"voucher_date", date},
                                    {"amount", amount},
                                    {"contact_id", supplier},
                                    {"account_id", debit},
                                    {"contra_account_id", credit}});
        EXPECT_EQ(posted.status, 201);
        const qint64 id = posted.body["data"]["id"].get<qint64>();
        EXPECT_EQ(call("POST", u"/vouchers/%1/approve"_qs.arg(id)).status, 200);
        return id;
    };
    // This voucher is the one that should survive in both statements; it touches the cash account
    // so that the till has a line to show as well.
    approved("PURCHASE", 1000, "2026-12-01", cash, payable);
    const qint64 payment = approved("PV", 400, "2026-12-02", payable, cash);
    // The reversal leaves two more vouchers on the books, the payment marked reversed and its
    // approved mirror, and both have to be left out.
    ASSERT_EQ(call("POST", u"/vouchers/%1/reverse"_qs.arg(payment), nullptr, "rev-pay").status, 200);
    // One reversed elsewhere may come back still reading "approved", known by its time alone.
    store().insert(u"vouchers"_qs,
                   {{"type", "PV"},
                    {"status", "approved"},
                    {"voucher_date", "2026-12-03"},
                    {"amount", 75.0},
                    {"contact_id", supplier},
                    {"reversed_at", "2026-12-04T09:00:00Z"},
                    {"voucher_items", json::array({{{"account_id", cash}, {"debit", 0.0}, {"credit", 75.0}}})}});

    const json contact = call("GET", u"/contacts/%1/statement"_qs.arg(supplier)).body["data"];
    // The number of entries is the telling check: a payment of 400 and its mirror would cancel out
    // in the balance and go unnoticed there.
    ASSERT_EQ(contact["entries"].size(), 1u) << contact.dump();
    EXPECT_EQ(contact["closing_balance"], 1000.0) << "the invoice alone: the reversed payment owes nothing back";

    const json till = call("GET", u"/accounts/%1/statement"_qs.arg(cash)).body["data"];
    ASSERT_EQ(till["entries"].size(), 1u) << till.dump();
    EXPECT_EQ(till["entries"][0]["voucher_type"], "PURCHASE");
    // With a single entry and nothing booked before it, its running balance has to be the closing
    // one.
    EXPECT_EQ(till["closing_balance"], till["entries"][0]["balance"]);
}
