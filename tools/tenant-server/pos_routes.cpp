/*
 * Answers the till's lookup of a product's variants by scanning the tenant's pushed variant
 * records and comparing product references as text.
 */
#include "pos_routes.h"

#include "tenant_state.h"

namespace {

using json = nlohmann::ordered_json;

const QString variantsByProduct = QStringLiteral("/product-variant/by-product/");

// A stored reference as a decimal text, whether it was kept as a number or as text.
QString referenceText(const json &value)
{
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A missing, null or fractional reference ends up as empty text.
    return {};
}

} // namespace

std::optional<ServerReply> PosRoutes::answer(const QByteArray &method, const QString &path, ServerTenant &tenant)
{
    if (!path.startsWith(variantsByProduct))
        return std::nullopt;
    if (method != "GET")
        return ServerApi::methodNotAllowed();
    const QString productId = path.mid(variantsByProduct.size());
    // Only the id's form is checked: a well-formed id that no variant refers to gets 200 with an
    // empty list.
    if (!ServerApi::isDecimalId(productId))
        return ServerReply{404, ServerApi::message("Product not found")};
    json variants = json::array();
    for (const json &record : tenant.push.records(u"product-variant"_qs)) {
        // Compared as text, so a stored 12 and a stored "12" both match ".../by-product/12".
        if (referenceText(record.value("product_id", json())) != productId)
            continue;
        variants.push_back({{"id", record.at("id")}, {"name", record.value("name", json(""))}});
    }
    return ServerReply{200, json{{"variants", std::move(variants)}}};
}
