#include "core/sync/pull/pull_id_maps_loader.h"

#include "core/db/app_database.h"

QCoro::Task<void> PullIdMapsLoader::refresh(AppDatabase &db, QString table, QHash<QString, QString> &map)
{
    // The table is one of the pull's fixed names, never text from the server.
    QCoro::Task<QHash<QString, QString>> loading = db.run([table](SqlConnection &c) {
        QHash<QString, QString> rows;
        c.forEachRow(u"SELECT server_id, id FROM "_qs + table + u" WHERE server_id IS NOT NULL AND server_id <> ''"_qs,
                     {}, [&](const SqlRow &row) { rows.insert(sqlValueText(row.at(0)), sqlValueText(row.at(1))); });
        return rows;
    });
    QHash<QString, QString> rows = co_await loading;
    // An empty map takes the rows whole: inserted one by one, a table of many thousand rows would
    // be hashed a second time on the interface thread.
    if (map.isEmpty()) {
        map = std::move(rows);
        co_return;
    }
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        map.insert(it.key(), it.value());
}

QCoro::Task<void> PullIdMapsLoader::fillIfEmpty(AppDatabase &db, QString table, QHash<QString, QString> &map)
{
    if (!map.isEmpty())
        co_return;
    QCoro::Task<void> filling = refresh(db, std::move(table), map);
    co_await filling;
}
