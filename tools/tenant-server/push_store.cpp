/*
 * Keeps the records that devices push, grouped by resource, and answers the requests that create,
 * change or remove them. answer() matches the path against fixed routes, then the route classes,
 * then general patterns, and the chosen method checks the body before it writes. A new record is
 * given its id by create(), its missing members by completeDocument() and its change time by
 * touch(), in that order. All of them work on m_resources, which holds a resource's records, next
 * id and change times, while m_batchCreated ties local ids from batches to the ids given out here.
 * Sales and refunds also move product quantities, but only once their own record is stored.
 * replay() and remember() keep earlier replies by key and are left to the caller, since answer()
 * uses neither.
 */
#include "push_store.h"

#include "attendance_routes.h"
#include "change_log.h"
#include "finance_routes.h"
#include "purchase_invoice_routes.h"
#include "purchase_routes.h"
#include "stock_adjustment_route.h"
#include "stock_take_routes.h"
#include "payroll_routes.h"
#include "supplier_payment_routes.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

// Members that name a record of another resource by its server id. A device that has not
// heard back about the referenced record yet would put its own local id here, which this
// server never gave out.
constexpr const char *referenceMembers[] = {
    "category_id", "brand_id",   "unit_id",           "customer_id", "contact_id",          "supplier_id",
    "product_id",  "account_id", "purchase_order_id", "order_id",    "purchase_invoice_id",
};
// Looked for inside the entries of a body's "items" list, where a bad one is reported with its
// position, such as "items.1.product_id" for the second entry.
constexpr const char *itemReferenceMembers[] = {"product_id", "account_id"};

// Refunds arrive by their own route and by batch; both use this one name, so refundFor() finds a
// refund whichever way it came.
const QString refundResource = QStringLiteral("refund");

ServerReply notFound()
{
    return {404, message("Record not found")};
}

ServerReply fieldRequired(const std::string &field)
{
    return ServerApi::fieldError(field, "The " + field + " field is required.");
}

// The catalogue's records are known by their names: one stored without a name, or changed to
// a blank one, would show as a blank line on every device. An update that leaves the name out,
// or sends it as null (how devices say "not given"), keeps the stored one.
bool lacksName(const QString &resource, const json &body, bool creating)
{
    static const QStringList named = {u"product"_qs, u"product-variant"_qs, u"category"_qs, u"brand"_qs, u"unit"_qs};
    // Other resources pass unchecked: documents and contacts, for example, are not held to a name
    // here.
    if (!named.contains(resource))
        return false;
    // On creation a missing name fails at once, and a null one fails below for not being a text.
    // On an update both pass, because the merge in update() leaves the stored name alone.
    const auto it = body.find("name");
    if (it == body.end() || (!creating && it->is_null()))
        return creating;
    // A name of spaces only counts as blank, and a name sent as a number is refused as well.
    return !it->is_string() || QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
}

ServerReply invalidData()
{
    return {422, message("The given data was invalid.")};
}

// A local id as devices make them: a text of 36 characters with a hyphen in it.
bool isLocalId(const json &value)
{
    // Only the form is judged, with no lookup. The number 12 or the text "12" is therefore no
    // local id and passes, even when no such record is stored.
    if (!value.is_string())
        return false;
    const QString text = QString::fromStdString(value.get<std::string>());
    return text.size() == 36 && text.contains(u'-');
}

// The members of a record body that hold a local id; empty when all references are valid.
// A category names its parent by the device's local id until the parent is known, and the
// server takes that as it is.
std::vector<std::string> invalidReferences(const QString &resource, const json &body)
{
    std::vector<std::string> invalid;
    const bool category = resource == u"category";
    for (const char *member : referenceMembers) {
        // The comparison goes through string_view because comparing two char pointers would
        // compare addresses, not text. "parent_id" is not in the list at all, so a local id there
        // passes and is settled later by completeDocument().
        if (category && std::string_view(member) == "category_id")
            continue;
        const auto it = body.find(member);
        if (it != body.end() && isLocalId(*it))
            invalid.emplace_back(member);
    }
    const auto items = body.find("items");
    if (items != body.end() && items->is_array()) {
        // The index counts entries that are not objects too, so the reported position is the one
        // in the list the device sent.
        for (std::size_t i = 0; i < items->size(); ++i) {
            const json &item = (*items)[i];
            if (!item.is_object())
                continue;
            for (const char *member : itemReferenceMembers) {
                const auto it = item.find(member);
                if (it != item.end() && isLocalId(*it))
                    invalid.push_back("items." + std::to_string(i) + "." + member);
            }
        }
    }
    return invalid;
}

std::string invalidMessage(const std::string &member)
{
    return "The selected " + member + " is invalid.";
}

ServerReply invalidReply(const std::vector<std::string> &members)
{
    // The list must not be empty, since the message is taken from its first member; callers test
    // that before they call. Under "errors" each member has a list of one text, so a device can
    // show the message beside the right field.
    json errors = json::object();
    for (const auto &m : members)
        errors[m] = {invalidMessage(m)};
    return {422, json{{"message", invalidMessage(members.front())}, {"errors", errors}}};
}

bool oneOf(const QByteArray &method, std::initializer_list<const char *> allowed)
{
    for (const char *m : allowed) {
        if (method == m)
            return true;
    }
    return false;
}

// The resource a batch operation's entity type creates in; empty for an unknown type.
QString batchResource(const QString &entityType)
{
    // Most types keep their name, but "product_variant" becomes "product-variant" and "grn"
    // becomes "purchase/grn", the names the store routes use. Both ways in then share one set of
    // records.
    static const QHash<QString, QString> resources = {
        {u"product"_qs, u"product"_qs},   {u"product_variant"_qs, u"product-variant"_qs},
        {u"category"_qs, u"category"_qs}, {u"brand"_qs, u"brand"_qs},
        {u"unit"_qs, u"unit"_qs},         {u"refund"_qs, u"refund"_qs},
        {u"grn"_qs, u"purchase/grn"_qs},
    };
    return resources.value(entityType);
}

// The number a document of these resources is known by, and how the server makes one when the
// device sent none: the prefix and the record's id.
struct DocumentNumber
{
    const char *resource;
    const char *member;
    const char *prefix;
};
// completeDocument() walks this table after a record has its id. The two kinds of return share the
// member "return_number" and differ only by prefix. Vouchers are not listed because their prefix
// comes from the voucher's own type.
constexpr DocumentNumber documentNumbers[] = {
    {"purchase/order", "po_number", "PO-"},
    {"purchase/grn", "grn_number", "GRN-"},
    {"purchase/invoice", "invoice_number", "PI-"},
    {"purchase/payment", "payment_number", "SP-"},
    {"sales-return", "return_number", "SR-"},
    {"purchase-return", "return_number", "PR-"},
    {"stock-take", "reference", "ST-"},
};

std::string numberedText(const char *prefix, qint64 id)
{
    // The id is padded with zeros to six digits and is never cut: "PO-" with 42 gives "PO-000042",
    // and with 1234567 it gives "PO-1234567".
    return prefix + QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')).toStdString();
}

// Reads a number whether the device sent it as a number or as text, so 12.5 and "12.50" are the
// same. A missing member, null, a boolean or a text such as "12,50" gives the fallback, so
// number(line, "quantity", 1) takes a line without a usable quantity as one piece.
double number(const json &object, const char *member, double otherwise = 0)
{
    const auto it = object.find(member);
    if (it == object.end())
        return otherwise;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        return ok ? value : otherwise;
    }
    return otherwise;
}

// The object entries of a list member; nothing when it is no list.
std::vector<json> objectsOf(const json &object, const char *name)
{
    // The entries are copies, so a change made to them does not reach the record they came from.
    // Code that has to edit stored lines, as completeDocument() does, walks the list itself
    // instead.
    std::vector<json> found;
    const json &list = member(object, name);
    if (!list.is_array())
        return found;
    for (const json &entry : list) {
        if (entry.is_object())
            found.push_back(entry);
    }
    return found;
}

// The product of a cart line: the till names it "id", a repaired sale sent again
// "product_id".
const json &cartProduct(const json &line)
{
    const json &id = member(line, "id");
    return id.is_null() ? member(line, "product_id") : id;
}

// A sale as the till posts it, stored as the order list gives it back: the cart becomes the
// order's lines, with the line totals the till worked out.
json orderRecord(const json &body)
{
    json lines = json::array();
    double total = 0;
    double tax = 0;
    double discount = 0;
    for (const json &line : objectsOf(body, "cart")) {
        const double quantity = number(line, "quantity", 1);
        const double price = number(line, "price");
        const double lineTax = number(line, "tax");
        const double lineDiscount = number(line, "discount");
        // Tax and discount are amounts for the whole line, not per piece. Three pieces at 10 with
        // a discount of 2 and a tax of 1.4 add 30 - 2 + 1.4 = 29.4 to the total.
        total += price * quantity - lineDiscount + lineTax;
        tax += lineTax;
        discount += lineDiscount;
        // The line is built anew, so cart members not named here are dropped, the product's name
        // among them. completeDocument() puts the name back from the product's record.
        json item = {{"product_id", cartProduct(line)},
                     {"quantity", quantity},
                     {"price", price},
                     {"purchase_price", number(line, "purchase_price")},
                     {"total_tax", lineTax},
                     {"total_discount", lineDiscount}};
        // Variant and unit are copied only when the cart line has them, so a plain line does not
        // carry empty members.
        if (line.contains("variant_id"))
            item["variant_id"] = line.at("variant_id");
        if (line.contains("unit_id"))
            item["unit_id"] = line.at("unit_id");
        lines.push_back(std::move(item));
    }
    const json &customer = member(body, "user_id");
    // A "user_id" that is missing, unreadable or 0 means a sale without a customer, and the
    // order's "customer" is then null rather than an object with a useless id.
    const bool hasCustomer = ServerApi::idOf(customer).value_or(0) != 0;
    // The sum is rounded to two decimals here, once, and not line by line, so rounding errors do
    // not add up. "local_id" has to be kept: takeBack() finds the sale of a later refund by it.
    json order = {{"order_amount", std::round(total * 100.0) / 100.0},
                  {"order_tax", tax},
                  {"discount", discount},
                  {"order_status", "completed"},
                  {"payment_method", member(body, "payment_method")},
                  {"paid_amount", number(body, "paid_amount")},
                  {"coupon_code", member(body, "coupon_code")},
                  {"order_coupon_discount_amount", number(body, "coupon_discount")},
                  {"source", body.value("source", json("pos"))},
                  {"customer", hasCustomer ? json{{"id", customer}} : json()},
                  {"order_date", member(body, "created_at")},
                  {"local_id", member(body, "local_id")},
                  {"order_details", std::move(lines)}};
    if (body.contains("reserved_number"))
        order["reserved_number"] = body.at("reserved_number");
    return order;
}

// A voucher as a device posts it: a journal voucher with its lines, or a receipt or payment by
// its amount and two accounts, from which the server makes the two lines.
json voucherRecord(const json &body)
{
    json record = body;
    // The lines are stored under "voucher_items", the member that completeDocument() and
    // reverseVoucher() read. Leaving "items" in place would keep a second copy that nothing
    // updates.
    record.erase("items");
    // The type is tested for being a text before it is read as one, because value() with a string
    // default throws when the member holds something else. A missing type or one that is no text
    // becomes "JV".
    const std::string type = body.value("type", json("JV")).is_string() ? body.value("type", std::string("JV")) : "JV";
    record["type"] = type;
    // A voucher a device posts is a draft until its approval is posted.
    record["status"] = body.value("status", json("draft"));
    json lines = json::array();
    double debits = 0;
    for (const json &line : objectsOf(body, "items")) {
        json item = line;
        debits += number(line, "debit");
        lines.push_back(std::move(item));
    }
    // Lines are made from the amount only when the body brought none. A voucher of type "RV" over
    // 100 debits "account_id" with 100 and credits "contra_account_id" with 100; a type outside
    // the three named below swaps the sides. An account that was not sent gets no line.
    if (lines.empty() && body.contains("amount")) {
        const double amount = number(body, "amount");
        // Receipts and debit notes debit the first account; the others credit it.
        const bool debitFirst = type == "RV" || type == "DN" || type == "EV";
        const auto side = [&](const char *account, bool debit) {
            return json{{"account_id", member(body, account)},
                        {"debit", debit ? amount : 0.0},
                        {"credit", debit ? 0.0 : amount}};
        };
        if (body.contains("account_id"))
            lines.push_back(side("account_id", debitFirst));
        if (body.contains("contra_account_id"))
            lines.push_back(side("contra_account_id", !debitFirst));
        debits = amount;
    }
    // The amount the device sent wins. Without one, the sum of the debits stands for the voucher,
    // since adding the credits as well would count a balanced voucher twice.
    record["amount"] = body.contains("amount") ? number(body, "amount") : debits;
    record["voucher_items"] = std::move(lines);
    return record;
}

// A return as a device posts it, with the totals of its lines.
json returnRecord(const json &body)
{
    json record = body;
    double total = 0;
    double tax = 0;
    // Discount and tax belong to the whole line, as in a sale: two pieces at 5 with a discount of
    // 1 and a tax of 0.9 come to 9.9. completeDocument() uses the same formula for a line's own
    // total, so the two have to change together.
    for (const json &line : objectsOf(body, "items")) {
        total +=
            number(line, "unit_price") * number(line, "quantity", 1) - number(line, "discount") + number(line, "tax");
        tax += number(line, "tax");
    }
    // Totals the device worked out are kept as sent; the sums from the lines only fill a gap.
    if (!record.contains("total_amount"))
        record["total_amount"] = std::round(total * 100.0) / 100.0;
    if (!record.contains("tax_amount"))
        record["tax_amount"] = tax;
    // A device posts a return as a draft; its approval comes as a request of its own.
    if (!record.contains("status"))
        record["status"] = "draft";
    return record;
}

// The stored resource of the return routes' plural path segment; empty for any other resource.
QString returnResource(const QString &pathResource)
{
    // The paths use the plural while the records are stored under the singular. An empty answer
    // tells the caller that the path belongs to no return.
    if (pathResource == u"sales-returns")
        return u"sales-return"_qs;
    if (pathResource == u"purchase-returns")
        return u"purchase-return"_qs;
    return {};
}

} // namespace

// Order matters here. A general pattern also fits many of the special paths, so the special ones
// have to be tried first. A known path with the wrong method is answered as such, while a path
// nothing here recognises gives no value, so the caller can tell the two apart.
std::optional<ServerReply> PushStore::answer(const QByteArray &method, const QString &path, const json &body,
                                             ChangeLog &changes, const QString &idempotencyKey, const QString &query)
{
    // Up to 18 digits are accepted for an id, which always fits a qint64, so the conversion
    // further down cannot overflow. The id is optional, and whether it is there decides between
    // creating and changing.
    static const QRegularExpression collectionRoute(u"^/(contacts|accounts|vouchers)(?:/([0-9]{1,18}))?\\z"_qs);
    static const QRegularExpression recordRoute(
        u"^/((?:[a-z0-9_-]+/)*[a-z0-9_-]+)/(store|update|delete)(?:/([^/]+))?$"_qs);
    static const QRegularExpression actionRoute(u"^/((?:[a-z0-9_-]+/)*[a-z0-9_-]+)/([0-9]+)/([a-z0-9_-]+)\\z"_qs);
    static const QRegularExpression orderDetailsRoute(u"^/order/details/([0-9]{1,18})\\z"_qs);
    const ServerReply wrongMethod = ServerApi::methodNotAllowed();

    if (auto stock = StockAdjustmentRoute::answer(*this, method, path, body, changes))
        return stock;
    // A batch is handed no idempotency key. Its operations are recognised one by one, by local id,
    // refund order or goods received note, so a batch sent again reports what it already created.
    if (path == u"/sync/batch")
        return method == "POST" ? batch(body, changes) : wrongMethod;
    if (path == u"/pos/place/order")
        return method == "POST" ? storeDocument(u"order"_qs, body, changes, idempotencyKey) : wrongMethod;
    if (path == u"/order/refund")
        return method == "POST" ? storeRefund(body, changes, idempotencyKey) : wrongMethod;
    if (const auto m = orderDetailsRoute.match(path); m.hasMatch())
        return method == "PUT" ? updateOrderDetails(m.captured(1).toLongLong(), body, changes) : wrongMethod;
    // The lists of these paths are the pull's.
    if (method == "POST" && path == u"/vouchers")
        return storeDocument(u"vouchers"_qs, body, changes, idempotencyKey);
    if (method == "POST" && path == u"/sales-returns")
        return storeDocument(u"sales-return"_qs, body, changes, idempotencyKey);
    if (method == "POST" && path == u"/purchase-returns")
        return storeDocument(u"purchase-return"_qs, body, changes, idempotencyKey);
    if (path == u"/sync/log")
        return method == "POST" ? syncLogEntries(body) : wrongMethod;
    if (auto stockTake = StockTakeRoutes::answer(*this, method, path, body, changes))
        return stockTake;
    if (auto attendance = AttendanceRoutes::answer(*this, method, path, body, changes, idempotencyKey))
        return attendance;
    // This has to come before the general record pattern. "/purchase/order/store" fits that
    // pattern too, as resource "purchase/order" with the verb "store", and would then be stored
    // without the rules of the purchase routes.
    if (auto purchase = PurchaseRoutes::answer(*this, method, path, body, changes, idempotencyKey))
        return purchase;
    if (auto invoice = PurchaseInvoiceRoutes::answer(*this, method, path, query, body, changes, idempotencyKey))
        return invoice;
    if (auto payment = SupplierPaymentRoutes::answer(*this, method, path, body, changes, idempotencyKey))
        return payment;
    if (auto payroll = PayrollRoutes::answer(*this, method, path, body, changes, idempotencyKey))
        return payroll;
    if (auto finance = FinanceRoutes::answer(*this, method, path, body, changes, idempotencyKey))
        return finance;
    // A POST to "/vouchers" does not get this far: it was answered above, where its lines are put
    // into the stored shape. A path with an id, such as "/vouchers/12", does arrive here for its
    // change or removal.
    if (const auto m = collectionRoute.match(path); m.hasMatch()) {
        const QString resource = m.captured(1) == u"contacts"   ? u"contact"_qs
                                 : m.captured(1) == u"accounts" ? u"account"_qs
                                                                : u"vouchers"_qs;
        const std::optional<qint64> id = m.hasCaptured(2) ? std::optional(m.captured(2).toLongLong()) : std::nullopt;
        return answerCollection(method, resource, id, body, changes, idempotencyKey);
    }

    if (const auto m = recordRoute.match(path); m.hasMatch()) {
        const QString resource = m.captured(1);
        const QString verb = m.captured(2);
        const bool pathId = m.hasCaptured(3);
        // The id in the path is used first, and the body is looked at only when the path has none.
        // The path's id is handed on as text, and remove() reads it with the same idOf() as an id
        // from a body.
        if (verb == u"delete") {
            if (!oneOf(method, {"DELETE", "POST"}))
                return wrongMethod;
            if (pathId)
                return remove(resource, json(m.captured(3).toStdString()), changes);
            if (!body.is_object() || !body.contains("id") || body.at("id").is_null())
                return fieldRequired("id");
            return remove(resource, body.at("id"), changes);
        }
        if (pathId && verb == u"store") {
            // Devices address a record they already pushed by its path: a change is a PUT, a
            // removal a DELETE.
            if (!oneOf(method, {"PUT", "DELETE"}))
                return wrongMethod;
            // The pattern lets any text stand in the id's place, so a device's local id can arrive
            // here. It names no record of this server and is answered as not found.
            if (!ServerApi::isDecimalId(m.captured(3)))
                return notFound();
            return answerCollection(method, resource, m.captured(3).toLongLong(), body, changes, idempotencyKey);
        }
        // Only "store" and "delete" take an id in the path; an update names its record in the
        // body.
        if (pathId)
            return std::nullopt;
        if (verb == u"store")
            return method == "POST" ? store(resource, body, changes, idempotencyKey) : wrongMethod;
        return oneOf(method, {"PUT", "POST"}) ? update(resource, body, changes) : wrongMethod;
    }
    // Vouchers and returns have rules for the steps they may take, so their actions are picked out
    // first. Any other action on a stored record goes to act(), which does not look at the
    // action's name. Methods other than POST are left unanswered.
    if (const auto m = actionRoute.match(path); m.hasMatch() && method == "POST") {
        const qint64 id = m.captured(2).toLongLong();
        if (m.captured(1) == u"vouchers" && m.captured(3) == u"approve")
            return approveVoucher(id, changes);
        if (m.captured(1) == u"vouchers" && m.captured(3) == u"reverse")
            return reverseVoucher(id, changes, idempotencyKey);
        // Other actions on a return do not reach moveReturn(), which would take any text but
        // "approve" for a reversal.
        if (const QString returns = returnResource(m.captured(1));
            !returns.isEmpty() && (m.captured(3) == u"approve" || m.captured(3) == u"reverse"))
            return moveReturn(returns, id, m.captured(3), changes);
        return act(m.captured(1), id, changes);
    }
    return std::nullopt;
}

// Has to be asked before answer() runs, because a request that is answered again would be carried
// out again. A hit is counted in m_replays. The pointer leads into m_replies, so it should be used
// before another reply is remembered.
const ServerReply *PushStore::replay(const QString &key)
{
    const auto it = m_replies.constFind(key);
    if (it == m_replies.cend())
        return nullptr;
    ++m_replays;
    return &it.value();
}

void PushStore::remember(const QString &key, const ServerReply &reply)
{
    // The first reply for a key stays. Server errors and version conflicts are not kept, because
    // the same request may succeed later, while a refusal such as 422 is kept and given again for
    // the same key.
    if (reply.status < 500 && reply.status != 409 && !m_replies.contains(key))
        m_replies.insert(key, reply);
}

// The records are copies. To change a stored one, callers alter their copy and hand it to
// replace(), which also notes the change. An unknown resource gives an empty list and gets no
// entry in m_resources.
std::vector<nlohmann::ordered_json> PushStore::records(const QString &resource) const
{
    std::vector<json> found;
    const auto it = m_resources.constFind(resource);
    if (it == m_resources.cend())
        return found;
    for (const auto &[id, rec] : it->records)
        found.push_back(rec);
    return found;
}

std::optional<nlohmann::ordered_json> PushStore::record(const QString &resource, qint64 id) const
{
    const auto it = m_resources.constFind(resource);
    if (it == m_resources.cend())
        return std::nullopt;
    const auto rec = it->records.find(id);
    return rec == it->records.end() ? std::nullopt : std::optional<json>(rec->second);
}

// Adds a record without an entry in the change log, without counting a creation and without
// filling in document members. An "id" in the given record is ignored; create() gives the next
// free one and it is returned.
qint64 PushStore::insert(const QString &resource, json record)
{
    const qint64 id = create(resource, record).at("id").get<qint64>();
    noteGivenTime(m_resources[resource], id, record);
    return id;
}

void PushStore::noteGivenTime(Resource &r, qint64 id, const json &record)
{
    // The old time goes first, so a record put in again without a usable "updated_at" does not
    // keep the time of the one before it. A record without a time appears in full lists but is
    // left out of lists since a given time.
    r.changedMs.remove(id);
    if (const auto at = record.find("updated_at"); at != record.end() && at->is_string()) {
        const QDateTime time = QDateTime::fromString(QString::fromStdString(at->get<std::string>()), Qt::ISODateWithMs);
        if (time.isValid())
            r.changedMs.insert(id, time.toMSecsSinceEpoch());
    }
}

// Puts the given record in place of the whole stored one, so members missing from it are lost;
// callers start from a copy of the stored record. When there is no such record, nothing is written
// or logged and the answer is false.
bool PushStore::replace(const QString &resource, qint64 id, json record, ChangeLog &changes)
{
    const auto it = m_resources.find(resource);
    if (it == m_resources.end() || !it->records.contains(id))
        return false;
    record["id"] = id;
    json &stored = it->records[id] = std::move(record);
    touch(resource, stored, changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, id));
    return true;
}

// Stores under the id the caller chose and replaces a record already there, with no change logged.
// The next id only ever moves up: with 5 as the next, storing at 9 makes it 10, while storing at 3
// leaves it at 5, so create() does not run into the record.
void PushStore::insertAt(const QString &resource, qint64 id, json record)
{
    Resource &r = m_resources[resource];
    record["id"] = id;
    noteGivenTime(r, id, record);
    r.records[id] = std::move(record);
    r.nextId = std::max(r.nextId, id + 1);
}

PushStore::Listing PushStore::list(const QString &resource, const QDateTime &since, qint64 limit, qint64 page,
                                   Order order) const
{
    Listing listing;
    const auto it = m_resources.constFind(resource);
    if (it == m_resources.cend())
        return listing;
    // Without a valid time the whole resource is listed, records with no change time included.
    const bool delta = since.isValid();
    const qint64 from = delta ? since.toMSecsSinceEpoch() : 0;
    // Stands for "no change time". As the lowest possible value it puts such records first when
    // sorting by time, and it is kept out of the newest time below.
    constexpr qint64 untimed = std::numeric_limits<qint64>::min();
    // (change time, id) of each record listed.
    std::vector<std::pair<qint64, qint64>> listed;
    for (const auto &[id, rec] : it->records) {
        const auto changed = it->changedMs.constFind(id);
        const bool timed = changed != it->changedMs.cend();
        // At the cursor's own millisecond too: a record listed twice costs an upsert, one
        // missed is never pulled.
        if (delta && (!timed || changed.value() < from))
            continue;
        listed.emplace_back(timed ? changed.value() : untimed, id);
    }
    // Pairs compare by time first and then by id, so records changed in the same millisecond have
    // a fixed order and do not swap places between two pages.
    if (order == Order::changeTime)
        std::sort(listed.begin(), listed.end());
    // The total counts what matches before a page is cut out, so a device can tell how many pages
    // there are.
    listing.total = qint64(listed.size());
    // Pages count from 1. With 120 records and a limit of 50, page 2 covers positions 50 to 99,
    // page 3 the last 20, and page 4 starts and ends at 120 and is empty.
    const qint64 first = std::min<qint64>((page - 1) * limit, listing.total);
    const qint64 end = std::min<qint64>(first + limit, listing.total);
    for (qint64 n = first; n < end; ++n) {
        const auto &[changed, id] = listed[std::size_t(n)];
        listing.page.push_back(it->records.at(id));
        // Only records on this page count towards the newest time, not all that matched. A page
        // without any timed record leaves it invalid.
        if (changed != untimed && (!listing.newest.isValid() || changed > listing.newest.toMSecsSinceEpoch()))
            listing.newest = QDateTime::fromMSecsSinceEpoch(changed, Qt::UTC);
    }
    return listing;
}

QStringList PushStore::resources() const
{
    QStringList names;
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
        // Looking up a resource with m_resources[...] creates an entry for it, so an entry may
        // hold no records. Those are left out, and the names are sorted so that the result does
        // not depend on the container's order.
        if (!it->records.empty())
            names.append(it.key());
    }
    names.sort();
    return names;
}

// Writes the time of a logged change twice: as text in the record, for the devices, and in
// milliseconds for list(), which does not read the text. A change to a stored record that skips
// this call would be missed by lists since a given time. The record must already have its "id".
void PushStore::touch(const QString &resource, json &record, const ServerChange &change)
{
    record["updated_at"] = ChangeLog::timeText(change.at).toStdString();
    m_resources[resource].changedMs.insert(record.at("id").get<qint64>(), change.at.toMSecsSinceEpoch());
}

void PushStore::setNextId(const QString &resource, qint64 id)
{
    // The number is taken without a check. It has to be above the ids in use, because create()
    // writes to the next id and would replace a record already stored there.
    m_resources[resource].nextId = id;
}

qint64 PushStore::nextId(const QString &resource) const
{
    const auto it = m_resources.constFind(resource);
    return it == m_resources.cend() ? 1 : it->nextId;
}

// Counts what came in as a request to create, through storeCreated(), reverseVoucher() or a batch.
// Records put in by insert() and insertAt() are not part of it, and a later removal does not lower
// it.
qint64 PushStore::creations() const
{
    qint64 total = 0;
    for (const auto &r : m_resources)
        total += r.creations;
    return total;
}

qint64 PushStore::creations(const QString &resource) const
{
    return m_resources.value(resource).creations;
}

// The lowest step of creating: it gives out the id and stores the members, and leaves logging,
// times and document numbers to its callers. An "id" in the data is the device's own and is
// dropped. Data that is no object gives a record with nothing but its id.
const nlohmann::ordered_json &PushStore::create(const QString &resource, const json &data)
{
    Resource &r = m_resources[resource];
    const qint64 id = r.nextId++;
    json rec = {{"id", id}};
    if (data.is_object()) {
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (it.key() != "id")
                rec[it.key()] = it.value();
        }
    }
    return r.records[id] = std::move(rec);
}

ServerReply PushStore::store(const QString &resource, const json &body, ChangeLog &changes,
                             const QString &idempotencyKey)
{
    if (!body.is_object())
        return invalidData();
    if (lacksName(resource, body, true))
        return fieldRequired("name");
    if (const auto invalid = invalidReferences(resource, body); !invalid.empty())
        return invalidReply(invalid);
    // The reply carries the record as it stands after completion, so the device learns its
    // document number and change time without asking again. The checks above come first, so a
    // refused body leaves no record and uses up no id.
    const json rec = storeCreated(resource, body, changes, idempotencyKey);
    return {201, json{{"success", true}, {"id", rec.at("id")}, {"data", rec}}};
}

nlohmann::ordered_json PushStore::storeCreated(const QString &resource, const json &data, ChangeLog &changes,
                                               const QString &idempotencyKey)
{
    // Counting first also makes sure that the resource has its entry in m_resources. The next
    // statement holds a reference into that entry while create() runs, and create() then finds the
    // entry instead of adding one.
    ++m_resources[resource].creations;
    json &rec = m_resources[resource].records[create(resource, data).at("id").get<qint64>()];
    if (!idempotencyKey.isEmpty())
        rec["idempotency_key"] = idempotencyKey.toStdString();
    // The members are filled in before the change is logged and timed, so the record is whole by
    // the time it counts as created. This method checks nothing itself; that is up to its callers.
    completeDocument(resource, rec);
    touch(resource, rec, changes.record(ChangeLog::entityTypeOf(resource), u"created"_qs, rec.at("id")));
    return rec;
}

// Fills in what a device may leave out, and for the most part only where the member is missing, so
// values that were sent stay. It changes just the record it is given, which must have its id, and
// the callers run it before touch().
void PushStore::completeDocument(const QString &resource, json &record) const
{
    const qint64 id = record.at("id").get<qint64>();
    // A category sent with its parent still named by the device's local id (the parent went in
    // the same batch) is filed under the record that local id created here.
    if (resource == u"category" && isLocalId(member(record, "parent_id"))) {
        // A copy, because the loop below compares with it after "parent_id" in the record may
        // already have been overwritten.
        const json parent = member(record, "parent_id");
        // The key is built as batchOperation() builds it: entity type, line break, and the local
        // id as JSON text with its quotes. If batches do not know the parent, the stored
        // categories are searched by "local_id"; if that fails as well, the local id stays.
        const auto created = m_batchCreated.constFind(u"category\n"_qs + QString::fromStdString(parent.dump()));
        if (created != m_batchCreated.cend())
            record["parent_id"] = created.value();
        else if (const auto stored = m_resources.constFind(resource); stored != m_resources.cend())
            for (const auto &[otherId, other] : stored->records)
                if (member(other, "local_id") == parent)
                    record["parent_id"] = otherId;
    }
    // A new variant is on sale until someone says otherwise.
    if (resource == u"product-variant" && !record.contains("status"))
        record["status"] = 1;
    // An account is created with its name per language and starts at its opening balance; its
    // list gives the name and the balance as it keeps them.
    if (resource == u"account") {
        if (!record.contains("name") && record.contains("name_en"))
            record["name"] = record.at("name_en");
        if (!record.contains("current_balance"))
            record["current_balance"] = number(record, "opening_balance");
    }
    // A purchase document's total is the server's sum of its lines, as its list reports it.
    if ((resource == u"purchase/order" || resource == u"purchase/invoice") && !record.contains("total")) {
        // Four pieces at 2.5 with a tax of 1 and a discount of 0.5 give 10.5. The sum is worked
        // out only at creation and only when the body had no "total".
        double total = 0;
        for (const json &line : objectsOf(record, "items"))
            total += number(line, "quantity", 1) * number(line, "unit_price") + number(line, "tax") -
                     number(line, "discount");
        record["total"] = std::round(total * 100.0) / 100.0;
    }
    // A sale's and a return's lines name their products as the catalogue does; a return's line
    // carries its total as its header's total adds it up.
    const bool sale = resource == u"order";
    // A sale keeps its lines under "order_details", a return under "items". The lines are edited
    // in place and nothing is added to the record itself in between, so the iterator stays valid.
    const auto soldLines = record.find(sale ? "order_details" : "items");
    if ((sale || resource == u"sales-return" || resource == u"purchase-return") && soldLines != record.end() &&
        soldLines->is_array()) {
        const char *nameKey = sale ? "name" : "product_name";
        for (json &line : *soldLines) {
            if (!line.is_object())
                continue;
            // A line keeps the name it came with. Otherwise the product is looked up, and a line
            // whose product is not stored stays without a name.
            if (!line.contains(nameKey))
                if (const std::optional<qint64> productId = ServerApi::idOf(member(line, "product_id")))
                    if (const std::optional<json> product = this->record(u"product"_qs, *productId))
                        line[nameKey] = member(*product, "name");
            if (!sale && !line.contains("total"))
                line["total"] = std::round((number(line, "unit_price") * number(line, "quantity", 1) -
                                            number(line, "discount") + number(line, "tax")) *
                                           100.0) /
                                100.0;
        }
    }
    // A stock take lists its date as "started_at"; a device sends it as "date".
    if (resource == u"stock-take" && record.contains("date") && !record.contains("started_at"))
        record["started_at"] = record.at("date");
    if (resource == u"vouchers") {
        // Each line names its account as the voucher list shows it: the chart's record.
        json &lines = record["voucher_items"];
        // Reading the member with [] just above created it as null if it was missing, so this also
        // covers a voucher without any lines.
        if (!lines.is_array())
            lines = json::array();
        for (json &line : lines) {
            if (!line.is_object() || line.contains("account"))
                continue;
            // The account's code and names are copied into the line as they are now; a later
            // change of the account does not alter the voucher. A line whose account is unknown is
            // stored without this member.
            const std::optional<qint64> accountId = ServerApi::idOf(member(line, "account_id"));
            if (const std::optional<json> account = accountId ? this->record(u"account"_qs, *accountId) : std::nullopt)
                line["account"] = json{{"id", *accountId},
                                       {"code", member(*account, "code")},
                                       {"name", member(*account, "name")},
                                       {"name_ar", member(*account, "name_ar")}};
        }
        // A voucher of type "JV" with id 12 becomes "JV-000012". Adding a member here may move the
        // record's other members, since ordered_json keeps them in a vector, so the reference to
        // the lines must not be used after this point.
        if (!record.contains("voucher_no") || record.at("voucher_no").is_null())
            record["voucher_no"] = numberedText((record.value("type", std::string("JV")) + "-").c_str(), id);
        return;
    }
    for (const DocumentNumber &n : documentNumbers) {
        if (resource != QLatin1StringView(n.resource))
            continue;
        // An empty text, null or anything else that is no text counts as no number, and the
        // server's own takes its place.
        const json &given = member(record, n.member);
        if (!given.is_string() || given.get<std::string>().empty())
            record[n.member] = numberedText(n.prefix, id);
    }
}

// Takes a sale, voucher or return through three steps: check the body as sent, turn it into the
// stored shape, and store it. Only after that does a sale touch the stock, so a refused sale
// leaves the quantities as they were.
ServerReply PushStore::storeDocument(const QString &resource, const json &body, ChangeLog &changes,
                                     const QString &idempotencyKey)
{
    if (!body.is_object())
        return invalidData();
    // Checked as the device sent it: the stored shape moves the lines.
    std::vector<std::string> invalid = invalidReferences(resource, body);
    if (resource == u"order") {
        // A sale names its customer and its products by their server ids; a local one would
        // leave the server's order without them.
        if (isLocalId(member(body, "user_id")))
            invalid.emplace_back("user_id");
        const json &cart = member(body, "cart");
        // A product is reported by its place in the cart, such as "cart.0.id", also when the line
        // named it "product_id". A line without a readable product id passes, and moveStock()
        // skips it later.
        for (std::size_t i = 0; cart.is_array() && i < cart.size(); ++i) {
            if (!cart[i].is_object())
                continue;
            const json &product = cartProduct(cart[i]);
            // A product this server never stored cannot be sold here, whatever its id looks like.
            const std::optional<qint64> id = ServerApi::idOf(product);
            if (isLocalId(product) || (id && !record(u"product"_qs, *id)))
                invalid.push_back("cart." + std::to_string(i) + ".id");
        }
    }
    if (!invalid.empty())
        return invalidReply(invalid);
    // The device's own key travels in the body too; the header's wins when both are there.
    QString key = idempotencyKey;
    if (key.isEmpty())
        key = ServerApi::stringMember(body, "idempotency_key");
    json record;
    if (resource == u"order")
        record = orderRecord(body);
    else if (resource == u"vouchers")
        record = voucherRecord(body);
    else
        record = returnRecord(body);
    // store() checks the references once more, now in the stored shape, and its refusal is passed
    // on before anything else happens.
    ServerReply reply = store(resource, record, changes, key);
    if (reply.status != 201)
        return reply;
    const json &stored = reply.body.at("data");
    // The stock is moved by the cart as it was sent, and the -1 takes the quantities out. The
    // reply gives the sale's id as "order_id", unlike other documents, which use "id".
    if (resource == u"order") {
        moveStock(member(body, "cart"), -1, changes);
        return {201, json{{"success", true}, {"order_id", stored.at("id")}, {"data", stored}}};
    }
    if (resource == u"sales-return" || resource == u"purchase-return")
        return createdReturnReply(resource, stored);
    return {201, json{{"success", true}, {"id", stored.at("id")}, {"data", stored}}};
}

std::optional<ServerReply> PushStore::answerCollection(const QByteArray &method, const QString &resource,
                                                       const std::optional<qint64> &id, const json &body,
                                                       ChangeLog &changes, const QString &idempotencyKey)
{
    // Without an id there is nothing to change or remove, so creating is the only thing allowed.
    if (!id)
        return method == "POST" ? store(resource, body, changes, idempotencyKey) : ServerApi::methodNotAllowed();
    if (method == "DELETE")
        return remove(resource, json(*id), changes);
    // PUT and PATCH do the same here: update() merges the body into the record, so a PUT does not
    // clear members it leaves out.
    if (!oneOf(method, {"PUT", "PATCH"}))
        return ServerApi::methodNotAllowed();
    if (!body.is_object())
        return invalidData();
    // The path names the record; an "id" in the body (the device's own id) is not the server's.
    json changed = body;
    changed["id"] = *id;
    return update(resource, changed, changes);
}

ServerReply PushStore::update(const QString &resource, const json &body, ChangeLog &changes)
{
    if (!body.is_object())
        return invalidData();
    if (!body.contains("id") || body.at("id").is_null())
        return fieldRequired("id");
    if (lacksName(resource, body, false))
        return fieldRequired("name");
    if (const auto invalid = invalidReferences(resource, body); !invalid.empty())
        return invalidReply(invalid);
    const std::optional<qint64> id = ServerApi::idOf(body.at("id"));
    if (!id || !m_resources.contains(resource))
        return notFound();
    auto &records = m_resources[resource].records;
    const auto found = records.find(*id);
    if (found == records.end())
        return notFound();
    json &rec = found->second;

    // Only a whole number counts as a version; a text or null is treated as if no version had been
    // sent.
    const auto version = [](const json &object) -> std::optional<qint64> {
        const auto it = object.find("version");
        return it != object.end() && it->is_number_integer() ? std::optional(it->get<qint64>()) : std::nullopt;
    };
    const std::optional<qint64> stored = version(rec);
    const std::optional<qint64> sent = version(body);
    // With version 5 stored, a change based on 4 is refused, because the device has not seen the
    // latest state. The same or a higher version passes, and so does a change without a version.
    // This comes before the merge, so a refused change alters nothing.
    if (stored && sent && *sent < *stored)
        return {409, json{{"message", "Version conflict"}, {"server_version", *stored}}};

    // Devices send what they did not change as null, so a null keeps the stored member.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "id" && !it.value().is_null())
            rec[it.key()] = it.value();
    }
    // Overrides the version the merge may just have copied from the body. Stored 5 becomes 6; with
    // none stored and 3 sent it becomes 4; with neither it becomes 1.
    rec["version"] = stored.value_or(sent.value_or(0)) + 1;
    touch(resource, rec, changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, *id));
    return {200, json{{"success", true}, {"id", *id}}};
}

ServerReply PushStore::remove(const QString &resource, const json &idValue, ChangeLog &changes)
{
    const std::optional<qint64> id = ServerApi::idOf(idValue);
    // The resource is looked for with contains() first, as [] would create an entry for a mistyped
    // name. Erasing says how many records went, so removing the same record twice gives 404 the
    // second time.
    if (!id || !m_resources.contains(resource) || m_resources[resource].records.erase(*id) == 0)
        return notFound();
    m_resources[resource].changedMs.remove(*id);
    // With the record gone, list() can no longer report it. This log entry is what tells about the
    // removal.
    changes.record(ChangeLog::entityTypeOf(resource), u"deleted"_qs, *id);
    return {200, json{{"success", true}, {"id", *id}}};
}

// Marks the record as changed and leaves its other members as they are. The check for the record
// has to come first, because the [] below would otherwise create an empty one under that id.
ServerReply PushStore::act(const QString &resource, qint64 id, ChangeLog &changes)
{
    if (!record(resource, id))
        return notFound();
    touch(resource, m_resources[resource].records[id],
          changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, id));
    return {200, json{{"success", true}, {"id", id}}};
}

ServerReply PushStore::approveVoucher(qint64 id, ChangeLog &changes)
{
    auto &records = m_resources[u"vouchers"_qs].records;
    const auto found = records.find(id);
    if (found == records.end())
        return notFound();
    json &voucher = found->second;
    // Approving twice is refused, since the first approval already moved the voucher out of draft.
    if (member(voucher, "status") != json("draft"))
        return {422, json{{"message", "Only draft vouchers can be approved"}}};
    voucher["status"] = "approved";
    touch(u"vouchers"_qs, voucher, changes.record(ChangeLog::entityTypeOf(u"vouchers"_qs), u"updated"_qs, id));
    return {200, json{{"success", true}, {"data", voucher}}};
}

// The return is stored in the same way whatever the shape; m_returnReplyShape only decides how
// much the device is told about it, from the whole record down to bare success.
ServerReply PushStore::createdReturnReply(const QString &resource, const json &stored) const
{
    switch (m_returnReplyShape) {
    case ReturnReplyShape::kindObject:
        return {201,
                json{{"success", true}, {resource == u"sales-return" ? "sales_return" : "purchase_return", stored}}};
    case ReturnReplyShape::data:
        return {201, json{{"success", true}, {"data", stored}}};
    case ReturnReplyShape::id:
        return {201, json{{"success", true}, {"id", stored.at("id")}}};
    case ReturnReplyShape::none:
        break;
    }
    return {201, json{{"success", true}}};
}

// A return goes from draft to approved to reversed, one step at a time and never back. The action
// must be "approve" or "reverse", as anything else is handled as a reversal; answer() makes sure
// of that.
ServerReply PushStore::moveReturn(const QString &resource, qint64 id, const QString &action, ChangeLog &changes)
{
    auto &records = m_resources[resource].records;
    const auto found = records.find(id);
    if (found == records.end())
        return notFound();
    json &stored = found->second;
    const bool approving = action == u"approve";
    const std::string words = resource == u"sales-return" ? "sales returns" : "purchase returns";
    if (member(stored, "status") != json(approving ? "draft" : "approved"))
        return {422, message(approving ? "Only draft " + words + " can be approved"
                                       : "Only approved " + words + " can be reversed")};
    stored["status"] = approving ? "approved" : "reversed";
    // Counted under names such as "sales-return/approve", and only for steps that were carried
    // out, not for refused ones.
    ++m_returnTransitions[resource + u'/' + action];
    touch(resource, stored, changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, id));
    return {200, json{{"success", true}, {"data", stored}}};
}

// Reversing leaves the original's lines untouched. It adds a second voucher with debit and credit
// swapped and links the two, "reverse_of_id" pointing back and "reversed_by_voucher_id" pointing
// forward.
ServerReply PushStore::reverseVoucher(qint64 id, ChangeLog &changes, const QString &idempotencyKey)
{
    const QString resource = u"vouchers"_qs;
    auto &records = m_resources[resource].records;
    const auto found = records.find(id);
    if (found == records.end())
        return notFound();
    // A copy, because a new voucher is added to the same records before the last use of this one.
    const json original = found->second;
    const json status = member(original, "status");
    // A voucher that was already reversed fails here too, so it cannot get a second mirror.
    if (status != json("approved") && status != json("posted"))
        return {422, json{{"message", "Only approved vouchers can be reversed"}}};
    if (!member(original, "reverse_of_id").is_null())
        return {422, json{{"message", "Cannot reverse a reversal voucher"}}};

    // The trailing underscore keeps this name apart from the function number(), which is called
    // further down.
    const json &number_ = member(original, "voucher_no");
    json lines = json::array();
    for (const json &line : objectsOf(original, "voucher_items")) {
        json mirror = line;
        // Both sides are read from the original line, not from the mirror, whose debit is already
        // overwritten when the credit is set. A line with debit 100 and credit 0 becomes debit 0
        // and credit 100.
        mirror["debit"] = number(line, "credit");
        mirror["credit"] = number(line, "debit");
        lines.push_back(std::move(mirror));
    }
    json reversal = {
        {"type", member(original, "type")},
        {"status", "approved"},
        {"voucher_date", QDate::currentDate().toString(Qt::ISODate).toStdString()},
        {"description", "Reversal of " + (number_.is_string() ? number_.get<std::string>() : std::string())},
        {"amount", number(original, "amount")},
        {"contact_id", member(original, "contact_id")},
        {"reverse_of_id", id},
        {"voucher_items", std::move(lines)}};
    ++m_resources[resource].creations;
    // The mirror is created directly and not through store(): it is made from a voucher already
    // held here and needs no check of its references. Its number is still filled in by
    // completeDocument().
    json &mirror = m_resources[resource].records[create(resource, reversal).at("id").get<qint64>()];
    // The device keys its reversal by the local id of its own mirror, so the pull finds that mirror
    // in this one.
    if (!idempotencyKey.isEmpty())
        mirror["idempotency_key"] = idempotencyKey.toStdString();
    completeDocument(resource, mirror);
    const json mirrorId = mirror.at("id");
    touch(resource, mirror, changes.record(ChangeLog::entityTypeOf(resource), u"created"_qs, mirrorId));

    // The original is changed last, once the mirror has its id, so a voucher marked as reversed
    // always names an existing mirror. Both vouchers get a change of their own and reach the
    // devices separately.
    json &reversed = m_resources[resource].records[id];
    reversed["status"] = "reversed";
    reversed["reversed_by_voucher_id"] = mirrorId;
    touch(resource, reversed, changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, id));
    return {200, json{{"success", true},
                      {"original", {{"status", "reversed"}, {"reversed_by_voucher_id", mirrorId}}},
                      {"data", {{"id", mirrorId}}}}};
}

// Tells how many of the product's own units one of the line's units makes. Without a unit on the
// line or the product, or when both are the same, or when no conversion links them, the answer is
// 1. Only a direct conversion is used, not a chain through a third unit.
double PushStore::unitFactor(const json &product, const json &unitId) const
{
    const std::optional<qint64> unit = ServerApi::idOf(unitId);
    const std::optional<qint64> base = ServerApi::idOf(member(product, "unit_id"));
    if (!unit || !base || *unit == *base)
        return 1;
    for (const json &conversion : records(u"unit/conversions"_qs)) {
        const std::optional<qint64> from = ServerApi::idOf(member(conversion, "from_unit_id"));
        const std::optional<qint64> to = ServerApi::idOf(member(conversion, "to_unit_id"));
        const double factor = number(conversion, "conversion_factor", 1);
        // Written this way round so that a factor that is not a number is skipped along with zero
        // and negative ones. It also keeps the division below from dividing by zero.
        if (!(factor > 0))
            continue;
        // One to-unit is the factor's number of from-units.
        if (from == base && to == unit)
            return factor;
        // The same conversion read backwards. With grams as from-unit, kilograms as to-unit and a
        // factor of 1000, a product kept in kilograms and sold in grams gets 0.001 for each gram.
        if (from == unit && to == base)
            return 1 / factor;
    }
    return 1;
}

// Adds the lines' quantities to the stock, with direction 1 for goods coming back and -1 for goods
// going out. Lines that are no objects, or whose product is unknown, are skipped and do not stop
// the rest.
void PushStore::moveStock(const json &lines, double direction, ChangeLog &changes)
{
    if (!lines.is_array())
        return;
    for (const json &line : lines) {
        if (!line.is_object())
            continue;
        const std::optional<qint64> productId = ServerApi::idOf(cartProduct(line));
        if (!productId)
            continue;
        // Read anew for each line, so two lines with the same product add up: 10 in stock with
        // lines of 2 and 3 ends at 5.
        const std::optional<json> product = record(u"product"_qs, *productId);
        if (!product)
            continue;
        // The sign comes from the direction alone; a quantity sent as -2 counts as 2. Two boxes of
        // 12 pieces, sold from a product kept in pieces, move 24.
        const double amount =
            direction * std::fabs(number(line, "quantity", 1)) * unitFactor(*product, member(line, "unit_id"));
        const std::optional<qint64> variantId = ServerApi::idOf(member(line, "variant_id"));
        std::optional<json> variant = variantId ? record(u"product-variant"_qs, *variantId) : std::nullopt;
        // A line without a variant, or with one that is not stored, moves the product's own
        // quantity.
        if (!variant) {
            json lowered = *product;
            lowered["quantity"] = number(*product, "quantity") + amount;
            replace(u"product"_qs, *productId, std::move(lowered), changes);
            continue;
        }
        (*variant)["quantity"] = number(*variant, "quantity") + amount;
        replace(u"product-variant"_qs, *variantId, std::move(*variant), changes);
        // A product with variants holds the sum of those on sale. The variant has to be stored
        // first, because records() reads the stored state: with variants of 4 and 6, selling one
        // of the first gives 3 + 6 = 9. Variants with status 0 or false are left out of the sum.
        double held = 0;
        for (const json &v : records(u"product-variant"_qs))
            if (ServerApi::idOf(member(v, "product_id")) == productId && member(v, "status") != json(0) &&
                member(v, "status") != json(false))
                held += number(v, "quantity");
        json summed = *product;
        summed["quantity"] = held;
        replace(u"product"_qs, *productId, std::move(summed), changes);
    }
}

std::optional<qint64> PushStore::refundFor(const json &refundOrderId) const
{
    // Refunds without a refund order id must not match one another, so an empty id or one that is
    // no text finds nothing.
    if (!refundOrderId.is_string() || refundOrderId.get<std::string>().empty())
        return std::nullopt;
    const auto it = m_resources.constFind(refundResource);
    if (it == m_resources.cend())
        return std::nullopt;
    for (const auto &[id, rec] : it->records) {
        if (member(rec, "refund_order_id") == refundOrderId)
            return id;
    }
    return std::nullopt;
}

ServerReply PushStore::storeRefund(const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    if (!body.is_object())
        return invalidData();
    const json &refundOrder = member(body, "refund_order_id");
    if (!refundOrder.is_string() || refundOrder.get<std::string>().empty())
        return fieldRequired("refund_order_id");
    // Entries that are no objects do not count, so a list holding only such entries is refused
    // like an empty one.
    if (objectsOf(body, "items").empty())
        return fieldRequired("items");
    // A device that never heard the answer sends the refund again, perhaps under another key:
    // its refund order's id says it is the same refund.
    if (const std::optional<qint64> existing = refundFor(refundOrder)) {
        // Answers 200 with the refund already held, and returns before takeBack(), so a refund
        // sent twice does not put the goods back into stock twice.
        const json &stored = m_resources[refundResource].records.at(*existing);
        return {200, json{{"success", true}, {"id", *existing}, {"data", stored}}};
    }
    ServerReply reply = store(refundResource, body, changes, idempotencyKey);
    if (reply.status == 201)
        takeBack(reply.body.at("data"), changes);
    return reply;
}

// Puts the refunded goods back into stock and marks the sale as refunded once nothing of it is
// left. The refund must be stored before this call, because the loop over all refunds counts it
// together with the earlier ones.
void PushStore::takeBack(const json &refund, ChangeLog &changes)
{
    moveStock(member(refund, "items"), 1, changes);
    // The refund names its sale by the id the till gave it, which the sale's record keeps.
    const json &soldBy = member(refund, "original_order_id");
    if (!soldBy.is_string() || soldBy.get<std::string>().empty())
        return;
    auto &orders = m_resources[u"order"_qs].records;
    auto sold = orders.end();
    // The sale is found by the till's local id or by the server's own id, so a refund naming "17"
    // matches the order with id 17.
    for (auto it = orders.begin(); it != orders.end(); ++it)
        if (member(it->second, "local_id") == soldBy || ServerApi::idOf(soldBy) == it->first)
            sold = it;
    if (sold == orders.end())
        return;
    // What is still with the customer, by product. A sale of 3 with an earlier refund of 1 and
    // this one of 2 comes to 0. Several lines of one product are added together.
    std::map<qint64, double> left;
    for (const json &line : objectsOf(sold->second, "order_details"))
        if (const std::optional<qint64> product = ServerApi::idOf(member(line, "product_id")))
            left[*product] += number(line, "quantity", 1);
    // A sale whose lines name no product gives nothing to compare, so it is not marked; the loop
    // further down would otherwise take it for fully refunded.
    if (left.empty())
        return;
    for (const auto &[id, other] : m_resources[refundResource].records) {
        if (member(other, "original_order_id") != soldBy)
            continue;
        for (const json &line : objectsOf(other, "items"))
            if (const std::optional<qint64> product = ServerApi::idOf(member(line, "product_id")))
                left[*product] -= std::fabs(number(line, "quantity", 1));
    }
    // The small margin is there for fractions: 0.8 - 0.7 - 0.1 does not come out as exactly zero
    // in a double. One product with something left is enough to leave the order's status as it
    // was.
    for (const auto &[product, quantity] : left)
        if (quantity > 1e-9)
            return;
    sold->second["order_status"] = "refunded";
    touch(u"order"_qs, sold->second, changes.record(ChangeLog::entityTypeOf(u"order"_qs), u"updated"_qs, sold->first));
}

// Takes only the status from the body and ignores its other members. An unknown order is reported
// before a missing status.
ServerReply PushStore::updateOrderDetails(qint64 id, const json &body, ChangeLog &changes)
{
    const QString resource = u"order"_qs;
    auto &records = m_resources[resource].records;
    const auto found = records.find(id);
    if (found == records.end())
        return notFound();
    const json &status = member(body, "order_status");
    if (!status.is_string() || status.get<std::string>().empty())
        return fieldRequired("order_status");
    json &order = found->second;
    order["order_status"] = status;
    touch(resource, order, changes.record(ChangeLog::entityTypeOf(resource), u"updated"_qs, id));
    return {200, json{{"success", true}, {"id", id}, {"data", order}}};
}

ServerReply PushStore::batch(const json &body, ChangeLog &changes)
{
    if (!body.is_object() || !body.contains("operations") || !body.at("operations").is_array())
        return fieldRequired("operations");
    // Operations run in the order they were sent, and each gets its result at the same position.
    // One that fails does not stop the others, and the batch as a whole is still answered with
    // 200. A category can name a parent created earlier in the same batch.
    json results = json::array();
    for (const json &operation : body.at("operations"))
        results.push_back(batchOperation(operation, changes));
    return {200, json{{"results", results}}};
}

nlohmann::ordered_json PushStore::batchOperation(const json &operation, ChangeLog &changes)
{
    const auto failure = [](const std::string &error) { return json{{"success", false}, {"error", error}}; };
    if (!operation.is_object())
        return failure("The operation must be an object.");
    // A missing member and one that is no text both read as empty, and an empty entity type or
    // operation is then refused by the checks below.
    const auto text = [&operation](const char *member) {
        const auto it = operation.find(member);
        return it != operation.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string entityType = text("entity_type");
    const QString resource = batchResource(QString::fromStdString(entityType));
    if (resource.isEmpty())
        return failure("Unsupported entity type: " + entityType);
    if (text("operation") != "create")
        return failure("Unsupported operation: " + text("operation"));
    const auto data = operation.find("data");
    if (data == operation.end() || !data->is_object())
        return failure("The data must be an object.");
    // A result has room for one error text, so only the first bad reference is named.
    if (const auto invalid = invalidReferences(resource, *data); !invalid.empty())
        return failure(invalidMessage(invalid.front()));

    if (resource == refundResource) {
        // One refund order is one refund, whichever road brought it first.
        if (const std::optional<qint64> existing = refundFor(member(*data, "refund_order_id")))
            return json{{"success", false},
                        {"conflict", true},
                        {"status_code", 409},
                        {"existing_id", *existing},
                        {"error", "Record already exists (existing_id: " + std::to_string(*existing) + ")"}};
    }
    const json localId = operation.contains("local_id") ? operation.at("local_id") : json();
    // The entity type is part of the key so that a product and a brand with the same local id do
    // not clash. dump() keeps the number 5 and the text "5" apart. completeDocument() builds this
    // key for parents, so both places have to change together.
    const QString createdKey = QString::fromStdString(entityType) + u'\n' + QString::fromStdString(localId.dump());
    if (!localId.is_null()) {
        const auto earlier = m_batchCreated.constFind(createdKey);
        // The record must still be there. If it has been removed since, the operation creates a
        // new one, and the new id takes the old one's place under this key.
        if (earlier != m_batchCreated.cend() && record(resource, earlier.value())) {
            const qint64 existing = earlier.value();
            return json{{"success", false},
                        {"conflict", true},
                        {"status_code", 409},
                        {"existing_id", existing},
                        {"error", "Record already exists (existing_id: " + std::to_string(existing) + ")"}};
        }
    }
    if (resource == PurchaseRoutes::notes) {
        // One road or the other, one "local_grn_id" is one note.
        const ServerReply note = PurchaseRoutes::storeNote(*this, *data, changes, {});
        const json &held = member(note.body, "grn");
        // 200 means that the note was already held, which a batch reports as a conflict with the
        // existing id, as it does for the other records.
        if (note.status == 200)
            return json{{"success", false},
                        {"conflict", true},
                        {"status_code", 409},
                        {"existing_id", member(held, "id")},
                        {"error", "Record already exists (existing_id: " + member(held, "id").dump() + ")"}};
        if (note.status != 201)
            return failure(member(note.body, "message").is_string() ? member(note.body, "message").get<std::string>()
                                                                    : std::string("The note was refused."));
        // Remembered only after success, so an operation that was refused can be sent again with
        // the same local id.
        if (!localId.is_null())
            m_batchCreated.insert(createdKey, member(held, "id").get<qint64>());
        return json{{"success", true}, {"id", member(held, "id")}, {"local_id", localId}, {"entity_type", entityType}};
    }
    // Follows the steps of storeCreated(): count, create, complete, then log and time, but with no
    // idempotency key to keep.
    ++m_resources[resource].creations;
    const qint64 id = create(resource, *data).at("id").get<qint64>();
    completeDocument(resource, m_resources[resource].records[id]);
    touch(resource, m_resources[resource].records[id],
          changes.record(ChangeLog::entityTypeOf(resource), u"created"_qs, id));
    // Comes after the refund is stored, since takeBack() reads the stored refunds to see what is
    // left of the sale.
    if (resource == refundResource)
        takeBack(m_resources[resource].records[id], changes);
    if (!localId.is_null())
        m_batchCreated.insert(createdKey, id);
    return json{{"success", true}, {"id", id}, {"local_id", localId}, {"entity_type", entityType}};
}

ServerReply PushStore::syncLogEntries(const json &body)
{
    if (!body.is_object() || !body.contains("entries") || !body.at("entries").is_array())
        return fieldRequired("entries");
    // Entries are appended as they come, without looking at their content, and they are not noted
    // in the change log.
    for (const json &entry : body.at("entries"))
        m_syncLog.push_back(entry);
    return {200, json{{"success", true}}};
}
