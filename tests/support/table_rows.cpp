/*
 * Builds one INSERT from the caller's values plus made-up ones for the columns SQLite would
 * otherwise reject as missing. The table's own schema, read at run time, decides which columns
 * those are, so tests need no change when a required column is added.
 */
#include "table_rows.h"

#include "core/db/table_info.h"

#include <QSet>
#include <QStringList>

#include <atomic>

namespace TableRows {

void insertRow(SqlConnection &conn, const QString &table, const std::vector<std::pair<QString, SqlValue>> &values)
{
    // Called on database worker threads as well as on the test's own.
    static std::atomic<int> counter = 0;
    // These three grow in step: the nth name, mark and argument belong to the same column.
    QStringList names, marks;
    SqlArgs args;
    QSet<QString> given;
    for (const auto &[name, value] : values) {
        names << quoteIdentifier(name);
        marks << u"?"_qs;
        args.push_back(value);
        given.insert(name);
    }
    for (const SqlRow &c : conn.select(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
        const QString name = c.text(u"name");
        const QString type = c.text(u"type").toUpper();
        // A column can be left out when the caller gave it, when it accepts null or when it has a
        // default.
        if (given.contains(name) || c.integer(u"notnull") == 0 || !isNull(c.value(u"dflt_value")))
            continue;
        if (c.integer(u"pk") > 0 && type == u"INTEGER")
            continue; // the rowid
        names << quoteIdentifier(name);
        marks << u"?"_qs;
        // The counter is shared by all tables: if the first text filled is clients.name it becomes
        // "clients-name-1", and the next one ends in 2. Types other than TEXT and REAL get the
        // integer 1, so a second row may clash on a unique integer column unless the caller gives
        // a value.
        if (type == u"TEXT")
            args.push_back(QStringLiteral("%1-%2-%3").arg(table, name).arg(++counter));
        else if (type == u"REAL")
            args.push_back(1.0);
        else
            args.push_back(qint64(1));
    }
    conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quoteIdentifier(table), names.join(u", "), marks.join(u", ")),
                 args);
}

} // namespace TableRows
