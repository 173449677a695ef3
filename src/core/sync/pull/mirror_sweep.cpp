/*
 * Collects the stale rows of a table and deletes them within one transaction, then drops their
 * entries from the caller's id map. The transaction returns the removed pairs, so the map changes
 * only once the deletion has succeeded; a sweep that throws leaves it as it was.
 */
#include "core/sync/pull/mirror_sweep.h"

#include "core/db/app_database.h"
#include "core/db/declared_lines.h"

#include <utility>
#include <vector>

QCoro::Task<int> MirrorSweep::run(AppDatabase &db, QString table, QSet<QString> listed, QString spare,
                                  QHash<QString, QString> &map, bool withLines)
{
    using Removed = std::vector<std::pair<QString, QString>>; // server id, id
    QCoro::Task<Removed> sweeping =
        db.transaction([table, listed = std::move(listed), spare, withLines](SqlConnection &c) {
            Removed stale;
            QString sql =
                u"SELECT server_id, id FROM "_qs + table + u" WHERE server_id IS NOT NULL AND server_id <> ''"_qs;
            // The parentheses keep an OR inside spare under the NOT. A row for which spare is NULL
            // stays too, since NOT NULL is not true in SQL.
            if (!spare.isEmpty())
                sql += u" AND NOT ("_qs + spare + u')';
            c.forEachRow(sql, {}, [&](const SqlRow &row) {
                const QString serverId = sqlValueText(row.at(0));
                if (!listed.contains(serverId))
                    stale.emplace_back(serverId, sqlValueText(row.at(1)));
            });
            QStringList changed{table};
            QStringList removeLines;
            if (withLines)
                for (const TableReference *line : declaredLinesOf(table)) {
                    removeLines << u"DELETE FROM "_qs + quoteIdentifier(line->table) + u" WHERE "_qs +
                                       quoteIdentifier(line->column) + u" = ?"_qs;
                    changed << QString::fromLatin1(line->table);
                }
            const QString remove = u"DELETE FROM "_qs + table + u" WHERE id = ?"_qs;
            for (const auto &[serverId, id] : stale) {
                // Lines go before the row they point to, so a foreign key between them holds at
                // each step.
                for (const QString &lines : removeLines)
                    c.execute(lines, {id});
                c.execute(remove, {id});
            }
            if (!stale.empty())
                c.markTablesChanged(changed);
            return stale;
        });
    const Removed removed = co_await sweeping;
    // An entry goes only while it still names the deleted row; a server id that now maps to
    // another local id keeps that mapping.
    for (const auto &[serverId, id] : removed)
        if (map.value(serverId) == id)
            map.remove(serverId);
    co_return int(removed.size());
}
