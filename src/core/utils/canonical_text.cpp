/*
 * Turns a JSON or SQL value into one comparable text. Both of() overloads choose by the value's
 * type and hand integers, reals and texts to ofInteger, ofReal and ofText; ofText in turn looks
 * inside a text for JSON, then a number, then a time, and sends what it finds through the same
 * helpers. Recognised times end in isoUtc whichever way they came in, so seconds, milliseconds and
 * time texts of one moment give the same characters. The column name matters only where an integer
 * may be seconds.
 */
#include "core/utils/canonical_text.h"

#include "core/utils/bounded_json.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <charconv>
#include <cmath>
#include <map>

namespace {

// Adds no indentation and leaves non-ASCII letters unescaped; bytes that are not UTF-8 become the
// replacement character, where the default handler would throw.
std::string compactCanonical(const nlohmann::ordered_json &value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

QString CanonicalText::isoUtc(qint64 micros)
{
    // Rounds toward minus infinity, so extra stays within 0 to 999 before 1970 too: micros -1
    // gives millis -1 and extra 999, where plain division would give 0 and -1.
    const qint64 millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const qint64 extra = micros - millis * 1000;
    // The civil date of the day since 1970, written by hand: a snapshot writes a time for every
    // row, and formatting through QDateTime costs several times the rest of the row.
    constexpr qint64 msPerDay = 86400000;
    // The same rounding keeps msOfDay from going negative: millis -1 is day -1 at 86399999.
    const qint64 days = millis >= 0 ? millis / msPerDay : (millis - msPerDay + 1) / msPerDay;
    const qint64 msOfDay = millis - days * msPerDay;
    // Years are counted from 1 March here, so a leap day falls at a year's end, and an era is 400
    // years, or 146097 days. For day 0, era is 4, dayOfEra 135080, yearOfEra 369 and dayOfYear
    // 306; mp is then 10, which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Qt counts no year 0: the years before 1 go its way.
    if (year < 1 || year > 9999) {
        QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
        if (extra != 0)
            text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
        return text + u'Z';
    }
    // The longest text, with microseconds, takes 27 characters. digits pads with zeros from the
    // right and does not check that value fits width, so a year must have at most four digits by
    // now.
    char buffer[32];
    char *out = buffer;
    const auto digits = [&out](qint64 value, int width) {
        for (int n = width - 1; n >= 0; --n) {
            out[n] = char('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    digits(year, 4);
    *out++ = '-';
    digits(month, 2);
    *out++ = '-';
    digits(day, 2);
    *out++ = 'T';
    digits(msOfDay / 3600000, 2);
    *out++ = ':';
    digits(msOfDay / 60000 % 60, 2);
    *out++ = ':';
    digits(msOfDay / 1000 % 60, 2);
    *out++ = '.';
    digits(msOfDay % 1000, 3);
    if (extra != 0)
        digits(extra, 3);
    *out++ = 'Z';
    return QString::fromLatin1(buffer, qsizetype(out - buffer));
}

bool CanonicalText::isTimestampColumn(const QString &column)
{
    const QString name = column.toLower();
    return name.endsWith(u"_at") || name.endsWith(u"_date") || name.endsWith(u"_time") || name == u"date" ||
           name == u"time" || name == u"timestamp";
}

bool CanonicalText::isLocaleBundle(const nlohmann::ordered_json &value)
{
    // An empty object has to be refused here, since the loop below would let it pass.
    if (!value.is_object() || value.empty() || value.size() >= 5)
        return false;
    for (const auto &[key, _] : value.items()) {
        const QString lower = QString::fromStdString(key).toLower();
        if (lower != u"ar" && lower != u"en" && lower != u"fr" && lower != u"tr")
            return false;
    }
    return true;
}

// ordered_json writes members in the order they were added, so adding them in the map's order is
// what sorts them: {"b":1,"a":2} becomes {"a":2,"b":1}. The map holds pointers into value, which
// spares a copy of each member before the recursion.
nlohmann::ordered_json CanonicalText::sortedJson(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        std::map<std::string, const nlohmann::ordered_json *> byKey;
        for (const auto &[key, member] : value.items())
            byKey.emplace(key, &member);
        nlohmann::ordered_json sorted = nlohmann::ordered_json::object();
        for (const auto &[key, member] : byKey)
            sorted[key] = sortedJson(*member);
        return sorted;
    }
    if (value.is_array()) {
        nlohmann::ordered_json sorted = nlohmann::ordered_json::array();
        for (const nlohmann::ordered_json &element : value)
            sorted.push_back(sortedJson(element));
        return sorted;
    }
    return value;
}

std::optional<qint64> CanonicalText::parseTimestamp(const QString &raw)
{
    QString text = raw.trimmed();
    const qsizetype space = text.indexOf(u' ');
    if (space >= 0)
        text[space] = u'T';
    static const QRegularExpression offsetAtEnd(u"[+-]\\d{2}:?\\d{2}$"_qs);
    if (!text.endsWith(u'Z') && !offsetAtEnd.match(text).hasMatch() && !text.endsWith(u"UTC"))
        text += u'Z';
    // A date, then optionally a time and after it a zone.
    static const QRegularExpression iso(
        u"^(\\d{4})-(\\d{2})-(\\d{2})"
        u"(?:T(\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        u"(?:([zZ])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"_qs);
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Parts the text leaves out are captured empty and read as 0, so "2026-12-19T10" is ten
    // o'clock sharp. The check below refuses what the pattern lets through, such as month 13 or
    // hour 24.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 micros = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() * 1000;
    const QString fraction = match.captured(7);
    // The fraction is padded or cut to six digits: "5" becomes 500000 microseconds, and a seventh
    // to ninth digit is dropped without rounding.
    if (!fraction.isEmpty())
        micros += fraction.left(6).leftJustified(6, u'0').toLongLong();
    // A zone ahead of UTC shows a later clock, so its offset is taken off: 10:15+03:00 loses 180
    // minutes and gives 07:15 UTC.
    if (!match.captured(9).isEmpty()) {
        const qint64 minutes = match.captured(10).toLongLong() * 60 + match.captured(11).toLongLong();
        micros -= (match.captured(9) == u"+" ? 1 : -1) * minutes * 60 * 1000000;
    }
    return micros;
}

// The two ranges do not overlap, so the order of the tests is free. 1700000000 in created_at
// becomes 2023-11-14T22:13:20.000Z but stays digits in a column named quantity, while
// 1700000000000 gives that same time in both.
QString CanonicalText::ofInteger(qint64 n, const QString &column)
{
    if (n >= firstMillis && n <= lastMillis)
        return isoUtc(n * 1000);
    if (n >= firstSeconds && n <= lastSeconds && isTimestampColumn(column))
        return isoUtc(n * 1000000);
    return QString::number(n);
}

QString CanonicalText::ofReal(double d)
{
    if (!std::isfinite(d))
        return QString::number(d);
    // A whole real drops its point, so 3.0 agrees with the integer 3. The bound keeps the cast
    // within qint64, which ends near 9.22e18; beyond that the cast would be undefined.
    if (d == std::floor(d))
        return std::abs(d) < 9e18 ? QString::number(static_cast<qint64>(d)) : QString::number(d, 'f', 0);
    // Six decimals, correctly rounded as QString::number(d, 'f', 6) would write them, without its
    // conversions: a snapshot writes this for every price of every row.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        return QString::number(d, 'f', 6);
    const char *end = written.ptr;
    // The value has a fraction here, so the text has a point and the trimming of zeros stops there
    // at the latest: 2.500000 becomes 2.5, and 0.0000001, written as 0.000000, becomes 0.
    while (end > buffer && end[-1] == '0')
        --end;
    if (end > buffer && end[-1] == '.')
        --end;
    return QString::fromLatin1(buffer, qsizetype(end - buffer));
}

QString CanonicalText::ofText(const QString &text, const QString &column)
{
    // A text that starts with a letter is no JSON, number or time ("inf" and "nan" read as
    // numbers but not finite ones): most names, codes and statuses end here.
    if (text.isEmpty() || text.front().isLetter())
        return text;
    const QString trimmed = text.trimmed();
    const bool braced = trimmed.startsWith(u'{') && trimmed.endsWith(u'}');
    const bool bracketed = trimmed.startsWith(u'[') && trimmed.endsWith(u']');
    // Text that does not parse falls through to the tests below. What parses goes back through
    // of(), so a stored {"ar":"x"} gives x just as the object itself would.
    if (braced || bracketed) {
        const QByteArray utf8 = trimmed.toUtf8();
        if (std::optional<nlohmann::ordered_json> decoded = parseBoundedJson({utf8.constData(), std::size_t(utf8.size())}))
            return of(*decoded, column);
    }
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return ofInteger(whole, column);
    const double real = trimmed.toDouble(&ok);
    if (ok && std::isfinite(real))
        return ofReal(real);
    // Only a text that starts as a date can be a time: names and codes skip the parse.
    const bool dateLike = trimmed.size() >= 10 && trimmed[0].isDigit() && trimmed[3].isDigit() && trimmed[4] == u'-';
    if (dateLike)
        if (const std::optional<qint64> micros = parseTimestamp(trimmed))
            return isoUtc(*micros);
    // Trimming served only the tests, so a plain text keeps its outer spaces.
    return text;
}

QString CanonicalText::of(const nlohmann::ordered_json &value, const QString &column)
{
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    // is_number_integer() is true for unsigned values as well, so this test must come first; a
    // value above the qint64 limit keeps its digits instead of turning negative.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n > std::uint64_t(std::numeric_limits<qint64>::max()) ? QString::number(n)
                                                                    : ofInteger(qint64(n), column);
    }
    if (value.is_number_integer())
        return ofInteger(value.get<qint64>(), column);
    if (value.is_number_float())
        return ofReal(value.get<double>());
    if (value.is_string())
        return ofText(QString::fromStdString(value.get<std::string>()), column);
    if (isLocaleBundle(value)) {
        // Arabic wins over English, and a null member counts as absent. An empty Arabic text is
        // not null, so it is used as it is.
        const auto arabic = value.find("ar");
        if (arabic != value.end() && !arabic->is_null())
            return of(*arabic, column);
        const auto english = value.find("en");
        if (english != value.end() && !english->is_null())
            return of(*english, column);
        return {};
    }
    return QString::fromStdString(compactCanonical(sortedJson(value)));
}

// A value of none of these four types gives the empty text, as a JSON null does, so the two
// compare equal. A blob is read as UTF-8 text.
QString CanonicalText::of(const SqlValue &value, const QString &column)
{
    if (const auto *n = std::get_if<qint64>(&value))
        return ofInteger(*n, column);
    if (const auto *d = std::get_if<double>(&value))
        return ofReal(*d);
    if (const auto *text = std::get_if<QString>(&value))
        return ofText(*text, column);
    if (const auto *blob = std::get_if<QByteArray>(&value))
        return ofText(QString::fromUtf8(*blob), column);
    return {};
}
