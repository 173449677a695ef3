#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct HttpResponse;

// The guards every pull reply passes before anything is written.
class PullReply
{
public:
    using json = nlohmann::ordered_json;

    // The body as a JSON object; none for an HTML page, plain text, a bare list or a body nested
    // deeper than the parser allows.
    static std::optional<json> object(const HttpResponse &response);
    // The records under the entity's key, else under "data"; none when neither holds a list.
    static std::optional<std::vector<json>> records(const json &reply, const char *key);
};
