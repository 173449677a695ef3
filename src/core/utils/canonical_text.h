#pragma once

#include "core/db/sql_value.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One text per value, so that a local column and the server's field of the same value compare
// equal whatever form each side keeps it in: 1 and true, 2.5 and "2.50", unix seconds and a
// zone-less time text, a locale bundle and its Arabic text. The reconciliation scan compares
// with it and the sync snapshots write it.
class CanonicalText
{
public:
    // Integers in this range are milliseconds since 1970 in any column.
    static constexpr qint64 firstMillis = 946684800001LL;
    static constexpr qint64 lastMillis = 4102444799999LL;
    // Integers in this range are seconds since 1970 in a timestamp column.
    static constexpr qint64 firstSeconds = 946684801LL;
    static constexpr qint64 lastSeconds = 4102444799LL;

    // The canonical text of value as the column `column` holds it.
    static QString of(const nlohmann::ordered_json &value, const QString &column);
    // The same for a value read from a local table, without building a JSON value first.
    static QString of(const SqlValue &value, const QString &column);

    // Names ending in "_at", "_date" or "_time", and "date", "time", "timestamp".
    static bool isTimestampColumn(const QString &column);
    // An object of one to four entries whose keys are all among ar, en, fr and tr.
    static bool isLocaleBundle(const nlohmann::ordered_json &value);
    // Objects with their keys in ascending order, at every depth; arrays keep their order.
    static nlohmann::ordered_json sortedJson(const nlohmann::ordered_json &value);
    // A lenient time text as microseconds since 1970 in UTC: the first space may stand for "T",
    // a zone-less text is taken as UTC, a date without a time is refused.
    static std::optional<qint64> parseTimestamp(const QString &text);
    // "2026-12-19T10:15:00.000Z", with three more digits when micros carries a microsecond part.
    static QString isoUtc(qint64 micros);

private:
    static QString ofInteger(qint64 n, const QString &column);
    static QString ofReal(double d);
    static QString ofText(const QString &text, const QString &column);
};
