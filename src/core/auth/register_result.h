#pragma once

#include <QString>

#include <optional>

// How one registration ended: accepted, or refused with a reason to show as it is. Nothing the
// server returns on success is kept; the new owner signs in afterwards like anyone else.
class RegisterResult
{
public:
    static RegisterResult success() { return RegisterResult(true, std::nullopt); }
    static RegisterResult error(QString message) { return RegisterResult(false, std::move(message)); }

    bool isSuccess() const { return m_success; }
    // The reason of a failure; none on success.
    const std::optional<QString> &message() const { return m_message; }

private:
    RegisterResult(bool success, std::optional<QString> message) : m_success(success), m_message(std::move(message)) {}

    bool m_success;
    std::optional<QString> m_message;
};
