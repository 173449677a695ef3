#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class ChangeLog;
class PushStore;

// The supplier payment routes, below "/api/v1":
//   "/purchase/payment/store"    POST  {"supplier_id", "amount", "account_id", "payment_method",
//                                      "payment_date"?, "purchase_invoice_id"?, "notes"?,
//                                      "check_number"?} under an "Idempotency-Key" header: the
//                                      payment, numbered, booked, 201 {"payment": {"id",
//                                      "payment_number", "voucher_id"}} (or the shape the store's
//                                      PaymentReplyShape sets)
//   "/purchase/payment/reverse"  POST  {"id"}: the payment is reversed, 200
// A payment names its supplier, paying account and invoice by ids this server gave out; the
// method is "cash", "bank" or "check", a check with its "check_number"; the invoice, when one is
// named, is the supplier's and approved (paid in part or whole too). Anything else is refused with
// 422, a store without its key with 400, and a payment id never given out with 404. A repeat of
// the key is answered by the idempotency keys.
//
// A stored payment is booked by its "PV" voucher (PurchaseInvoiceRoutes::payableVoucher, the
// supplier as its contact), and the invoice it pays takes its amount into "paid_amount" and the
// status that follows ("partial_paid" or "paid"), also past the invoice's total: what is paid
// beyond it is the supplier's advance on the payable account. A reversal mirrors the voucher
// as the ledger's reversal does, lists the payment with its "deleted_at" and " [REVERSED]" after
// its notes, as the device marks it, and takes the amount back off the invoice (never below 0),
// its status following; a reversed payment is refused with 422.
class SupplierPaymentRoutes
{
public:
    using json = nlohmann::ordered_json;

    static inline const QString payments = QStringLiteral("purchase/payment");

    // The answer, or nothing when the path is none of these routes.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const json &body, ChangeLog &changes, const QString &idempotencyKey);

    // What a payment held with its id and number ("contact_id", "account_id", "amount",
    // "payment_date", "purchase_invoice_id"?) books: its voucher "Supplier Payment <number>" (null
    // when the chart has no payable account), and the invoice it pays with its amount taken in.
    // The route and the demo store them each in their own way.
    struct Booking
    {
        json voucher;
        std::optional<json> invoice;
    };
    static Booking booking(const PushStore &store, const json &payment);

    // The invoice with delta added to its paid amount (never below 0) and the status that follows.
    static json paidInvoice(json invoice, double delta);
};
