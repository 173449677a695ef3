#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// A reply of the tenant API before it is written out: a status and a JSON body (null: none).
struct ServerReply
{
    ServerReply() = default;
    ServerReply(int status, nlohmann::ordered_json body, QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers))
    {
    }

    int status = 200;
    nlohmann::ordered_json body;
    // Further reply headers ("ETag").
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The pieces the server's routes build their replies and read their requests with, so every
// route words them the same way.
namespace ServerApi {

// {"message": text}
inline nlohmann::ordered_json message(const std::string &text)
{
    return nlohmann::ordered_json{{"message", text}};
}

// A 422 naming one field: {"message": error, "errors": {field: [error]}}.
inline ServerReply fieldError(const std::string &field, const std::string &error)
{
    return {422, nlohmann::ordered_json{{"message", error}, {"errors", {{field, {error}}}}}};
}

inline ServerReply methodNotAllowed()
{
    return {405, message("Method not allowed")};
}

// The string member key of a JSON object; empty when the body is no object or the member is
// missing or no string.
inline QString stringMember(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The member key of a JSON object; null when the body is no object or the member is missing.
inline const nlohmann::ordered_json &member(const nlohmann::ordered_json &object, const char *key)
{
    static const nlohmann::ordered_json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// A sequence or record id as a path or body gives it: 1 to 18 decimal digits, so it fits a qint64.
inline bool isDecimalId(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]{1,18}\\z"_qs);
    return digits.match(text).hasMatch();
}

// A record id as a body or a record gives it: an integer, or a text of decimal digits; none for
// anything else, a device's local id among them.
inline std::optional<qint64> idOf(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        const QString digits = QString::fromStdString(value.get<std::string>());
        if (isDecimalId(digits))
            return digits.toLongLong();
    }
    return std::nullopt;
}

inline std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace ServerApi
