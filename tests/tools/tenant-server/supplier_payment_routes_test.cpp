/*
 * Drives supplier payments and their reversals over HTTP against a loopback tenant server, then
 * reads the server's store directly, so a reply is held against the records behind it. The fixture
 * seeds two suppliers and three accounts under known ids; tests add invoices straight to the
 * store, post payments through the signed-in client, and compare invoice, payment and voucher
 * afterwards. A reversal is followed further, through the list routes a device pulls from. Keys
 * matter throughout: a key sent again gets the first answer back, so a call meant as new needs a
 * key not used before in its test.
 */
#include "change_log.h"
#include "loopback_server.h"
#include "purchase_invoice_routes.h"
#include "push_store.h"
#include "supplier_payment_routes.h"
#include "test_scope.h"
#include "voucher_sides.h"

#include "core/api/http_client.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

// The server's supplier payments: what a payment books (its voucher off the payable account and
// its invoice's paid amount), what is refused, what a repeated key does, and how a reversal
// undoes it all and reaches the device's pull.

namespace {

using json = nlohmann::ordered_json;

// Googletest builds a new fixture for each test, so the store, its numbering and the reversal
// count start afresh. The reply shape test leans on this when it expects ids 1, 2 and 3.
class SupplierPaymentRoutesTest : public ::testing::Test
{
protected:
    static constexpr qint64 supplier = 7;
    static constexpr qint64 cash = 21;
    // A payment's body never names this account, so where a test expects 24 in a voucher, the
    // server has to have found it by itself.
    static constexpr qint64 payable = 24;
    static constexpr qint64 bank = 25;

    SupplierPaymentRoutesTest()
    {
        loopback.signInDemo(scope);
        store().insertAt(u"contact"_qs, supplier, {{"name", "Gulf Foods"}, {"type", "supplier"}});
        // The second supplier is here to own an invoice that the first one's payment must not be
        // able to settle.
        store().insertAt(u"contact"_qs, 8, {{"name", "Najd Wholesale"}, {"type", "supplier"}});
        store().insertAt(u"account"_qs, cash, {{"code", "1110"}, {"default_for", "main_cash"}});
        store().insertAt(u"account"_qs, payable, {{"code", "2100"}, {"default_for", "accounts_payable"}});
        store().insertAt(u"account"_qs, bank, {{"code", "1120"}, {"default_for", "bank"}});
    }

    // The key is left empty by default; the refusal test passes an empty one to stand for a
    // request without a key and expects 400.
    Answer call(const QString &path, const json &body, const QByteArray &key = {})
    {
        return answerOf(scope.appScope().tenantHttpClient(), keyedRequest("POST", path, body, key));
    }
    Answer pay(const json &body, const QByteArray &key) { return call(u"/purchase/payment/store"_qs, body, key); }
    // Each reversal under a key of its own.
    Answer reverse(const json &id)
    {
        // The count goes up before use, giving "reverse-1", "reverse-2" and so on. Under one
        // shared key a second reversal could be answered as a repeat instead of being carried out.
        return call(u"/purchase/payment/reverse"_qs, {{"id", id}}, "reverse-" + QByteArray::number(++reversals));
    }
    // Just after the last change the server made: a pull from it gets what comes next.
    QDateTime afterLastChange() { return loopback.demoTenant().changes.changes().back().at.addMSecs(1); }
    PushStore &store() { return loopback.server().pushStore(); }

    // Goes straight into the store, past the invoice routes, so a test can start from whatever
    // paid amount and status it likes. Nothing here makes the two agree: a caller that passes a
    // paid amount has to pass the status that fits it.
    qint64 invoice(double total, double paid, const char *status = "approved", qint64 of = supplier)
    {
        return store().insert(PurchaseInvoiceRoutes::invoices, {{"invoice_number", "PI-000040"},
                                                                {"supplier_id", of},
                                                                {"status", status},
                                                                {"total", total},
                                                                {"paid_amount", paid}});
    }
    std::pair<double, std::string> invoiceState(qint64 id)
    {
        // An id the store does not hold makes value() throw, which fails the test here rather than
        // comparing made-up figures.
        const json held = store().record(PurchaseInvoiceRoutes::invoices, id).value();
        return {held.at("paid_amount").get<double>(), held.at("status").get<std::string>()};
    }
    // The body a device sends, paying the invoice when one is given.
    static json paying(double amount, std::optional<qint64> invoiceId = {}, const char *method = "cash",
                       qint64 from = cash)
    {
        // The key in the body differs from the header's on purpose: the first test checks that the
        // header's is the one kept with the payment.
        json body = {{"supplier_id", supplier},      {"amount", amount},
                     {"account_id", from},           {"payment_method", method},
                     {"payment_date", "2026-12-03"}, {"idempotency_key", "in-the-body"}};
        // Without an invoice the member is left out altogether, not sent as null.
        if (invoiceId)
            body["purchase_invoice_id"] = *invoiceId;
        return body;
    }
    // Takes the id as it stands in another record. A null there, such as a voucher that was never
    // linked, throws in get and fails the test.
    json voucher(const json &id) { return store().record(u"vouchers"_qs, id.get<qint64>()).value(); }
    // The records of a list changed at or after the time.
    json pulled(const QString &path, const char *key, const QDateTime &since)
    {
        const QString query = u"?limit=200&offset=1&updated_since="_qs + ChangeLog::timeText(since);
        const Answer listed = answerOf(scope.appScope().tenantHttpClient(), jsonRequest("GET", path + query));
        // A null key stands for the voucher list, whose rows sit under "data" and then "vouchers";
        // the other lists have theirs in a member at the top.
        return key ? listed.body.at(key) : listed.body.at("data").at("vouchers");
    }

    // Has to stay above the server: members are built in the order they are declared, and the
    // server is built from this scope. They go in the opposite order, so the server ends while its
    // scope still stands.
    TestScope scope;
    LoopbackServer loopback{scope};
    int reversals = 0;
};

} // namespace

// Paid in part, to the cent, beyond what the invoice asks, and ahead of any invoice: each payment
// is numbered, keeps its key, and is booked off the payable account against the account it was
// paid from, its invoice taking the amount in.
TEST_F(SupplierPaymentRoutesTest, aPaymentIsBookedOffThePayableAccountAndPaysItsInvoice)
{
    // The second row is the one about cents: 59.995 + 40 is 99.995, and it has to be held as 100
    // and count as paid. The third shows that the amount is not cut off at the total: 60 + 55 is
    // held as 115 on an invoice of 100.
    const struct
    {
        const char *name;
        double paidBefore;
        double amount;
        const char *method;
        qint64 from;
        double paidAfter;
        const char *status;
    } cases[] = {
        {"in part", 0, 40, "cash", cash, 40, "partial_paid"},
        {"the rest exactly", 59.995, 40, "bank", bank, 100, "paid"},
        {"beyond the total", 60, 55, "check", bank, 115, "paid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The status goes with the paid amount, so the invoice starts in a state that payments
        // could have left it in.
        const qint64 invoiceId = invoice(100, c.paidBefore, c.paidBefore > 0 ? "partial_paid" : "approved");
        json body = paying(c.amount, invoiceId, c.method, c.from);
        body["notes"] = "March goods";
        if (std::string_view(c.method) == "check")
            body["check_number"] = "CHQ-9";
        // Made from the case's name, so each row is a payment of its own and not a repeat of the
        // one before.
        const QByteArray key = QByteArray("pay-") + c.name;
        const Answer stored = pay(body, key);
        // Stops here with the server's own words if the payment was refused; the at() calls below
        // would otherwise throw and hide the reason.
        ASSERT_EQ(stored.status, 201) << stored.raw.toStdString();
        const json reply = stored.body.at("payment");
        // Read from the store by the id in the reply, so the checks that follow are of what was
        // kept, not of what was echoed.
        const json held = store().record(SupplierPaymentRoutes::payments, reply.at("id").get<qint64>()).value();
        EXPECT_EQ(reply.at("payment_number"), held.at("payment_number"));
        EXPECT_EQ(reply.at("voucher_id"), held.at("voucher_id"));
        EXPECT_EQ(held.at("contact_id"), supplier);
        EXPECT_EQ(held.at("account_id"), c.from);
        EXPECT_EQ(held.at("purchase_invoice_id"), invoiceId);
        EXPECT_EQ(held.at("amount"), c.amount);
        EXPECT_EQ(held.at("payment_method"), c.method);
        // Other methods must keep the member as null: at() throws if it is missing altogether.
        EXPECT_EQ(held.at("check_number"), std::string_view(c.method) == "check" ? json("CHQ-9") : json());
        EXPECT_EQ(held.at("payment_date"), "2026-12-03");
        EXPECT_EQ(held.at("notes"), "March goods");
        EXPECT_EQ(held.at("idempotency_key"), key.toStdString()) << "the header's key, as the pull reclaims it";

        const json booked = voucher(held.at("voucher_id"));
        EXPECT_EQ(booked.at("type"), "PV");
        EXPECT_EQ(booked.at("status"), "approved");
        EXPECT_EQ(booked.at("contact_id"), supplier);
        EXPECT_EQ(booked.at("voucher_date"), "2026-12-03");
        EXPECT_EQ(booked.at("amount"), c.amount);
        // Debits less credits, so the account paid from comes out negative. The first row gives
        // 21: -40 and 24: 40. The maps have to match whole, so a line on any further account with
        // a key of its own fails the check too.
        EXPECT_EQ(voucherSides(booked), (std::map<qint64, double>{{c.from, -c.amount}, {payable, c.amount}}));
        const auto [paid, status] = invoiceState(invoiceId);
        // Compared within a hair because the sum is worked out in doubles, where 59.995 has no
        // exact form.
        EXPECT_NEAR(paid, c.paidAfter, 1e-9);
        EXPECT_EQ(status, c.status);
    }

    // Paid ahead: no invoice to pay, the payable account debited all the same.
    const std::size_t invoices = store().records(PurchaseInvoiceRoutes::invoices).size();
    const Answer ahead = pay(paying(250), "pay-ahead");
    ASSERT_EQ(ahead.status, 201) << ahead.raw.toStdString();
    const json held =
        store().record(SupplierPaymentRoutes::payments, ahead.body["payment"]["id"].get<qint64>()).value();
    EXPECT_TRUE(held.at("purchase_invoice_id").is_null());
    EXPECT_EQ(voucherSides(voucher(held.at("voucher_id"))),
              (std::map<qint64, double>{{cash, -250.0}, {payable, 250.0}}));
    // The count taken before the payment still holds, so none was made up to carry the money paid
    // ahead.
    EXPECT_EQ(store().records(PurchaseInvoiceRoutes::invoices).size(), invoices);
}

TEST_F(SupplierPaymentRoutesTest, aPaymentWithoutItsKeyOrWithABadBodyIsRefusedAndBooksNothing)
{
    const qint64 owed = invoice(100, 0);
    const qint64 draft = invoice(100, 0, "draft");
    const qint64 anothers = invoice(100, 0, "approved", 8);
    // Takes the body by value, so the good one stays as it is for the next row. A nullptr sets the
    // member to null; it does not take it out.
    const auto with = [](json body, const char *member, json value) {
        body[member] = std::move(value);
        return body;
    };
    const json good = paying(40, owed);
    // The body is a good one, so the refusal can be about nothing but the key. It is 400, where a
    // bad body gets 422.
    EXPECT_EQ(pay(good, {}).status, 400) << "no key, no payment";
    // Apart from the first row, each takes the good body and spoils one member, so the refusal can
    // be laid to that member. The check row works because the good body carries no check number.
    const struct
    {
        const char *name;
        json body;
    } cases[] = {
        {"not an object", json::array({1})},
        {"no supplier", with(good, "supplier_id", nullptr)},
        {"a supplier never given out", with(good, "supplier_id", 99)},
        {"a local supplier", with(good, "supplier_id", "3f2b6c1e-8d4a-4b7e-9c2d-1a5e6f7b8c9d")},
        {"no amount", with(good, "amount", nullptr)},
        {"a zero amount", with(good, "amount", 0)},
        {"a negative amount", with(good, "amount", -5)},
        {"an amount as letters", with(good, "amount", "forty")},
        {"an account never given out", with(good, "account_id", 99)},
        {"a method no supplier is paid by", with(good, "payment_method", "bank_transfer")},
        {"a check without its number", with(good, "payment_method", "check")},
        {"a date that is none", with(good, "payment_date", "2026-13-40")},
        {"an invoice never given out", with(good, "purchase_invoice_id", 999)},
        {"another supplier's invoice", with(good, "purchase_invoice_id", anothers)},
        {"a draft invoice", with(good, "purchase_invoice_id", draft)},
    };
    // Counted first, so the comparison after the loop holds whatever vouchers the store began
    // with.
    const std::size_t vouchers = store().records(u"vouchers"_qs).size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new key for each row, so no refusal is an earlier answer given again.
        const Answer refused = pay(c.body, QByteArray("bad-") + c.name);
        EXPECT_EQ(refused.status, 422);
        EXPECT_TRUE(refused.body["message"].is_string()) << refused.raw.toStdString();
    }
    EXPECT_TRUE(store().records(SupplierPaymentRoutes::payments).empty());
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), vouchers);
    EXPECT_EQ(invoiceState(owed), std::make_pair(0.0, std::string("approved")));
    // The path takes a POST; a GET is turned away by its method and not as an unknown path.
    EXPECT_EQ(answerOf(scope.appScope().tenantHttpClient(), jsonRequest("GET", u"/purchase/payment/store"_qs)).status,
              405);
}

TEST_F(SupplierPaymentRoutesTest, aRepeatedKeyIsAnsweredAsFirstAndBooksOnce)
{
    const qint64 owed = invoice(100, 0);
    const Answer first = pay(paying(40, owed), "pay-once");
    ASSERT_EQ(first.status, 201);
    // Counted after the first payment, so its own voucher is in the number and the repeat must add
    // none.
    const std::size_t vouchers = store().records(u"vouchers"_qs).size();
    // Compares the raw text, so the id, the number and the order of the members all have to be the
    // same.
    EXPECT_EQ(pay(paying(40, owed), "pay-once").raw, first.raw);
    EXPECT_EQ(store().records(SupplierPaymentRoutes::payments).size(), 1u);
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), vouchers);
    EXPECT_EQ(invoiceState(owed), std::make_pair(40.0, std::string("partial_paid")));
    // The same body under a key of its own is another payment.
    ASSERT_EQ(pay(paying(40, owed), "pay-twice").status, 201);
    // 40 and 40 make 80, still short of 100, so the invoice stays partly paid. Had the second been
    // taken for a repeat, it would have stayed at 40.
    EXPECT_EQ(invoiceState(owed), std::make_pair(80.0, std::string("partial_paid")));
}

// The shapes a device reads a stored payment from.
TEST_F(SupplierPaymentRoutesTest, aStoredPaymentIsToldInTheShapeATestSets)
{
    // The rows run in this order on one store, so the ids and numbers count up from row to row.
    // The middle shape gives the voucher's id as "transection_id". An ordered_json compares its
    // members in order, so their order counts as well.
    const struct
    {
        PushStore::PaymentReplyShape shape;
        json reply;
    } cases[] = {
        {PushStore::PaymentReplyShape::payment,
         {{"payment", {{"id", 1}, {"payment_number", "SP-000001"}, {"voucher_id", 1}}}}},
        {PushStore::PaymentReplyShape::data,
         {{"success", true}, {"data", {{"id", 2}, {"payment_number", "SP-000002"}, {"transection_id", 2}}}}},
        {PushStore::PaymentReplyShape::body, {{"id", 3}, {"payment_number", "SP-000003"}, {"voucher_id", 3}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Set before the payment it is meant for; it shapes the reply, while the payment is booked
        // in the same way.
        store().setPaymentReplyShape(c.shape);
        const Answer stored = pay(paying(10), "shape-" + QByteArray::number(++n));
        EXPECT_EQ(stored.status, 201);
        EXPECT_EQ(stored.body, c.reply);
    }
}

// Two payments settle an invoice; reversing them one after the other takes the invoice back to
// partly paid and then to owed, mirrors each voucher, and the device's next pull sees it all.
TEST_F(SupplierPaymentRoutesTest, aReversalMirrorsTheVoucherRestoresTheInvoiceAndIsPulled)
{
    const qint64 owed = invoice(100, 0);
    const json first = pay(paying(60, owed), "pay-60").body.at("payment");
    const json second = pay(paying(40, owed, "bank", bank), "pay-40").body.at("payment");
    // 60 + 40 settles the 100 exactly, so both steps back can be seen: to 60, then to 0.
    ASSERT_EQ(invoiceState(owed), std::make_pair(100.0, std::string("paid")));

    // Taken after both payments, so the pulls below hold what the reversals changed and not the
    // payments themselves.
    const QDateTime before = afterLastChange();
    const Answer reversed = reverse(second.at("id"));
    ASSERT_EQ(reversed.status, 200) << reversed.raw.toStdString();
    EXPECT_EQ(invoiceState(owed), std::make_pair(60.0, std::string("partial_paid")));
    const json original = voucher(second.at("voucher_id"));
    EXPECT_EQ(original.at("status"), "reversed");
    // The two vouchers point at each other: the original names its mirror, and the mirror names
    // the original.
    const json mirror = voucher(original.at("reversed_by_voucher_id"));
    EXPECT_EQ(mirror.at("reverse_of_id"), second.at("voucher_id"));
    EXPECT_EQ(mirror.at("contact_id"), supplier);
    // The payment took 40 from the bank and put 40 on the payable account; the mirror has the
    // signs the other way round, so together they come to nothing on both accounts.
    EXPECT_EQ(voucherSides(mirror), (std::map<qint64, double>{{bank, 40.0}, {payable, -40.0}}));

    // The reversed payment is still listed, now with a time in "deleted_at". That is how a device
    // that already holds it can learn that it is gone.
    const json payments = pulled(u"/purchase/payment/list"_qs, "payments", before);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].at("id"), second.at("id"));
    EXPECT_TRUE(payments[0].at("deleted_at").is_string());
    // The mark is added after the notes. This payment had none, so the mark stands alone with its
    // leading space.
    EXPECT_EQ(payments[0].at("notes"), " [REVERSED]");
    const json invoices = pulled(u"/purchase/invoice/list"_qs, "invoices", before);
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].at("paid_amount"), 60.0);
    std::vector<json> vouchers;
    for (const json &v : pulled(u"/vouchers"_qs, nullptr, before))
        vouchers.push_back(v.at("id"));
    // The original comes first and its mirror second; the vectors are compared in order.
    EXPECT_EQ(vouchers, (std::vector<json>{second.at("voucher_id"), mirror.at("id")}));

    ASSERT_EQ(reverse(first.at("id")).status, 200);
    EXPECT_EQ(invoiceState(owed), std::make_pair(0.0, std::string("approved")));
    // Still asked from the time before the first reversal, so both reversed payments come back.
    EXPECT_EQ(pulled(u"/purchase/payment/list"_qs, "payments", before).size(), 2u);
}

TEST_F(SupplierPaymentRoutesTest, aReversalOfAReversedOrUnknownPaymentIsRefusedWithAMessage)
{
    const qint64 owed = invoice(100, 0);
    const json payment = pay(paying(40, owed), "pay-40").body.at("payment");
    ASSERT_EQ(reverse(payment.at("id")).status, 200);
    // Counted after the one reversal that works, so its mirror is in the number and the refused
    // ones must add nothing.
    const std::size_t vouchers = store().records(u"vouchers"_qs).size();
    // In the second row the first 404 is a payment id that was never given out, and the second is
    // the HTTP status expected for it.
    const struct
    {
        const char *name;
        json id;
        int status;
        json message;
    } cases[] = {
        {"already reversed", payment.at("id"), 422, "Payment already reversed"},
        {"never given out", 404, 404, "Payment not found"},
        {"no id", nullptr, 422, "The id field is required."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent under a new key, so "already reversed" is the answer to a second attempt and not
        // the first answer repeated.
        const Answer refused = reverse(c.id);
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.body["message"], c.message);
    }
    EXPECT_EQ(store().records(u"vouchers"_qs).size(), vouchers);
    // Taking the 40 off a second time would have left -40 here.
    EXPECT_EQ(invoiceState(owed), std::make_pair(0.0, std::string("approved")));
}
