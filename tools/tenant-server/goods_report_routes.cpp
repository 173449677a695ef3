/*
 * Builds stock, sales and purchase reports from the stored records, and changes single lines of
 * orders and purchase invoices. GoodsReportRoutes::answer picks a function by path; each report
 * walks the records afresh and returns rows with a summary, keeping nothing between requests. The
 * row ids that the sold and purchased reports give out come from lineId, and the edit route takes
 * them apart again with namedLine, so both must agree on the form. An edit changes a copy of the
 * whole record, works its totals out again and puts it back with PushStore::replace.
 */
#include "goods_report_routes.h"

#include "change_log.h"
#include "purchase_invoice_routes.h"
#include "push_store.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;
// Named apart: the server's files share unity batches, and their helpers share names.
namespace goods_reports {
namespace {

using ServerApi::member;

const QString orders = u"order"_qs;

// Takes JSON numbers only: a figure kept as text counts as missing and gives the value in
// otherwise.
double amount(const json &object, const char *key, double otherwise = 0)
{
    const json &value = member(object, key);
    return value.is_number() ? value.get<double>() : otherwise;
}

// Rounds to two decimals, halves away from zero: 12.346 becomes 12.35.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A name as the catalogue keeps it (a text, or one per language): its English text.
std::string nameText(const json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_object()) {
        // English is tried first, and Arabic serves when the English member is not text.
        for (const char *language : {"en", "ar"})
            if (const json &named = member(value, language); named.is_string())
                return named.get<std::string>();
    }
    return {};
}

// Gives empty text when the id is unusable or no such contact is stored; the reports turn that
// into null.
std::string contactName(const PushStore &store, const json &id)
{
    const std::optional<qint64> contact = ServerApi::idOf(id);
    const std::optional<json> record = contact ? store.record(u"contact"_qs, *contact) : std::nullopt;
    return record ? nameText(member(*record, "name")) : std::string();
}

// The days a report asks for, as "yyyy-MM-dd" (empty: unbounded).
struct Days
{
    std::string from;
    std::string to;
    // Both ends are included. Comparing as text works because "yyyy-MM-dd" sorts in date order:
    // "2024-03-31" is within a range ending that day. A record with no day fails as soon as a from
    // day is given.
    bool holds(const std::string &day) const
    {
        return (from.empty() || day >= from) && (to.empty() || day <= to);
    }
};

Days daysOf(const QString &query)
{
    return {ChangeLog::queryValue(query, u"from"_qs).toStdString(), ChangeLog::queryValue(query, u"to"_qs).toStdString()};
}

// When a sale was made, in the server's own time: the day it counts on and the moment shown.
std::pair<std::string, std::string> soldAt(const json &order)
{
    // The order's own date goes before the moment its record was created.
    const json &given = member(order, "order_date").is_string() ? member(order, "order_date") : member(order, "created_at");
    const QString text = given.is_string() ? QString::fromStdString(given.get<std::string>()) : QString();
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text that cannot be read as a date still yields a row: its first ten characters serve as the
    // day and the whole text is shown.
    if (!at.isValid())
        return {text.left(10).toStdString(), text.toStdString()};
    // The day may shift here: "2024-03-01T22:30:00Z" on a server three hours ahead of UTC counts
    // on 2024-03-02 and shows as "2024-03-02 01:30".
    const QDateTime local = at.toLocalTime();
    return {local.date().toString(Qt::ISODate).toStdString(), local.toString(u"yyyy-MM-dd HH:mm"_qs).toStdString()};
}

// An order counts as sold unless its status is exactly "cancelled", so one with no status counts
// too.
bool sold(const json &order)
{
    const json &status = member(order, "order_status");
    return !(status.is_string() && status.get<std::string>() == "cancelled");
}

// A missing or empty status reads as "completed", which also keeps such an order from being edited
// in editSoldLine.
std::string orderStatus(const json &order)
{
    const json &status = member(order, "order_status");
    return status.is_string() && !status.get<std::string>().empty() ? status.get<std::string>() : "completed";
}

// Prefers the reserved number and falls back to the record's id, which must be a number.
std::string orderNumber(const json &order)
{
    const json &reserved = member(order, "reserved_number");
    if (reserved.is_string() && !reserved.get<std::string>().empty())
        return reserved.get<std::string>();
    return std::to_string(member(order, "id").get<qint64>());
}

// The line's "product_name" goes first and its "name" serves when that gives no text.
std::string lineName(const json &line)
{
    const std::string named = nameText(member(line, "product_name"));
    return named.empty() ? nameText(member(line, "name")) : named;
}

// Groups the variants by product and reads the unit names before walking the products, so that
// each product finds its own without another pass over the store.
ServerReply inventory(const PushStore &store, const QString &query)
{
    const std::string asked = ChangeLog::queryValue(query, u"status"_qs).toStdString();
    std::map<qint64, std::vector<json>> variantsOf;
    for (const json &variant : store.records(u"product-variant"_qs))
        if (const std::optional<qint64> product = ServerApi::idOf(member(variant, "product_id")))
            variantsOf[*product].push_back(variant);
    std::map<qint64, std::string> units;
    for (const json &unit : store.records(u"unit"_qs))
        units[unit.at("id").get<qint64>()] = nameText(member(unit, "name"));
    json rows = json::array();
    qint64 counts[3] = {0, 0, 0};
    for (const json &product : store.records(u"product"_qs)) {
        const json &type = member(product, "item_type");
        // Items of another type are left out of rows and counts; one with no type is taken as a
        // product.
        if (type.is_string() && type.get<std::string>() != "product")
            continue;
        const qint64 id = product.at("id").get<qint64>();
        const double threshold = amount(product, "reorder_level", 10);
        // A product without variants gets an empty list here, so the lookup needs no check.
        const std::vector<json> &variants = variantsOf[id];
        json listed = json::array();
        // With variants, the stock is the sum of theirs and the product's own quantity is ignored:
        // variants of 4 and 3 give 7 whatever the product says.
        double quantity = variants.empty() ? amount(product, "quantity") : 0.0;
        for (const json &variant : variants) {
            quantity += amount(variant, "quantity");
            listed.push_back({{"id", variant.at("id")},
                              {"name", nameText(member(variant, "name"))},
                              {"code", member(variant, "product_code")},
                              {"quantity", amount(variant, "quantity")},
                              {"effective_threshold", amount(variant, "reorder_level", threshold)},
                              {"unit_cost", amount(variant, "purchase_price")},
                              {"total_value", cents(amount(variant, "quantity") * amount(variant, "purchase_price"))}});
        }
        // The index serves both counts and statusNames. With a threshold of 10, a quantity of 0 or
        // less is out, 10 is low and 10.5 is ok.
        const int status = quantity <= 0 ? 2 : quantity <= threshold ? 1 : 0;
        // Counted before the status filter, so the summary covers the whole stock even when the
        // rows show one status.
        ++counts[status];
        static const char *const statusNames[] = {"ok", "low", "out"};
        if (!asked.empty() && asked != statusNames[status])
            continue;
        const std::optional<qint64> unit = ServerApi::idOf(member(product, "unit_id"));
        rows.push_back({{"id", id},
                        {"name", nameText(member(product, "name"))},
                        {"code", member(product, "product_code")},
                        {"category", nameText(member(member(product, "category"), "name"))},
                        {"quantity", quantity},
                        {"effective_threshold", threshold},
                        {"unit", unit && units.contains(*unit) ? json(units[*unit]) : json()},
                        {"has_variants", !variants.empty()},
                        {"variants", std::move(listed)}});
    }
    return {200, json{{"data", std::move(rows)},
                      {"summary",
                       {{"total_products", counts[0] + counts[1] + counts[2]},
                        {"in_stock", counts[0]},
                        {"low_stock", counts[1]},
                        {"out_of_stock", counts[2]}}}}};
}

// Gives one row for each order line, with revenue as quantity times price, before the line's
// discount and tax.
ServerReply soldGoods(const PushStore &store, const QString &query)
{
    const Days days = daysOf(query);
    json rows = json::array();
    double quantity = 0;
    double revenue = 0;
    for (const json &order : store.records(orders)) {
        const auto [day, shown] = soldAt(order);
        if (!sold(order) || !days.holds(day))
            continue;
        const json &lines = member(order, "order_details");
        const qint64 id = order.at("id").get<qint64>();
        const json &customer = member(order, "customer");
        const std::string customerName = contactName(store, member(customer, "id"));
        // The position n becomes part of the row id, so it must be the line's place in the stored
        // list. Details that are not a list give no rows.
        for (std::size_t n = 0; lines.is_array() && n < lines.size(); ++n) {
            const json &line = lines[n];
            // A line without a quantity counts as one piece, here and in the other reports and
            // edits of lines.
            const double q = amount(line, "quantity", 1);
            const double price = amount(line, "price");
            quantity += q;
            revenue += q * price;
            rows.push_back({{"id", GoodsReportRoutes::lineId(id, n)},
                            {"product_id", member(line, "product_id")},
                            {"product_name", lineName(line)},
                            {"customer_name", customerName.empty() ? json() : json(customerName)},
                            {"source", member(order, "source")},
                            {"quantity", q},
                            {"price", price},
                            {"date", shown},
                            {"order_number", orderNumber(order)},
                            {"order_id", id},
                            {"order_status", orderStatus(order)}});
        }
    }
    // Taken before the rows are moved into the answer, as the moved-from array can no longer be
    // counted on.
    const auto count = qint64(rows.size());
    return {200, json{{"data", std::move(rows)},
                      {"summary", {{"total_items", count}, {"total_qty", quantity}, {"total_revenue", cents(revenue)}}}}};
}

ServerReply purchasedGoods(const PushStore &store, const QString &query)
{
    const Days days = daysOf(query);
    json rows = json::array();
    double quantity = 0;
    double value = 0;
    for (const json &invoice : store.records(PurchaseInvoiceRoutes::invoices)) {
        const std::string status = ServerApi::stringMember(invoice, "status").toStdString();
        // An invoice date is cut to its day as written, with no change of time zone, unlike an
        // order's.
        const std::string day = ServerApi::stringMember(invoice, "invoice_date").left(10).toStdString();
        if (status == "cancelled" || !days.holds(day))
            continue;
        const qint64 id = invoice.at("id").get<qint64>();
        const std::string supplier = contactName(store, member(invoice, "supplier_id"));
        const json &lines = member(invoice, "items");
        for (std::size_t n = 0; lines.is_array() && n < lines.size(); ++n) {
            const json &line = lines[n];
            const std::optional<qint64> productId = ServerApi::idOf(member(line, "product_id"));
            // The name is read from the catalogue as it stands now, not from the line; a product
            // no longer stored gives an empty name.
            const std::optional<json> product = productId ? store.record(u"product"_qs, *productId) : std::nullopt;
            const double q = amount(line, "quantity", 1);
            const double price = amount(line, "unit_price");
            quantity += q;
            value += q * price;
            rows.push_back({{"id", GoodsReportRoutes::lineId(id, n)},
                            {"product_id", member(line, "product_id")},
                            {"product_name", product ? nameText(member(*product, "name")) : std::string()},
                            {"supplier_name", supplier.empty() ? json() : json(supplier)},
                            {"quantity", q},
                            {"unit_price", price},
                            {"date", day},
                            {"invoice_number", member(invoice, "invoice_number")},
                            {"invoice_id", id},
                            {"invoice_status", status.empty() ? "approved" : status}});
        }
    }
    const auto count = qint64(rows.size());
    return {200, json{{"data", std::move(rows)},
                      {"summary", {{"total_items", count}, {"total_qty", quantity}, {"total_value", cents(value)}}}}};
}

// Adds up the lines by product, then ranks the products by revenue. The from and to days choose
// the orders, and each row's transaction count is a number of orders, not of lines.
ServerReply salesPerformance(const PushStore &store, const QString &query)
{
    const Days days = daysOf(query);
    struct Sold
    {
        json productId;
        std::string name;
        double quantity = 0;
        double revenue = 0;
        double discount = 0;
        // A set, so that a product on two lines of one order counts as one transaction.
        std::set<qint64> orders;
    };
    std::map<std::string, Sold> byProduct;
    // Orders counted once across all products: an order with two products adds one to each
    // product's count but one in all to the grand count.
    std::set<qint64> counted;
    for (const json &order : store.records(orders)) {
        if (!sold(order) || !days.holds(soldAt(order).first))
            continue;
        const qint64 id = order.at("id").get<qint64>();
        for (const json &line : member(order, "order_details").is_array() ? member(order, "order_details") : json::array()) {
            const json &product = member(line, "product_id");
            // The key is the product id as JSON text, so a null id works too, and all lines with
            // one share a row.
            Sold &s = byProduct[product.dump()];
            s.productId = product;
            // The first name found is kept, even where later orders call the product something
            // else.
            if (s.name.empty())
                s.name = lineName(line);
            const double q = amount(line, "quantity", 1);
            s.quantity += q;
            s.revenue += q * amount(line, "price");
            s.discount += amount(line, "total_discount");
            s.orders.insert(id);
            counted.insert(id);
        }
    }
    std::vector<Sold> ranked;
    for (auto &[key, s] : byProduct)
        ranked.push_back(std::move(s));
    // Any value other than "asc", or none, puts the highest revenue first.
    const bool ascending = ChangeLog::queryValue(query, u"sort"_qs) == u"asc";
    // A stable sort keeps products of equal revenue in the order of their map keys, so repeated
    // requests list them alike.
    std::stable_sort(ranked.begin(), ranked.end(), [ascending](const Sold &a, const Sold &b) {
        return ascending ? a.revenue < b.revenue : a.revenue > b.revenue;
    });
    json rows = json::array();
    double revenue = 0;
    double quantity = 0;
    for (const Sold &s : ranked) {
        const std::optional<qint64> productId = ServerApi::idOf(s.productId);
        const std::optional<json> product = productId ? store.record(u"product"_qs, *productId) : std::nullopt;
        // Adds the unrounded figures and rounds once at the end, so small errors do not pile up;
        // the grand total can therefore differ by a cent or so from the sum of the rows shown.
        revenue += s.revenue;
        quantity += s.quantity;
        rows.push_back({{"product_id", s.productId},
                        {"name", s.name.empty() && product ? nameText(member(*product, "name")) : s.name},
                        {"code", product ? member(*product, "product_code") : json()},
                        {"total_qty", s.quantity},
                        {"transaction_count", qint64(s.orders.size())},
                        {"total_revenue", cents(s.revenue)},
                        {"total_discount", cents(s.discount)}});
    }
    return {200, json{{"data", std::move(rows)},
                      {"summary",
                       {{"grand_total_revenue", cents(revenue)},
                        {"grand_total_qty", quantity},
                        {"grand_transaction_count", qint64(counted.size())}}}}};
}

// The record and position a line id names, when it has that form.
std::optional<std::pair<qint64, std::size_t>> namedLine(const QString &lineId)
{
    // The digit limits keep both numbers within a qint64, and \z refuses a trailing line break,
    // which $ would let through.
    static const QRegularExpression form(u"^([0-9]{1,18})-([0-9]{1,6})\\z"_qs);
    const QRegularExpressionMatch m = form.match(lineId);
    if (!m.hasMatch() || m.captured(2).toLongLong() < 1)
        return std::nullopt;
    // Positions in ids start at 1 and list indexes at 0: "12-3" is record 12, index 2. Position 0
    // was refused above, so the subtraction cannot wrap.
    return std::pair(m.captured(1).toLongLong(), std::size_t(m.captured(2).toLongLong() - 1));
}

// The number a body gives for a field, when it is one.
std::optional<double> bodyNumber(const json &body, const char *key)
{
    const json &value = member(body, key);
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    // Refuses infinity and NaN, which would spoil the totals.
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// Changes the quantity of one line in a pending order and brings the order's amount and tax up to
// date. The checks run from the line's existence to the order's status to the body, and nothing is
// stored until all have passed.
ServerReply editSoldLine(PushStore &store, ChangeLog &changes, const QString &lineId, const json &body)
{
    const auto named = namedLine(lineId);
    std::optional<json> order = named ? store.record(orders, named->first) : std::nullopt;
    // The index is checked against the current list, because an id from an earlier report may
    // point past its end.
    if (!order || !member(*order, "order_details").is_array() || named->second >= member(*order, "order_details").size())
        return {404, ServerApi::message("Line not found")};
    if (orderStatus(*order) != "pending")
        return {422, ServerApi::message("Only a pending order's lines can be edited.")};
    const std::optional<double> quantity = bodyNumber(body, "quantity");
    if (!quantity || *quantity <= 0)
        return ServerApi::fieldError("quantity", "The quantity must be greater than 0.");
    json &lines = (*order)["order_details"];
    json &line = lines[named->second];
    // Tax and discount go with the quantity, as they were given for it.
    const double before = amount(line, "quantity", 1);
    // Going from 2 to 3 pieces gives a scale of 1.5, so a tax of 3.00 becomes 4.50 and a discount
    // of 1.00 becomes 1.50. A line whose old quantity was 0 or less keeps its amounts, as there is
    // nothing to divide by.
    const double scale = before > 0 ? *quantity / before : 1.0;
    line["quantity"] = *quantity;
    line["total_tax"] = cents(amount(line, "total_tax") * scale);
    line["total_discount"] = cents(amount(line, "total_discount") * scale);
    // Summed again over all lines, not adjusted by the difference. With the figures above and a
    // price of 10, the line adds 30 - 1.50 + 4.50 = 33.00; tax is part of the total and also kept
    // apart.
    double total = 0;
    double tax = 0;
    for (const json &each : lines) {
        total += amount(each, "price") * amount(each, "quantity", 1) - amount(each, "total_discount") +
                 amount(each, "total_tax");
        tax += amount(each, "total_tax");
    }
    // Copied first: a member the order gains may move its lines.
    const json edited = line;
    (*order)["order_amount"] = cents(total);
    (*order)["order_tax"] = cents(tax);
    // The order was a copy until here; this puts the edited one in the store.
    store.replace(orders, named->first, *order, changes);
    return {200, json{{"success", true}, {"data", edited}}};
}

// Works like editSoldLine, but on a draft invoice and with the price editable too. The body must
// give both quantity and unit price, even when one of them stays the same.
ServerReply editPurchasedLine(PushStore &store, ChangeLog &changes, const QString &lineId, const json &body)
{
    const QString &invoices = PurchaseInvoiceRoutes::invoices;
    const auto named = namedLine(lineId);
    std::optional<json> invoice = named ? store.record(invoices, named->first) : std::nullopt;
    if (!invoice || !member(*invoice, "items").is_array() || named->second >= member(*invoice, "items").size())
        return {404, ServerApi::message("Line not found")};
    // The status must be exactly "draft"; a missing one is refused, in line with purchasedGoods,
    // which shows it as "approved".
    if (ServerApi::stringMember(*invoice, "status") != u"draft")
        return {422, ServerApi::message("Only a draft invoice's lines can be edited.")};
    const std::optional<double> quantity = bodyNumber(body, "quantity");
    if (!quantity || *quantity <= 0)
        return ServerApi::fieldError("quantity", "The quantity must be greater than 0.");
    const std::optional<double> price = bodyNumber(body, "unit_price");
    // A price of 0 is allowed, for goods given free, while a quantity of 0 is not.
    if (!price || *price < 0)
        return ServerApi::fieldError("unit_price", "The unit price must be 0 or more.");
    json &lines = (*invoice)["items"];
    json &line = lines[named->second];
    const double goods = *quantity * *price;
    // Tax comes from the line's rate, on the goods before discount. For 3 pieces at 20 with a rate
    // of 15 and a discount of 5: goods 60, tax 9.00, line total 64.00.
    const double tax = cents(goods * amount(line, "tax_rate") / 100.0);
    line["quantity"] = *quantity;
    line["unit_price"] = *price;
    line["tax_amount"] = tax;
    line["total"] = cents(goods + tax - amount(line, "discount"));
    double subtotal = 0;
    double taxes = 0;
    double discount = 0;
    for (const json &each : lines) {
        const double eachGoods = amount(each, "quantity", 1) * amount(each, "unit_price");
        subtotal += eachGoods;
        // A line's stored tax is used as it stands, and worked out from its rate when it has none.
        // The edited line already holds its new tax by now, so it must be updated before this
        // loop.
        taxes += amount(each, "tax_amount", cents(eachGoods * amount(each, "tax_rate") / 100.0));
        discount += amount(each, "discount");
    }
    // Copied first: a member the invoice gains may move its lines.
    const json edited = line;
    (*invoice)["subtotal"] = cents(subtotal);
    (*invoice)["tax"] = cents(taxes);
    (*invoice)["discount"] = cents(discount);
    (*invoice)["total"] = cents(subtotal + taxes - discount);
    // Writes the line and the four invoice totals together, as one changed record.
    store.replace(invoices, named->first, *invoice, changes);
    return {200, json{{"success", true}, {"data", edited}}};
}

} // namespace
} // namespace goods_reports

// The position is written from 1, so record 12 and index 2 give "12-3"; namedLine takes the 1 off
// again. An id names a place in the list, not a lasting line, so it holds while the order of the
// lines does.
std::string GoodsReportRoutes::lineId(qint64 record, std::size_t index)
{
    return std::to_string(record) + '-' + std::to_string(index + 1);
}

std::optional<ServerReply> GoodsReportRoutes::answer(const QByteArray &method, const QString &path,
                                                     const QString &query, const json &body, PushStore &store,
                                                     ChangeLog &changes)
{
    // Accepts any text as the line id, so a malformed one still reaches the edit function and gets
    // its "Line not found" instead of passing on to other routes.
    static const QRegularExpression lineRoute(u"^/report/(sold-goods|purchased-goods)/([^/]+)/line\\z"_qs);
    if (const QRegularExpressionMatch m = lineRoute.match(path); m.hasMatch()) {
        if (method != "PATCH")
            return ServerApi::methodNotAllowed();
        return m.captured(1) == u"sold-goods" ? goods_reports::editSoldLine(store, changes, m.captured(2), body)
                                              : goods_reports::editPurchasedLine(store, changes, m.captured(2), body);
    }
    using Report = ServerReply (*)(const PushStore &, const QString &);
    // The reports share one signature, so a new one needs just a function and an entry here.
    static const std::pair<const char16_t *, Report> reports[] = {
        {u"/report/inventory", goods_reports::inventory},
        {u"/report/sold-goods", goods_reports::soldGoods},
        {u"/report/purchased-goods", goods_reports::purchasedGoods},
        {u"/report/sales-performance", goods_reports::salesPerformance}};
    for (const auto &[name, report] : reports) {
        if (path != QStringView(name))
            continue;
        // Checked after the path matched, so a wrong method on a report is refused here and not
        // offered to other routes.
        if (method != "GET")
            return ServerApi::methodNotAllowed();
        return report(store, query);
    }
    // Nothing matched, which leaves the path for the caller to answer elsewhere.
    return std::nullopt;
}
