/*
 * Moves one product's stored quantity by the delta in the request and answers the new quantity.
 * The id and delta are checked before the store is read, and the sum is then sent through the
 * store's own product update instead of being written here.
 */
#include "stock_adjustment_route.h"

#include "change_log.h"
#include "push_store.h"

#include <cmath>

namespace {

using json = nlohmann::ordered_json;

std::optional<qint64> productIdOf(const json &body)
{
    return ServerApi::idOf(ServerApi::member(body, "product_id"));
}

} // namespace

std::optional<ServerReply> StockAdjustmentRoute::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                        const json &body, ChangeLog &changes)
{
    if (path != QLatin1String(StockAdjustmentRoute::path))
        return std::nullopt;
    if (method != "POST")
        return ServerApi::methodNotAllowed();
    if (!body.is_object())
        return ServerReply{422, ServerApi::message("The given data was invalid.")};
    const std::optional<qint64> productId = productIdOf(body);
    if (!productId)
        return ServerApi::fieldError("product_id", "The product id field must be a product's id.");
    const auto delta = body.find("quantity_delta");
    // A delta that is not finite is refused as well, since adding it would lose the stored
    // quantity.
    if (delta == body.end() || !delta->is_number() || !std::isfinite(delta->get<double>()))
        return ServerApi::fieldError("quantity_delta", "The quantity delta field must be a number.");
    const std::optional<json> product = store.record(u"product"_qs, *productId);
    if (!product)
        return ServerReply{404, ServerApi::message("Record not found")};
    const auto stored = product->find("quantity");
    // A product without a numeric quantity starts from 0. No lower limit applies: 3 with a delta
    // of -5 is sent on as -2.
    const double before = stored != product->end() && stored->is_number() ? stored->get<double>() : 0.0;
    const double after = before + delta->get<double>();
    // Through the store's own update, so the product's version and change time move as any
    // change of it would.
    const std::optional<ServerReply> updated =
        store.answer("POST", u"/product/update"_qs, json{{"id", *productId}, {"quantity", after}}, changes);
    // The store's refusal goes back unchanged, so new_quantity is answered only after an update
    // with a status below 300.
    if (!updated || updated->status >= 300)
        return updated;
    return ServerReply{200, json{{"new_quantity", after}}};
}
