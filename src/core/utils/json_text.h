#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A JSON value read as text: a string as it is, any other value in its JSON form.
inline QString jsonText(const nlohmann::ordered_json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// A member read the same way; nothing when it is missing or null.
inline std::optional<QString> jsonMemberText(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return jsonText(*it);
}
