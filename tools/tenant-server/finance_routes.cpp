/*
 * Takes the pushes for assets and currencies that need more than plain storing, and hands the rest
 * on by returning nothing. The answer method settles the path first, then the method, then the
 * body. Storing and disposing an asset write to the PushStore here, passing the ChangeLog along,
 * while an asset update or a new currency is just checked and then left to the generic store.
 * Depreciation is worked out once, as the asset is stored.
 */
#include "finance_routes.h"

#include "change_log.h"
#include "push_store.h"

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

// Takes JSON numbers only: a figure sent as text, such as "1200", counts as missing and gives the
// fallback.
double assetFigure(const json &record, const char *key, double fallback = 0)
{
    const json value = ServerApi::member(record, key);
    return value.is_number() ? value.get<double>() : fallback;
}

// Anything that is not text counts as blank, as does text of spaces alone.
bool blankFinanceText(const json &value)
{
    return !value.is_string() || QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
}

// A name as devices send it (text) or as the server keeps a translated one ({"en", "ar"}).
bool financeLacksName(const json &body, bool creating)
{
    // An update may leave the name out or send null, as that does not blank it; a new record may
    // not.
    const auto it = body.find("name");
    if (it == body.end() || it->is_null())
        return creating;
    // One language is enough: {"en": "", "ar": "x"} passes.
    if (it->is_object())
        return blankFinanceText(ServerApi::member(*it, "en")) && blankFinanceText(ServerApi::member(*it, "ar"));
    return blankFinanceText(*it);
}

ServerReply financeNameRequired()
{
    return ServerApi::fieldError("name", "The name field is required.");
}

std::optional<ServerReply> storeFinanceAsset(PushStore &store, const json &body, ChangeLog &changes,
                                      const QString &idempotencyKey)
{
    if (!body.is_object())
        return ServerReply{422, ServerApi::message("The given data was invalid.")};
    if (financeLacksName(body, true))
        return financeNameRequired();
    json asset = body;
    // Works on a copy of the body and overwrites any depreciation figures and status it carried.
    FinanceRoutes::depreciate(asset, QDate::currentDate());
    const json stored = store.storeCreated(u"asset"_qs, asset, changes, idempotencyKey);
    return ServerReply{201, json{{"success", true}, {"id", stored.at("id")}, {"data", stored}}};
}

std::optional<ServerReply> disposeFinanceAsset(PushStore &store, const json &body, ChangeLog &changes)
{
    const std::optional<qint64> id = ServerApi::idOf(ServerApi::member(body, "id"));
    if (!id)
        return ServerApi::fieldError("id", "The id field must be an asset's id.");
    std::optional<json> asset = store.record(u"asset"_qs, *id);
    if (!asset)
        return ServerReply{404, ServerApi::message("Record not found")};
    (*asset)["status"] = "disposed";
    store.replace(u"asset"_qs, *id, std::move(*asset), changes);
    return ServerReply{200, json{{"success", true}, {"id", *id}}};
}

} // namespace

// For example, price 1200, salvage 200, 50 months of life and 300 days owned give 10 elapsed
// months: 1000 / 50 * 10 = 200 written off and 1000 left. With "declining_balance" it is 1200 / 50
// * 10 = 240, leaving 960.
void FinanceRoutes::depreciate(json &asset, const QDate &today)
{
    const QString bought = QString::fromStdString(ServerApi::member(asset, "purchase_date").is_string()
                                                      ? ServerApi::member(asset, "purchase_date").get<std::string>()
                                                      : std::string());
    // The first ten characters drop a time of day; a missing or unreadable date means no time has
    // elapsed.
    const QDate purchased = QDate::fromString(bought.left(10), Qt::ISODate);
    const double elapsedMonths = purchased.isValid() ? double(purchased.daysTo(today)) / 30.0 : 0.0;
    const double price = assetFigure(asset, "purchase_price");
    const double salvage = assetFigure(asset, "salvage_value");
    const double months = assetFigure(asset, "useful_life_months", 60);
    const double depreciable = price - salvage;
    double accumulated = 0;
    // A life of zero or fewer months writes nothing off, which also avoids dividing by zero.
    if (months > 0)
        accumulated = ServerApi::member(asset, "depreciation_method") == json("declining_balance")
                          ? (1.0 / months) * price * elapsedMonths
                          : depreciable / months * elapsedMonths;
    // A future purchase date gives a negative figure, raised to 0 here. The inner max keeps the
    // upper bound from falling below the lower when salvage exceeds the price, which std::clamp
    // does not allow.
    accumulated = std::clamp(accumulated, 0.0, std::max(depreciable, 0.0));
    const double current = std::clamp(price - accumulated, 0.0, std::max(price, 0.0));
    asset["accumulated_depreciation"] = accumulated;
    asset["current_value"] = current;
    asset["status"] = current > salvage ? "active" : "fully_depreciated";
}

std::optional<ServerReply> FinanceRoutes::answer(PushStore &store, const QByteArray &method, const QString &path,
                                                 const json &body, ChangeLog &changes, const QString &idempotencyKey)
{
    const bool known =
        path == u"/asset/store" || path == u"/asset/update" || path == u"/asset/dispose" || path == u"/currency/store";
    if (!known)
        return std::nullopt;
    // Other methods on the update path go on to the generic store; on the other three they are
    // refused.
    if (method != "POST")
        return path == u"/asset/update" ? std::nullopt : std::optional(ServerApi::methodNotAllowed());
    if (path == u"/asset/store")
        return storeFinanceAsset(store, body, changes, idempotencyKey);
    if (!body.is_object())
        return ServerReply{422, ServerApi::message("The given data was invalid.")};
    if (path == u"/asset/dispose")
        return disposeFinanceAsset(store, body, changes);
    if (path == u"/asset/update")
        return financeLacksName(body, false) ? std::optional(financeNameRequired()) : std::nullopt;
    // A currency is known by its code and shown by its name.
    if (financeLacksName(body, true))
        return financeNameRequired();
    if (blankFinanceText(ServerApi::member(body, "currency_code")))
        return ServerApi::fieldError("currency_code", "The currency code field is required.");
    // A currency that passes both checks is stored by the generic store.
    return std::nullopt;
}
