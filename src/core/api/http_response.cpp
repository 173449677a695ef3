/*
 * Parses a reply's body as JSON on request.
 */
#include "core/api/http_response.h"

#include "core/utils/bounded_json.h"

std::optional<nlohmann::ordered_json> HttpResponse::json() const
{
    if (body.trimmed().isEmpty())
        return std::nullopt;
    return parseBoundedJson(std::string_view(body.constData(), std::size_t(body.size())));
}

nlohmann::ordered_json HttpResponse::jsonOrText() const
{
    if (body.isEmpty())
        return nullptr;
    if (std::optional<nlohmann::ordered_json> parsed = json())
        return std::move(*parsed);
    // A body of only blanks also ends here: json() gives nothing for it, so it returns as text.
    return body.toStdString();
}
