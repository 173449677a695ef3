#include "core/api/http_response.h"

std::optional<nlohmann::ordered_json> HttpResponse::json() const
{
    if (body.trimmed().isEmpty())
        return std::nullopt;
    auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

nlohmann::ordered_json HttpResponse::jsonOrText() const
{
    if (body.isEmpty())
        return nullptr;
    if (std::optional<nlohmann::ordered_json> parsed = json())
        return std::move(*parsed);
    return body.toStdString();
}
