/*
 * Records counts on a stock take and closes it as completed or cancelled. Both routes load a copy
 * of the record through stockTake, change the copy and hand it to store.replace with the change
 * log; until that call the stock take is unchanged in the store. Counting touches one line of the
 * stock take and no product, while completion checks the whole list sent before it writes any
 * quantity. A failed lookup comes back as a ready reply, which the route returns as it is.
 */
#include "stock_take_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <variant>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::member;
using ServerApi::message;

const QString kResource = QStringLiteral("stock-take");
const QString kProducts = QStringLiteral("product");
const QString kVariants = QStringLiteral("product-variant");

std::optional<double> quantityOf(const json &object, const char *name)
{
    const json &value = member(object, name);
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

// A record without a text status passes as in progress, so it can still be counted, completed or
// cancelled.
std::string statusOf(const json &record)
{
    const json &status = member(record, "status");
    return status.is_string() ? status.get<std::string>() : std::string("in_progress");
}

ServerReply refused(const std::string &text)
{
    return {422, message(text)};
}

struct Found
{
    qint64 id = 0;
    json record;
};

// An unreadable id gives 422 and an id with no record 404. Callers must test for the reply first,
// since std::get<Found> throws when the variant holds one.
std::variant<Found, ServerReply> stockTake(PushStore &store, const json &id)
{
    const std::optional<qint64> serverId = ServerApi::idOf(id);
    if (!serverId)
        return ServerApi::fieldError("id", "The selected id is invalid.");
    std::optional<json> record = store.record(kResource, *serverId);
    if (!record)
        return ServerReply{404, message("Record not found")};
    return Found{*serverId, std::move(*record)};
}

// Whether a stored line is the one a count names: the same product and, when either names a
// variant, the same variant.
bool sameLine(const json &line, qint64 product, const std::optional<qint64> &variant)
{
    if (ServerApi::idOf(member(line, "product_id")) != product)
        return false;
    // Variants are compared only when both sides name one. A count for variant 7 also matches a
    // line without a variant, and a count without a variant matches the first line of its product,
    // whichever variant that has.
    const std::optional<qint64> lineVariant = ServerApi::idOf(member(line, "variant_id"));
    return !variant || !lineVariant || lineVariant == variant;
}

ServerReply count(PushStore &store, const json &body, ChangeLog &changes)
{
    auto found = stockTake(store, member(body, "stock_take_id"));
    if (auto *reply = std::get_if<ServerReply>(&found))
        return *reply;
    Found &take = std::get<Found>(found);
    if (statusOf(take.record) != "in_progress")
        return refused("The stock take is not in progress.");
    const std::optional<qint64> product = ServerApi::idOf(member(body, "product_id"));
    if (!product)
        return ServerApi::fieldError("product_id", "The selected product_id is invalid.");
    const std::optional<double> quantity = quantityOf(body, "physical_quantity");
    if (!quantity || *quantity < 0)
        return ServerApi::fieldError("physical_quantity", "The physical quantity must be a number of 0 or more.");
    const std::optional<qint64> variant = ServerApi::idOf(member(body, "variant_id"));
    // items refers into take.record, so the edits below reach the record that is replaced. A
    // missing or non-array member becomes an empty list first.
    json &items = take.record["items"];
    if (!items.is_array())
        items = json::array();
    bool counted = false;
    for (json &line : items) {
        if (line.is_object() && sameLine(line, *product, variant)) {
            line["physical_quantity"] = *quantity;
            // A line without a variant takes on the one counted, so after a count for variant 7 a
            // count for variant 8 no longer matches it.
            if (variant)
                line["variant_id"] = *variant;
            counted = true;
            break;
        }
    }
    if (!counted) {
        json line = {{"product_id", *product}, {"physical_quantity", *quantity}};
        if (variant)
            line["variant_id"] = *variant;
        items.push_back(std::move(line));
    }
    store.replace(kResource, take.id, take.record, changes);
    return {200, json{{"success", true}, {"data", take.record}}};
}

// The quantity of one product or variant becomes its count; a record this server does not hold
// is left alone.
void applyCount(PushStore &store, const QString &resource, qint64 id, double quantity, ChangeLog &changes)
{
    std::optional<json> record = store.record(resource, id);
    if (!record)
        return;
    (*record)["quantity"] = quantity;
    store.replace(resource, id, std::move(*record), changes);
}

ServerReply complete(PushStore &store, const json &body, ChangeLog &changes)
{
    auto found = stockTake(store, member(body, "id"));
    if (auto *reply = std::get_if<ServerReply>(&found))
        return *reply;
    Found &take = std::get<Found>(found);
    const json &status = member(body, "status");
    const std::string current = statusOf(take.record);
    // Every status but completed can be cancelled, an already cancelled one included; product
    // quantities stay as they are.
    if (status == "cancelled") {
        if (current == "completed")
            return refused("Completed stock takes cannot be cancelled.");
        take.record["status"] = "cancelled";
        store.replace(kResource, take.id, take.record, changes);
        return {200, json{{"success", true}, {"data", take.record}}};
    }
    if (status != "completed")
        return ServerApi::fieldError("status", "The selected status is invalid.");
    // Completing twice would set the quantities again, over changes made since.
    if (current != "in_progress")
        return refused("Only in-progress stock takes can be completed.");
    json lines = json::array();
    // Without an items member the loop runs over null, which has no elements, so the stock take
    // completes with an empty list and no quantity changes.
    for (const json &item : member(body, "items")) {
        const std::optional<qint64> product = ServerApi::idOf(member(item, "product_id"));
        const std::optional<double> counted = quantityOf(item, "counted_quantity");
        if (!product || !counted)
            return ServerApi::fieldError("items", "Every item needs a product_id and a counted_quantity.");
        // counted_quantity is stored under physical_quantity, the name count uses. system_quantity
        // and variance are kept as sent, not worked out here, and become 0 when they are not
        // numbers.
        json line = {{"product_id", *product},
                     {"system_quantity", quantityOf(item, "system_quantity").value_or(0.0)},
                     {"physical_quantity", *counted},
                     {"variance", quantityOf(item, "variance").value_or(0.0)}};
        // A variant named by an id this server never gave out would count against its product.
        const json &variantId = member(item, "variant_id");
        const std::optional<qint64> variant = ServerApi::idOf(variantId);
        if (!variantId.is_null() && !variant)
            return ServerApi::fieldError("items", "The selected variant_id is invalid.");
        if (variant)
            line["variant_id"] = *variant;
        lines.push_back(std::move(line));
    }
    // Writing starts only once every line has passed, so a bad third item leaves the first two
    // unapplied. A line with a variant sets that variant alone, and when two lines name the same
    // record the later count stays.
    for (const json &line : lines) {
        const double counted = line.at("physical_quantity").get<double>();
        if (const auto variant = ServerApi::idOf(member(line, "variant_id")))
            applyCount(store, kVariants, *variant, counted, changes);
        else
            applyCount(store, kProducts, line.at("product_id").get<qint64>(), counted, changes);
    }
    take.record["status"] = "completed";
    // The list sent replaces whatever count had gathered. The move must follow the loop above,
    // which still reads lines.
    take.record["items"] = std::move(lines);
    store.replace(kResource, take.id, take.record, changes);
    return {200, json{{"success", true}, {"data", take.record}}};
}

} // namespace

std::optional<ServerReply> StockTakeRoutes::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                   const json &body, ChangeLog &changes)
{
    const bool counting = path == u"/stock-take/count";
    if (!counting && path != u"/stock-take/complete")
        return std::nullopt;
    if (method != "POST")
        return ServerApi::methodNotAllowed();
    if (!body.is_object())
        return ServerReply{422, message("The given data was invalid.")};
    return counting ? count(store, body, changes) : complete(store, body, changes);
}
