#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class ChangeLog;
class PushStore;

// The purchase invoice routes, below "/api/v1":
//   "/purchase/invoice/store"    POST  {"supplier_id"?, "purchase_order_id"?, "local_id"?, "items",
//                                      "paid_amount"?, "payment_method"?, "notes"?}: an approved
//                                      invoice, numbered, with return status "none", 201
//                                      {"success", "id", "data": {"invoice": {"id",
//                                      "invoice_number", "status"}}}
//   "/purchase/invoice/approve"  POST  {"id"}: a draft becomes approved and is booked then; any
//                                      other status is refused with 422 and a message
//   "/purchase/invoice/details"  GET   ?id=: {"success", "data": the invoice with its lines}
// An invoice line names its product, and may name a variant and a unit, by ids this server gave out, with
// "quantity", "unit_price", "tax_rate", "tax_amount" and "line_total" (the line's money with its
// tax, less its discount); an invoice with a "purchase_order_id" names an order held here, whose
// supplier it takes when it names none, and its quantities are added to the order lines'
// "qty_invoiced" (first the lines of the same product and variant with something left to
// invoice). A bad body, or a product, variant or order this server never gave out, is refused
// with 422; an invoice id never given out is 404.
//
// An approved invoice brings its goods into the stored stock (a variant's, or the product's),
// in base units: an order's line bought by a unit of several pieces counts its conversion
// factor, another line naming its "unit_id" the stored conversion to the product's unit, any
// other line its quantity as it came. It is booked as the shop's server books it: an approved "PURCHASE_PV"
// voucher naming the supplier as its contact, debiting the inventory account with the goods
// (less their discounts) and the VAT input account with their tax (the inventory account when
// the chart has none), crediting the payable account with the total; what was paid at once
// is a "PV" voucher debiting the payable account against the cash account (the bank account for
// "payment_method" "bank"). The accounts are the chart's by their role ("inventory",
// "input_tax", "accounts_payable", "main_cash", "bank"), else by the demo chart's codes; a chart
// without a payable or an inventory account books nothing. Repeats are answered by the
// idempotency keys.
class PurchaseInvoiceRoutes
{
public:
    using json = nlohmann::ordered_json;

    static inline const QString invoices = QStringLiteral("purchase/invoice");

    // The answer, or nothing when the path is none of these routes.
    static std::optional<ServerReply> answer(PushStore &store, const QByteArray &method, const QString &path,
                                             const QString &query, const json &body, ChangeLog &changes,
                                             const QString &idempotencyKey);

    // The voucher that books an approved invoice (a held one, or one the demo is making): type
    // "PURCHASE_PV", approved, dated the invoice's day, "Purchase Invoice #<number>", with its
    // "amount", "contact_id" and "voucher_items", without a number of its own. Null when the chart
    // lacks the accounts.
    static json purchaseVoucher(const PushStore &store, const json &invoice);
    // The voucher of what was paid for the invoice: type "PV", approved, "Payment <number>",
    // debiting the payable account (its line says so) against the cash account, or the bank
    // account for the method "bank". Null when the chart lacks the accounts.
    static json paymentVoucher(const PushStore &store, const json &invoice, double amount, const std::string &method,
                               const std::string &day);
    // A payment to the supplier from the money account: type "PV", approved, dated the day, with
    // the description, debiting the payable account (its line "Accounts Payable - <description>")
    // and crediting the money account. Null when the chart has no payable account, there is no
    // money account or the amount is not above 0.
    static json payableVoucher(const PushStore &store, const json &supplierId, std::optional<qint64> moneyAccount,
                               double amount, const std::string &day, const std::string &description);
};
