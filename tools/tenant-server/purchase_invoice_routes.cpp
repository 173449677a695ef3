/*
 * Takes supplier invoices from posted JSON to stored records and books them into stock and
 * vouchers. A new invoice is checked, priced line by line, stored as approved, counted onto its
 * purchase order and then booked; a held draft reaches the same booking step once it is approved.
 * State lives in PushStore, and each write passes the ChangeLog along. Checks come before the
 * first write, so a refused request leaves the store as it was. Booking adds stock and vouchers
 * each time it runs, so it must run once per invoice. The voucher builders return JSON without
 * storing it.
 */
#include "purchase_invoice_routes.h"

#include "change_log.h"
#include "purchase_routes.h"
#include "push_store.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

// Numbers sent as text are not converted: "5" gives nothing, just like null. Infinity and NaN are
// turned away too, since one of them would spoil the sums of the whole invoice.
std::optional<double> invoiceNumber(const json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// Rounds money to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then
// 10.13.
double invoiceCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The field may be a path into the body, so a bad product on the third line is reported as
// "items.2.product_id".
ServerReply invalidInvoiceField(const std::string &field)
{
    return ServerApi::fieldError(field, "The selected " + field + " is invalid.");
}

// An id that cannot be read and an id without a record give the same false. After a true result
// the callers may dereference idOf of the same value without a check.
bool heldIn(const PushStore &store, const QString &resource, const json &value)
{
    const std::optional<qint64> id = ServerApi::idOf(value);
    return id && store.record(resource, *id).has_value();
}

// The chart's account holding the role, else the one of the demo chart's code.
std::optional<qint64> invoiceAccount(const PushStore &store, const char *role, const char *code)
{
    // A role match returns at once, while a code match is just remembered, because an account
    // holding the role may still follow later in the list. Of several accounts with the code, the
    // first is kept.
    std::optional<qint64> byCode;
    for (const json &account : store.records(u"account"_qs)) {
        if (member(account, "default_for") == json(role))
            return account.at("id").get<qint64>();
        if (!byCode && member(account, "code") == json(code))
            byCode = account.at("id").get<qint64>();
    }
    return byCode;
}

// A missing or non-text member reads as an empty string, so callers can join or compare the result
// without a check.
std::string invoiceText(const json &record, const char *name)
{
    const json &value = member(record, name);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A missing or non-number member reads as 0. An order line without "qty_invoiced" therefore counts
// as not invoiced yet, and an invoice without "paid_amount" as unpaid.
double invoiceAmount(const json &record, const char *name)
{
    return invoiceNumber(member(record, name)).value_or(0.0);
}

// The invoice's lines as they are stored, with the sums of the header, or the refusal of the
// first bad line.
struct InvoiceLines
{
    // The sums stay unrounded while lines are added; storeInvoice rounds them once for the header,
    // so rounding errors do not pile up line by line.
    json lines = json::array();
    double subtotal = 0;
    double tax = 0;
    double discount = 0;
};

// Stops at the first bad line and writes nothing, so the caller can return the refusal as it is.
// On success the lines hold ids as numbers, whatever form the device sent them in.
std::variant<InvoiceLines, ServerReply> invoiceLines(const PushStore &store, const json &body)
{
    const json &items = member(body, "items");
    if (!items.is_array() || items.empty())
        return ServerApi::fieldError("items", "The items field is required.");
    InvoiceLines out;
    // The index becomes part of the field name in a refusal and counts from 0, as the device's
    // array does.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const json &item = items[i];
        const std::string at = "items." + std::to_string(i) + ".";
        if (!item.is_object())
            return ServerApi::fieldError("items", "Every item must be an object.");
        if (!heldIn(store, u"product"_qs, member(item, "product_id")))
            return invalidInvoiceField(at + "product_id");
        const json &variant = member(item, "variant_id");
        if (!variant.is_null() && !heldIn(store, u"product-variant"_qs, variant))
            return invalidInvoiceField(at + "variant_id");
        const std::optional<double> quantity = invoiceNumber(member(item, "quantity"));
        const std::optional<double> price = invoiceNumber(member(item, "unit_price"));
        if (!quantity || *quantity <= 0)
            return ServerApi::fieldError(at + "quantity", "The quantity must be greater than 0.");
        if (!price || *price < 0)
            return ServerApi::fieldError(at + "unit_price", "The unit price must be 0 or more.");
        // The two layers of optional tell three cases apart: an empty outer one means a bad value
        // to refuse, an empty inner one means the member was absent or null, and a filled inner
        // one holds a number of 0 or more.
        const auto optionalAmount = [&](const char *name) -> std::optional<std::optional<double>> {
            const json &given = member(item, name);
            if (given.is_null())
                return std::optional<double>();
            const std::optional<double> value = invoiceNumber(given);
            if (!value || *value < 0)
                return std::nullopt;
            return value;
        };
        const auto tax = optionalAmount("tax_amount");
        const auto rate = optionalAmount("tax_rate");
        const auto total = optionalAmount("line_total");
        if (!tax)
            return ServerApi::fieldError(at + "tax_amount", "The tax amount must be 0 or more.");
        if (!rate)
            return ServerApi::fieldError(at + "tax_rate", "The tax rate must be 0 or more.");
        if (!total)
            return ServerApi::fieldError(at + "line_total", "The line total must be 0 or more.");
        // With quantity 3, price 10, tax 4.5 and a line total of 31.5, goods are 30 and the
        // discount is 30 + 4.5 - 31.5 = 3. Without a line total, the total is 34.5 and the
        // discount 0.
        const double goods = *quantity * *price;
        const double lineTax = tax->value_or(0.0);
        const double lineTotal = total->value_or(goods + lineTax);
        // What the line's total leaves out of its goods and tax is its discount.
        const double discount = std::max(0.0, invoiceCents(goods + lineTax - lineTotal));
        json line = {{"product_id", *ServerApi::idOf(member(item, "product_id"))}};
        if (const auto v = ServerApi::idOf(variant))
            line["variant_id"] = *v;
        const json &unit = member(item, "unit_id");
        if (!unit.is_null() && !heldIn(store, u"unit"_qs, unit))
            return invalidInvoiceField(at + "unit_id");
        if (const auto u = ServerApi::idOf(unit))
            line["unit_id"] = *u;
        line["quantity"] = *quantity;
        line["unit_price"] = *price;
        // A rate that was not sent is worked out from the tax: 4.5 on goods of 30 gives 15. Goods
        // of 0, from a unit price of 0, would divide by zero, so the rate is then 0.
        line["tax_rate"] = rate->value_or(goods > 0 ? lineTax / goods * 100.0 : 0.0);
        line["tax_amount"] = lineTax;
        line["discount"] = discount;
        line["total"] = lineTotal;
        line["version"] = 1;
        // The subtotal takes goods before discount, as the discount is summed apart and subtracted
        // once in the header total.
        out.subtotal += goods;
        out.tax += lineTax;
        out.discount += discount;
        out.lines.push_back(std::move(line));
    }
    return out;
}

// Expects the record as the store returned it, since the JSON that storeInvoice builds has neither
// an id nor an invoice number.
json invoiceReply(const json &invoice)
{
    return json{{"success", true},
                {"id", member(invoice, "id")},
                {"data",
                 {{"invoice",
                   {{"id", member(invoice, "id")},
                    {"invoice_number", member(invoice, "invoice_number")},
                    {"status", member(invoice, "status")}}}}}};
}

// The invoice's quantities go onto its order's lines of the same product and variant: each line
// up to what it ordered, what is left onto the first of them.
void addInvoiced(PushStore &store, qint64 orderId, const json &lines, ChangeLog &changes)
{
    // An order that is not held, or has no list of lines, is left untouched and the invoice stands
    // without it.
    std::optional<json> order = store.record(PurchaseRoutes::orders, orderId);
    if (!order || !member(*order, "items").is_array())
        return;
    json &items = (*order)["items"];
    // Two lines that both lack a variant match, because two empty optionals compare equal. A line
    // with a variant does not match one without.
    const auto same = [](const json &a, const json &b) {
        return a.is_object() && ServerApi::idOf(member(a, "product_id")) == ServerApi::idOf(member(b, "product_id")) &&
               ServerApi::idOf(member(a, "variant_id")) == ServerApi::idOf(member(b, "variant_id"));
    };
    for (const json &line : lines) {
        // Take order lines of 5 and 5 with nothing invoiced and an invoice line of 12: the lines
        // take 5 each, and the 2 left go onto the first, which ends at 7.
        double left = invoiceAmount(line, "quantity");
        // The pointer stays valid through the loops because the order's lines are changed in place
        // and none is added or removed.
        json *first = nullptr;
        for (json &item : items) {
            if (!same(item, line))
                continue;
            if (!first)
                first = &item;
            const double invoiced = invoiceAmount(item, "qty_invoiced");
            // A line invoiced beyond its quantity has negative room, which the max turns into 0,
            // so nothing is taken back from it.
            const double taken = std::min(left, std::max(0.0, invoiceAmount(item, "quantity") - invoiced));
            item["qty_invoiced"] = invoiced + taken;
            left -= taken;
        }
        if (first && left > 0)
            (*first)["qty_invoiced"] = invoiceAmount(*first, "qty_invoiced") + left;
    }
    // The small tolerance keeps fractional quantities added up over several invoices from looking
    // short by a rounding error. While a line is still short, "invoice_status" keeps the value it
    // had.
    bool whole = true;
    for (const json &item : items)
        if (item.is_object() && invoiceAmount(item, "qty_invoiced") + 1e-9 < invoiceAmount(item, "quantity"))
            whole = false;
    if (whole)
        (*order)["invoice_status"] = "invoiced";
    store.replace(PurchaseRoutes::orders, orderId, std::move(*order), changes);
}

// Stores a voucher as the server makes one: numbered, noted in the change log.
void storeVoucher(PushStore &store, const json &voucher, ChangeLog &changes)
{
    // The builders return null when the chart lacks an account or there is nothing to pay; such a
    // voucher is skipped and the request still succeeds. No idempotency key is passed, as the key
    // belongs to the invoice.
    if (voucher.is_object())
        store.storeCreated(u"vouchers"_qs, voucher, changes, {});
}

// The invoice's goods come into the stored stock in their base units: a line of an order bought
// by a unit of several pieces counts the order line's factor.
void receiveGoods(PushStore &store, const json &invoice, ChangeLog &changes)
{
    const std::optional<qint64> orderId = ServerApi::idOf(member(invoice, "purchase_order_id"));
    const std::optional<json> order = orderId ? store.record(PurchaseRoutes::orders, *orderId) : std::nullopt;
    json moved = json::array();
    for (const json &line : member(invoice, "items")) {
        if (!line.is_object())
            continue;
        // Two cartons on an order line with a factor of 12 come in as 24 pieces. The first
        // matching order line with a factor above 0 decides, and without one the factor stays 1.
        double factor = 1;
        if (order)
            for (const json &item : member(*order, "items"))
                if (item.is_object() &&
                    ServerApi::idOf(member(item, "product_id")) == ServerApi::idOf(member(line, "product_id")) &&
                    ServerApi::idOf(member(item, "variant_id")) == ServerApi::idOf(member(line, "variant_id")) &&
                    invoiceAmount(item, "conversion_factor") > 0) {
                    factor = invoiceAmount(item, "conversion_factor");
                    break;
                }
        json goods = {{"product_id", member(line, "product_id")},
                      {"quantity", invoiceAmount(line, "quantity") * factor}};
        if (!member(line, "variant_id").is_null())
            goods["variant_id"] = member(line, "variant_id");
        // Without an order's factor, a line that names its unit counts it by the stored conversions.
        if (factor == 1 && !member(line, "unit_id").is_null())
            goods["unit_id"] = member(line, "unit_id");
        moved.push_back(std::move(goods));
    }
    store.moveStock(moved, 1, changes);
}

// Expects an invoice that is approved and already stored, because both vouchers quote its number.
// There is no check for an earlier booking here: the callers run it right after creating the
// invoice or after moving it out of draft.
void bookInvoice(PushStore &store, const json &invoice, ChangeLog &changes)
{
    receiveGoods(store, invoice, changes);
    storeVoucher(store, PurchaseInvoiceRoutes::purchaseVoucher(store, invoice), changes);
    const double paid = invoiceAmount(invoice, "paid_amount");
    if (paid > 0)
        storeVoucher(store,
                     PurchaseInvoiceRoutes::paymentVoucher(store, invoice, paid, invoiceText(invoice, "payment_method"),
                                                           invoiceText(invoice, "invoice_date")),
                     changes);
}

// The order of work matters: read and check the body, store the invoice, add its quantities to the
// order, then book it. The idempotency key goes with the invoice record alone.
ServerReply storeInvoice(PushStore &store, const json &body, ChangeLog &changes, const QString &key)
{
    if (!body.is_object())
        return {422, message("The given data was invalid.")};
    const json &orderGiven = member(body, "purchase_order_id");
    std::optional<json> order;
    if (!orderGiven.is_null()) {
        if (!heldIn(store, PurchaseRoutes::orders, orderGiven))
            return invalidInvoiceField("purchase_order_id");
        order = store.record(PurchaseRoutes::orders, *ServerApi::idOf(orderGiven));
    }
    // A supplier goes by the server's id; an order's invoice may leave it to the order.
    const json &supplierGiven = member(body, "supplier_id");
    std::optional<qint64> supplier = ServerApi::idOf(supplierGiven);
    // A supplier that was given but cannot be read is refused instead of being replaced by the
    // order's, which would book the invoice to a contact the device did not name.
    if (!supplierGiven.is_null() && !supplier)
        return invalidInvoiceField("supplier_id");
    if (!supplier && order)
        supplier = ServerApi::idOf(member(*order, "supplier_id"));
    if (!supplier)
        return ServerApi::fieldError("supplier_id", "The supplier id field is required.");
    auto read = invoiceLines(store, body);
    if (auto *refused = std::get_if<ServerReply>(&read))
        return *refused;
    InvoiceLines &lines = std::get<InvoiceLines>(read);
    // Absent or null means nothing was paid. A value that is not a number is refused, so a payment
    // sent as text is not taken for 0.
    const json &paidGiven = member(body, "paid_amount");
    const std::optional<double> paidAsked = invoiceNumber(paidGiven);
    if (!paidGiven.is_null() && !paidAsked)
        return ServerApi::fieldError("paid_amount", "The paid amount must be a number.");
    const json &method = member(body, "payment_method");
    if (!method.is_null() && !method.is_string())
        return ServerApi::fieldError("payment_method", "The payment method must be a text.");

    // With a subtotal of 30, tax of 4.5 and a discount of 3, the total is 31.5. The paid amount is
    // held between 0 and that total: 40 is stored as 31.5 and -5 as 0, so the payment voucher
    // cannot exceed the invoice.
    const double total = invoiceCents(lines.subtotal + lines.tax - lines.discount);
    const double paid = std::clamp(invoiceCents(paidAsked.value_or(0.0)), 0.0, total);
    // The invoice is dated by the server's local day, not by anything in the body, and falls due
    // 30 days later.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    json invoice = {{"supplier_id", *supplier},
                    {"purchase_order_id", order ? json(*ServerApi::idOf(orderGiven)) : json()},
                    {"goods_received_note_id", nullptr},
                    {"source_type", order ? "purchase_order" : "direct"},
                    {"status", "approved"},
                    {"return_status", "none"},
                    {"subtotal", invoiceCents(lines.subtotal)},
                    {"tax", invoiceCents(lines.tax)},
                    {"discount", invoiceCents(lines.discount)},
                    {"total", total},
                    {"paid_amount", paid},
                    {"payment_method", method.is_string() ? method : json("cash")},
                    {"notes", member(body, "notes").is_string() ? member(body, "notes") : json()},
                    {"invoice_date", today},
                    {"due_date", QDate::currentDate().addDays(30).toString(Qt::ISODate).toStdString()},
                    {"items", std::move(lines.lines)},
                    {"version", 1}};
    // An empty or non-text local id is left out of the record, not stored as an empty value.
    if (const json &local = member(body, "local_id"); local.is_string() && !local.get<std::string>().empty())
        invoice["local_id"] = local;
    // From here on the stored record is used, as it carries the id and number that the reply and
    // the vouchers need.
    const json stored = store.storeCreated(PurchaseInvoiceRoutes::invoices, invoice, changes, key);
    if (order)
        addInvoiced(store, *ServerApi::idOf(orderGiven), stored.at("items"), changes);
    bookInvoice(store, stored, changes);
    return {201, invoiceReply(stored)};
}

// Keeps the id beside the record, so a changed record can be written back without reading its id
// out of the JSON again.
struct HeldInvoice
{
    qint64 id = 0;
    json record;
};

// Tells three failures apart: no id, an id that cannot be read, and a readable id with no invoice
// behind it, which is a 404. Null and an empty string both count as no id.
std::variant<HeldInvoice, ServerReply> heldInvoice(const PushStore &store, const json &idValue)
{
    if (idValue.is_null() || (idValue.is_string() && idValue.get<std::string>().empty()))
        return ServerApi::fieldError("id", "The id field is required.");
    const std::optional<qint64> id = ServerApi::idOf(idValue);
    if (!id)
        return invalidInvoiceField("id");
    std::optional<json> record = store.record(PurchaseInvoiceRoutes::invoices, *id);
    if (!record)
        return ServerReply{404, message("Purchase invoice not found")};
    return HeldInvoice{*id, std::move(*record)};
}

ServerReply approveInvoice(PushStore &store, const json &body, ChangeLog &changes)
{
    auto found = heldInvoice(store, member(body, "id"));
    if (auto *refused = std::get_if<ServerReply>(&found))
        return *refused;
    HeldInvoice &held = std::get<HeldInvoice>(found);
    // This check keeps goods and vouchers from being booked twice: after the first approval the
    // status is no longer "draft", so a repeat ends here.
    if (member(held.record, "status") != json("draft"))
        return {422, message("Only draft purchase invoices can be approved")};
    held.record["status"] = "approved";
    store.replace(PurchaseInvoiceRoutes::invoices, held.id, held.record, changes);
    // Reads the record back, so that booking and reply work from what the store now holds. The id
    // was found above, so the dereference holds.
    const json approved = *store.record(PurchaseInvoiceRoutes::invoices, held.id);
    bookInvoice(store, approved, changes);
    return {200, invoiceReply(approved)};
}

ServerReply invoiceDetails(const PushStore &store, const QString &query)
{
    // The query gives the id as text, and an empty one is passed on as null to get the "required"
    // refusal.
    const QString id = ChangeLog::queryValue(query, u"id"_qs);
    auto found = heldInvoice(store, id.isEmpty() ? json() : json(id.toStdString()));
    if (auto *refused = std::get_if<ServerReply>(&found))
        return *refused;
    return {200, json{{"success", true}, {"data", std::get<HeldInvoice>(found).record}}};
}

} // namespace

// Debits and credit balance. A total of 31.5 with tax of 4.5 debits inventory 27 and VAT 4.5 and
// credits the payable account 31.5; without a VAT account, inventory takes the full 31.5.
nlohmann::ordered_json PurchaseInvoiceRoutes::purchaseVoucher(const PushStore &store, const json &invoice)
{
    const std::optional<qint64> payable = invoiceAccount(store, "accounts_payable", "2100");
    const std::optional<qint64> inventory = invoiceAccount(store, "inventory", "1140");
    if (!payable || !inventory)
        return json();
    const std::optional<qint64> vat = invoiceAccount(store, "input_tax", "1150");
    const std::string number = invoiceText(invoice, "invoice_number");
    const double total = invoiceAmount(invoice, "total");
    const double tax = invoiceAmount(invoice, "tax");
    // The total is already less the discount, so taking off the tax leaves the discounted goods.
    // Rounding removes residue such as 0.3 - 0.1 giving 0.19999999999999998.
    const double goods = invoiceCents(total - tax);
    json lines = json::array();
    if (vat && tax > 0) {
        lines.push_back({{"account_id", *inventory}, {"debit", goods}, {"credit", 0.0}});
        lines.push_back({{"account_id", *vat}, {"debit", tax}, {"credit", 0.0}});
    } else {
        lines.push_back({{"account_id", *inventory}, {"debit", total}, {"credit", 0.0}});
    }
    lines.push_back({{"account_id", *payable},
                     {"debit", 0.0},
                     {"credit", total},
                     {"description", "Accounts Payable - Purchase Invoice #" + number}});
    // The first ten characters of an ISO date are its day, so a time after it is cut off. An empty
    // date stays empty.
    return json{{"type", "PURCHASE_PV"},
                {"status", "approved"},
                {"voucher_date", invoiceText(invoice, "invoice_date").substr(0, 10)},
                {"description", "Purchase Invoice #" + number},
                {"amount", total},
                {"contact_id", member(invoice, "supplier_id")},
                {"voucher_items", std::move(lines)}};
}

nlohmann::ordered_json PurchaseInvoiceRoutes::paymentVoucher(const PushStore &store, const json &invoice, double amount,
                                                             const std::string &method, const std::string &day)
{
    // The match is exact: a method other than "bank", an empty one included, is paid from the main
    // cash account.
    const std::optional<qint64> money =
        method == "bank" ? invoiceAccount(store, "bank", "1120") : invoiceAccount(store, "main_cash", "1110");
    return payableVoucher(store, member(invoice, "supplier_id"), money, amount, day,
                          "Payment " + invoiceText(invoice, "invoice_number"));
}

nlohmann::ordered_json PurchaseInvoiceRoutes::payableVoucher(const PushStore &store, const json &supplierId,
                                                             std::optional<qint64> moneyAccount, double amount,
                                                             const std::string &day, const std::string &description)
{
    const std::optional<qint64> payable = invoiceAccount(store, "accounts_payable", "2100");
    // Written as "not above 0" so that NaN, which fails every comparison, is turned away along
    // with 0 and negative amounts.
    if (!payable || !moneyAccount || !(amount > 0))
        return json();
    return json{{"type", "PV"},
                {"status", "approved"},
                {"voucher_date", day.substr(0, 10)},
                {"description", description},
                {"amount", amount},
                {"contact_id", supplierId},
                {"voucher_items",
                 {{{"account_id", *payable},
                   {"debit", amount},
                   {"credit", 0.0},
                   {"description", "Accounts Payable - " + description}},
                  {{"account_id", *moneyAccount}, {"debit", 0.0}, {"credit", amount}}}}};
}

// A known path with the wrong method is answered here, while an unknown path returns nothing so
// that the caller can try elsewhere. The idempotency key reaches just the route that creates an
// invoice.
std::optional<ServerReply> PurchaseInvoiceRoutes::answer(PushStore &store, const QByteArray &method,
                                                         const QString &path, const QString &query, const json &body,
                                                         ChangeLog &changes, const QString &idempotencyKey)
{
    if (path == u"/purchase/invoice/store")
        return method == "POST" ? storeInvoice(store, body, changes, idempotencyKey) : ServerApi::methodNotAllowed();
    if (path == u"/purchase/invoice/approve")
        return method == "POST" ? approveInvoice(store, body, changes) : ServerApi::methodNotAllowed();
    if (path == u"/purchase/invoice/details")
        return method == "GET" ? invoiceDetails(store, query) : ServerApi::methodNotAllowed();
    return std::nullopt;
}
