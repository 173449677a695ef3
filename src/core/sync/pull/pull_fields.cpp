/*
 * Turns one server record into column values and writes them to a table. read walks the field
 * list, resolves references through the id maps and collects the values in a Row, which remembers
 * for each whether only an insert may write it. insert and update then match the row's names
 * against the table's declared columns. A refusal returns midway and leaves the row partly filled,
 * so the caller must look at the result before it writes.
 */
#include "core/sync/pull/pull_fields.h"

#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "core/db/table_support.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace PullFields {

// A column is held once, its name compared by content: setting it again replaces both value and
// flag, so the later call wins.
void Row::set(const char *column, SqlValue value, bool insertOnly)
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (std::strcmp(m_values[i].first, column) == 0) {
            m_values[i].second = std::move(value);
            m_insertOnly[i] = insertOnly;
            return;
        }
    m_values.emplace_back(column, std::move(value));
    m_insertOnly.push_back(insertOnly);
}

void Row::remove(const char *column)
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (std::strcmp(m_values[i].first, column) == 0) {
            // The two vectors share their indexes, so the flag has to go together with its value.
            m_values.erase(m_values.begin() + qsizetype(i));
            m_insertOnly.erase(m_insertOnly.begin() + qsizetype(i));
            return;
        }
}

const SqlValue *Row::find(const char *column) const
{
    for (const auto &[name, value] : m_values)
        if (std::strcmp(name, column) == 0)
            return &value;
    return nullptr;
}

QString Row::text(const char *column) const
{
    // An unset column and one set to NULL both give a null text here; find tells them apart.
    const SqlValue *value = find(column);
    return value && !isNull(*value) ? sqlValueText(*value) : QString();
}

std::optional<double> Row::real(const char *column) const
{
    const SqlValue *value = find(column);
    if (!value)
        return std::nullopt;
    if (const double *d = std::get_if<double>(value))
        return *d;
    // A value read as an integer still counts as a number, so 5 gives 5.0; a text is not parsed
    // and gives nothing.
    if (const qint64 *i = std::get_if<qint64>(value))
        return double(*i);
    return std::nullopt;
}

std::optional<QString> referenceId(const json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return std::nullopt;
    if (it->is_object())
        return PullReaders::idText(*it);
    // An empty text is no id to idText, so it counts as no reference, the same as null.
    return PullReaders::idText(record, key);
}

namespace {

// A record that carries none of a column's keys, not even as null, says nothing of the column: a
// row it updates keeps what it holds, and only a new row takes the fallback.
bool carried(const json &record, const std::vector<const char *> &keys)
{
    for (const char *key : keys)
        if (record.contains(key))
            return true;
    return false;
}

bool present(const json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && !it->is_null();
}

// No result means that this key gave nothing usable and read goes on to the next one.
std::optional<SqlValue> readOne(const json &record, const char *key, Kind kind)
{
    switch (kind) {
    case Kind::text:
        if (std::optional<QString> text = PullReaders::str(record, key))
            return SqlValue(std::move(*text));
        return std::nullopt;
    case Kind::clearable:
        // An empty text gives an SqlValue holding NULL, not an empty optional: that is a value, so
        // it ends the search through the keys and clears the column.
        if (std::optional<QString> text = PullReaders::str(record, key))
            return text->isEmpty() ? SqlValue() : SqlValue(std::move(*text));
        return std::nullopt;
    case Kind::real:
        if (std::optional<double> value = PullReaders::real(record, key))
            return SqlValue(*value);
        return std::nullopt;
    case Kind::integer:
        // A text such as "5.0" fails here and is read as a real below, giving 5; "5.5" fails both
        // ways.
        if (std::optional<qint64> value = PullReaders::integer(record, key))
            return SqlValue(*value);
        // A whole number sent as a real (5.0) is still that number; one beyond the range of an
        // integer column is no number of it.
        if (std::optional<double> value = PullReaders::real(record, key);
            value && std::isfinite(*value) && std::fabs(*value) < 9.0e18 && *value == std::trunc(*value))
            return SqlValue(qint64(*value));
        return std::nullopt;
    case Kind::flag:
        // PullReaders::flag gives false for an absent key too, so without this check the later
        // keys and the fallback would never be reached.
        if (!present(record, key))
            return std::nullopt;
        return SqlValue(qint64(PullReaders::flag(record, key) ? 1 : 0));
    case Kind::date: {
        const auto it = record.find(key);
        if (it == record.end())
            return std::nullopt;
        if (std::optional<DateTime> date = PullReaders::parseDate(*it))
            return SqlValue(date->toUnixSeconds());
        return std::nullopt;
    }
    // read deals with these two kinds itself, before it calls here.
    case Kind::reference:
    case Kind::fixed:
        break;
    }
    return std::nullopt;
}

std::optional<QString> lookUp(const Field &field, const References &refs, const QString &serverId)
{
    // No map pointer means a parent in the same table, found through the run's own map. When the
    // caller gave no map to ask, the id counts as unknown and the field's missing rule decides.
    if (!field.map) {
        if (refs.own)
            return refs.own->value(serverId);
        return std::nullopt;
    }
    if (!refs.maps)
        return std::nullopt;
    const QHash<QString, QString> &map = refs.maps->*field.map;
    const auto it = map.constFind(serverId);
    return it == map.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

Refusal read(const json &record, const std::vector<Field> &fields, const References &refs, Row &row, QString *why)
{
    for (const Field &field : fields) {
        if (field.kind == Kind::fixed) {
            row.set(field.column, field.fallback, field.insertOnly);
            continue;
        }
        if (field.kind == Kind::reference) {
            std::optional<QString> serverId;
            // The first key that yields an id ends the search, even when the maps do not know that
            // id.
            for (const char *key : field.keys)
                if ((serverId = referenceId(record, key)))
                    break;
            if (!serverId) {
                // Null counts as absent here: the column is left out of the row altogether, so an
                // insert does not name it either.
                if (field.keepWhenAbsent)
                    continue;
                // A key sent as null writes the fallback on an update too, while a record without
                // the key marks it insert-only and the existing row keeps its link.
                row.set(field.column, field.fallback, field.insertOnly || !carried(record, field.keys));
                continue;
            }
            if (std::optional<QString> local = lookUp(field, refs, *serverId)) {
                row.set(field.column, std::move(*local), field.insertOnly);
                continue;
            }
            switch (field.missing) {
            case Missing::null:
                row.set(field.column, SqlValue(), field.insertOnly);
                continue;
            case Missing::empty:
                row.set(field.column, QString(u""_qs), field.insertOnly);
                continue;
            case Missing::skipRecord:
            case Missing::blockRecord:
                // The fields after this one stay unread. Skipped and blocked differ only in the
                // value returned, which the caller has to act on.
                if (why)
                    *why = QLatin1String(field.column) + u' ' + *serverId;
                return field.missing == Missing::skipRecord ? Refusal::skipped : Refusal::blocked;
            }
        }
        std::optional<SqlValue> value;
        bool anyPresent = false;
        for (const char *key : field.keys) {
            anyPresent = anyPresent || present(record, key);
            if ((value = readOne(record, key, field.kind)))
                break;
        }
        // A value that is present but unreadable, such as "abc" for a real, does not count as
        // absent: it falls through to the fallback, which an update then writes as well.
        if (!value && field.keepWhenAbsent && !anyPresent)
            continue;
        if (value)
            row.set(field.column, std::move(*value), field.insertOnly);
        else
            row.set(field.column, field.fallback, field.insertOnly || !carried(record, field.keys));
    }
    return Refusal::none;
}

namespace {

ColumnMap columnsOf(const TableInfo &table, const Row &row, bool inserting)
{
    ColumnMap columns;
    columns.reserve(row.values().size());
    for (size_t i = 0; i < row.values().size(); ++i) {
        // This skip comes before the column lookup, so an undeclared insert-only column throws on
        // an insert but not on an update.
        if (!inserting && row.insertOnly(i))
            continue;
        const auto &[name, value] = row.values()[i];
        const ColumnInfo *column = table.column(QString::fromLatin1(name));
        if (!column)
            throw std::logic_error(
                "a pull writes a column its table does not declare: " + table.sqlName().toStdString() + "." + name);
        columns.push_back({column, value, {}});
    }
    return columns;
}

} // namespace

void insert(SqlConnection &c, const TableInfo &table, const Row &row)
{
    c.insertColumns(table, columnsOf(table, row, true));
}

int update(SqlConnection &c, const TableInfo &table, const Row &row, const QString &id)
{
    return c.updateColumns(table, columnsOf(table, row, false), QStringLiteral("id = ?"), {id});
}

} // namespace PullFields
