/*
 * Follows a supplier payment from recording to reversal and checks the dues worked out from
 * vouchers. A payment is written locally with its own idempotency key and a queue entry; online it
 * is also posted at once, and if that does not store it, the entry stays pending for the push. The
 * invoice's paid amount moves only when the server has stored the payment, and a reversal changes
 * local rows only after the server accepts it. Most tests script the server's reply, while one
 * runs against its own routes to show that both sides end up alike.
 */
#include "supplier_payment_shop.h"

#include "purchase_invoice_routes.h"
#include "push_store.h"
#include "supplier_payment_routes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using json = nlohmann::ordered_json;

// Keeps NULL apart from an empty text, which a plain text getter could not do, so a column can be
// compared with an optional expectation.
std::optional<QString> optionalText(const SqlRow &row, QStringView column)
{
    const SqlValue &value = row.value(column);
    return isNull(value) ? std::nullopt : std::optional<QString>(sqlValueText(value));
}

// The checks must come before the first write: a refused payment leaves no row, no queue entry and
// no request.
TEST(SupplierPaymentRepository, RefusesABadAmountOrAChequeWithoutItsNumberBeforeWritingAnything)
{
    SupplierPaymentShop shop;
    struct Case
    {
        const char *name;
        double amount;
        QString method;
        std::optional<QString> cheque;
        QString message;
    };
    const QString badAmount = u"Amount must be greater than zero"_qs;
    // NaN and infinity need cases of their own. NaN compares false with everything, so a test for
    // amounts of zero or less would let it through, and infinity is greater than zero. The cheque
    // case passes an empty number, which counts as missing.
    const Case cases[] = {
        {"zero", 0, u"cash"_qs, {}, badAmount},
        {"negative", -5, u"cash"_qs, {}, badAmount},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), u"cash"_qs, {}, badAmount},
        {"infinite", std::numeric_limits<double>::infinity(), u"cash"_qs, {}, badAmount},
        {"a cheque without its number", 50, u"check"_qs, u""_qs, u"Check number is required for check payments"_qs},
    };
    for (const Case &c : cases) {
        try {
            await(shop.payments.recordPayment(shop.supplier, shop.cash, c.amount, shop.march7, c.method, {}, {},
                                              c.cheque));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SupplierPaymentException &e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
    }
    // Checked once after the loop, as the cases share one shop and none of them may have left
    // anything behind.
    EXPECT_EQ(count(shop.db, u"supplier_payments"_qs), 0);
    EXPECT_TRUE(shop.queue().empty());
    EXPECT_TRUE(shop.server.server().requestsTo(SupplierPaymentShop::storePath).isEmpty());
}

// The key ties three places together: the local row, the request with its body and header, and the
// queue entry. If they differed, the server could take the later push for a second payment and
// store it twice.
TEST(SupplierPaymentRepository, TheStoreRequestCarriesTheBodyAndKeyItIsQueuedUnder)
{
    SupplierPaymentShop shop;
    const QString invoice = shop.invoice(100, 0);
    // No server id, so this supplier exists on the device alone.
    const QString localSupplier = shop.contact({}, u"New Supplier"_qs);
    // A server error keeps the payment unsent, which lets the test compare the direct post with
    // what stays queued.
    shop.answerStore(500, "{}");
    const QString id = await(shop.payments.recordPayment(localSupplier, shop.cash, 40, shop.march7, u"check"_qs,
                                                         invoice, u"March goods"_qs, u"CHQ-9"_qs));
    const auto posted = shop.server.server().requestsTo(SupplierPaymentShop::storePath);
    ASSERT_EQ(posted.size(), 1);
    const json body = posted[0].json();
    const std::optional<SqlRow> row = shop.payment(id);
    ASSERT_TRUE(row);
    // The key is made while recording, so the test takes it from the stored row and looks for the
    // same one elsewhere.
    const QString key = row->text(u"idempotency_key");
    // A supplier the server does not know goes by its local id; the rest by their server ids.
    const json expected = {{"supplier_id", localSupplier.toStdString()},
                           {"amount", 40.0},
                           {"account_id", 101},
                           {"payment_method", "check"},
                           {"payment_date", "2025-03-07"},
                           {"idempotency_key", key.toStdString()},
                           {"purchase_invoice_id", 77},
                           {"notes", "March goods"},
                           {"check_number", "CHQ-9"}};
    // The JSON type keeps its key order, so comparing the dumps checks the order and the number
    // format too: 40.0 would not equal 40.
    EXPECT_EQ(body.dump(), expected.dump());
    EXPECT_EQ(posted[0].header("Idempotency-Key"), key.toUtf8());
    // Not stored: one queued request, the same body under the same key, the invoice untouched.
    const auto queued = shop.queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].endpoint, u"/purchase/payment/store"_qs);
    EXPECT_EQ(queued[0].entityType, u"supplier_payment"_qs);
    EXPECT_EQ(queued[0].operation, u"create"_qs);
    EXPECT_EQ(queued[0].priority, 0);
    EXPECT_EQ(queued[0].status, SyncQueueDao::pending);
    EXPECT_EQ(queued[0].idempotencyKey, key);
    // Parsed and written again first, so that spacing in the stored payload does not matter.
    EXPECT_EQ(json::parse(queued[0].payload.toStdString()).dump(), expected.dump());
    EXPECT_EQ(row->integer(u"synced"), 0);
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(0.0, u"approved"_qs));
}

// Recording succeeds for the caller whatever the server replies; the reply decides whether the
// payment is already synced or waits for the push.
TEST(SupplierPaymentRepository, EachReplyShapeStoresWhatItNamesOrLeavesThePaymentToThePush)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray reply;
        bool stored;
        std::optional<QString> serverId;
        std::optional<QString> number;
        std::optional<QString> voucher;
    };
    // The payment may come under "payment", under "data" or as the body itself, and its voucher
    // under "voucher_id" or "transection_id". A 200 whose body is no object does not count as
    // stored, and a 422 leaves the payment waiting just as a 503 does.
    const Case cases[] = {
        {"the payment object", 200, R"({"payment":{"id":5,"payment_number":"PAY-0005","voucher_id":12}})", true,
         u"5"_qs, u"PAY-0005"_qs, u"12"_qs},
        {"data with the server's spelling",
         200,
         R"({"data":{"id":7,"transection_id":99}})",
         true,
         u"7"_qs,
         {},
         u"99"_qs},
        {"the body itself", 201, R"({"id":8,"voucher_id":13})", true, u"8"_qs, {}, u"13"_qs},
        {"a body that is no object", 200, R"(["ok"])", false, {}, {}, {}},
        {"refused", 422, R"({"message":"Supplier unknown"})", false, {}, {}, {}},
        {"server trouble", 503, R"({})", false, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SupplierPaymentShop shop;
        const QString invoice = shop.invoice(100, 0);
        shop.answerStore(c.status, c.reply);
        const QString id =
            await(shop.payments.recordPayment(shop.supplier, shop.cash, 40, shop.march7, u"cash"_qs, invoice));
        const SqlRow row = shop.payment(id).value();
        const auto queued = shop.queue();
        // There is one entry in both outcomes, because a direct post that succeeds completes the
        // queue entry and does not remove it.
        ASSERT_EQ(queued.size(), 1u) << c.name;
        if (c.stored) {
            EXPECT_EQ(row.integer(u"synced"), 1) << c.name;
            EXPECT_EQ(optionalText(row, u"server_id"), c.serverId) << c.name;
            // A reply without a number leaves the column NULL, not empty.
            EXPECT_EQ(optionalText(row, u"payment_number"), c.number) << c.name;
            EXPECT_EQ(optionalText(row, u"voucher_id"), c.voucher) << c.name;
            EXPECT_EQ(queued[0].status, SyncQueueDao::completed) << c.name;
            // 40 of 100 is now paid, so the invoice goes from approved to partly paid in the same
            // step.
            EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(40.0, u"partial_paid"_qs)) << c.name;
        } else {
            EXPECT_EQ(row.integer(u"synced"), 0) << c.name;
            EXPECT_EQ(queued[0].status, SyncQueueDao::pending) << c.name;
            EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(0.0, u"approved"_qs)) << c.name;
        }
    }
}

// Offline no request is tried. The paid amount does not include the queued sum, which has to be
// asked for separately.
TEST(SupplierPaymentRepository, OfflineThePaymentIsQueuedAndCountsAsUnsentOnItsInvoice)
{
    SupplierPaymentShop shop;
    const QString invoice = shop.invoice(100, 10);
    shop.scope.setOnline(false);
    const QString id =
        await(shop.payments.recordPayment(shop.supplier, shop.cash, 25, shop.march7, u"bank"_qs, invoice));
    EXPECT_TRUE(shop.server.server().requestsTo(SupplierPaymentShop::storePath).isEmpty());
    const auto queued = shop.queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status, SyncQueueDao::pending);
    const json payload = json::parse(queued[0].payload.toStdString());
    // Details that were not given are left out of the payload; they are not sent as null.
    EXPECT_FALSE(payload.contains("check_number"));
    EXPECT_FALSE(payload.contains("notes"));
    EXPECT_EQ(shop.payment(id)->text(u"idempotency_key"), queued[0].idempotencyKey);
    // Still the 10 paid before. Adding the 25 here as well would count it twice once the server
    // has stored the payment.
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(10.0, u"approved"_qs));
    // What is left to pay is 65, not 90: the queued 25 is on its way.
    EXPECT_DOUBLE_EQ(await(shop.payments.getUnsentAmount(invoice)), 25);
}

// Two paths read the server's reply, the direct post and the push, and both must understand the
// same shapes. Otherwise a payment recorded offline would lack its server id or voucher.
TEST(SupplierPaymentRepository, ThePushReadsTheStoredPaymentAsTheDirectPostDoes)
{
    const std::pair<QByteArray, QString> replies[] = {
        {R"({"data":{"id":7,"transection_id":99}})", u"99"_qs},
        {R"({"payment":{"id":7,"payment_number":"PAY-7","voucher_id":98}})", u"98"_qs},
    };
    for (const auto &[reply, voucher] : replies) {
        SupplierPaymentShop shop;
        // Recorded offline, so that the later push and not a direct post reads the scripted reply.
        shop.scope.setOnline(false);
        const QString id = await(shop.payments.recordPayment(shop.supplier, shop.cash, 25, shop.march7, u"cash"_qs));
        shop.scope.setOnline(true);
        shop.answerStore(200, reply);
        shop.push();
        const SqlRow row = shop.payment(id).value();
        EXPECT_EQ(row.text(u"server_id"), u"7"_qs) << reply.constData();
        EXPECT_EQ(row.text(u"voucher_id"), voucher) << reply.constData();
        EXPECT_EQ(row.integer(u"synced"), 1) << reply.constData();
    }
}

TEST(SupplierPaymentRepository, AStoredPaymentMovesItsInvoiceToPaidOrPartlyPaid)
{
    struct Case
    {
        double total;
        double paid;
        double amount;
        double paidAfter;
        QString statusAfter;
    };
    // An invoice need not be paid to the last fraction: 59.995 + 40 = 99.995 is half a cent short
    // of 100 and still counts as paid.
    const Case cases[] = {
        {100, 59.995, 40, 99.995, u"paid"_qs},
        {100, 0, 40, 40, u"partial_paid"_qs},
        {100, 60, 40, 100, u"paid"_qs},
    };
    for (const Case &c : cases) {
        SupplierPaymentShop shop;
        const QString invoice = shop.invoice(c.total, c.paid);
        // An id is enough for the payment to count as stored; the reply names neither a number nor
        // a voucher.
        shop.answerStore(200, R"({"payment":{"id":5}})");
        await(shop.payments.recordPayment(shop.supplier, shop.cash, c.amount, shop.march7, u"cash"_qs, invoice));
        const auto [paid, status] = shop.invoiceState(invoice);
        // The sum is made in floating point, so it is compared with a tolerance.
        EXPECT_NEAR(paid, c.paidAfter, 1e-9) << c.paid;
        EXPECT_EQ(status, c.statusAfter) << c.paid;
    }
}

// An empty supplier id stands for the cash supplier. Until such a contact is in the database the
// payment is refused, with a message that asks for a full sync first, and nothing is written.
TEST(SupplierPaymentRepository, NoSupplierPaysTheCashSupplierOrIsRefusedWithoutOne)
{
    SupplierPaymentShop shop;
    shop.scope.setOnline(false);
    try {
        await(shop.payments.recordPayment(QString(), shop.cash, 10, shop.march7, u"cash"_qs));
        ADD_FAILURE() << "paid nobody";
    } catch (const SupplierPaymentException &e) {
        EXPECT_EQ(e.message(), u"المورد النقدي غير متوفر — يرجى تنفيذ مزامنة كاملة أولاً"_qs);
    }
    EXPECT_EQ(count(shop.db, u"supplier_payments"_qs), 0);

    const QString cashSupplier = shop.contact(u"3"_qs, u"Cash supplier"_qs, true);
    const QString id = await(shop.payments.recordPayment(QString(), shop.cash, 10, shop.march7, u"cash"_qs));
    // The row holds the contact's local id and not its server id 3.
    EXPECT_EQ(shop.payment(id)->text(u"supplier_id"), cashSupplier);
    // A local id that is a number is sent as the number, with no lookup.
    await(shop.payments.recordPayment(u"42"_qs, shop.cash, 10, shop.march7, u"cash"_qs));
    EXPECT_EQ(json::parse(shop.queue().back().payload.toStdString()).at("supplier_id"), json(42));
}

// The server is asked first. If it refuses or fails, the payment and its invoice must stay exactly
// as they were.
TEST(SupplierPaymentRepository, AReversalIsTheServersFirstAndRestoresTheInvoice)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray reply;
        QString message; // empty: accepted
    };
    // A refusal's own message is passed on when it is a text. The 500 carries the number 7 as its
    // message, so the general text is used instead.
    const Case cases[] = {
        {"accepted", 200, R"({"success":true})", {}},
        {"refused with a message", 422, R"({"message":"Payment already reversed"})", u"Payment already reversed"_qs},
        {"refused without one", 422, R"({"error":1})", u"Network error during reversal"_qs},
        {"server trouble", 500, R"({"message":7})", u"Network error during reversal"_qs},
    };
    for (const Case &c : cases) {
        SupplierPaymentShop shop;
        const QString invoice = shop.invoice(100, 100, u"paid"_qs);
        shop.answerStore(200, R"({"payment":{"id":5}})");
        const QString id =
            await(shop.payments.recordPayment(shop.supplier, shop.cash, 30, shop.march7, u"cash"_qs, invoice));
        // Recording has added 30 to an invoice that was already fully paid. The statement below
        // sets it back to 100, so the reversal starts from a known sum and a status of paid.
        ASSERT_EQ(shop.invoiceState(invoice).first, 130) << c.name;
        execute(shop.db, u"UPDATE purchase_invoices SET paid_amount = 100 WHERE id = ?"_qs, {invoice});
        shop.server.server().script(ScriptedReply::raw(SupplierPaymentShop::reversePath, c.status, c.reply));
        QString message;
        try {
            await(shop.payments.reversePayment(id));
        } catch (const SupplierPaymentException &e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message) << c.name;
        const auto sent = shop.server.server().requestsTo(SupplierPaymentShop::reversePath);
        ASSERT_EQ(sent.size(), 1) << c.name;
        // The server gets its own id for the payment, not the local one.
        EXPECT_EQ(sent[0].json().dump(), R"({"id":5})") << c.name;
        EXPECT_FALSE(sent[0].header("Idempotency-Key").isEmpty()) << c.name;
        const SqlRow row = shop.payment(id).value();
        if (c.message.isEmpty()) {
            // The row stays and is marked as deleted, so the payment can still be read by its id.
            EXPECT_FALSE(isNull(row.value(u"deleted_at"))) << c.name;
            // The mark is appended to the notes with a space in front. This payment had none, so
            // the space comes first in the text.
            EXPECT_EQ(row.text(u"notes"), u" [REVERSED]"_qs) << c.name;
            // 100 - 30 = 70 of 100, so a paid invoice goes back to partly paid.
            EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(70.0, u"partial_paid"_qs)) << c.name;
        } else {
            EXPECT_TRUE(isNull(row.value(u"deleted_at"))) << c.name;
            EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(100.0, u"paid"_qs)) << c.name;
        }
    }
}

TEST(SupplierPaymentRepository, AReversalNeedsAPaymentTheServerHoldsAndAConnection)
{
    SupplierPaymentShop shop;
    const QString invoice = shop.invoice(100, 50, u"partial_paid"_qs);
    // Turns a refusal into its message; an empty text means that the reversal went through.
    const auto reversalMessage = [&shop](const QString &id) {
        try {
            await(shop.payments.reversePayment(id));
        } catch (const SupplierPaymentException &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(reversalMessage(u"nope"_qs), u"Payment not found"_qs);
    shop.scope.setOnline(false);
    // Recorded while offline, so it has no server id, and the 60 is not part of the invoice's paid
    // 50.
    const QString unsent =
        await(shop.payments.recordPayment(shop.supplier, shop.cash, 60, shop.march7, u"cash"_qs, invoice));
    // With no server id there is nothing the server could reverse, so the user is sent to where
    // unsent payments are deleted.
    EXPECT_EQ(reversalMessage(unsent), u"Unsynced payment — use the pending-payment sheet to delete it."_qs);
    // Known to the server, but the server cannot be reached.
    execute(shop.db, u"UPDATE supplier_payments SET server_id = '9', synced = 1 WHERE id = ?"_qs, {unsent});
    ScriptedReply dropped = ScriptedReply::raw(SupplierPaymentShop::reversePath, 200, {});
    dropped.kind = ScriptedReply::Kind::closeConnection;
    // The client tries a dropped request again: every try is dropped.
    dropped.times = -1;
    shop.server.server().script(dropped);
    EXPECT_EQ(reversalMessage(unsent), u"Network error during reversal"_qs);
    // The failed attempt has changed nothing on the invoice.
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(50.0, u"partial_paid"_qs));
    // Reversed at last: more than was paid leaves nothing paid, and the invoice approved.
    shop.server.server().clearScripts();
    // The dropping script repeats without end, which is why it is cleared before this one is
    // added. An empty object is reply enough for success.
    shop.server.server().script(ScriptedReply::raw(SupplierPaymentShop::reversePath, 200, "{}"));
    // The shop is still set offline here, and yet the reversal goes through: it depends on
    // reaching the server, not on that switch.
    EXPECT_EQ(reversalMessage(unsent), QString());
    // 50 - 60 would be -10; the paid amount stops at zero, and with nothing paid the status
    // returns to approved.
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(0.0, u"approved"_qs));
}

// Against the server's own routes rather than a scripted reply: the payment comes back with the
// server's number and voucher and its invoice is paid alike on both sides; its reversal undoes
// both.
TEST(SupplierPaymentRepository, ARecordedPaymentAndItsReversalAgreeWithTheServer)
{
    SupplierPaymentShop shop;
    PushStore &server = shop.server.server().pushStore();
    // These ids must equal the server ids held by the local rows: 31 for the supplier, 101 for the
    // cash account and 77 for the invoice. The payment request refers to them by these numbers.
    server.insertAt(u"contact"_qs, 31, {{"name", "Nile Traders"}, {"type", "supplier"}});
    server.insertAt(u"account"_qs, 101, {{"code", "1110"}});
    server.insertAt(u"account"_qs, 201, {{"code", "2100"}, {"default_for", "accounts_payable"}});
    const QString invoice = shop.invoice(100, 0);
    server.insertAt(PurchaseInvoiceRoutes::invoices, 77,
                    {{"invoice_number", "PI-1"}, {"supplier_id", 31}, {"status", "approved"}, {"total", 100.0}});
    // Reads the record anew on each call, so it shows the invoice as it stands after the step just
    // taken.
    const auto serverInvoice = [&server] {
        const json held = server.record(PurchaseInvoiceRoutes::invoices, 77).value();
        return std::make_pair(held.at("paid_amount").get<double>(), QString::fromStdString(held.at("status")));
    };

    const QString id = await(shop.payments.recordPayment(shop.supplier, shop.cash, 40, shop.march7, u"check"_qs,
                                                         invoice, u"March"_qs, u"CHQ-9"_qs));
    const std::vector<json> held = server.records(SupplierPaymentRoutes::payments);
    // One payment on the server: the direct post completed the queue entry, so nothing is left to
    // send again.
    ASSERT_EQ(held.size(), 1u);
    const SqlRow row = shop.payment(id).value();
    EXPECT_EQ(row.integer(u"synced"), 1);
    EXPECT_EQ(row.text(u"server_id"), QString::number(held[0].at("id").get<qint64>()));
    EXPECT_EQ(row.text(u"payment_number"), QString::fromStdString(held[0].at("payment_number")));
    EXPECT_EQ(row.text(u"voucher_id"), QString::number(held[0].at("voucher_id").get<qint64>()));
    EXPECT_EQ(held[0].at("idempotency_key"), row.text(u"idempotency_key").toStdString());
    EXPECT_EQ(held[0].at("check_number"), "CHQ-9");
    EXPECT_EQ(shop.queue().at(0).status, SyncQueueDao::completed);
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(40.0, u"partial_paid"_qs));
    EXPECT_EQ(serverInvoice(), std::make_pair(40.0, u"partial_paid"_qs));

    await(shop.payments.reversePayment(id));
    const SqlRow reversed = shop.payment(id).value();
    EXPECT_FALSE(isNull(reversed.value(u"deleted_at")));
    EXPECT_EQ(reversed.text(u"notes"), u"March [REVERSED]"_qs);
    // The server keeps the record too and sets its deletion time, so it is still found at the
    // first place.
    const json reversedOnServer = server.records(SupplierPaymentRoutes::payments).at(0);
    EXPECT_TRUE(reversedOnServer.at("deleted_at").is_string());
    EXPECT_EQ(reversedOnServer.at("notes"), "March [REVERSED]") << "as the device marks it, so a pull keeps it";
    EXPECT_EQ(shop.invoiceState(invoice), std::make_pair(0.0, u"approved"_qs));
    EXPECT_EQ(serverInvoice(), std::make_pair(0.0, u"approved"_qs));
}

TEST(SupplierDuesRepository, BalanceDuesAndLinesCountOnlyTheCountedVouchersOnThePayableAccount)
{
    // In the voucher calls below the debit comes before the credit. On the payable account a
    // credit raises what is owed and a debit lowers it, so a balance is credits minus debits.
    SupplierPaymentShop shop;
    const QString other = shop.contact(u"32"_qs, u"Delta Supply"_qs);
    const QString gone = SupplierPaymentShop::newId();
    // Nile: an invoice of 1000 and a payment of 400 whose voucher was reversed: it owes 1000.
    shop.voucher(shop.supplier, shop.payable, 0, 1000, u"approved"_qs, u"PURCHASE_PV"_qs, 1'740'000'000);
    // The reversed payment and its mirror are linked in both directions, each row naming the
    // other, and both are expected to drop out.
    const QString paid = shop.voucher(shop.supplier, shop.payable, 400, 0, u"approved"_qs, u"PV"_qs, 1'740'100'000);
    const QString mirror = shop.voucher(shop.supplier, shop.payable, 0, 400, u"approved"_qs, u"PV"_qs, 1'740'200'000);
    execute(shop.db, u"UPDATE vouchers SET reversed_by_voucher_id = ?, reversed_at = 1740200000 WHERE id = ?"_qs,
            {mirror, paid});
    execute(shop.db, u"UPDATE vouchers SET reverse_of_id = ? WHERE id = ?"_qs, {paid, mirror});
    // A draft and a line on another account count for nothing.
    shop.voucher(shop.supplier, shop.payable, 0, 5000, u"draft"_qs);
    // The cash account is not the payable one, so this 700 is no debt although it names the
    // supplier.
    shop.voucher(shop.supplier, shop.cash, 0, 700);
    // Delta: paid 350 against 200, overpaid. A contact that is gone still owes, under its id.
    shop.voucher(other, shop.payable, 0, 200, u"approved"_qs, u"PURCHASE_PV"_qs, 1'740'000'000);
    shop.voucher(other, shop.payable, 350, 0, u"approved"_qs, u"PV"_qs, 1'740'300'000);
    // No contact row has this id, so there is no name to show for it.
    shop.voucher(gone, shop.payable, 0, 50);

    EXPECT_DOUBLE_EQ(await(shop.payments.getSupplierBalance(shop.supplier)), 1000);
    // 200 - 350 = -150: an overpaid supplier has a negative balance.
    EXPECT_DOUBLE_EQ(await(shop.payments.getSupplierBalance(other)), -150);
    EXPECT_DOUBLE_EQ(await(shop.payments.getSupplierBalance(SupplierPaymentShop::newId())), 0);

    // The summaries come by falling balance: 1000, 50 and -150. The overpaid supplier is listed as
    // well, and the contact without a row appears under its id, so its debt does not vanish from
    // the dues.
    const std::vector<SupplierDueSummary> due = await(shop.dues.getSupplierDues());
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].supplierName, u"Nile Traders"_qs);
    EXPECT_DOUBLE_EQ(due[0].balance, 1000);
    EXPECT_EQ(due[1].supplierName, gone);
    EXPECT_DOUBLE_EQ(due[1].balance, 50);
    EXPECT_EQ(due[2].supplierName, u"Delta Supply"_qs);
    EXPECT_DOUBLE_EQ(due[2].totalCredit, 200);
    EXPECT_DOUBLE_EQ(due[2].totalDebit, 350);

    const std::vector<SupplierTransaction> lines = await(shop.dues.getSupplierTransactions(other));
    ASSERT_EQ(lines.size(), 2u);
    // The newest line comes first: the payment dated 1740300000 stands before the invoice dated
    // 1740000000.
    EXPECT_EQ(lines[0].voucherType, u"PV"_qs);
    EXPECT_DOUBLE_EQ(lines[0].debit, 350);
    EXPECT_EQ(lines[1].date, DateTime::fromUnixSeconds(1'740'000'000));
    // The balance could not show that the reversed pair is left out, as 1000 - 400 + 400 is 1000
    // as well. One line instead of three shows it.
    EXPECT_EQ(await(shop.dues.getSupplierTransactions(shop.supplier)).size(), 1u);

    // Without a payable account there is nothing to owe.
    execute(shop.db, u"UPDATE accounts SET default_for = NULL"_qs);
    // The payable account is found by its default_for mark and not by its code. The vouchers are
    // all still there, but without the mark they add up to nothing.
    EXPECT_DOUBLE_EQ(await(shop.payments.getSupplierBalance(shop.supplier)), 0);
    EXPECT_TRUE(await(shop.dues.getSupplierDues()).empty());
}

} // namespace
