#include "core/db/duplicate_merge.h"

#include "core/db/entity_tables.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "declared_tables.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

QString q(const QString &name)
{
    return quoteIdentifier(name);
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

bool hasColumn(SqlConnection &conn, const QString &table, const QString &column)
{
    return conn.selectFirst(QStringLiteral("SELECT 1 AS x FROM pragma_table_info(?) WHERE name = ?"), {table, column})
        .has_value();
}

// Ids are UUIDs made on the device: a text that long can only be that record's id, so replacing
// it inside a payload or a path cannot touch anything else.
bool safeToReplaceInText(const QString &id)
{
    return id.size() == 36 && id.contains(u'-');
}

struct Writer
{
    SqlConnection &conn;
    bool announce;

    int run(const QString &table, const QString &sql, const SqlArgs &args = {})
    {
        const int n = conn.execute(sql, args);
        if (announce && n > 0)
            conn.markTablesChanged({table});
        return n;
    }
};

// Every row of every group taking part, with its group's survivor and its place in the group (1
// for the survivor itself). Each statement of the merge joins this once, whatever the number of
// groups, so a file with thousands of copies is merged in a few passes over each table instead
// of a pass per copy. Lives in the connection's temporary schema for one merge.
class Members
{
public:
    explicit Members(SqlConnection &conn) : m_conn(conn)
    {
        m_conn.executeScript(QStringLiteral(
            "DROP TABLE IF EXISTS temp.merge_members; DROP TABLE IF EXISTS temp.merge_line_keepers; "
            "DROP TABLE IF EXISTS temp.merge_named_lines; "
            // TEXT, like the id columns, so a lookup by a referencing column can use the key.
            "CREATE TEMP TABLE merge_members (member_id TEXT NOT NULL PRIMARY KEY, kept_id TEXT NOT NULL, "
            "place INTEGER NOT NULL); "
            "CREATE TEMP TABLE merge_line_keepers (member_id TEXT NOT NULL PRIMARY KEY, kept_id TEXT NOT NULL); "
            "CREATE TEMP TABLE merge_named_lines (line_id TEXT NOT NULL PRIMARY KEY, kept_id TEXT NOT NULL, "
            "kept_line TEXT)"));
    }
    ~Members()
    {
        // On a failure the caller's rollback takes the tables with it; a drop that fails then
        // changes nothing, and the next merge drops them first anyway.
        try {
            m_conn.executeScript(
                QStringLiteral("DROP TABLE IF EXISTS temp.merge_members; DROP TABLE IF EXISTS temp.merge_line_keepers; "
                               "DROP TABLE IF EXISTS temp.merge_named_lines"));
        } catch (...) {
        }
    }
    Members(const Members &) = delete;
    Members &operator=(const Members &) = delete;

private:
    SqlConnection &m_conn;
};

const QString kRemoved = QStringLiteral("SELECT member_id FROM temp.merge_members WHERE place > 1");

// The rows sharing a server id with another row taking part: member_id, kept_id (the first in
// the options' order), place and server_id. One sort of the table, whatever the number of groups.
QString groupsSql(const QString &table, const DuplicateMerge::Options &options)
{
    const QString taking = options.where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(options.where);
    return QStringLiteral("SELECT member_id, kept_id, place, server_id FROM ("
                          "SELECT id AS member_id, server_id, FIRST_VALUE(id) OVER byCopy AS kept_id, "
                          "ROW_NUMBER() OVER byCopy AS place, COUNT(*) OVER (PARTITION BY server_id) AS copies "
                          "FROM %1 WHERE server_id IS NOT NULL%2 "
                          "WINDOW byCopy AS (PARTITION BY server_id ORDER BY %3)) WHERE copies > 1")
        .arg(q(table), taking, options.order);
}

// Rewrites the removed copies' ids inside texts, as an SQL function of this connection for the
// time of one merge: one UPDATE passes over the queued payloads and paths once, and only the
// rows that carry a removed id are written.
class MentionRewrite
{
public:
    explicit MentionRewrite(SqlConnection &conn) : m_conn(conn)
    {
        for (const SqlRow &row :
             conn.select(QStringLiteral("SELECT member_id, kept_id FROM temp.merge_members WHERE place > 1"))) {
            const QString removed = row.text(u"member_id");
            if (!safeToReplaceInText(removed))
                continue;
            const std::string bytes = removed.toStdString();
            const auto dash = bytes.find('-');
            m_keptByRemoved.emplace(bytes, row.text(u"kept_id").toStdString());
            const std::pair<size_t, size_t> shape{bytes.size(), dash};
            if (std::find(m_shapes.begin(), m_shapes.end(), shape) == m_shapes.end())
                m_shapes.push_back(shape);
        }
        const int rc = sqlite3_create_function_v2(m_conn.handle(), kName, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                                  &MentionRewrite::call, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DatabaseException(QStringLiteral("The merge could not prepare its text rewrite: %1")
                                        .arg(QString::fromUtf8(sqlite3_errmsg(m_conn.handle()))),
                                    rc);
    }
    ~MentionRewrite()
    {
        sqlite3_create_function_v2(m_conn.handle(), kName, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    MentionRewrite(const MentionRewrite &) = delete;
    MentionRewrite &operator=(const MentionRewrite &) = delete;

    bool empty() const { return m_keptByRemoved.empty(); }

    int rewrite(Writer &write, const QString &table, const QString &column)
    {
        return write.run(table, QStringLiteral("UPDATE %1 SET %2 = %3(%2) WHERE %3(%2) IS NOT NULL")
                                    .arg(q(table), q(column), QString::fromLatin1(kName)));
    }

private:
    static constexpr const char *kName = "merge_rewrite_mentions";

    static void call(sqlite3_context *context, int, sqlite3_value **argv)
    {
        auto *self = static_cast<MentionRewrite *>(sqlite3_user_data(context));
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
            sqlite3_result_null(context);
            return;
        }
        const std::string_view text(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                    size_t(sqlite3_value_bytes(argv[0])));
        std::string out;
        if (!self->rewritten(text, out)) {
            sqlite3_result_null(context);
            return;
        }
        sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    // Every id of a removed copy replaced by its survivor's; false when the text has none. Each
    // id holds a dash, so only the places around the dashes of the text are looked up.
    bool rewritten(std::string_view text, std::string &out) const
    {
        size_t copied = 0;
        for (size_t dash = text.find('-'); dash != std::string_view::npos; dash = text.find('-', dash + 1)) {
            for (const auto &[length, offset] : m_shapes) {
                if (dash < offset || dash - offset < copied || dash - offset + length > text.size())
                    continue;
                const size_t start = dash - offset;
                const auto found = m_keptByRemoved.find(text.substr(start, length));
                if (found == m_keptByRemoved.end())
                    continue;
                out.append(text.substr(copied, start - copied));
                out.append(found->second);
                copied = start + length;
                dash = copied - 1;
                break;
            }
        }
        if (copied == 0)
            return false;
        out.append(text.substr(copied));
        return true;
    }

    // Looked up by a view into the text, so a row that names no copy costs no allocation.
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    SqlConnection &m_conn;
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> m_keptByRemoved;
    // The lengths of the removed ids and where their first dash stands.
    std::vector<std::pair<size_t, size_t>> m_shapes;
};

// A line of a later copy that a queued change names (a counted line of a stock take) must not
// leave that change naming nothing when the copy's lines go: the change moves to the kept line
// that stands for it, the one with the same product, variant and every other reference; a line
// the kept set has no counterpart of comes over to the kept document itself, as it duplicates
// nothing there. Runs once the keepers are chosen, before the later copies' lines go.
void keepNamedLines(Writer &write, const QString &child, const QString &column)
{
    const QStringList types = EntityTables::typesNaming(child);
    if (types.isEmpty() || !hasColumn(write.conn, child, QStringLiteral("id")))
        return;
    QString same;
    for (const TableReference &r : declaredReferences())
        if (r.kind == TableReference::Kind::Id && !r.lines && child == QLatin1String(r.table) &&
            hasColumn(write.conn, child, latin(r.column)))
            same += QStringLiteral(" AND k.%1 IS g.%1").arg(q(latin(r.column)));
    QStringList marks;
    SqlArgs typeArgs;
    for (const QString &type : types) {
        marks << QStringLiteral("?");
        typeArgs.push_back(type);
    }
    for (const TableReference &r : declaredReferences()) {
        if (r.kind != TableReference::Kind::ByEntityType || !hasColumn(write.conn, latin(r.table), latin(r.column)))
            continue;
        const QString queue = q(latin(r.table)), named = q(latin(r.column));
        const QString ofTypes = QStringLiteral("%1 IN (%2)").arg(q(latin(r.typeColumn)), marks.join(u", "));
        write.conn.execute(QStringLiteral("DELETE FROM temp.merge_named_lines"));
        const int found = write.conn.execute(
            QStringLiteral("INSERT INTO temp.merge_named_lines (line_id, kept_id, kept_line) "
                           "SELECT g.id, m.kept_id, (SELECT k.id FROM %1 k JOIN temp.merge_line_keepers l "
                           "ON k.%2 = l.member_id WHERE l.kept_id = m.kept_id%3 ORDER BY k.rowid LIMIT 1) "
                           "FROM %1 g JOIN temp.merge_members m ON m.member_id = g.%2 WHERE m.place > 1 "
                           "AND m.member_id NOT IN (SELECT member_id FROM temp.merge_line_keepers) "
                           "AND g.id IN (SELECT %4 FROM %5 WHERE %6)")
                .arg(q(child), q(column), same, named, queue, ofTypes),
            typeArgs);
        if (found == 0)
            continue;
        write.run(latin(r.table),
                  QStringLiteral("UPDATE %1 SET %2 = (SELECT kept_line FROM temp.merge_named_lines WHERE line_id = "
                                 "%1.%2) WHERE %3 AND %2 IN (SELECT line_id FROM temp.merge_named_lines WHERE "
                                 "kept_line IS NOT NULL)")
                      .arg(queue, named, ofTypes),
                  typeArgs);
        write.run(child,
                  QStringLiteral("UPDATE %1 SET %2 = (SELECT kept_id FROM temp.merge_named_lines WHERE line_id = "
                                 "%1.id) WHERE id IN (SELECT line_id FROM temp.merge_named_lines WHERE "
                                 "kept_line IS NULL)")
                      .arg(q(child), q(column)));
    }
}

// A document keeps one set of lines: the survivor's own, or else those of the first copy in the
// group's order that has any; the later copies' lines go.
int keepFirstLines(Writer &write, const QString &child, const QString &column)
{
    const QString col = q(child) + u'.' + q(column);
    int n = 0;
    write.conn.execute(QStringLiteral("DELETE FROM temp.merge_line_keepers"));
    write.conn.execute(QStringLiteral("INSERT INTO temp.merge_line_keepers (member_id, kept_id) "
                                      "SELECT member_id, kept_id FROM (SELECT member_id, kept_id, place, "
                                      "MIN(place) OVER (PARTITION BY kept_id) AS first FROM temp.merge_members "
                                      "WHERE member_id IN (SELECT %2 FROM %1)) WHERE place = first")
                           .arg(q(child), q(column)));
    keepNamedLines(write, child, column);
    n += write.run(child, QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3 AND member_id NOT IN "
                                         "(SELECT member_id FROM temp.merge_line_keepers))")
                              .arg(q(child), q(column), kRemoved));
    n += write.run(child,
                   QStringLiteral("UPDATE %1 SET %2 = (SELECT kept_id FROM temp.merge_line_keepers WHERE member_id = "
                                  "%3) WHERE %2 IN (SELECT member_id FROM temp.merge_line_keepers WHERE member_id <> "
                                  "kept_id)")
                       .arg(q(child), q(column), col));
    return n;
}

// Points everything that names a removed member at its survivor, then removes the members placed
// after the first. The number of rows removed.
int foldMembers(SqlConnection &conn, const QString &table, bool announce)
{
    Writer write{conn, announce};
    const QStringList types = EntityTables::typesNaming(table);
    std::optional<MentionRewrite> mentions;
    for (const TableReference *r : DuplicateMerge::referencesTo(table)) {
        const QString child = latin(r->table);
        const QString column = latin(r->column);
        // An older file may not have every table and column yet.
        if (!hasColumn(conn, child, column))
            continue;
        const QString col = q(child) + u'.' + q(column);
        switch (r->kind) {
        case TableReference::Kind::Id: {
            const QString prefix = latin(r->prefix);
            if (r->lines)
                keepFirstLines(write, child, column);
            else if (prefix.isEmpty())
                write.run(child, QStringLiteral("UPDATE %1 SET %2 = (SELECT kept_id FROM temp.merge_members WHERE "
                                                "member_id = %3) WHERE %2 IN (%4)")
                                     .arg(q(child), q(column), col, kRemoved));
            else
                write.run(child,
                          QStringLiteral("UPDATE %1 SET %2 = ?1 || (SELECT kept_id FROM temp.merge_members WHERE "
                                         "member_id = substr(%3, ?2)) WHERE %2 IN (SELECT ?1 || member_id FROM "
                                         "temp.merge_members WHERE place > 1)")
                              .arg(q(child), q(column), col),
                          {prefix, qint64(prefix.size() + 1)});
            break;
        }
        case TableReference::Kind::ByEntityType: {
            QStringList marks;
            SqlArgs args;
            for (const QString &type : types) {
                marks << QStringLiteral("?");
                args.push_back(type);
            }
            write.run(child,
                      QStringLiteral("UPDATE %1 SET %2 = (SELECT kept_id FROM temp.merge_members WHERE member_id = %3) "
                                     "WHERE %2 IN (%4) AND %5 IN (%6)")
                          .arg(q(child), q(column), col, kRemoved, q(latin(r->typeColumn)), marks.join(u", ")),
                      args);
            break;
        }
        case TableReference::Kind::Mention:
            if (!mentions)
                mentions.emplace(conn);
            if (!mentions->empty())
                mentions->rewrite(write, child, column);
            break;
        }
    }
    return write.run(table, QStringLiteral("DELETE FROM %1 WHERE id IN (%2)").arg(q(table), kRemoved));
}

} // namespace

std::vector<const TableReference *> DuplicateMerge::referencesTo(QStringView table)
{
    std::vector<const TableReference *> out;
    const bool namedByType = !EntityTables::typesNaming(table).isEmpty();
    for (const TableReference &r : declaredReferences()) {
        switch (r.kind) {
        case TableReference::Kind::Id:
            if (table == QLatin1String(r.target))
                out.push_back(&r);
            break;
        case TableReference::Kind::ByEntityType:
        case TableReference::Kind::Mention:
            if (namedByType)
                out.push_back(&r);
            break;
        }
    }
    return out;
}

std::vector<std::vector<SqlValue>> DuplicateMerge::duplicateGroups(SqlConnection &conn, const QString &table,
                                                                   const Options &options)
{
    std::vector<std::vector<SqlValue>> groups;
    for (const SqlRow &row : conn.select(groupsSql(table, options) + u" ORDER BY server_id, place"_qs)) {
        if (row.integer(u"place") == 1)
            groups.emplace_back();
        groups.back().push_back(row.value(u"member_id"));
    }
    return groups;
}

void DuplicateMerge::fold(SqlConnection &conn, const QString &table, const SqlValue &survivor, const SqlValue &other,
                          bool announce)
{
    Members members(conn);
    conn.execute(QStringLiteral("INSERT OR IGNORE INTO temp.merge_members (member_id, kept_id, place) "
                                "VALUES (?1, ?1, 1), (?2, ?1, 2)"),
                 {survivor, other});
    foldMembers(conn, table, announce);
}

int DuplicateMerge::mergeAll(SqlConnection &conn, const QString &table, const Options &options)
{
    Members members(conn);
    const int taking = conn.execute(QStringLiteral("INSERT INTO temp.merge_members (member_id, kept_id, place) "
                                                   "SELECT member_id, kept_id, place FROM (%1)")
                                        .arg(groupsSql(table, options)));
    if (taking == 0)
        return 0;
    return foldMembers(conn, table, options.announce);
}

int DuplicateMerge::removeRepeatedLineSets(SqlConnection &conn, const LineSet &lines)
{
    const QString table = q(lines.table);
    const QString doc = q(lines.documentColumn);
    QStringList keyed, keys, joins;
    for (qsizetype i = 0; i < lines.key.size(); ++i) {
        const QString name = QStringLiteral("k%1").arg(i);
        keyed << lines.key[i] + u" AS "_qs + name;
        keys << name;
        joins << QStringLiteral("g.%1 IS k.%1").arg(name);
    }
    const QString within =
        lines.documents.isEmpty() ? QString() : QStringLiteral(" WHERE %1 %2").arg(doc, lines.documents);
    QString kept;
    QString chosen = QStringLiteral("SELECT doc FROM repeated");
    if (!lines.keptSetAgrees.isEmpty()) {
        kept = QStringLiteral(", kept AS (SELECT %1 AS doc, %2 FROM %3 WHERE rowid IN (SELECT keep FROM groups) "
                              "GROUP BY %1)")
                   .arg(doc, lines.keptSums, table);
        chosen = QStringLiteral("SELECT doc FROM repeated JOIN kept USING (doc) WHERE %1").arg(lines.keptSetAgrees);
    }
    const QString sql =
        QStringLiteral(
            "WITH keyed AS (SELECT rowid AS rid, %1 AS doc, %2 FROM %3%4), "
            "groups AS (SELECT doc, %5, COUNT(*) AS n, MIN(rid) AS keep FROM keyed GROUP BY doc, %5), "
            "repeated AS (SELECT doc, MIN(n) AS copies FROM groups GROUP BY doc "
            "HAVING MIN(n) >= 2 AND MIN(n) = MAX(n))%6 "
            "DELETE FROM %3 WHERE rowid IN (SELECT k.rid FROM keyed k JOIN groups g ON g.doc IS k.doc AND %7 "
            "WHERE k.doc IN (%8) AND k.rid <> g.keep)")
            .arg(doc, keyed.join(u", "), table, within, keys.join(u", "), kept, joins.join(u" AND "), chosen);
    Writer write{conn, lines.announce};
    return write.run(lines.table, sql, lines.documentArgs);
}
