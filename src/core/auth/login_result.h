#pragma once

#include <QString>

#include <optional>

// How a sign-in ended: success, or the text the sign-in screen shows (English, or the server's
// own words).
struct LoginResult
{
    bool success = false;
    // Absent on success.
    std::optional<QString> errorText;

    static LoginResult ok() { return {true, std::nullopt}; }
    static LoginResult error(QString message) { return {false, std::move(message)}; }
};
