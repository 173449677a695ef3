#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The server keeps a member an update sends as null, or leaves out, as it was: that is "not
// given". A member the user emptied goes as the empty text, which is how the server is told to
// clear it. So a text that an update gives, emptied or not, goes as its text or as "".
inline nlohmann::ordered_json textOrCleared(const std::optional<QString> &value)
{
    return nlohmann::ordered_json(value.value_or(QString()).toStdString());
}
