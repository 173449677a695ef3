#include "core/db/duplicate_merge.h"

#include "core/db/entity_tables.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "declared_tables.h"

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

    int run(const QString &table, const QString &sql, const SqlArgs &args)
    {
        const int n = conn.execute(sql, args);
        if (announce && n > 0)
            conn.markTablesChanged({table});
        return n;
    }
};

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
    const QString taking = options.where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(options.where);
    const SqlRows shared =
        conn.select(QStringLiteral("SELECT server_id FROM %1 WHERE server_id IS NOT NULL%2 GROUP BY server_id "
                                   "HAVING COUNT(*) > 1")
                        .arg(q(table), taking));
    std::vector<std::vector<SqlValue>> groups;
    for (const SqlRow &row : shared) {
        const SqlRows ids = conn.select(
            QStringLiteral("SELECT id FROM %1 WHERE server_id = ?%2 ORDER BY %3").arg(q(table), taking, options.order),
            {row.value(u"server_id")});
        if (ids.size() < 2)
            continue;
        std::vector<SqlValue> group;
        for (const SqlRow &id : ids)
            group.push_back(id.value(u"id"));
        groups.push_back(std::move(group));
    }
    return groups;
}

void DuplicateMerge::fold(SqlConnection &conn, const QString &table, const SqlValue &survivor, const SqlValue &other,
                          bool announce)
{
    Writer write{conn, announce};
    const QString survivorId = sqlValueText(survivor);
    const QString otherId = sqlValueText(other);
    const QStringList types = EntityTables::typesNaming(table);
    for (const TableReference *r : referencesTo(table)) {
        const QString child = latin(r->table);
        const QString column = latin(r->column);
        // An older file may not have every table and column yet.
        if (!hasColumn(conn, child, column))
            continue;
        switch (r->kind) {
        case TableReference::Kind::Id: {
            const QString prefix = latin(r->prefix);
            if (r->lines &&
                conn.selectFirst(QStringLiteral("SELECT 1 AS x FROM %1 WHERE %2 = ? LIMIT 1").arg(q(child), q(column)),
                                 {survivor})) {
                write.run(child, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(child), q(column)), {other});
                break;
            }
            if (prefix.isEmpty())
                write.run(child, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(q(child), q(column)),
                          {survivor, other});
            else
                write.run(child, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(q(child), q(column)),
                          {prefix + survivorId, prefix + otherId});
            break;
        }
        case TableReference::Kind::ByEntityType: {
            const QString typeColumn = latin(r->typeColumn);
            QStringList marks;
            SqlArgs args{survivorId, otherId};
            for (const QString &type : types) {
                marks << QStringLiteral("?");
                args.push_back(type);
            }
            write.run(child,
                      QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? AND %3 IN (%4)")
                          .arg(q(child), q(column), q(typeColumn), marks.join(u", ")),
                      args);
            break;
        }
        case TableReference::Kind::Mention:
            if (safeToReplaceInText(otherId))
                write.run(child,
                          QStringLiteral("UPDATE %1 SET %2 = replace(%2, ?, ?) WHERE instr(%2, ?) > 0")
                              .arg(q(child), q(column)),
                          {otherId, survivorId, otherId});
            break;
        }
    }
    write.run(table, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(q(table)), {other});
}

int DuplicateMerge::mergeAll(SqlConnection &conn, const QString &table, const Options &options)
{
    int removed = 0;
    for (const std::vector<SqlValue> &group : duplicateGroups(conn, table, options))
        for (size_t i = 1; i < group.size(); ++i) {
            fold(conn, table, group.front(), group[i], options.announce);
            ++removed;
        }
    return removed;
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
