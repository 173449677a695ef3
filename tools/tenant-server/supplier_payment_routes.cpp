/*
 * Books supplier payments and takes them back, keeping the payment, its voucher and the invoice it
 * pays in step. Storing checks the fields, makes a trial booking, then writes the payment, the
 * voucher, the payment again with the voucher's id, and last the invoice. Reversing goes through
 * the voucher, the payment and the invoice in that order. Both directions set an invoice's paid
 * amount and status through paidInvoice, and booking only computes records, leaving the writing to
 * its caller.
 */
#include "supplier_payment_routes.h"

#include "change_log.h"
#include "purchase_invoice_routes.h"
#include "push_store.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

const QString kPaymentAccounts = QStringLiteral("account");
const QString kPaymentContacts = QStringLiteral("contact");
const QString kPaymentVouchers = QStringLiteral("vouchers");

double paymentCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double paymentNumber(const json &record, const char *name)
{
    const json &value = member(record, name);
    return value.is_number() ? value.get<double>() : 0.0;
}

std::string paymentText(const json &record, const char *name)
{
    const json &value = member(record, name);
    return value.is_string() ? value.get<std::string>() : std::string();
}

ServerReply invalidPaymentField(const std::string &field)
{
    return ServerApi::fieldError(field, "The selected " + field + " is invalid.");
}

// The id of a record of the resource that the body names by the server's id, or the refusal.
std::variant<qint64, ServerReply> paymentHeldId(const PushStore &store, const QString &resource, const json &body,
                                                const char *field, const char *words)
{
    const json &given = member(body, field);
    if (given.is_null())
        return ServerApi::fieldError(field, std::string("The ") + words + " field is required.");
    const std::optional<qint64> id = ServerApi::idOf(given);
    if (!id || !store.record(resource, *id))
        return invalidPaymentField(field);
    return *id;
}

const char *paymentStatus(double paid, double total)
{
    // The cent of tolerance absorbs rounding: 100.00 paid on a total of 100.005 counts as paid,
    // since 100.01 reaches it. 40 of 100 is partial_paid, and nothing paid is approved even when
    // the total is 0.
    if (paid > 0 && paid + 0.01 >= total)
        return "paid";
    return paid > 0 ? "partial_paid" : "approved";
}

json paymentReply(const PushStore &store, const json &payment)
{
    const json &id = member(payment, "id");
    const json &number = member(payment, "payment_number");
    const json &voucher = member(payment, "voucher_id");
    // All three shapes carry the same values. The payment shape leaves the switch for the return
    // at the end, and the data shape names the voucher id "transection_id" instead of
    // "voucher_id".
    switch (store.paymentReplyShape()) {
    case PushStore::PaymentReplyShape::payment:
        break;
    case PushStore::PaymentReplyShape::data:
        return json{{"success", true}, {"data", {{"id", id}, {"payment_number", number}, {"transection_id", voucher}}}};
    case PushStore::PaymentReplyShape::body:
        return json{{"id", id}, {"payment_number", number}, {"voucher_id", voucher}};
    }
    return json{{"payment", {{"id", id}, {"payment_number", number}, {"voucher_id", voucher}}}};
}

ServerReply storePayment(PushStore &store, const json &body, ChangeLog &changes, const QString &key)
{
    if (key.isEmpty())
        return {400, message("The Idempotency-Key header is required.")};
    if (!body.is_object())
        return {422, message("The given data was invalid.")};
    auto supplier = paymentHeldId(store, kPaymentContacts, body, "supplier_id", "supplier id");
    if (auto *refused = std::get_if<ServerReply>(&supplier))
        return *refused;
    // The test is on the rounded amount, so 0.004 is refused instead of being stored as a payment
    // of 0.
    const json &amountGiven = member(body, "amount");
    if (!amountGiven.is_number() || !std::isfinite(amountGiven.get<double>()) ||
        !(paymentCents(amountGiven.get<double>()) > 0))
        return ServerApi::fieldError("amount", "The amount must be greater than 0.");
    const double amount = paymentCents(amountGiven.get<double>());
    auto account = paymentHeldId(store, kPaymentAccounts, body, "account_id", "account id");
    if (auto *refused = std::get_if<ServerReply>(&account))
        return *refused;

    // No method means cash. One that is not text reads as empty and is refused below.
    const json &methodGiven = member(body, "payment_method");
    const std::string method = methodGiven.is_null() ? "cash" : paymentText(body, "payment_method");
    if (method != "cash" && method != "bank" && method != "check")
        return invalidPaymentField("payment_method");
    const json &check = member(body, "check_number");
    const bool hasCheck = check.is_string() && !check.get<std::string>().empty();
    if (method == "check" && !hasCheck)
        return ServerApi::fieldError("check_number", "The check number is required for check payments.");
    const json &dayGiven = member(body, "payment_date");
    // Without a date the server's current local day is used. A given one is parsed and written out
    // again, so the stored text has the yyyy-MM-dd form.
    std::string day = QDate::currentDate().toString(Qt::ISODate).toStdString();
    if (!dayGiven.is_null()) {
        const QDate date = QDate::fromString(QString::fromStdString(paymentText(body, "payment_date")), Qt::ISODate);
        if (!date.isValid())
            return ServerApi::fieldError("payment_date", "The payment date must be a valid date.");
        day = date.toString(Qt::ISODate).toStdString();
    }
    const json &notes = member(body, "notes");
    if (!notes.is_null() && !notes.is_string())
        return ServerApi::fieldError("notes", "The notes must be a text.");

    std::optional<qint64> invoiceId;
    if (!member(body, "purchase_invoice_id").is_null()) {
        auto held =
            paymentHeldId(store, PurchaseInvoiceRoutes::invoices, body, "purchase_invoice_id", "purchase invoice id");
        if (auto *refused = std::get_if<ServerReply>(&held))
            return *refused;
        invoiceId = std::get<qint64>(held);
        const json invoice = *store.record(PurchaseInvoiceRoutes::invoices, *invoiceId);
        // An invoice without a readable supplier id is refused here too, since an empty optional
        // equals no id.
        if (ServerApi::idOf(member(invoice, "supplier_id")) != std::get<qint64>(supplier))
            return ServerApi::fieldError("purchase_invoice_id", "The purchase invoice is another supplier's.");
        const json &status = member(invoice, "status");
        if (status != json("approved") && status != json("partial_paid") && status != json("paid"))
            return {422, message("Only approved purchase invoices can be paid")};
    }

    json payment = {{"contact_id", std::get<qint64>(supplier)},
                    {"account_id", std::get<qint64>(account)},
                    {"purchase_invoice_id", invoiceId ? json(*invoiceId) : json()},
                    {"amount", amount},
                    {"payment_method", method},
                    {"check_number", hasCheck ? check : json()},
                    {"payment_date", day},
                    {"notes", notes},
                    {"voucher_id", nullptr},
                    {"version", 1}};
    // Nothing is stored that cannot be booked.
    if (SupplierPaymentRoutes::booking(store, payment).voucher.is_null())
        return {422, message("The chart of accounts has no accounts payable account.")};

    // The first booking only showed that a voucher can be made. It runs again on the stored record
    // because the voucher's text uses payment_number, which the record built above does not have;
    // the payment is then replaced so that it names its voucher. The request's key goes with the
    // payment alone, and the voucher is stored with an empty one.
    json stored = store.storeCreated(SupplierPaymentRoutes::payments, payment, changes, key);
    const SupplierPaymentRoutes::Booking booked = SupplierPaymentRoutes::booking(store, stored);
    stored["voucher_id"] = store.storeCreated(kPaymentVouchers, booked.voucher, changes, {}).at("id");
    const qint64 id = stored.at("id").get<qint64>();
    store.replace(SupplierPaymentRoutes::payments, id, stored, changes);
    // The booking has an invoice only when the payment names one, so invoiceId holds a value here.
    if (booked.invoice)
        store.replace(PurchaseInvoiceRoutes::invoices, *invoiceId, *booked.invoice, changes);
    return {201, paymentReply(store, stored)};
}

ServerReply reversePayment(PushStore &store, const json &body, ChangeLog &changes)
{
    const json &idGiven = member(body, "id");
    if (idGiven.is_null())
        return ServerApi::fieldError("id", "The id field is required.");
    const std::optional<qint64> id = ServerApi::idOf(idGiven);
    if (!id)
        return invalidPaymentField("id");
    std::optional<json> payment = store.record(SupplierPaymentRoutes::payments, *id);
    if (!payment)
        return {404, message("Payment not found")};
    // deleted_at marks a reversed payment. Without this check a second request would take the
    // amount off the invoice again.
    if (!member(*payment, "deleted_at").is_null())
        return {422, message("Payment already reversed")};

    // Stays null when the payment has no voucher in the store; the payment is then still marked as
    // reversed and the reply carries the null.
    json reversal;
    const std::optional<qint64> voucherId = ServerApi::idOf(member(*payment, "voucher_id"));
    if (voucherId && store.record(kPaymentVouchers, *voucherId)) {
        // Comes before the payment is changed, so that a refusal returns with the payment and the
        // invoice not yet touched here.
        const ServerReply reversed = store.reverseVoucher(*voucherId, changes, {});
        if (reversed.status != 200)
            return reversed;
        reversal = reversed.body.at("data").at("id");
    }
    const std::string at = ChangeLog::timeText(QDateTime::currentDateTimeUtc()).toStdString();
    (*payment)["deleted_at"] = at;
    (*payment)["notes"] = paymentText(*payment, "notes") + " [REVERSED]";
    (*payment)["reversal_voucher_id"] = reversal;
    store.replace(SupplierPaymentRoutes::payments, *id, *payment, changes);
    // The amount goes back as a negative delta: an invoice of 100 paid in full drops to 60 and
    // partial_paid when 40 is reversed. An invoice that is not in the store is passed over.
    if (const std::optional<qint64> invoiceId = ServerApi::idOf(member(*payment, "purchase_invoice_id")))
        if (const std::optional<json> invoice = store.record(PurchaseInvoiceRoutes::invoices, *invoiceId))
            store.replace(PurchaseInvoiceRoutes::invoices, *invoiceId,
                          SupplierPaymentRoutes::paidInvoice(*invoice, -paymentNumber(*payment, "amount")), changes);
    return {200, json{{"success", true},
                      {"message", "Payment reversed"},
                      {"data", {{"id", *id}, {"deleted_at", at}, {"reversal_voucher_id", reversal}}}}};
}

} // namespace

// Runs once as a trial before anything is stored and once on the stored payment, so it must not
// write. A null voucher tells the caller that the payment cannot be booked, and the invoice stays
// empty when the payment names none or the store does not hold it.
SupplierPaymentRoutes::Booking SupplierPaymentRoutes::booking(const PushStore &store, const json &payment)
{
    Booking out;
    const double amount = paymentNumber(payment, "amount");
    out.voucher = PurchaseInvoiceRoutes::payableVoucher(
        store, member(payment, "contact_id"), ServerApi::idOf(member(payment, "account_id")), amount,
        paymentText(payment, "payment_date"), "Supplier Payment " + paymentText(payment, "payment_number"));
    if (const std::optional<qint64> invoiceId = ServerApi::idOf(member(payment, "purchase_invoice_id")))
        if (const std::optional<json> invoice = store.record(PurchaseInvoiceRoutes::invoices, *invoiceId))
            out.invoice = paidInvoice(*invoice, amount);
    return out;
}

// The invoice is taken by value, so the caller's record stays as it was and the result must be put
// into the store to take effect. The paid amount never falls below 0: 30 with a delta of -40 gives
// 0 and the status approved.
nlohmann::ordered_json SupplierPaymentRoutes::paidInvoice(json invoice, double delta)
{
    const double paid = std::max(0.0, paymentCents(paymentNumber(invoice, "paid_amount") + delta));
    invoice["paid_amount"] = paid;
    invoice["status"] = paymentStatus(paid, paymentNumber(invoice, "total"));
    return invoice;
}

std::optional<ServerReply> SupplierPaymentRoutes::answer(PushStore &store, const QByteArray &method,
                                                         const QString &path, const json &body, ChangeLog &changes,
                                                         const QString &idempotencyKey)
{
    if (path == u"/purchase/payment/store")
        return method == "POST" ? storePayment(store, body, changes, idempotencyKey) : ServerApi::methodNotAllowed();
    // The key is not passed on for a reversal, where deleted_at already stops a repeat.
    if (path == u"/purchase/payment/reverse")
        return method == "POST" ? reversePayment(store, body, changes) : ServerApi::methodNotAllowed();
    return std::nullopt;
}
