/*
 * Runs purchase orders and goods received notes through their states on top of the stored records.
 * An order starts as a draft, can be changed while it is one, and is then approved, received or
 * cancelled; a note starts as a draft and, when confirmed, adds its accepted quantities to the
 * lines of its order. Requests are checked before the first write, and a changed record goes back
 * whole through PushStore with the ChangeLog. Replies are built from the record as the store
 * returns it. Repeats of a note are recognised by its local id.
 */
#include "purchase_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <QDate>

#include <cmath>
#include <variant>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

// These must equal the resource names the store keeps the records under; a different spelling
// would make each lookup fail and refuse every line.
const QString kPurchaseProducts = QStringLiteral("product");
const QString kPurchaseVariants = QStringLiteral("product-variant");
const QString kPurchaseUnits = QStringLiteral("unit");

// The field can be a path such as "items.2.unit_id", which then appears in both the field name and
// the message.
ServerReply invalidPurchase(const std::string &field)
{
    return ServerApi::fieldError(field, "The selected " + field + " is invalid.");
}

// Whether the member names a record of the resource this server holds.
bool holds(const PushStore &store, const QString &resource, const json &value)
{
    // An unreadable id and an id without a record both give false. After a true result, idOf of
    // the same value can be dereferenced.
    const std::optional<qint64> id = ServerApi::idOf(value);
    return id && store.record(resource, *id).has_value();
}

// An optional member: absent or null passes, anything else must name a held record.
bool holdsIfGiven(const PushStore &store, const QString &resource, const json &value)
{
    return value.is_null() || holds(store, resource, value);
}

// Text such as "5" is not converted, and infinity or NaN gives nothing, so the arithmetic below
// works on finite inputs.
std::optional<double> finiteNumber(const json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double d = value.get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// The order's lines as they are stored, or the refusal of the first bad one.
std::variant<json, ServerReply> orderLines(const PushStore &store, const json &body)
{
    const json &items = member(body, "items");
    if (!items.is_array() || items.empty())
        return ServerApi::fieldError("items", "The items field is required.");
    // The stored lines are built afresh from the checked members, so unknown members of the body
    // do not reach the record.
    json lines = json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const json &item = items[i];
        const std::string at = "items." + std::to_string(i) + ".";
        if (!item.is_object())
            return ServerApi::fieldError("items", "Every item must be an object.");
        if (!holds(store, kPurchaseProducts, member(item, "product_id")))
            return invalidPurchase(at + "product_id");
        if (!holdsIfGiven(store, kPurchaseVariants, member(item, "variant_id")))
            return invalidPurchase(at + "variant_id");
        if (!holdsIfGiven(store, kPurchaseUnits, member(item, "unit_id")))
            return invalidPurchase(at + "unit_id");
        const std::optional<double> quantity = finiteNumber(member(item, "quantity"));
        const std::optional<double> price = finiteNumber(member(item, "unit_price"));
        if (!quantity || *quantity <= 0)
            return ServerApi::fieldError(at + "quantity", "The quantity must be greater than 0.");
        if (!price || *price < 0)
            return ServerApi::fieldError(at + "unit_price", "The unit price must be 0 or more.");
        // Tax and discount are treated more loosely than quantity and price: a missing or
        // unreadable one counts as 0 and does not refuse the order.
        const double tax = finiteNumber(member(item, "tax")).value_or(0.0);
        const double discount = finiteNumber(member(item, "discount")).value_or(0.0);
        const json &factor = member(item, "conversion_factor");
        // An absent factor is fine, but a given one must be a number above 0. Text falls back to 0
        // here and is refused with it.
        if (!factor.is_null() && !(finiteNumber(factor).value_or(0.0) > 0))
            return ServerApi::fieldError(at + "conversion_factor", "The conversion factor must be greater than 0.");
        // Four pieces at 2.5 with tax 1.5 and discount 1 give a line total of 10.5, left
        // unrounded. The received and invoiced counts start at 0 and grow as notes and invoices
        // come in.
        json line = {{"product_id", *ServerApi::idOf(member(item, "product_id"))},
                     {"quantity", *quantity},
                     {"unit_price", *price},
                     {"tax", tax},
                     {"discount", discount},
                     {"total", *quantity * *price + tax - discount},
                     {"received_quantity", 0.0},
                     {"qty_invoiced", 0.0}};
        if (const auto variant = ServerApi::idOf(member(item, "variant_id")))
            line["variant_id"] = *variant;
        // The factor is kept just for a line that names its unit; without one it is checked and
        // then dropped. Two cartons with a factor of 12 get a "unit_quantity" of 24.
        if (const auto unit = ServerApi::idOf(member(item, "unit_id"))) {
            line["unit_id"] = *unit;
            if (const auto f = finiteNumber(factor)) {
                line["conversion_factor"] = *f;
                line["unit_quantity"] = *f * *quantity;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

json orderReply(const json &order)
{
    return json{{"success", true},
                {"purchase_order",
                 {{"id", member(order, "id")},
                  {"po_number", member(order, "po_number")},
                  {"status", member(order, "status")}}}};
}

// Carries the id with the record, so the state changes below can write back to the same place.
struct HeldOrder
{
    qint64 id = 0;
    json record;
};

// A body without an id or with an unreadable one is a field error, while a readable id with no
// order behind it is a 404. The record is a copy: changes to it count once it is passed to
// replace.
std::variant<HeldOrder, ServerReply> heldOrder(const PushStore &store, const json &body)
{
    if (!body.is_object() || member(body, "id").is_null())
        return ServerApi::fieldError("id", "The id field is required.");
    const std::optional<qint64> id = ServerApi::idOf(member(body, "id"));
    if (!id)
        return invalidPurchase("id");
    std::optional<json> record = store.record(PurchaseRoutes::orders, *id);
    if (!record)
        return ServerReply{404, message("Purchase order not found")};
    return HeldOrder{*id, std::move(*record)};
}

// An order without a text status counts as a draft, so it can still be changed, approved or
// cancelled.
std::string orderStatusOf(const json &record)
{
    const json &status = member(record, "status");
    return status.is_string() ? status.get<std::string>() : std::string("draft");
}

// One route serves both creating and changing: an "id" in the body means change, and a null or
// absent one means create. The idempotency key is used for creating alone.
ServerReply storeOrder(PushStore &store, const json &body, ChangeLog &changes, const QString &key)
{
    if (!body.is_object())
        return {422, message("The given data was invalid.")};
    const bool changing = !member(body, "id").is_null();
    HeldOrder held;
    if (changing) {
        auto found = heldOrder(store, body);
        if (auto *refused = std::get_if<ServerReply>(&found))
            return *refused;
        held = std::get<HeldOrder>(std::move(found));
        if (orderStatusOf(held.record) != "draft")
            return {422, message("Only draft purchase orders can be updated")};
    }
    // A supplier goes by the server's id; a device's local id is one this server never gave out.
    const json &supplier = member(body, "supplier_id");
    // A new order must name its supplier. A change may leave the supplier out to keep the stored
    // one, but an unreadable one is refused in both cases.
    if (changing ? !supplier.is_null() && !ServerApi::idOf(supplier) : !ServerApi::idOf(supplier))
        return invalidPurchase("supplier_id");
    auto lines = orderLines(store, body);
    if (auto *refused = std::get_if<ServerReply>(&lines))
        return *refused;
    json &items = std::get<json>(lines);
    // The sum is rounded once, at the end. Three lines of 0.333 give 0.999 and a total of 1.00,
    // where rounding each line first would give 0.99.
    double total = 0;
    for (const json &line : items)
        total += line.at("total").get<double>();

    if (changing) {
        // Starting from the stored record keeps what the body does not replace, such as the
        // number, the date and the invoice status. Null notes keep the old ones, while the lines
        // are replaced as a whole, so the device must send the full list.
        json order = held.record;
        if (!supplier.is_null())
            order["supplier_id"] = *ServerApi::idOf(supplier);
        if (!member(body, "notes").is_null())
            order["notes"] = member(body, "notes");
        order["items"] = std::move(items);
        order["total"] = std::round(total * 100.0) / 100.0;
        // A record without a whole-number version is taken as version 1, so its first change makes
        // it 2.
        order["version"] = member(order, "version").is_number_integer() ? order["version"].get<qint64>() + 1 : 2;
        store.replace(PurchaseRoutes::orders, held.id, order, changes);
        return {200, orderReply(*store.record(PurchaseRoutes::orders, held.id))};
    }
    // A date that is not text is dropped to null first and then filled with the server's local day
    // below, so a new order is stored with a date.
    json order = {{"supplier_id", *ServerApi::idOf(supplier)},
                  {"status", "draft"},
                  {"invoice_status", "no"},
                  {"date", member(body, "date").is_string() ? member(body, "date") : json(nullptr)},
                  {"notes", member(body, "notes")},
                  {"total", std::round(total * 100.0) / 100.0},
                  {"items", std::move(items)},
                  {"version", 1}};
    if (order["date"].is_null())
        order["date"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The reply uses the record that storeCreated returns, because the JSON built here has no id
    // or order number.
    return {201, orderReply(store.storeCreated(PurchaseRoutes::orders, order, changes, key))};
}

// "approved" from a draft; "received" from an order the shop approved, one the supplier was sent
// or one partly received. Nothing else moves by this route.
ServerReply approveOrder(PushStore &store, const json &body, ChangeLog &changes)
{
    // The requested status picks the move, and a body without one asks for "approved". Each move
    // checks the state it starts from, so approving an approved order again is refused with 422.
    auto found = heldOrder(store, body);
    if (auto *refused = std::get_if<ServerReply>(&found))
        return *refused;
    HeldOrder &held = std::get<HeldOrder>(found);
    const json &asked = member(body, "status");
    if (!asked.is_null() && !asked.is_string())
        return invalidPurchase("status");
    const std::string to = asked.is_string() ? asked.get<std::string>() : "approved";
    const std::string from = orderStatusOf(held.record);
    if (to == "approved") {
        if (from != "draft")
            return {422, message("Only draft purchase orders can be approved")};
    } else if (to == "received") {
        if (from != "approved" && from != "sent" && from != "partial")
            return {422, message("Only approved purchase orders can be marked as received")};
        // Marking as received takes each line as delivered in full, overwriting what earlier notes
        // had counted: a line of 10 with 4 received goes to 10.
        for (json &line : held.record["items"])
            if (line.is_object())
                line["received_quantity"] = member(line, "quantity");
    } else {
        return invalidPurchase("status");
    }
    held.record["status"] = to;
    store.replace(PurchaseRoutes::orders, held.id, held.record, changes);
    return {200, orderReply(*store.record(PurchaseRoutes::orders, held.id))};
}

// Once an order is sent, partly received or received it can no longer be cancelled, and a second
// cancel is refused as well, since "cancelled" is not among the accepted states.
ServerReply cancelOrder(PushStore &store, const json &body, ChangeLog &changes)
{
    auto found = heldOrder(store, body);
    if (auto *refused = std::get_if<ServerReply>(&found))
        return *refused;
    HeldOrder &held = std::get<HeldOrder>(found);
    const std::string from = orderStatusOf(held.record);
    if (from != "draft" && from != "approved")
        return {422, message("Only draft or approved purchase orders can be cancelled")};
    held.record["status"] = "cancelled";
    store.replace(PurchaseRoutes::orders, held.id, held.record, changes);
    return {200, orderReply(*store.record(PurchaseRoutes::orders, held.id))};
}

// Searches the stored notes one by one and takes the first match. An empty local id matches
// nothing; otherwise two notes stored with empty ids would be taken for the same one.
std::optional<qint64> noteWithLocalId(const PushStore &store, const json &localId)
{
    if (!localId.is_string() || localId.get<std::string>().empty())
        return std::nullopt;
    for (const json &note : store.records(PurchaseRoutes::notes))
        if (member(note, "local_grn_id") == localId)
            return note.at("id").get<qint64>();
    return std::nullopt;
}

json noteReply(const json &note)
{
    return json{
        {"success", true},
        {"grn",
         {{"id", member(note, "id")}, {"grn_number", member(note, "grn_number")}, {"status", member(note, "status")}}}};
}

// Accepts whole numbers from 0 to 1e12: 3.0 passes, 2.5 and -1 do not. The upper bound keeps the
// value exact as a double and well inside qint64, so the cast is defined.
std::optional<qint64> noteCount(const json &value)
{
    const std::optional<double> d = finiteNumber(value);
    if (!d || *d < 0 || *d != std::floor(*d) || *d > 1e12)
        return std::nullopt;
    return qint64(*d);
}

// The local id is tried first, and the server's id is used when that finds no note. A device that
// has not yet learned the server's id can thus confirm its note.
ServerReply confirmNote(PushStore &store, const json &body, ChangeLog &changes)
{
    if (!body.is_object())
        return {422, message("The given data was invalid.")};
    std::optional<qint64> id = noteWithLocalId(store, member(body, "local_grn_id"));
    if (!id && !member(body, "id").is_null()) {
        const std::optional<qint64> given = ServerApi::idOf(member(body, "id"));
        if (given && store.record(PurchaseRoutes::notes, *given))
            id = given;
    }
    // Neither id given is a field error; an id that was given but leads to no note is a 404.
    if (!id) {
        if (member(body, "local_grn_id").is_null() && member(body, "id").is_null())
            return ServerApi::fieldError("local_grn_id", "The local grn id field is required.");
        return {404, message("Goods received note not found")};
    }
    json note = *store.record(PurchaseRoutes::notes, *id);
    // A repeated confirmation gets the same reply and stops here. Going on would add the accepted
    // quantities to the order a second time.
    if (member(note, "status") == json("confirmed"))
        return {200, noteReply(note)};
    note["status"] = "confirmed";
    store.replace(PurchaseRoutes::notes, *id, note, changes);

    // What the note accepted is received against its order, first matching line first.
    const std::optional<qint64> orderId = ServerApi::idOf(member(note, "purchase_order_id"));
    std::optional<json> order = orderId ? store.record(PurchaseRoutes::orders, *orderId) : std::nullopt;
    // Without a held order the confirmation is complete, as there are no lines to receive against.
    if (!order)
        return {200, noteReply(*store.record(PurchaseRoutes::notes, *id))};
    json &lines = (*order)["items"];
    bool anyLeft = false;
    for (const json &item : member(note, "items")) {
        // With 10 received and 2 rejected, 8 are accepted. Against order lines of 5 with 0
        // received and 5 with 1 received, the first takes 5 and the second 3. A line takes no more
        // than it still lacks, so received never rises above ordered here.
        double accepted = double(noteCount(member(item, "quantity_received")).value_or(0) -
                                 noteCount(member(item, "quantity_rejected")).value_or(0));
        for (json &line : lines) {
            // Ids are compared as JSON values, which works because both orders and notes store
            // them as numbers from idOf. Two lines without a variant match, null against null.
            if (!(accepted > 0) || !line.is_object() || member(line, "product_id") != member(item, "product_id") ||
                member(line, "variant_id") != member(item, "variant_id"))
                continue;
            const double ordered = finiteNumber(member(line, "quantity")).value_or(0.0);
            const double received = finiteNumber(member(line, "received_quantity")).value_or(0.0);
            const double taken = std::min(accepted, std::max(0.0, ordered - received));
            line["received_quantity"] = received + taken;
            accepted -= taken;
        }
    }
    // Looks at the whole order, not just the lines of this note, so a line the note did not
    // mention still keeps the order at "partial".
    for (const json &line : lines)
        if (line.is_object() && finiteNumber(member(line, "quantity")).value_or(0.0) >
                                    finiteNumber(member(line, "received_quantity")).value_or(0.0))
            anyLeft = true;
    const std::string status = orderStatusOf(*order);
    // The status moves on just from these three states. A draft or cancelled order keeps its
    // status, though the quantities counted above are still stored.
    if (status == "approved" || status == "sent" || status == "partial")
        (*order)["status"] = anyLeft ? "partial" : "received";
    store.replace(PurchaseRoutes::orders, *orderId, std::move(*order), changes);
    return {200, noteReply(*store.record(PurchaseRoutes::notes, *id))};
}

} // namespace

// Stores a draft note and leaves the order's lines alone; quantities count against the order when
// confirmNote runs.
ServerReply PurchaseRoutes::storeNote(PushStore &store, const json &body, ChangeLog &changes,
                                      const QString &idempotencyKey)
{
    if (!body.is_object())
        return {422, message("The given data was invalid.")};
    // Comes before the other checks, so a device that sends its note again gets the first one back
    // with 200 and no second note is made, even if the body differs by now.
    if (const std::optional<qint64> held = noteWithLocalId(store, member(body, "local_grn_id")))
        return {200, noteReply(*store.record(notes, *held))};
    if (!holds(store, orders, member(body, "purchase_order_id")))
        return invalidPurchase("purchase_order_id");
    if (!ServerApi::idOf(member(body, "supplier_id")))
        return invalidPurchase("supplier_id");
    const json &items = member(body, "items");
    if (!items.is_array() || items.empty())
        return ServerApi::fieldError("items", "The items field is required.");
    json lines = json::array();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const json &item = items[i];
        const std::string at = "items." + std::to_string(i) + ".";
        if (!item.is_object() || !holds(store, kPurchaseProducts, member(item, "product_id")))
            return invalidPurchase(at + "product_id");
        if (!holdsIfGiven(store, kPurchaseVariants, member(item, "variant_id")))
            return invalidPurchase(at + "variant_id");
        const std::optional<qint64> received = noteCount(member(item, "quantity_received"));
        const json &rejectedGiven = member(item, "quantity_rejected");
        // A missing rejected quantity means 0, but a given one that is no whole count is refused.
        // Rejected may not exceed received, which keeps the accepted quantity in confirmNote from
        // going negative.
        const std::optional<qint64> rejected = rejectedGiven.is_null() ? qint64(0) : noteCount(rejectedGiven);
        if (!received || !rejected || *rejected > *received)
            return ServerApi::fieldError(at + "quantity_received", "The quantities are invalid.");
        json line = {{"product_id", *ServerApi::idOf(member(item, "product_id"))},
                     {"quantity_received", *received},
                     {"quantity_rejected", *rejected}};
        if (const auto variant = ServerApi::idOf(member(item, "variant_id")))
            line["variant_id"] = *variant;
        lines.push_back(std::move(line));
    }
    // The local id is stored as it was sent, since noteWithLocalId later compares it with the
    // device's value as it stands.
    json note = {{"purchase_order_id", *ServerApi::idOf(member(body, "purchase_order_id"))},
                 {"supplier_id", *ServerApi::idOf(member(body, "supplier_id"))},
                 {"received_date", member(body, "received_date")},
                 {"status", "draft"},
                 {"notes", member(body, "notes")},
                 {"items", std::move(lines)},
                 {"local_grn_id", member(body, "local_grn_id")},
                 {"version", 1}};
    return {201, noteReply(store.storeCreated(notes, note, changes, idempotencyKey))};
}

std::optional<ServerReply> PurchaseRoutes::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                  const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    // The path is settled before the method is looked at: an unknown path returns nothing whatever
    // the method, and a known one without POST gets the method refusal. The branches either set
    // the route or return, so it has a value at the switch.
    enum class Route { storeOrder, approve, cancel, storeNote, confirm };
    Route route;
    if (path == u"/purchase/order/store")
        route = Route::storeOrder;
    else if (path == u"/purchase/order/approve")
        route = Route::approve;
    else if (path == u"/purchase/order/cancel")
        route = Route::cancel;
    else if (path == u"/purchase/grn/store")
        route = Route::storeNote;
    else if (path == u"/purchase/grn/confirm")
        route = Route::confirm;
    else
        return std::nullopt;
    if (method != "POST")
        return ServerApi::methodNotAllowed();
    switch (route) {
    case Route::storeOrder:
        // The two routes that create records are handed the idempotency key; the others change a
        // record found by its id.
        return storeOrder(store, body, changes, idempotencyKey);
    case Route::approve:
        return approveOrder(store, body, changes);
    case Route::cancel:
        return cancelOrder(store, body, changes);
    case Route::storeNote:
        return storeNote(store, body, changes, idempotencyKey);
    case Route::confirm:
        return confirmNote(store, body, changes);
    }
    return std::nullopt;
}
