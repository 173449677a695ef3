#pragma once

#include "core/db/sql_value.h"
#include "core/sync/pull/pull_context.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

class SqlConnection;
class StagedIdMap;
class TableInfo;

// An entity's key-to-column table: where each column's value stands in a server record, how it
// is read and what it takes when the record does not give it. Every reading is lenient (a number
// sent as text is read, a text that is no number counts as absent), so no value of the wrong
// kind ends a pull.
namespace PullFields {

using json = nlohmann::ordered_json;

enum class Kind {
    text,      // a text; a number or a per-language object read as PullReaders::str reads it
    clearable, // a text as above, the empty text (how the server holds one cleared) NULL
    real,      // a real, an integer or a numeric text
    integer,   // a whole number or a text holding one
    flag,      // true or 1 gives 1; anything else present gives 0
    date,      // an ISO-8601 date or date-time, stored as unix seconds
    reference, // a server id (or an object with an "id"), turned into a local id through a map
    fixed,     // the fallback, always: a column the pull sets whatever the record says
};

// What a reference that the map does not know writes.
enum class Missing {
    null,        // NULL
    empty,       // the empty text, which readers take for no link
    skipRecord,  // the record is not written
    blockRecord, // the record is not written, and the run keeps its old cursor so it comes again
};

struct Field
{
    const char *column;
    // Tried in order; the first present and readable one gives the value.
    std::vector<const char *> keys;
    Kind kind = Kind::text;
    // When no key gives a value (and for fixed). Monostate writes NULL. When the record carries
    // none of the keys, not even as null, only an inserted row takes it: a missing key is not a
    // clear.
    SqlValue fallback = {};
    // reference: the shared map of the referenced entity, or nullptr for the run's own map (a
    // parent of the same table).
    QHash<QString, QString> PullIdMaps::*map = nullptr;
    Missing missing = Missing::null;
    // Written when the row is inserted only (created_at, a local count the pull never resets).
    bool insertOnly = false;
    // Absent from the record: the column keeps what the row holds (not written on update).
    bool keepWhenAbsent = false;
};

inline Field text(const char *column, std::vector<const char *> keys, SqlValue fallback = {})
{
    return {column, std::move(keys), Kind::text, std::move(fallback)};
}
inline Field clearableText(const char *column, std::vector<const char *> keys)
{
    return {column, std::move(keys), Kind::clearable, {}};
}
inline Field real(const char *column, std::vector<const char *> keys, double fallback = 0.0)
{
    return {column, std::move(keys), Kind::real, fallback};
}
inline Field optionalReal(const char *column, std::vector<const char *> keys)
{
    return {column, std::move(keys), Kind::real, {}};
}
inline Field integer(const char *column, std::vector<const char *> keys, SqlValue fallback = qint64(0))
{
    return {column, std::move(keys), Kind::integer, std::move(fallback)};
}
inline Field flag(const char *column, std::vector<const char *> keys, bool fallback = false)
{
    return {column, std::move(keys), Kind::flag, qint64(fallback ? 1 : 0)};
}
inline Field date(const char *column, std::vector<const char *> keys, SqlValue fallback = {})
{
    return {column, std::move(keys), Kind::date, std::move(fallback)};
}
inline Field reference(const char *column, std::vector<const char *> keys, QHash<QString, QString> PullIdMaps::*map,
                       Missing missing = Missing::null)
{
    return {column, std::move(keys), Kind::reference, {}, map, missing};
}
// A link that is never NULL: the local id, or the empty text (which readers take for no link)
// when the record names none or one not here yet.
inline Field link(const char *column, std::vector<const char *> keys, QHash<QString, QString> PullIdMaps::*map)
{
    return {column, std::move(keys), Kind::reference, QString(u""_qs), map, Missing::empty};
}
inline Field fixed(const char *column, SqlValue value)
{
    return {column, {}, Kind::fixed, std::move(value)};
}

// A row about to be written: column names and values in the table's terms.
class Row
{
public:
    void set(const char *column, SqlValue value, bool insertOnly = false);
    void remove(const char *column);
    const SqlValue *find(const char *column) const;
    bool has(const char *column) const { return find(column) != nullptr; }
    QString text(const char *column) const;
    std::optional<double> real(const char *column) const;

    const std::vector<std::pair<const char *, SqlValue>> &values() const { return m_values; }
    bool insertOnly(size_t index) const { return m_insertOnly[index]; }

private:
    std::vector<std::pair<const char *, SqlValue>> m_values;
    std::vector<bool> m_insertOnly;
};

// Why a record was not turned into a row.
enum class Refusal { none, skipped, blocked };

// The maps a record's references are read through: a copy of the service's maps taken before
// the first page, and the run's own staged map for references to the same table.
struct References
{
    const PullIdMaps *maps = nullptr;
    const StagedIdMap *own = nullptr;
};

// A server id given as the id itself (text or number) or as an object holding "id".
std::optional<QString> referenceId(const json &record, const char *key);

// Reads every field of record into row (after what row holds). A reference the maps do not know
// refuses the record when its field says so; the refused field is named in *why.
Refusal read(const json &record, const std::vector<Field> &fields, const References &refs, Row &row,
             QString *why = nullptr);

// Writes row into table: an insert takes every column, an update (of the row whose id is given)
// all but the insert-only ones. A column the table does not declare is a fault of the program
// and throws.
void insert(SqlConnection &c, const TableInfo &table, const Row &row);
int update(SqlConnection &c, const TableInfo &table, const Row &row, const QString &id);

} // namespace PullFields
