#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The server keeps a member an update sends as null, or leaves out, as it was: that is "not
// given". A member the user emptied goes as the empty text, which is how the server is told to
// clear it, whatever the member holds (a text, a date, a number). So a text that an update
// gives, emptied or not, goes as its text or as "".
inline nlohmann::ordered_json textOrCleared(const std::optional<QString> &value)
{
    return nlohmann::ordered_json(value.value_or(QString()).toStdString());
}

// What an update sends for a member the user emptied.
inline nlohmann::ordered_json clearedMember()
{
    return textOrCleared(std::nullopt);
}

// A text an update may leave out: none is not given (null), the empty text is a clear, any other
// text goes as it is.
inline nlohmann::ordered_json givenOrCleared(const std::optional<QString> &value)
{
    return value ? textOrCleared(value) : nlohmann::ordered_json(nullptr);
}
