#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// The JSON form shared by every list filter state. Saved filters are told apart by comparing
// their JSON texts, so the same state must always give the same text: states build an
// ordered_json map with their keys in a fixed order and turn it into text with dump() alone.
class FilterJson
{
public:
    // Compact JSON text of a filter map.
    static QString dump(const nlohmann::ordered_json &map);

    // Decodes a stored filter and hands the object to readMap. Returns false, and the caller
    // keeps its defaults, when the text is empty or malformed, is not a JSON object, or readMap
    // throws (a key of the wrong kind). Stored filter text is never trusted and never throws.
    static bool read(const QString &text, const std::function<void(const nlohmann::ordered_json &map)> &readMap);

    // The value under key; null when the key is missing or map is not an object.
    static const nlohmann::ordered_json &field(const nlohmann::ordered_json &map, const char *key);

    // A JSON text as a QString (the caller has checked it is text).
    static QString text(const nlohmann::ordered_json &string);

    // Picked ids are stored as a list of texts.
    static nlohmann::ordered_json idsToJson(const QStringList &ids);
    // null gives no ids; a list gives the text form of each element (the number 12 gives "12");
    // anything else throws FilterJsonError.
    static QStringList idsFromJson(const nlohmann::ordered_json &value);

    // A plain optional text (a status): the text, or null.
    static nlohmann::ordered_json optionalTextToJson(const std::optional<QString> &text);
    // null gives none; anything but text or null throws FilterJsonError.
    static std::optional<QString> optionalTextFromJson(const nlohmann::ordered_json &value);
};
