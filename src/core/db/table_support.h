/*
 * Turns database rows into typed objects and typed companions into bindable columns, driven by one
 * list of member pointers per class. forEachField walks that list with a running index, and the
 * index picks the matching entry of the table's columns, so both lists must keep the same order.
 * Each member's type selects a Codec, which converts, prints, compares and hashes the value.
 * Reading goes from SqlRow through mapRow to a row; writing goes from a companion into a
 * ColumnMap, which checkIntegrity judges before it is used.
 */
#pragma once

// What every generated table, row and companion shares: value conversions, the row mapper,
// the integrity check, the column map, JSON and text forms, equality and hash. The generated
// classes only list their members; the logic is written once, here.

#include "core/db/database_error.h"
#include "core/db/date_time.h"
#include "core/db/sql_row.h"
#include "core/db/table_info.h"
#include "core/db/value.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

// One present slot of a companion, ready to bind: a value, or an SQL expression.
struct ColumnValue
{
    // Borrowed from the table's own column list, not owned here; that list must outlive the map.
    const ColumnInfo *column;
    // Null both for a present null and for an expression, so look at expression first.
    SqlValue value;
    QString expression; // non-empty for an SQL expression
};
using ColumnMap = std::vector<ColumnValue>;

struct IntegrityFailure
{
    enum Kind { NullInNotNull, MissingRequired };
    QString field;
    Kind kind;
    QString reason() const;
};

// The failures of a companion's column map, in column order; empty means it may be written.
std::vector<IntegrityFailure> checkIntegrity(const TableInfo &table, const ColumnMap &columns, bool inserting);
// "Sorry, <companion> cannot be used for that because: \n• field: reason\n..."
QString integrityMessage(const QString &companionText, const std::vector<IntegrityFailure> &failures);

namespace table_detail {

[[noreturn]] void throwReadError(const ColumnInfo &column, const QString &why);
qint64 readInteger(const SqlValue &v, const ColumnInfo &column);
double readReal(const SqlValue &v, const ColumnInfo &column);
// 0 is false; any other stored value, a text or a blob included, is true.
bool readBoolean(const SqlValue &v);
// Whole unix seconds as a local date-time; seconds beyond what microseconds can hold fail.
DateTime readDateTime(const SqlValue &v, const ColumnInfo &column);
// Depends on order, so the same two hashes swapped generally give another result. The added
// constant keeps a zero hash from leaving a zero seed at zero.
inline size_t combine(size_t seed, size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Has no general definition, so a member of a type without a specialisation below fails to
// compile. A new type must supply the same six functions, and values that compare equal must hash
// equal.
template <class T>
struct Codec;

template <>
struct Codec<QString>
{
    static QString read(const SqlValue &v, const ColumnInfo &) { return sqlValueText(v); }
    static SqlValue bind(const QString &s) { return s; }
    static nlohmann::ordered_json json(const QString &s) { return s.toStdString(); }
    static QString text(const QString &s) { return s; }
    static bool equal(const QString &a, const QString &b) { return a == b; }
    static size_t hash(const QString &s) { return qHash(s); }
};

template <>
struct Codec<qint64>
{
    static qint64 read(const SqlValue &v, const ColumnInfo &c) { return readInteger(v, c); }
    static SqlValue bind(qint64 i) { return i; }
    static nlohmann::ordered_json json(qint64 i) { return i; }
    static QString text(qint64 i) { return QString::number(i); }
    static bool equal(qint64 a, qint64 b) { return a == b; }
    static size_t hash(qint64 i) { return std::hash<qint64>{}(i); }
};

template <>
struct Codec<double>
{
    static double read(const SqlValue &v, const ColumnInfo &c) { return readReal(v, c); }
    static SqlValue bind(double d) { return d; }
    static nlohmann::ordered_json json(double d) { return d; }
    // Goes through SqlValue so that a number prints the same way here as when a QString member
    // reads a stored real.
    static QString text(double d) { return sqlValueText(SqlValue(d)); }
    static bool equal(double a, double b) { return a == b; }
    // Equality treats -0.0 and 0.0 as the same number, so both are hashed as 0.0; otherwise equal
    // rows could hash apart.
    static size_t hash(double d) { return std::hash<double>{}(d == 0.0 ? 0.0 : d); }
};

template <>
struct Codec<bool>
{
    static bool read(const SqlValue &v, const ColumnInfo &) { return readBoolean(v); }
    static SqlValue bind(bool b) { return qint64(b ? 1 : 0); }
    static nlohmann::ordered_json json(bool b) { return b; }
    static QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    static bool equal(bool a, bool b) { return a == b; }
    static size_t hash(bool b) { return b ? 1231 : 1237; }
};

template <>
struct Codec<DateTime>
{
    static DateTime read(const SqlValue &v, const ColumnInfo &c) { return readDateTime(v, c); }
    // The database keeps whole seconds, while JSON carries milliseconds and the hash microseconds,
    // so a fraction of a second does not survive a write and a read.
    static SqlValue bind(const DateTime &d) { return d.toUnixSeconds(); }
    static nlohmann::ordered_json json(const DateTime &d) { return d.toMSecs(); }
    static QString text(const DateTime &d) { return d.toString(); }
    static bool equal(const DateTime &a, const DateTime &b) { return a == b; }
    static size_t hash(const DateTime &d) { return combine(std::hash<qint64>{}(d.micros()), d.isUtc()); }
};

// Handles null itself and passes only real values to the inner codec, which therefore needs no
// null case. A nullable column's member belongs in an optional for this reason.
template <class T>
struct Codec<std::optional<T>>
{
    static std::optional<T> read(const SqlValue &v, const ColumnInfo &c)
    {
        if (isNull(v))
            return std::nullopt;
        return Codec<T>::read(v, c);
    }
    static SqlValue bind(const std::optional<T> &o) { return o ? Codec<T>::bind(*o) : SqlValue(); }
    static nlohmann::ordered_json json(const std::optional<T> &o) { return o ? Codec<T>::json(*o) : nullptr; }
    static QString text(const std::optional<T> &o) { return o ? Codec<T>::text(*o) : QStringLiteral("null"); }
    static bool equal(const std::optional<T> &a, const std::optional<T> &b)
    {
        if (!a || !b)
            return !a && !b;
        return Codec<T>::equal(*a, *b);
    }
    static size_t hash(const std::optional<T> &o) { return o ? Codec<T>::hash(*o) : 0x51ed; }
};

template <class M>
struct MemberType;
// Takes the member's type out of its pointer type: for qint64 Row::* it gives qint64.
template <class C, class T>
struct MemberType<T C::*>
{
    using type = T;
};

// Calls f with 0, 1, 2 and so on, each with the member pointer at that place in S::fields(). The
// comma fold runs strictly left to right, which keeps index and member in step.
template <class S, class F>
void forEachField(F &&f)
{
    constexpr auto fields = S::fields();
    std::apply([&](auto... member) {
        size_t i = 0;
        (f(i++, member), ...);
    }, fields);
}

} // namespace table_detail

// Builds a row from its defaults and overwrites each listed member; a column that cannot be read
// throws, so no half-filled row gets out.
template <class Row>
Row mapRow(const SqlRow &row, QStringView prefix)
{
    const TableInfo &table = Row::Table::info();
    // Maps table order to result order: idx[i] is where column i stands in this result, which may
    // list its columns differently.
    const std::vector<int> &idx = row.columns().indicesFor(table, prefix);
    Row out;
    table_detail::forEachField<Row>([&](size_t i, auto member) {
        using T = typename table_detail::MemberType<decltype(member)>::type;
        const ColumnInfo &c = table.columns()[i];
        const SqlValue &v = row.at(idx[i]);
        // Checked before the codec because some codecs, such as the one for text, ignore the
        // column and could not report it.
        if (!c.nullable && isNull(v))
            table_detail::throwReadError(c, QStringLiteral("is NULL, but the column is not nullable"));
        out.*member = table_detail::Codec<T>::read(v, c);
    });
    return out;
}

template <class Row>
nlohmann::ordered_json rowToJson(const Row &row)
{
    const TableInfo &table = Row::Table::info();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    table_detail::forEachField<Row>([&](size_t i, auto member) {
        using T = typename table_detail::MemberType<decltype(member)>::type;
        out[table.columns()[i].jsonKey] = table_detail::Codec<T>::json(row.*member);
    });
    return out;
}

// Gives a form like RowClass(id: 7, note: null). Text is not quoted, so a string holding the word
// null looks the same as an empty optional; the form is for reading, not parsing.
template <class Row>
QString rowToString(const Row &row)
{
    const TableInfo &table = Row::Table::info();
    QStringList parts;
    table_detail::forEachField<Row>([&](size_t i, auto member) {
        using T = typename table_detail::MemberType<decltype(member)>::type;
        parts << QLatin1String(table.columns()[i].fieldName) + QStringLiteral(": ") + table_detail::Codec<T>::text(row.*member);
    });
    return table.rowClassName() + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

template <class Row>
bool rowEquals(const Row &a, const Row &b)
{
    // Besides saving work, this makes a row holding NaN equal to itself, though not to a copy.
    if (&a == &b)
        return true;
    bool equal = true;
    table_detail::forEachField<Row>([&](size_t, auto member) {
        using T = typename table_detail::MemberType<decltype(member)>::type;
        equal = equal && table_detail::Codec<T>::equal(a.*member, b.*member);
    });
    return equal;
}

template <class Row>
size_t rowHash(const Row &row)
{
    size_t h = qHash(Row::Table::info().sqlName());
    table_detail::forEachField<Row>([&](size_t, auto member) {
        using T = typename table_detail::MemberType<decltype(member)>::type;
        h = table_detail::combine(h, table_detail::Codec<T>::hash(row.*member));
    });
    return h;
}

// Appends the present slots of c to out (cleared first), in column order.
template <class Companion>
void companionColumnsInto(const Companion &c, ColumnMap &out)
{
    const TableInfo &table = Companion::Table::info();
    out.clear();
    out.reserve(table.columns().size());
    table_detail::forEachField<Companion>([&](size_t i, auto member) {
        const auto &slot = c.*member;
        // Absent slots leave no entry: with three columns and the second absent, out holds two
        // entries, so its positions do not match the table's. Use the column pointer instead.
        if (!slot.present())
            return;
        using T = typename std::decay_t<decltype(slot)>::Type;
        // Expression and null come before the value because such slots still hold a default T,
        // which would otherwise be bound, 0 for a qint64.
        if (slot.isExpression())
            out.push_back({&table.columns()[i], SqlValue(), slot.expression()});
        else if (slot.isNull())
            out.push_back({&table.columns()[i], SqlValue(), QString()});
        else
            out.push_back({&table.columns()[i], table_detail::Codec<T>::bind(slot.value()), QString()});
    });
}

template <class Companion>
ColumnMap companionToColumns(const Companion &c)
{
    ColumnMap out;
    companionColumnsInto(c, out);
    return out;
}

template <class T>
QString slotText(const Value<T> &slot)
{
    if (!slot.present())
        return QStringLiteral("Value.absent()");
    if (slot.isExpression())
        return QStringLiteral("Value.sql(") + slot.expression() + u')';
    if (slot.isNull())
        return QStringLiteral("Value(null)");
    return QStringLiteral("Value(") + table_detail::Codec<T>::text(slot.value()) + u')';
}

template <class Companion>
QString companionToString(const Companion &c)
{
    const TableInfo &table = Companion::Table::info();
    QStringList parts;
    table_detail::forEachField<Companion>([&](size_t i, auto member) {
        parts << QLatin1String(table.columns()[i].fieldName) + QStringLiteral(": ") + slotText(c.*member);
    });
    // The rowid is added apart from the listed fields, and the compile-time test lets a companion
    // without that member build.
    if constexpr (Companion::hasRowid)
        parts << QStringLiteral("rowid: ") + slotText(c.rowid);
    return table.companionClassName() + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

// Runs the integrity check and throws InvalidDataException with the full message on failure.
// The companion's own columnsInto (compiled once, with its table) does the per-column work, so a
// typed write costs its caller no more than these few calls.
template <class Companion>
void checkedColumnsInto(const Companion &c, bool inserting, ColumnMap &columns)
{
    // Fills the caller's map before checking, so after a throw it still holds the refused columns.
    c.columnsInto(columns);
    const auto failures = checkIntegrity(Companion::Table::info(), columns, inserting);
    if (!failures.empty())
        throw InvalidDataException(integrityMessage(c.toString(), failures));
}

template <class Companion>
ColumnMap checkedColumns(const Companion &c, bool inserting)
{
    ColumnMap columns;
    checkedColumnsInto(c, inserting, columns);
    return columns;
}

template <class Row>
    requires requires(const Row &r) { r.hashCode(); }
struct RowHasher
{
    size_t operator()(const Row &r) const { return r.hashCode(); }
};
