/*
 * Turns filter states into JSON text and back. Writers assemble an ordered map with the ToJson
 * helpers and end with dump; readers start at read, which parses the text and runs the caller's
 * readMap on the decoded object. The FromJson helpers report a value of the wrong kind by
 * throwing, and read is where that throw ends, so they belong inside a readMap callback.
 */
#include "shared/filters/filter_json.h"

#include "shared/filters/filter_json_error.h"

#include <QDebug>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

QString FilterJson::dump(const ordered_json &map)
{
    // A text that is not valid UTF-8 cannot come from a QString, but a stray one must not throw
    // while a filter is being saved.
    return QString::fromStdString(map.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

bool FilterJson::read(const QString &text, const std::function<void(const ordered_json &)> &readMap)
{
    if (text.isEmpty())
        return false;
    const ordered_json decoded = ordered_json::parse(text.toStdString(), nullptr, false);
    if (!decoded.is_object())
        return false; // malformed text is discarded by the parser, and lists or scalars are no filter
    // A throw does not undo what readMap has already assigned, so a readMap that must leave the
    // defaults whole fills a local state first and hands it over last.
    try {
        readMap(decoded);
        return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << "FilterJson: stored filter ignored:" << error.what();
        return false;
    }
}

const ordered_json &FilterJson::field(const ordered_json &map, const char *key)
{
    // One shared null gives the reference something to point at when there is no value. A found
    // value is a reference into map and lives no longer than map does.
    static const ordered_json null;
    if (!map.is_object())
        return null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

QString FilterJson::text(const ordered_json &string)
{
    return QString::fromStdString(string.get_ref<const std::string &>());
}

ordered_json FilterJson::idsToJson(const QStringList &ids)
{
    ordered_json list = ordered_json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    return list;
}

QStringList FilterJson::idsFromJson(const ordered_json &value)
{
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw FilterJsonError("an id list is not a list");
    QStringList ids;
    ids.reserve(qsizetype(value.size()));
    // An element that is not text goes in as its compact JSON, so [12, "a", null] gives "12", "a"
    // and "null".
    for (const ordered_json &element : value)
        ids.append(element.is_string() ? text(element) : QString::fromStdString(element.dump()));
    return ids;
}

ordered_json FilterJson::optionalTextToJson(const std::optional<QString> &text)
{
    return text ? ordered_json(text->toStdString()) : ordered_json();
}

std::optional<QString> FilterJson::optionalTextFromJson(const ordered_json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw FilterJsonError("a stored text is not text");
    return text(value);
}
