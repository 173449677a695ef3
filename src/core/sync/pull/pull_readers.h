#pragma once

#include "core/db/date_time.h"
#include "core/db/value.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// How the pull reads the server's records. Lenient by design: a value of an unexpected kind
// counts as absent and never ends a pull; integers and reals are read apart.
namespace PullReaders {

using json = nlohmann::ordered_json;

// The list of objects at reply[key], else reply["data"][key] when "data" is an object, else
// reply["data"] when it is a list; entries that are not objects are dropped. None when no list.
std::optional<std::vector<json>> extractList(const json &reply, const char *key);

// Absent or null: none. A non-empty text as it is; an object (a name per language) its "en",
// else its "ar", else its first value as text (none when empty); any other value its text
// form ("" stays "", 5 gives "5").
std::optional<QString> str(const json &record, const char *key);

// Whether the record carries any of the keys, null included. A key the record leaves out says
// nothing of its column: the stored value stays, and only a new row takes the default.
bool carries(const json &record, std::initializer_list<const char *> keys);

// A nullable text a user can clear: the first non-empty text the keys give, as str reads it; when
// none gives one but the record carries a key (null or the empty text, which is how a clear
// travels and how the server keeps one), a present null; when it carries none, absent (the
// stored value stays).
Value<std::optional<QString>> clearableText(const json &record, std::initializer_list<const char *> keys);

// A real as it is, an integer as a real, a text that parses as a real; anything else none.
std::optional<double> real(const json &record, const char *key);

// A whole number: an integer, or a text holding one. A real (5.0 included), a boolean or any
// other text gives none.
std::optional<qint64> integer(const json &record, const char *key);

// A reply's row count: an integer, a real cut to an integer, or a text holding an integer.
std::optional<qint64> total(const json &reply, const char *key = "total");

// True for the boolean true or the number 1 (1.0 too); false for anything else.
bool flag(const json &record, const char *key);

// An ISO-8601 date or date-time ("T" or a blank between, optional fraction, optional "Z" or
// offset). No zone reads as local time; an empty or unparsable text gives none.
std::optional<DateTime> parseDate(const json &value);
std::optional<DateTime> parseDate(const QString &text);

// (English, Arabic) of a name that may come per language: absent (none, none); an object its
// "en" and "ar" as text; a value that is not text (its text form, none); a text that holds a
// JSON object with ":" its "en" and "ar"; any other text (the text, none).
std::pair<std::optional<QString>, std::optional<QString>> localizedNames(const json &record, const char *key);

// The text unless it is empty: a name given as "" does not stand in front of the next choice.
inline std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// The text as a JSON object, or none (not JSON, or JSON of another kind).
std::optional<json> tryParseJsonMap(const QString &text);

// A record's id as the local tables keep it: a text as it is, a whole number in decimal
// ("17"), none for a null, absent or empty id or one of another kind.
std::optional<QString> idText(const json &record, const char *key = "id");

} // namespace PullReaders
