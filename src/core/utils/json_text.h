#pragma once

#include <QString>
#include <QStringList>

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

// A payload in the compact form the queue stores and sends.
inline QString compactJson(const nlohmann::ordered_json &payload)
{
    return QString::fromStdString(payload.dump());
}

// A text member of a payload: the text, or null when there is none.
inline nlohmann::ordered_json textOrNull(const std::optional<QString> &value)
{
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
}

// A text member of a payload that always has one.
inline nlohmann::ordered_json jsonString(const QString &value)
{
    return nlohmann::ordered_json(value.toStdString());
}

// Texts as one compact JSON array, as json_each reads a bound list.
inline QString jsonTextArray(const QStringList &values)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &value : values)
        list.push_back(value.toStdString());
    return QString::fromStdString(list.dump());
}
