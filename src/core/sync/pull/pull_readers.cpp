/*
 * Reads values out of server JSON by their JSON type, so that a value of an unfit type gives an
 * empty result, or false for flag, instead of an exception. extractList finds the records of a
 * reply; the scalar readers then take one member of a record each, and clearableText and
 * localizedNames build on the text reading. parseDate checks a text against fixed patterns before
 * Qt parses it. Nothing is kept between calls but the compiled patterns.
 */
#include "core/sync/pull/pull_readers.h"

#include "core/utils/bounded_json.h"
#include "core/utils/json_text.h"
#include "core/utils/strict_members.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace PullReaders {

namespace {

// The value must already be known to be a string, since get throws on any other type.
QString text(const json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

std::vector<json> objectsOf(const json &list)
{
    // Entries that are not objects are dropped silently, so the result can be shorter than the
    // list the server sent.
    std::vector<json> objects;
    objects.reserve(list.size());
    for (const json &entry : list)
        if (entry.is_object())
            objects.push_back(entry);
    return objects;
}

std::optional<qint64> integerText(const QString &value)
{
    bool ok = false;
    // The whole trimmed text must be the number: " 12 " gives 12, while "12.5" and an empty text
    // give nothing.
    const qint64 n = value.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

std::optional<std::vector<json>> extractList(const json &reply, const char *key)
{
    if (!reply.is_object())
        return std::nullopt;
    // The list is looked for under key, then under key inside "data", then as "data" itself. An
    // empty vector means a list without records, no value means that no list was found.
    if (const json *direct = StrictMembers::present(reply, key); direct && direct->is_array())
        return objectsOf(*direct);
    if (const json *data = StrictMembers::present(reply, "data")) {
        if (data->is_object()) {
            if (const json *inner = StrictMembers::present(*data, key); inner && inner->is_array())
                return objectsOf(*inner);
        } else if (data->is_array()) {
            return objectsOf(*data);
        }
    }
    return std::nullopt;
}

std::optional<QString> str(const json &record, const char *key)
{
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return std::nullopt;
    if (value->is_object()) {
        // English comes first, then Arabic, then whatever member the object holds first: {"fr":
        // "Sel"} gives "Sel".
        for (const char *language : {"en", "ar"})
            if (const json *named = StrictMembers::present(*value, language))
                return jsonText(*named);
        if (value->empty())
            return std::nullopt;
        const json &first = value->begin().value();
        return first.is_null() ? std::nullopt : std::optional<QString>(jsonText(first));
    }
    return jsonText(*value);
}

bool carries(const json &record, std::initializer_list<const char *> keys)
{
    if (!record.is_object())
        return false;
    for (const char *key : keys)
        if (record.contains(key))
            return true;
    return false;
}

// There are three answers: the first non-empty text, an empty optional when a key is carried but
// none has text (a clear), and a default Value when the record carries none of the keys.
Value<std::optional<QString>> clearableText(const json &record, std::initializer_list<const char *> keys)
{
    if (!record.is_object())
        return {};
    for (const char *key : keys)
        if (std::optional<QString> text = nonEmpty(str(record, key)))
            return text;
    if (carries(record, keys))
        return std::optional<QString>();
    return {};
}

std::optional<double> real(const json &record, const char *key)
{
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_float() || value->is_number_integer())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double d = text(*value).trimmed().toDouble(&ok);
        // Qt reads "nan" and "inf" as numbers, so a successful conversion alone is not enough.
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<qint64> integer(const json &record, const char *key)
{
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return std::nullopt;
    // This test has to come first because is_number_integer is also true for unsigned values; one
    // above 9223372036854775807 would turn negative in a qint64.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        return n <= std::uint64_t(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(n)) : std::nullopt;
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_string())
        return integerText(text(*value));
    return std::nullopt;
}

std::optional<qint64> total(const json &reply, const char *key)
{
    const json *value = StrictMembers::present(reply, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // The bound keeps the cast below within the range of qint64. A fraction is cut off, so
        // 120.0 and 120.7 both give 120.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    return integer(reply, key);
}

bool flag(const json &record, const char *key)
{
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // Only the number 1 is true; 2 gives false, and so does a text such as "true" or "1".
    if (value->is_number())
        return value->get<double>() == 1.0;
    return false;
}

std::optional<DateTime> parseDate(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\z"));
    if (dateOnly.match(trimmed).hasMatch()) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        // A bare date means midnight in the device's time zone: at UTC+3, "2026-01-05" becomes
        // 21:00 UTC on January 4.
        return DateTime::fromMSecs(day.startOfDay().toMSecsSinceEpoch());
    }
    // Date, "T" or one blank, time with optional seconds and fraction, optional zone.
    static const QRegularExpression dateTime(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})[T ](\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,9})?)?)(Z|[+-]\\d{2}(?::?\\d{2})?)?\\z"));
    const QRegularExpressionMatch m = dateTime.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    QString time = m.captured(2);
    // Qt reads at most milliseconds; the fraction is read here to the microsecond and the
    // digits past it are dropped.
    qint64 fractionMicros = 0;
    if (const qsizetype dot = time.indexOf(u'.'); dot >= 0) {
        // Padded on the right and cut to six digits, the fraction is a count of microseconds: ".5"
        // becomes 500000 and ".1234567" becomes 123456.
        const QString digits = (time.mid(dot + 1) + QStringLiteral("00000")).left(6);
        fractionMicros = digits.toLongLong();
        // The fraction must be gone before Qt parses the time, or its milliseconds would be added
        // twice at the end.
        time.truncate(dot);
    }
    QString zone = m.captured(3);
    if (zone.size() == 5) // "+0300"
        zone.insert(3, u':');
    else if (zone.size() == 3) // "+03"
        zone += QStringLiteral(":00");
    const QDateTime parsed = QDateTime::fromString(m.captured(1) + u'T' + time + zone, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Without a zone Qt has read the time as local; the second argument passes on whether a zone
    // was given.
    return DateTime::fromMicros(parsed.toMSecsSinceEpoch() * 1000 + fractionMicros, !zone.isEmpty());
}

std::optional<DateTime> parseDate(const json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parseDate(jsonText(value));
}

// The pair is English, then Arabic; a plain name without languages goes into the first place.
std::pair<std::optional<QString>, std::optional<QString>> localizedNames(const json &record, const char *key)
{
    using Names = std::pair<std::optional<QString>, std::optional<QString>>;
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return Names{};
    const auto languages = [](const json &object) {
        return Names{jsonMemberText(object, "en"), jsonMemberText(object, "ar")};
    };
    if (value->is_object())
        return languages(*value);
    if (!value->is_string())
        return Names{jsonText(*value), std::nullopt};
    const QString name = text(*value);
    // A name may itself be a text holding a JSON object. The quick look at its characters spares
    // ordinary names the parse, and a text that fails to parse is kept as the name.
    if (name.startsWith(u'{') && name.contains(u':'))
        if (const std::optional<json> object = tryParseJsonMap(name))
            return languages(*object);
    return Names{name, std::nullopt};
}

std::optional<json> tryParseJsonMap(const QString &value)
{
    // The bytes need a variable of their own, since the string_view only points into them.
    const QByteArray utf8 = value.toUtf8();
    std::optional<json> parsed = parseBoundedJson(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

std::optional<QString> idText(const json &record, const char *key)
{
    const json *value = StrictMembers::present(record, key);
    if (!value)
        return std::nullopt;
    if (value->is_string()) {
        const QString id = text(*value);
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    if (value->is_number_integer())
        return jsonText(*value);
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // A whole real is written without decimals, so 42.0 and 42 give the same map key "42";
        // 42.5 is no id. Below 9.0e15 a double still holds each whole number exactly.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
    }
    return std::nullopt;
}

} // namespace PullReaders
